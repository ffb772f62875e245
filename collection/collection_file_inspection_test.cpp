/*
 * Compares summaries with exact texts and flags for a collection still open, one closed again, and
 * raw files written at chosen sizes into a temporary folder. The raw files start from a fresh
 * record copied out as bytes, so a test can change a field or the length and know what must come
 * out. Messages land in a scripted box, where the tests check that contradictions were reported
 * and that plain cases stayed silent.
 */
#include "collection/collection_file_inspection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "foundation/day_numbers.h"
#include "testing/scratch_collection.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

using testing::TScratchCollection;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CollectionFileInspection, OpenCollectionIsSummedUpFromMemory) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  s.Db.DataRecord.TotalItems = 0;
  s.Db.DataRecord.LastSlot = 77;  // not written yet: only memory knows
  const TCollectionFileSummary summary = InspectCollectionFile(s.KnoPath);
  EXPECT_TRUE(summary.OpenCollection);
  EXPECT_FALSE(summary.Locked || summary.OldFormat || summary.MissingFolders);
  EXPECT_TRUE(Has(summary.Text, "Filespace=77\r\n"));
  // Version has no line end of its own, so of the three line ends one closes it and two leave
  // blank lines before the closing note.
  EXPECT_TRUE(summary.Text.ends_with("Version=14\r\n\r\n\r\nCURRENTLY OPENED")) << summary.Text;
}

TEST(CollectionFileInspection, ClosedCollectionTextLineByLine) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  TDataRecord& r = s.Db.DataRecord;
  r.TotalElements = 12;
  r.TotalItems = 8;
  r.MemorizedElements = 5;
  r.MemorizedItems = 4;
  r.ItemBurden = DoubleToReal48(1.25);
  r.TopicBurden = DoubleToReal48(0.5);
  r.RepetitionCount = 1234567;
  r.MeasuredForgettingIndex = DoubleToReal48(9.5);
  // A first workload day of 11 puts the last day ten days after the first, the first + 10 expected
  // below.
  r.FirstWorkloadDay = 11;
  r.LastSlot = 3;
  const TDayNumber first = r.FirstDay;
  const double time = r.TotalTime;
  s.Close();
  // Closing may reserve the next slot: the file's own value is expected.
  int32_t slot = 0;
  // LastSlot is taken as the four bytes at offset 8 of the file. The string that Read returns
  // lives until the end of this statement, long enough for the copy.
  std::memcpy(&slot, TTempFolder::Read(s.KnoPath).data() + 8, sizeof slot);
  // A collection on a read-only medium reads as well.
  fs::permissions(s.KnoPath, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const TCollectionFileSummary summary = InspectCollectionFile(s.KnoPath);
  EXPECT_FALSE(summary.Locked || summary.OpenCollection || summary.OldFormat || summary.MissingFolders);
  const std::string expected = "Name=scratch\r\nTotal=12\r\nItems=8\r\nTopics/Tasks=4\r\nMemorized=5\r\n"
                               "Memorized items=4\r\nItem burden=1.25\r\nTopic burden=0.5\r\nTotal time=" +
                               FormatRepetitionTime(time) + "\r\nRepetitions=1,234,567" +
                               "\r\nMeasured FI=9.5\r\nFirst day=" + FormatDateTime("c", DayZero + first) +
                               "\r\nLast day=" + FormatDateTime("c", DayZero + first + 10) +
                               "\r\nFilespace=" + std::to_string(slot) + "\r\nVersion=14";
  EXPECT_EQ(summary.Text, expected);
  EXPECT_TRUE(s.Box.Errors().empty());
  fs::permissions(s.KnoPath, fs::perms::owner_write, fs::perm_options::add);
}

TEST(CollectionFileInspection, ShortLongAndLonelyFiles) {
  TTempFolder folder;
  testing::TScriptedMessageBox box;
  TDataRecord record = NewDataRecord(100);
  // Differs from the 14 of the scratch collection, so Version=12 in a text shows that the number
  // came from the file's bytes.
  record.FormatVersion = 12;
  std::string bytes(reinterpret_cast<const char*>(&record), sizeof record);
  const struct {
    const char* Name;
    size_t Size;
    bool Old, Locked;
    const char* Begins;
  } cases[] = {
      {"old.kno", 700, true, false, "OLD DATA FORMAT!\r\n"},
      {"older.kno", 500, true, true, "CANNOT READ from old file format\r\n"},
      {"huge.kno", 70000, false, true, "Collection LOCKED: \r\n"},
      {"lonely.kno", 790, false, false, "Name=lonely\r\nMISSING FOLDERS!!!\r\n"},
  };
  for (const auto& c : cases) {
    std::string content = bytes;
    // Cuts the record to 700 or 500 bytes, pads it with zeros to 70000, or leaves its 790 as they
    // are.
    content.resize(c.Size, '\0');
    TTempFolder::Write(folder.Path() / c.Name, content);
    const TCollectionFileSummary s = InspectCollectionFile(folder / c.Name);
    EXPECT_EQ(s.OldFormat, c.Old) << c.Name;
    EXPECT_EQ(s.Locked, c.Locked) << c.Name;
    EXPECT_TRUE(s.Text.starts_with(c.Begins)) << s.Text;
    // The LOCKED line with the file's path must appear exactly where the flag is set, also behind
    // the old-format line of older.kno.
    EXPECT_EQ(Has(s.Text, "Collection LOCKED: \r\n" + folder / c.Name), c.Locked) << c.Name;
    if (!c.Locked) {
      EXPECT_TRUE(Has(s.Text, "Version=12")) << c.Name;
    }
  }
  EXPECT_TRUE(InspectCollectionFile(folder / "missing.kno").Locked);
  EXPECT_TRUE(box.Errors().empty());
}

TEST(CollectionFileInspection, ContradictingTotalsAreReported) {
  TTempFolder folder;
  testing::TScriptedMessageBox box;
  TDataRecord record = NewDataRecord(100);
  // Both checks must fire: a burden of 2.5 and 3 memorized elements stand against a total of 2.
  record.TotalElements = 2;
  record.MemorizedElements = 3;
  record.ItemBurden = DoubleToReal48(2.5);
  TTempFolder::Write(folder.Path() / "bad.kno", std::string(reinterpret_cast<const char*>(&record), sizeof record));
  InspectCollectionFile(folder / "bad.kno");
  EXPECT_EQ(box.Errors(), (std::vector<std::string>{"Burden is greater than Total!", "Memorized is greater than Total!"}));
}

TEST(CollectionFileInspection, InstalledBehindTheSeam) {
  // The seam is global, so the implementation found there is put back at the end for later tests.
  ICollectionFiles* before = CollectionFilesSeam.Get();
  InstallCollectionFileInspection();
  TTempFolder folder;
  // 100 bytes are below the oldest readable size, so a locked summary shows that the call through
  // the seam reached the inspection.
  TTempFolder::Write(folder.Path() / "x.kno", std::string(100, '\0'));
  EXPECT_TRUE(CollectionFilesSeam->InspectCollectionFile(folder / "x.kno").Locked);
  CollectionFilesSeam.Install(before);
}

}  // namespace
}  // namespace kv
