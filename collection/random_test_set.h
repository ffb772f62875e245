#pragma once
// The collection's current browser set as random learning and the random
// test use it: the elements still to be drawn and how many the set started
// with. The browser that opens a set for a random run installs it in
// RandomTestSet; without one the run draws from the whole collection.
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class TRandomTestSet {
 public:
  explicit TRandomTestSet(std::vector<int32_t> elements);

  int32_t Count() const { return static_cast<int32_t>(elements_.size()); }
  int32_t StartCount() const { return start_; }
  const std::vector<int32_t>& Elements() const { return elements_; }
  // A random element of the set other than avoid (at most 50 draws; the
  // last draw is taken even when it is avoid, so that a set of one still
  // gives its element), taken out of the set when remove is set; 0 when the
  // set is empty.
  int32_t RandomElement(int32_t avoid, bool remove);

 private:
  std::vector<int32_t> elements_;
  int32_t start_;
};

// The current browser set; none while no browser offers one.
extern std::unique_ptr<TRandomTestSet> RandomTestSet;

}  // namespace kv
