#include "collection/changed_cells.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "platform/kill_points.h"
#include "testing/temp_folder.h"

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

// Runs go as one write where nothing else lies between them and no page
// between them would be written that the runs leave alone.
TEST(ChangedCells, RunsAreJoinedWhereTheBytesAndPagesBetweenThemAreTheirs) {
  struct TCase {
    const char* what;
    std::vector<TRecordRun> runs;
    std::vector<int> apart;  // bytes between runs that differ (outside every field)
    std::vector<TRecordRun> joined;
  };
  const TCase cases[] = {
      {"none", {}, {}, {}},
      {"three runs of the first page", {{0, 2}, {100, 6}, {4000, 4}}, {}, {{0, 4004}}},
      {"a byte between them differs", {{0, 2}, {100, 6}, {4000, 4}}, {50}, {{0, 2}, {100, 3904}}},
      {"runs of two neighbouring pages", {{10, 2}, {4090, 6}, {4096, 2}, {5000, 1}}, {}, {{10, 4991}}},
      {"a run over two pages joins both", {{10, 2}, {4094, 4}, {4200, 2}}, {}, {{10, 4192}}},
      {"a page between them untouched", {{10, 2}, {8200, 2}}, {}, {{10, 2}, {8200, 2}}},
      {"a run ending on the page before the next", {{4090, 6}, {8190, 4}, {8998, 2}}, {}, {{4090, 4910}}},
      {"a byte between pages differs", {{10, 2}, {4100, 2}, {4200, 2}}, {4096}, {{10, 2}, {4100, 102}}},
  };
  for (const TCase& c : cases) {
    std::vector<uint8_t> before(9000, 1), after(9000, 1);
    for (const TRecordRun& r : c.runs) std::fill_n(after.begin() + r.Offset, r.Size, uint8_t{2});
    for (int at : c.apart) after[static_cast<size_t>(at)] = 3;
    EXPECT_EQ(RunsJoinedByPage(c.runs, before.data(), after.data()), c.joined) << c.what;
  }
}

std::vector<TRecordRun> writesSeen;
void NoteWrite(const std::filesystem::path&, int64_t offset, size_t bytes) {
  writesSeen.push_back({static_cast<uint32_t>(offset), static_cast<uint32_t>(bytes)});
}

// Into a mapped record, the runs of a page go as one positioned write after
// a sync, and as a store each once the page was changed often since (a loop
// of repetitions); the file and the record on disk end the same in both.
TEST(ChangedCells, WrittenRunsJoinWhereTheyGoToTheFileAndStayApartAsStores) {
  TTempFolder folder;
  const std::filesystem::path path = folder / "record.dat";
  std::vector<uint8_t> onDisk(8192, 0), record(8192, 0);
  TTempFolder::Write(path, std::string(onDisk.begin(), onDisk.end()));
  TFileHandle file = TFileHandle::Open(path, TOpenMode::ReadWrite);
  TMappedRecord mapped;
  ASSERT_TRUE(mapped.Map(file, record.size()));
  const std::vector<TRecordRun> runs = {{8, 4}, {200, 2}, {4100, 4}};
  const std::vector<TRecordRun> joined = {{8, 4096}};
  WatchWrites(&NoteWrite);
  for (int change = 1; change <= 18; ++change) {
    if (change == 18) file.Sync();  // the sync a person's pause brings
    for (const TRecordRun& r : runs) std::fill_n(record.begin() + r.Offset, r.Size, static_cast<uint8_t>(change));
    writesSeen.clear();
    WriteRecordRuns(runs, record.data(), onDisk.data(), &mapped, file);
    // Sixteen changes of a page since the sync go to the file, then stores.
    EXPECT_EQ(writesSeen, change > 16 && change < 18 ? runs : joined) << "change " << change;
    EXPECT_EQ(onDisk, record) << "change " << change;
    EXPECT_EQ(TTempFolder::Read(path), std::string(record.begin(), record.end())) << "change " << change;
  }
  WatchWrites(nullptr);
}

}  // namespace
}  // namespace kv
