#pragma once
// Clearing a hash table touches every bucket it ever grew: a table that
// once held a large batch, cleared before each small change after it,
// would cost the size of that batch every time. Such a table is let go
// instead; a small one keeps its buckets for the next change.
#include <cstddef>

namespace kv {

inline constexpr size_t HashBucketsKept = 1024;

template <class Table>
void EmptyHash(Table& table) {
  if (table.bucket_count() > HashBucketsKept) table = Table{};
  else table.clear();
}

}  // namespace kv
