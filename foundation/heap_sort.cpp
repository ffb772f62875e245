#include "foundation/heap_sort.h"

namespace kv {

std::function<int32_t(int32_t)> HeapSortGetItem;
std::function<int32_t(int32_t)> HeapSortGetKey;
std::function<void(int32_t, int32_t, int32_t)> HeapSortSetPair;

namespace {
struct TInstalledAccess {
  int32_t Item(int32_t i) { return HeapSortGetItem(i); }
  int32_t Key(int32_t i) { return HeapSortGetKey(i); }
  void Set(int32_t i, int32_t item, int32_t key) { HeapSortSetPair(item, key, i); }
};
}  // namespace

void HeapSort(int32_t count) {
  TInstalledAccess access;
  HeapSortWith(access, count);
}

}  // namespace kv
