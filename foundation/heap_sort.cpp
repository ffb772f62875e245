#include "foundation/heap_sort.h"

#include <sys/mman.h>

#include <cstdlib>
#include <memory>

namespace kv {

std::function<int32_t(int32_t)> HeapSortGetItem;
std::function<int32_t(int32_t)> HeapSortGetKey;
std::function<void(int32_t, int32_t, int32_t)> HeapSortSetPair;

namespace {

struct TPair {
  int32_t Item;
  int32_t Key;
};

struct TInstalledAccess {
  using Entry = TPair;
  static int32_t KeyOf(const Entry& e) { return e.Key; }
  Entry Get(int64_t i) const {
    const auto at = static_cast<int32_t>(i);
    return {HeapSortGetItem(at), HeapSortGetKey(at)};
  }
  int32_t Key(int64_t i) const { return HeapSortGetKey(static_cast<int32_t>(i)); }
  void Put(int64_t i, const Entry& e) const { HeapSortSetPair(e.Item, e.Key, static_cast<int32_t>(i)); }
  void Prefetch(int64_t) const {}
};

// Two 0-based arrays side by side, used where no memory is left for packing.
struct TSplitAccess {
  using Entry = TPair;
  int32_t* items;
  int32_t* keys;
  static int32_t KeyOf(const Entry& e) { return e.Key; }
  Entry Get(int64_t i) const { return {items[i - 1], keys[i - 1]}; }
  int32_t Key(int64_t i) const { return keys[i - 1]; }
  void Put(int64_t i, const Entry& e) const {
    items[i - 1] = e.Item;
    keys[i - 1] = e.Key;
  }
  void Prefetch(int64_t) const {}
};

// Each pair in one 64-bit word (key above, item below), position i at
// word i of a block aligned to the cache line: the two children of a node share a
// line, and so do its sixteen descendants four levels down, two lines.
struct TPackedAccess {
  using Entry = uint64_t;
  uint64_t* words;
  static int32_t KeyOf(Entry e) { return static_cast<int32_t>(e >> 32); }
  static Entry Pack(int32_t item, int32_t key) {
    return (uint64_t{static_cast<uint32_t>(key)} << 32) | static_cast<uint32_t>(item);
  }
  Entry Get(int64_t i) const { return words[i]; }
  int32_t Key(int64_t i) const { return KeyOf(words[i]); }
  void Put(int64_t i, Entry e) const { words[i] = e; }
  void Prefetch(int64_t i) const {
    __builtin_prefetch(words + i);
    __builtin_prefetch(words + i + 8);
  }
};

struct TFree {
  void operator()(uint64_t* p) const { std::free(p); }
};

// A block of words aligned to the cache line; a large one is aligned to 2 MB
// so that the kernel may back it with huge pages: a sift walks from the root
// to a leaf, and with small pages nearly every level of a large heap would
// miss the address cache as well.
std::unique_ptr<uint64_t[], TFree> AllocateWords(size_t words) {
  constexpr size_t kHugePage = size_t{2} << 20;
  const size_t bytes = words * sizeof(uint64_t);
  const size_t align = bytes >= kHugePage ? kHugePage : 64;
  const size_t rounded = (bytes + align - 1) / align * align;
  auto* p = static_cast<uint64_t*>(std::aligned_alloc(align, rounded));
  if (p && align == kHugePage) ::madvise(p, rounded, MADV_HUGEPAGE);  // a hint; failure changes nothing
  return std::unique_ptr<uint64_t[], TFree>(p);
}

}  // namespace

void HeapSort(int32_t count) {
  TInstalledAccess access;
  HeapSortWith(access, count);
}

void HeapSortPairs(int32_t* items, int32_t* keys, int32_t count) {
  // Room up to the next 16 words past the end, so that a fetch ahead stays
  // inside the block.
  const size_t words = static_cast<size_t>(count < 0 ? 0 : count) + 17;
  const auto block = AllocateWords(words);
  if (!block) {
    TSplitAccess split{items, keys};
    HeapSortWith(split, count);
    return;
  }
  TPackedAccess packed{block.get()};
  for (int32_t i = 0; i < count; ++i) packed.words[i + 1] = TPackedAccess::Pack(items[i], keys[i]);
  HeapSortWith(packed, count);
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t e = packed.words[i + 1];
    items[i] = static_cast<int32_t>(static_cast<uint32_t>(e));
    keys[i] = TPackedAccess::KeyOf(e);
  }
}

}  // namespace kv
