#include "collection/changed_cells.h"

#include <gtest/gtest.h>

#include <array>

namespace kv {

void PrintTo(const TRecordRun& r, std::ostream* os) { *os << "[" << r.Offset << ", +" << r.Size << ")"; }

namespace {

// A record of 2-byte cells at 0..7, 1-byte cells at 8..11, a gap at 12..13
// that no field holds, and 6-byte cells at 14..25.
constexpr TRecordField kFields[] = {{0, 2, 4}, {8, 1, 4}, {14, 6, 2}};

TEST(ChangedCells, WholeCellsOfTheChangedBytesFormRunsAcrossFields) {
  struct TCase {
    const char* what;
    std::vector<int> changed;  // byte positions changed in the second record
    std::vector<TRecordRun> runs;
  };
  const TCase cases[] = {
      {"nothing changed", {}, {}},
      {"the high byte of a 2-byte cell: the whole cell", {3}, {{2, 2}}},
      {"two cells apart: two runs", {0, 5}, {{0, 2}, {4, 2}}},
      {"neighbouring cells: one run", {2, 4, 6}, {{2, 6}}},
      {"the last 2-byte cell and the first 1-byte cell: one run over both fields", {7, 8}, {{6, 3}}},
      {"a byte outside every field is not compared", {12, 13}, {}},
      {"one byte of a 6-byte cell: the whole cell", {19}, {{14, 6}}},
      {"both 6-byte cells", {14, 25}, {{14, 12}}},
      {"the last byte of 1-byte cells and the first 6-byte cell are not neighbours", {11, 14}, {{11, 1}, {14, 6}}},
  };
  for (const TCase& c : cases) {
    std::array<uint8_t, 26> before{}, after{};
    for (size_t i = 0; i < before.size(); ++i) before[i] = after[i] = static_cast<uint8_t>(i * 7);
    for (int at : c.changed) after[static_cast<size_t>(at)] ^= 0x5A;
    EXPECT_EQ(ChangedCells(before.data(), after.data(), kFields), c.runs) << c.what;
  }
}

// Long fields are compared in blocks first: a run that crosses from one
// block to the next, or from a field into the next, is still one run.
TEST(ChangedCells, RunsAcrossTheBlocksOfLongFields) {
  constexpr TRecordField fields[] = {{0, 1, 200}, {200, 2, 100}, {400, 6, 30}};
  struct TCase {
    std::vector<int> changed;
    std::vector<TRecordRun> runs;
  };
  const TCase cases[] = {
      {{63, 64}, {{63, 2}}},
      {{0, 127, 128, 199}, {{0, 1}, {127, 2}, {199, 1}}},
      {{199, 200, 263}, {{199, 3}, {262, 2}}},
      {{399, 400, 459}, {{398, 8}, {454, 6}}},
      {{579}, {{574, 6}}},
  };
  for (const TCase& c : cases) {
    std::vector<uint8_t> before(580, 1), after(580, 1);
    for (int at : c.changed) after[static_cast<size_t>(at)] = 2;
    EXPECT_EQ(ChangedCells(before.data(), after.data(), fields), c.runs) << ::testing::PrintToString(c.changed);
  }
}

}  // namespace
}  // namespace kv
