#pragma once
// In-place heap sort of entries 1..count (an item and a 32-bit key each) so
// that the keys descend. The entries are reached only through three access
// routines installed before the call, so one sort runs at a time.
#include <bit>
#include <cstdint>
#include <functional>

#include "foundation/cursor.h"
#include "foundation/errors.h"

namespace kv {

extern std::function<int32_t(int32_t index)> HeapSortGetItem;
extern std::function<int32_t(int32_t index)> HeapSortGetKey;
extern std::function<void(int32_t item, int32_t key, int32_t index)> HeapSortSetPair;

// Sorts through the installed access routines. "Nothing to sort" for 0.
void HeapSort(int32_t count);

// The same sort, giving the same order, of two plain arrays side by side
// (items[i] goes with keys[i], 0-based). The pairs are sorted packed together
// for locality when the memory for that can be had.
void HeapSortPairs(int32_t* items, int32_t* keys, int32_t count);

// The largest power of two not above count (0 for counts below 1).
inline int32_t HeapSortTopIndex(int32_t count) {
  return count < 1 ? 0 : static_cast<int32_t>(std::bit_floor(static_cast<uint32_t>(count)));
}

namespace detail {

// The sort over an access with a type Entry, Get(i), Put(i, entry), Key(i),
// KeyOf(entry) and Prefetch(i) (a hint that position i is wanted soon).
//
// A heap with the smallest key on top is built and emptied from the back, so
// the largest key ends at position 1. Sifting an entry x down from p follows
// the path of the smaller child (the left one on equal keys) while that
// child's key is below x's, moving each child up a level. Equal keys never
// move an entry.
//
// The keys along that path never fall (it runs down a heap), so where the
// entry comes to rest is found as well from the bottom: walk the whole path
// to its leaf, then climb back while the key there is not below x's. That
// takes one key comparison per level instead of two, and the walk down does
// not depend on x, so it can fetch ahead. The entries end where the swapping
// sort puts them.
template <class Access>
void SiftDown(Access& a, int64_t p, int64_t m, typename Access::Entry x) {
  int64_t i = p;
  for (int64_t c; (c = 2 * i) < m; i = c) {
    if (16 * i <= m) a.Prefetch(16 * i);  // four levels ahead
    c += a.Key(c + 1) < a.Key(c);
  }
  if (2 * i == m) i = m;  // a last node with only a left child
  const int32_t key = Access::KeyOf(x);
  while (i > p && a.Key(i) >= key) i >>= 1;
  // x comes to rest at i; the entries on the path above it move up a level.
  typename Access::Entry moving = x;
  for (;;) {
    typename Access::Entry up = a.Get(i);
    a.Put(i, moving);
    if (i == p) break;
    moving = up;
    i >>= 1;
  }
}

template <class Access>
void HeapSortEntries(Access& a, int32_t count) {
  for (int64_t p = HeapSortTopIndex(count); p >= 1; --p) SiftDown(a, p, count, a.Get(p));
  for (int64_t m = count; m > 1; --m) {
    const typename Access::Entry top = a.Get(1);
    const typename Access::Entry last = a.Get(m);
    a.Put(m, top);
    SiftDown(a, 1, m - 1, last);
  }
}

}  // namespace detail

// A sort under the hourglass with its wait hint; "Nothing to sort" when
// there are no entries.
template <class Access>
void HeapSortWith(Access& a, int32_t count) {
  TWaitCursor wait;
  ShowWaitHint("Sorting");
  if (count <= 0) {
    ShowInformation("Nothing to sort");
  } else {
    detail::HeapSortEntries(a, count);
  }
  ShowWaitHint("");
}

}  // namespace kv
