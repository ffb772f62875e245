#include "collection/changed_cells.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {
// Whether n bytes agree, compared a word at a time inline: a record of
// thousands of one-byte cells is compared in blocks of 64 bytes after
// every repetition, and a library call per block cost more than the
// comparison.
bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
  uint64_t differ = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    differ |= x ^ y;
  }
  for (; i < n; ++i) differ |= static_cast<uint64_t>(a[i] ^ b[i]);
  return differ == 0;
}
}  // namespace

std::vector<TRecordRun> ChangedCells(const void* before, const void* after, std::span<const TRecordField> fields) {
  const auto* a = static_cast<const uint8_t*>(before);
  const auto* b = static_cast<const uint8_t*>(after);
  std::vector<TRecordRun> runs;
  for (const TRecordField& f : fields) {
    // A repetition changes a few cells: most fields, and most blocks of
    // about 64 bytes in the others, are passed by whole.
    if (std::memcmp(a + f.Offset, b + f.Offset, size_t{f.CellSize} * f.Count) == 0) continue;
    const uint32_t block = std::max<uint32_t>(1, 64 / f.CellSize);
    for (uint32_t i = 0; i < f.Count; i += block) {
      const uint32_t cells = std::min(block, f.Count - i);
      const uint32_t from = f.Offset + i * f.CellSize;
      if (SameBytes(a + from, b + from, size_t{cells} * f.CellSize)) continue;
      for (uint32_t at = from; at < from + cells * f.CellSize; at += f.CellSize) {
        if (SameBytes(a + at, b + at, f.CellSize)) continue;
        if (!runs.empty() && runs.back().Offset + runs.back().Size == at)
          runs.back().Size += f.CellSize;
        else
          runs.push_back({at, f.CellSize});
      }
    }
  }
  return runs;
}

std::vector<TRecordRun> RunsJoinedByPage(std::span<const TRecordRun> runs, const void* before, const void* after) {
  constexpr uint32_t kPage = 4096;
  const auto* a = static_cast<const uint8_t*>(before);
  const auto* b = static_cast<const uint8_t*>(after);
  std::vector<TRecordRun> joined;
  for (const TRecordRun& run : runs) {
    if (!joined.empty()) {
      TRecordRun& last = joined.back();
      const uint32_t gap = last.Offset + last.Size;
      // The run begins on the page where the span ends or on the next one:
      // the span over both touches no page the runs do not.
      if (run.Offset >= gap && run.Offset / kPage <= (gap - 1) / kPage + 1 &&
          SameBytes(a + gap, b + gap, run.Offset - gap)) {
        last.Size = run.Offset + run.Size - last.Offset;
        continue;
      }
    }
    joined.push_back(run);
  }
  return joined;
}

void WriteRecordRuns(std::span<const TRecordRun> runs, const uint8_t* record, uint8_t* onDisk, TMappedRecord* mapped,
                     TFileHandle& file) {
  const auto write = [&](const TRecordRun& w) {
    if (mapped)
      mapped->WriteAt(w.Offset, record + w.Offset, w.Size, file);
    else
      file.WriteAt(w.Offset, record + w.Offset, w.Size);
    std::memcpy(onDisk + w.Offset, record + w.Offset, w.Size);
  };
  size_t next = 0;  // the first run not written yet
  for (const TRecordRun& span : RunsJoinedByPage(runs, onDisk, record)) {
    const uint32_t end = span.Offset + span.Size;
    if (!mapped || mapped->WritesThrough(span.Offset, span.Size)) {
      write(span);
      while (next < runs.size() && runs[next].Offset < end) ++next;
      continue;
    }
    for (; next < runs.size() && runs[next].Offset < end; ++next) write(runs[next]);
  }
}

}  // namespace kv
