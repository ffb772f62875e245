// Damaged copies of a learned collection's two records: the .kno record and
// the optimization record. Opening and closing them must keep what was
// learned and say once what is wrong.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "collection/data_record.h"
#include "collection/database.h"
#include "collection/repetition_data.h"
#include "foundation/day_numbers.h"
#include "foundation/message_box.h"
#include "testing/immutable_file.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TScratchCollection;

// Bytes no start value has, so that every one of them can be told apart.
std::string Learned(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + i % 251);
  return bytes;
}

constexpr size_t RecordSize = 18876;

TEST(DamagedOptimizationFile, WhatWasReadIsKeptAndTheFileStaysUntilARepetitionIsCommitted) {
  struct {
    size_t Size;
    bool ReadOnly;
  } cases[] = {{RecordSize - 3, false}, {RecordSize + 5, false}, {100, false}, {RecordSize - 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Size) + (c.ReadOnly ? " read-only" : ""));
    TScratchCollection s;
    ASSERT_TRUE(s.Open());
    const int32_t item = s.AddPendingElement();
    s.Close();
    const fs::path file = s.Folder.Path() / "scratch/info/kv8opt.dat";
    const fs::path copy = s.Folder.Path() / "scratch/info/kv8opt-damaged.dat";
    const std::string damaged = Learned(c.Size);
    TTempFolder::Write(file, damaged);
    testing::TImmutableFile protect(s.KnoPath);
    if (c.ReadOnly && !protect.Set()) continue;
    s.Box.Clear();
    ASSERT_TRUE(s.Open());
    const size_t kept = std::min(c.Size, RecordSize);
    // What the file holds is read; the rest are start values.
    EXPECT_TRUE(std::string(s.Db.OptimizationData.begin(), s.Db.OptimizationData.begin() + kept) ==
                damaged.substr(0, kept));
    std::string expected =
        "Wrong size of the optimization record\r\nExpected=18876\r\nFound=" + std::to_string(c.Size);
    if (!c.ReadOnly)
      expected += "\r\nThe file as it was is kept as " + copy.string() +
                  "\r\nThe next repetition writes the record whole: what was read, start values for the rest";
    EXPECT_EQ(s.Box.Errors(), std::vector<std::string>{expected});
    // Closing, and a save of the collection file, leave the damaged file.
    s.Db.WriteKnoFile(true);
    s.Close();
    EXPECT_TRUE(TTempFolder::Read(file) == damaged);
    if (c.ReadOnly) {
      EXPECT_FALSE(fs::exists(copy));
      continue;
    }
    EXPECT_TRUE(TTempFolder::Read(copy) == damaged);
    // Told again at the next opening; a repetition committed then writes
    // the record whole.
    s.Box.Clear();
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(s.Box.Errors().size(), 1u);
    ASSERT_TRUE(s.Db.CommitElement(item, 4, false));
    const std::string committed(s.Db.OptimizationData.begin(), s.Db.OptimizationData.end());
    s.Close();
    EXPECT_TRUE(TTempFolder::Read(file) == committed);
    EXPECT_TRUE(TTempFolder::Read(copy) == damaged) << "the first copy is never replaced";
    // Whole again: the next opening says nothing, and a second damage keeps
    // the first copy.
    s.Box.Clear();
    ASSERT_TRUE(s.Open());
    EXPECT_TRUE(s.Box.Errors().empty()) << s.Box.Errors().front();
    s.Close();
    TTempFolder::Write(file, "short");
    s.Box.Clear();
    ASSERT_TRUE(s.Open());
    s.Close();
    EXPECT_TRUE(TTempFolder::Read(copy) == damaged);
    EXPECT_EQ(TTempFolder::Read(s.Folder.Path() / "scratch/info/kv8opt-damaged-2.dat"), "short");
  }
}

TEST(DamagedOptimizationFile, AFileThatCannotBeReadIsNeverWrittenOver) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  s.Close();
  // A folder where the file should be: neither read nor copied.
  const fs::path file = s.Folder.Path() / "scratch/info/kv8opt.dat";
  fs::remove(file);
  fs::create_directory(file);
  TTempFolder::Write(file / "matrices", "learned");
  s.Box.Clear();
  ASSERT_TRUE(s.Open());
  ASSERT_EQ(s.Box.Errors().size(), 1u);
  EXPECT_EQ(s.Box.Errors()[0].rfind("Cannot read the optimization record", 0), 0u) << s.Box.Errors()[0];
  s.Db.WriteKnoFile(true);
  s.Close();
  EXPECT_EQ(s.Box.Errors().size(), 1u) << s.Box.Errors().back();
  EXPECT_EQ(TTempFolder::Read(file / "matrices"), "learned");
}

// The .kno file rewritten with a changed record.
template <class Change>
void ChangeKno(const std::string& kno, Change change) {
  std::string bytes = TTempFolder::Read(kno);
  ASSERT_EQ(bytes.size(), sizeof(TDataRecord));
  TDataRecord r;
  std::memcpy(&r, bytes.data(), sizeof r);
  change(r);
  TTempFolder::Write(kno, std::string(reinterpret_cast<const char*>(&r), sizeof r));
}

