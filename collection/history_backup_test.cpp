// The text backup of the repetition history: what is exported comes back
// record for record, importing it twice stores nothing twice, and a backup
// of another collection is refused only when it is one.
#include "collection/history_backup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "collection/repetition_data.h"
#include "testing/memorized_elements.h"
#include "testing/recording_desktop.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"
#include "testing/simple_algorithm.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class HistoryBackup : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(S.Open()); }

  // Committing already stores a first record and each grade adds one: Learned({4}) leaves two
  // records.
  int32_t Learned(std::initializer_list<uint8_t> grades, TElementType type = etItem) {
    const int32_t e = S.AddPendingElement(type);
    EXPECT_TRUE(Db.CommitElement(e, 1, false));
    for (uint8_t g : grades) testing::GradeNextDay(S, e, g);
    return e;
  }
  // Follows the stored chain from the head in the element's info, so the tests see what was saved
  // and not a history held in memory.
  TElementHistory HistoryOf(int32_t e) {
    TElementHistory history;
    Db.RepetitionHistory().ReadStoredChain(e, Db.ReadItemInfo(e).HistoryHead, history);
    return history;
  }
  static void ExpectSameRecords(const TElementHistory& a, const TElementHistory& b, int32_t e) {
    auto show = [](const TElementHistory& h) {
      std::string t;
      for (const auto& r : h)
        t += std::to_string(r.Element) + "/" + std::to_string(r.Repetition) + "/" + std::to_string(r.Lapses) + "/" +
             std::to_string(r.Interval) + "/" + std::to_string(r.Date) + "/" + std::to_string(r.Grade) + "/" +
             std::to_string(r.AFactor) + "/" + std::to_string(r.UFactor) + "/" + std::to_string(r.ForgettingIndex) + "  ";
      return t;
    };
    // The loop below indexes both histories by the size of the first. A failed ASSERT leaves only
    // this helper; the calling test goes on to its next element.
    ASSERT_EQ(a.size(), b.size()) << "element " << e << "\n" << show(a) << "\n" << show(b);
    for (size_t i = 0; i < a.size(); ++i) {
      // Works on copies, so the fields that may differ can be made equal without touching the
      // caller's histories.
      TRepetitionRecord x = a[i], y = b[i];
      x.Next = y.Next = 0;  // where a record lies in the file is not its content
      // The text of a grade says "?" for unknown (6) and a topic's review (255) alike.
      if (x.Grade == GradeNone) x.Grade = GradeUnknown;
      if (y.Grade == GradeNone) y.Grade = GradeUnknown;
      // Compares whole records byte by byte, so every field counts, including any that show() does
      // not print.
      EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << "element " << e << " record " << i << "\n" << show(a) << "\n" << show(b);
    }
  }
  // Writes a real backup and exchanges only its "Collection=" line, up to but not including the
  // line break. The rest stays a valid export of the open collection.
  std::string Backup(const std::string& collectionLine) {
    const std::string file = (S.Folder.Path() / "backup.txt").string();
    WriteRepetitionHistoryBackup(Db, file);
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t from = text.find("Collection="), to = text.find("\r\n", from);
    text.replace(from, to - from, collectionLine);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return file;
  }
  // The whole stored file, for checking that a declined import changed nothing in it.
  std::string RepHistBytes() {
    std::ifstream in(Db.CollectionFile("info\\RepHist.dat"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  testing::TScratchCollection S;
  TDatabase& Db = S.Db;
  testing::TSimpleAlgorithm Algorithm;
  testing::TScriptedProgress Progress;
  testing::TRecordingDesktop Desktop;  // the import opens its report
};

TEST_F(HistoryBackup, ExportedHistoryComesBackRecordForRecordAndASecondImportAddsNothing) {
  // Covers several grades, an element with only its first record, and a topic, whose reviews may
  // come back with the other unknown grade.
  const std::vector<int32_t> elements = {Learned({4, 5, 3}), Learned({1, 4}), Learned({}), Learned({4}, etTopic)};
  std::vector<TElementHistory> before;
  for (int32_t e : elements) before.push_back(HistoryOf(e));
  const std::string file = (S.Folder.Path() / "Repetition History.txt").string();
  int32_t expected = 0;
  for (const auto& h : before) expected += static_cast<int32_t>(h.size());
  EXPECT_EQ(WriteRepetitionHistoryBackup(Db, file), expected);

  // The same elements afresh: the collection reset, its history gone. Its
  // first day is today now: the same dates have other day numbers.
  const int firstDay = Db.DataRecord.FirstDay;
  Db.ResetCollection();
  for (int32_t e : elements) ASSERT_TRUE(HistoryOf(e).empty());
  // Day numbers count from the collection's first day. If that moves from 100 to 104, the shift is
  // 4 and a record of day 6 is expected back on day 2.
  const int shift = Db.DataRecord.FirstDay - firstDay;
  ASSERT_GT(shift, 0);
  for (auto& h : before)
    for (auto& r : h) r.Date = static_cast<int16_t>(r.Date - shift);
  ReadRepetitionHistoryBackup(Db, file);
  for (size_t i = 0; i < elements.size(); ++i) ExpectSameRecords(HistoryOf(elements[i]), before[i], elements[i]);
  // Checked before the second import, which sets the counter back to zero.
  EXPECT_EQ(Db.RepetitionHistory().RecordsImported, expected);

  ReadRepetitionHistoryBackup(Db, file);
  for (size_t i = 0; i < elements.size(); ++i) ExpectSameRecords(HistoryOf(elements[i]), before[i], elements[i]);
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
}

TEST_F(HistoryBackup, ABackupOfTheSameCollectionFromAnotherSystemIsTakenAnotherCollectionsIsAsked) {
  const int32_t e = Learned({4});
  const std::string name = fs::path(Db.CollectionPath).filename().string();
  // The third path ends in a name as long as the collection's own and the fourth in one that
  // begins with it, so neither equal length nor a common beginning may pass for the same name.
  const struct {
    std::string Path;
    bool Asked;
  } cases[] = {
      {Db.CollectionPath, false},
      {"C:\\Users\\Kim\\Systems\\" + name, false},                // written on another system
      {"/mnt/old/" + std::string(name.size(), 'x'), true},        // another collection
      {"C:\\Users\\Kim\\Systems\\" + name + "-copy", true},
  };
  for (const auto& c : cases) {
    const std::string file = Backup("Collection=" + c.Path);
    // Taken after the export and before the import, so a difference can come only from the import.
    const std::string history = RepHistBytes();
    S.Box.Clear();
    if (c.Asked) S.Box.Answer(mrNo, "Source collection mismatch!");
    ReadRepetitionHistoryBackup(Db, file);
    // No answer left over means that the expected question was really asked.
    EXPECT_EQ(S.Box.PendingAnswers(), 0u) << c.Path;
    if (c.Asked) {
      EXPECT_EQ(RepHistBytes(), history) << c.Path;
    }
    // Two records either way: a declined import leaves them alone, an accepted one finds them
    // already there.
    EXPECT_EQ(HistoryOf(e).size(), 2u) << c.Path;
  }
}

TEST_F(HistoryBackup, AnAbandonedRecordGoesToTheElementItNamesAndBadLinesAreSkipped) {
  const int32_t e = Learned({4});
  const TElementHistory before = HistoryOf(e);
  Db.ResetCollection();
  // Written after the reset, so the day number is turned into text with the new first day and
  // comes back unchanged, without the shift of the first test.
  std::string line = Db.RepetitionHistory().RepetitionRecordToText(before.back());
  const std::string file = (S.Folder.Path() / "hand.txt").string();
  // The first record follows no caption and goes to the element it names. "nonsense" is reported,
  // and the same record under #999999 is dropped because that element does not exist. One record
  // must remain.
  std::ofstream(file, std::ios::binary) << "Repetition history backup\r\nCollection=" << Db.CollectionPath
                                        << "\r\nDate=today\r\n\r\n" << line << "\r\nnonsense\r\n"
                                        << "Item #999999: gone\r\n" << line << "\r\n";
  ReadRepetitionHistoryBackup(Db, file);
  const TElementHistory after = HistoryOf(e);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].Date, before.back().Date);
}

