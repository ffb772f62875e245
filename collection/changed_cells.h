#pragma once
// The cells in which two copies of a fixed-size record differ, as runs of
// bytes: a record rewritten in place after every repetition (the
// optimization record) stores only what changed, one positioned write per
// run.
#include <cstdint>
#include <span>
#include <vector>

namespace kv {

// Count cells of CellSize bytes each, from Offset.
struct TRecordField {
  uint32_t Offset = 0;
  uint32_t CellSize = 1;
  uint32_t Count = 0;
};

// Bytes [Offset, Offset + Size) of the record.
struct TRecordRun {
  uint32_t Offset = 0;
  uint32_t Size = 0;
  bool operator==(const TRecordRun&) const = default;
};

// The runs of whole cells that differ between before and after, in the
// order of the record; adjacent changed cells (also across two fields) form
// one run. The fields lie in ascending order without overlap; bytes outside
// them are not compared.
std::vector<TRecordRun> ChangedCells(const void* before, const void* after, std::span<const TRecordField> fields);

}  // namespace kv
