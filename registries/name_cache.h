#pragma once
// The stored names of a registry's members, kept as lookups read them. A
// lookup by name reads about twenty names of a large registry, so the cache
// holds pages of a few dozen positions made on first touch: the first
// lookup after opening allocates a handful of pages, not one string per
// member, and a name stays where it is (its reference stays good) until it
// is forgotten or the cache cleared. The pages hang in groups, so that the
// first lookup in a registry of a million does not zero a table of a pointer
// for every page (a fresh page of memory each 512 pages, a fault each).
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class TNameCache {
 public:
  // The cached name of a position (> 0), or nullptr when it is not known.
  const std::string* Find(int32_t position) const {
    const TPage* page = PageOf(position);
    if (!page || !page->Known[Slot(position)]) return nullptr;
    return &page->Names[Slot(position)];
  }
  const std::string& Keep(int32_t position, std::string name) {
    TPage& page = MakePage(position);
    page.Names[Slot(position)] = std::move(name);
    page.Known[Slot(position)] = true;
    return page.Names[Slot(position)];
  }
  void Forget(int32_t position) {
    if (TPage* page = PageOf(position)) page->Known[Slot(position)] = false;
  }
  void Clear() { groups_.clear(); }

 private:
  static constexpr size_t kPage = 64;
  static constexpr size_t kGroup = 64;  // pages of a group
  struct TPage {
    std::array<std::string, kPage> Names;
    std::bitset<kPage> Known;
  };
  struct TGroup {
    std::array<std::unique_ptr<TPage>, kGroup> Pages;
  };
  static size_t Slot(int32_t position) { return static_cast<size_t>(position) % kPage; }
  static size_t PageNo(int32_t position) { return static_cast<size_t>(position) / kPage; }
  TPage* PageOf(int32_t position) const {
    const size_t n = PageNo(position);
    if (position <= 0 || n / kGroup >= groups_.size() || !groups_[n / kGroup]) return nullptr;
    return groups_[n / kGroup]->Pages[n % kGroup].get();
  }
  TPage& MakePage(int32_t position) {
    const size_t n = PageNo(position);
    if (groups_.size() <= n / kGroup) groups_.resize(n / kGroup + 1);
    std::unique_ptr<TGroup>& group = groups_[n / kGroup];
    if (!group) group = std::make_unique<TGroup>();
    std::unique_ptr<TPage>& page = group->Pages[n % kGroup];
    if (!page) page = std::make_unique<TPage>();
    return *page;
  }

  std::vector<std::unique_ptr<TGroup>> groups_;
};

}  // namespace kv