TEST_F(HistoryBackup, AFileEndingInALoneCarriageReturnIsReadToItsEnd) {
  const int32_t e = Learned({4});
  const TElementHistory before = HistoryOf(e);
  Db.ResetCollection();
  const std::string line = Db.RepetitionHistory().RepetitionRecordToText(before.back());
  const std::string file = (S.Folder.Path() / "cut.txt").string();
  // The closing CR has no LF after it: the reader returns one empty line for it, and the next call
  // reports the end.
  std::ofstream(file, std::ios::binary) << "Repetition history backup\r\nCollection=" << Db.CollectionPath
                                        << "\r\nDate=today\r\n\r\n" << line << "\r\n\r";
  ReadRepetitionHistoryBackup(Db, file);  // it once read the last CR for ever
  EXPECT_EQ(HistoryOf(e).size(), 1u);
}

TEST(HistoryBackupPath, SameCollectionByNameWhateverTheFolder) {
  EXPECT_TRUE(IsSameCollectionPath("/home/kim/systems/Biology", "/home/kim/systems/Biology"));
  EXPECT_TRUE(IsSameCollectionPath("C:\\KV\\systems\\biology", "/home/kim/systems/Biology"));
  EXPECT_FALSE(IsSameCollectionPath("C:\\KV\\systems\\Chemistry", "/home/kim/systems/Biology"));
  // An empty path is what the import gets from a backup whose second line holds nothing after the
  // key.
  EXPECT_FALSE(IsSameCollectionPath("", "/home/kim/systems/Biology"));
}

}  // namespace
}  // namespace kv
