#pragma once
// In-place heap sort of entries 1..count (an item and a 32-bit key each) so
// that the keys descend. The entries are reached only through three access
// routines installed before the call, so one sort runs at a time.
#include <bit>
#include <cstdint>
#include <functional>

#include "foundation/errors.h"

namespace kv {

extern std::function<int32_t(int32_t index)> HeapSortGetItem;
extern std::function<int32_t(int32_t index)> HeapSortGetKey;
extern std::function<void(int32_t item, int32_t key, int32_t index)> HeapSortSetPair;

// Sorts through the installed access routines. "Nothing to sort" for 0.
void HeapSort(int32_t count);

// The largest power of two not above count (0 for counts below 1).
inline int32_t HeapSortTopIndex(int32_t count) {
  return count < 1 ? 0 : static_cast<int32_t>(std::bit_floor(static_cast<uint32_t>(count)));
}

namespace detail {

// The sort itself, over any access with Item(i), Key(i) and Set(i, item, key).
// A heap with the smallest key on top is built and emptied from the back, so
// the largest key ends at position 1. Equal keys never move an entry, and on
// equal child keys the left child is taken. Sifting carries the moving entry
// down and writes it once where it stops; the arrangement is the one that
// swapping at each level gives.
template <class Access>
void SiftDown(Access& a, int64_t p, int64_t m) {
  const int32_t item = a.Item(static_cast<int32_t>(p));
  const int32_t key = a.Key(static_cast<int32_t>(p));
  for (;;) {
    const int64_t l = 2 * p;
    const int64_t r = l + 1;
    const int32_t lk = l <= m ? a.Key(static_cast<int32_t>(l)) : INT32_MAX;
    const int32_t rk = r <= m ? a.Key(static_cast<int32_t>(r)) : INT32_MAX;
    int64_t child;
    if (rk < key && rk < lk) {
      child = r;
    } else if (lk < key) {
      child = l;
    } else {
      break;
    }
    a.Set(static_cast<int32_t>(p), a.Item(static_cast<int32_t>(child)), a.Key(static_cast<int32_t>(child)));
    p = child;
  }
  a.Set(static_cast<int32_t>(p), item, key);
}

template <class Access>
void HeapSortEntries(Access& a, int32_t count) {
  for (int64_t p = HeapSortTopIndex(count); p >= 1; --p) SiftDown(a, p, count);
  for (int64_t m = count; m > 1; --m) {
    const int32_t item = a.Item(1), key = a.Key(1);
    a.Set(1, a.Item(static_cast<int32_t>(m)), a.Key(static_cast<int32_t>(m)));
    a.Set(static_cast<int32_t>(m), item, key);
    SiftDown(a, 1, m - 1);
  }
}

}  // namespace detail

// A sort with its wait hint; "Nothing to sort" when there are no entries.
template <class Access>
void HeapSortWith(Access& a, int32_t count) {
  ShowWaitHint("Sorting");
  if (count <= 0) {
    ShowInformation("Nothing to sort");
  } else {
    detail::HeapSortEntries(a, count);
  }
  ShowWaitHint("");
}

}  // namespace kv
