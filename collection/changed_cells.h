#pragma once
// The cells in which two copies of a fixed-size record differ, as runs of
// bytes: a record rewritten in place after every repetition (the
// optimization record) stores only what changed, one positioned write per
// run.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/file_handle.h"
#include "platform/mapped_record.h"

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

// The runs as fewer writes: runs joined into one run spanning them where
// no page of the file (from the record's start, which is the file's) lies
// between them untouched, and the bytes between them are the same in
// before and after, so that writing the span changes nothing else and
// dirties no page the runs would not.
std::vector<TRecordRun> RunsJoinedByPage(std::span<const TRecordRun> runs, const void* before, const void* after);

// Writes the runs of `record` that changed from `onDisk` (the record as the
// file holds it, which follows each write) into the file: each a change of
// the mapping where one is given, or else of the file's handle. Runs that
// would go to the file as positioned writes go joined as above (a grade
// after a sync changes some twenty runs on a few pages, each write a system
// call); stores into the mapping stay one per run, so that a kill leaves
// each cell old or new. Throws what the file's write throws.
void WriteRecordRuns(std::span<const TRecordRun> runs, const uint8_t* record, uint8_t* onDisk, TMappedRecord* mapped,
                     TFileHandle& file);

}  // namespace kv
