#include "collection/changed_cells.h"

#include <cstring>

namespace kv {

std::vector<TRecordRun> ChangedCells(const void* before, const void* after, std::span<const TRecordField> fields) {
  const auto* a = static_cast<const uint8_t*>(before);
  const auto* b = static_cast<const uint8_t*>(after);
  std::vector<TRecordRun> runs;
  for (const TRecordField& f : fields) {
    // A repetition changes a few cells: most fields are passed by whole.
    if (std::memcmp(a + f.Offset, b + f.Offset, size_t{f.CellSize} * f.Count) == 0) continue;
    for (uint32_t i = 0, at = f.Offset; i < f.Count; ++i, at += f.CellSize) {
      if (std::memcmp(a + at, b + at, f.CellSize) == 0) continue;
      if (!runs.empty() && runs.back().Offset + runs.back().Size == at)
        runs.back().Size += f.CellSize;
      else
        runs.push_back({at, f.CellSize});
    }
  }
  return runs;
}

}  // namespace kv