TEST(DamagedCollectionRecord, AFirstDayBefore1987IsReportedOnceAndNothingIsRescheduled) {
  const TDayNumber first1987 = DateTimeToDay(EncodeDate(1987, 1, 1));
  struct {
    TDayNumber FirstDay;
    bool Damaged;
  } cases[] = {{1, true}, {static_cast<TDayNumber>(first1987 - 1), true}, {first1987, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.FirstDay);
    TScratchCollection s;
    ASSERT_TRUE(s.Open());
    const int32_t e = s.AddPendingElement();
    ASSERT_TRUE(s.Db.CommitElement(e, 4, false));
    s.Close();
    ChangeKno(s.KnoPath, [&](TDataRecord& r) { r.FirstDay = c.FirstDay; });
    const fs::path info = s.Folder.Path() / "scratch/info";
    const std::string elements = TTempFolder::Read(info / "elinfo.dat"), workload = TTempFolder::Read(info / "workload.dat");
    s.Box.Clear();
    ASSERT_TRUE(s.Open());
    const std::string expected = "Wrong first day of the collection: " +
                                 FormatDateTime("c", DayToDateTime(c.FirstDay)) + "\r\nCollection: " + s.KnoPath +
                                 "\r\nNo collection was started before 1987: the collection file is damaged" +
                                 "\r\nUse File > Repair collection (Ctrl+F12)";
    EXPECT_EQ(s.Box.Errors(), c.Damaged ? std::vector<std::string>{expected} : std::vector<std::string>{});
    EXPECT_TRUE(s.Box.Informations().empty()) << s.Box.Informations().front();
    s.Close();
    EXPECT_TRUE(TTempFolder::Read(info / "elinfo.dat") == elements);
    EXPECT_TRUE(TTempFolder::Read(info / "workload.dat") == workload);
    TDataRecord r;
    std::memcpy(&r, TTempFolder::Read(s.KnoPath).data(), sizeof r);
    EXPECT_EQ(TDayNumber{r.FirstDay}, c.FirstDay);
  }
}

TEST(DamagedCollectionRecord, ImpossibleTotalsAreReportedOnceAndNoSumOverflows) {
  struct {
    int32_t Total, Items, Memorized, MemorizedItems;
    const char* Says;  // what the one message says first
  } cases[] = {
      {-5, 0, 0, 0, "KNO file is damaged!"},  // a negative count
      {10, 12, 0, 0, "KNO file is damaged!"},  // more items than elements
      {10, 4, -2, 0, "KNO file is damaged!"},  // a negative memorized count
      {10, 4, 3, 6, "KNO file is damaged!"},  // more memorized items than memorized elements
      {INT_MAX, INT_MAX, 0, 0, "KNO file is damaged!"},  // more than the element records
      {INT_MIN, INT_MIN, INT_MIN, INT_MIN, "KNO file is damaged!"},
      // More memorized than elements, without burden: two faults, one box.
      {3, 1, 5, 1, "Total is less than Memorized\r\nTotal=3\r\nMemorized=5\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Total) + " " + std::to_string(c.Items) + " " + std::to_string(c.Memorized) + " " +
                 std::to_string(c.MemorizedItems));
    TScratchCollection s;
    ASSERT_TRUE(s.Open());
    const int32_t item = s.AddPendingElement();
    s.AddPendingElement();
    s.Close();
    ChangeKno(s.KnoPath, [&](TDataRecord& r) {
      r.TotalElements = c.Total;
      r.TotalItems = c.Items;
      r.MemorizedElements = c.Memorized;
      r.MemorizedItems = c.MemorizedItems;
      r.RepetitionCount = INT_MAX;
    });
    s.Box.Clear();
    s.Box.Answer(mrYes, c.Says);  // go on
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(s.Box.PendingAnswers(), 0u);
    ASSERT_EQ(s.Box.Texts().size(), 1u) << s.Box.Texts().back();
    EXPECT_EQ(s.Box.Texts()[0].find(c.Says), std::string("Fatal error!\r\n\r\n").size()) << s.Box.Texts()[0];
    if (std::string(c.Says) == "KNO file is damaged!") {
      const std::string totals = "\r\nTotal=" + std::to_string(c.Total) + "\r\nItems=" + std::to_string(c.Items) +
                                 "\r\nMemorized=" + std::to_string(c.Memorized) +
                                 "\r\nMemorized items=" + std::to_string(c.MemorizedItems) + "\r\n";
      EXPECT_NE(s.Box.Texts()[0].find(totals), std::string::npos) << s.Box.Texts()[0];
    } else {
      EXPECT_NE(s.Box.Texts()[0].find("\r\n\r\nBurden is zero in a collection with 5 memorized elements!"),
                std::string::npos)
          << s.Box.Texts()[0];
    }
    // Learning, adding and deleting go on with the damaged totals; none of
    // their sums may overflow (the sanitizer would stop the test).
    s.Db.CommitElement(item, 0, false);
    const int32_t added = s.Db.AddNewElement(0, 1, etItem, lmLastChild);
    ASSERT_GT(added, 0);
    s.Db.DeleteElement(added);
    s.Close();
  }
}

}  // namespace
}  // namespace kv
