#pragma once
// A set of small non-negative numbers (element numbers) kept as bits in
// pages of 32,768 made on the first number set in them. A session touches
// few elements of a large collection: a flat bit map of a million elements
// is 125 KB that must be zeroed, and in a fresh process every one of its
// pages is a page fault, where a page of this set costs one.
#include <bitset>
#include <cstddef>
#include <memory>
#include <vector>

namespace kv {

class TPagedBits {
 public:
  bool Test(size_t n) const {
    const size_t page = n / kPage;
    return page < pages_.size() && pages_[page] && pages_[page]->test(n % kPage);
  }
  void Set(size_t n) {
    const size_t page = n / kPage;
    if (page >= pages_.size()) pages_.resize(page + 1);
    if (!pages_[page]) pages_[page] = std::make_unique<std::bitset<kPage>>();
    pages_[page]->set(n % kPage);
  }

 private:
  static constexpr size_t kPage = 32768;
  std::vector<std::unique_ptr<std::bitset<kPage>>> pages_;
};

}  // namespace kv
