/*
 * Checks how repetitions are counted by day, how the two retention files are rebuilt and how a
 * day's repetitions are listed. The elements and histories live in memory, while the retention
 * files and lists are real files in a temporary folder. A test fills the element map, calls a
 * retention function, which reaches the fake through the collection view, then reads the files
 * back. Messages and progress go to scripted boxes, so the tests can check texts and cancel a run
 * at a chosen poll.
 */
#include "scheduling/retention.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/paths.h"
#include "testing/folder_collection.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TScriptedMessageBox;

// A collection folder with elements and their repetition histories.
class TFakeCollection final : public testing::TFolderCollection {
 public:
  // The field order matters: the tests fill this by position, as in {0, false, {...}}. In their
  // data Type 0 is a topic, 1 an item and 2 a task.
  struct TElement {
    int Type = 1;
    bool Deleted = false;
    TElementHistory History;
  };

  // The process id keeps test programs running at the same time out of each other's folder.
  // Clearing it first removes what an aborted run with the same id may have left, since a leftover
  // Ret.dat would change what the tests find.
  TFakeCollection() : folder_(fs::temp_directory_path() / ("kv_ret_" + std::to_string(::getpid()))) {
    SetFolder(folder_.string());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "info");
  }
  ~TFakeCollection() override { fs::remove_all(folder_); }

  fs::path CollectionFolder() const { return folder_; }
  bool IsReadOnly() override { return readOnly; }
  // The count is the map's size, so the keys must run from 1 to the count without gaps: at()
  // throws for a number that is not there.
  int32_t GetElementCount() override { return static_cast<int32_t>(elements.size()); }
  bool IsDeleted(int32_t e) override { return elements.at(e).Deleted; }
  // The element record as the history leaves it.
  TItemInfo GetItemInfo(int32_t e) override {
    const TElement& el = elements.at(e);
    TItemInfo info{};
    info.ElementType = static_cast<uint8_t>(el.Type);
    info.Status = el.Deleted ? esDeleted : esMemorized;
    // An element without a history keeps zeros in these fields. Otherwise the last record of the
    // history is taken as the current state, so histories must be listed oldest first.
    if (!el.History.empty()) {
      const TRepetitionRecord& last = el.History.back();
      info.Repetitions = last.Repetition;
      info.Lapses = last.Lapses;
      info.LastRepetition = static_cast<int16_t>(last.Date);
      // This is the length of the history, not a position in a file: StoredHistory below finds the
      // records by element number alone.
      info.HistoryHead = static_cast<int32_t>(el.History.size());
    }
    // Applied last, so it also works for an element with no history. Asking count() first keeps
    // operator[] from adding an entry.
    if (lastRepetitionOverride.count(e)) info.LastRepetition = lastRepetitionOverride[e];
    return info;
  }
  std::string ElementCaption(int32_t e) override { return "Element #" + std::to_string(e); }
  std::string DayToString(int32_t day) override { return "day " + std::to_string(day); }
  void OpenRepHist(bool& opened) override { opened = true; }
  void CloseRepHist(bool) override {}
  TElementHistory StoredHistory(int32_t e) override { return elements.at(e).History; }
  bool FindRepetitionOnDay(int32_t e, int32_t day, bool& first) override {
    // The first record of the day decides, and "first" is left untouched when there is none.
    // Repetition 1 alone does not make a first repetition: after a lapse the number is 1 again, so
    // a record with repetition 1 and lapses 2 gives false.
    for (const TRepetitionRecord& h : elements.at(e).History)
      if (h.Date == day) {
        first = h.Repetition == 1 && h.Lapses == 0;
        return true;
      }
    return false;
  }

  fs::path Info(const char* name) const { return folder_ / "info" / name; }
  TRetentionRecord Record(const char* name, int32_t day) {
    TRetentionFile f;
    // Opened for reading, so that looking at a missing file does not create it and upset a later
    // check for its existence.
    f.Open(Info(name), false);
    TRetentionRecord r{};
    ReadRetentionRecord(f, day, r);
    return r;
  }

  std::map<int32_t, TElement> elements;  // 1..count
  // Last repetition days that replace the one derived from the history, for an element record that
  // disagrees with its history.
  std::map<int32_t, int16_t> lastRepetitionOverride;
  bool readOnly = false;

 private:
  fs::path folder_;
};

// A repetition as the history holds it: element, repetition, lapses,
// interval, day, grade.
TRepetitionRecord Repetition(int32_t element, uint8_t repetition, uint8_t lapses, uint16_t interval, int16_t day,
                             uint8_t grade) {
  // Filled by position in the record's field order. The last four values are the same for each
  // record and no test here checks them.
  return TRepetitionRecord{element, repetition, lapses, interval, day, grade, 2500, 0, 10, 2000};
}

// Members are destroyed in reverse order, so the guard, which holds the address of c_, goes before
// the collection and its folder do.
class RetentionTest : public ::testing::Test {
 protected:
  TFakeCollection c_;
  TCollectionViewGuard guard_{&c_};
  TScriptedMessageBox box_;
};

TEST_F(RetentionTest, RepetitionsAreCountedUnderTheirDayAndThePreviousDay) {
  // Day 30, last repeated on day 20, graded 4.
  CountRepetition(Repetition(1, 3, 0, 10, 30, 4));
  EXPECT_EQ(c_.Record(RetentionFileName, 30).Grade4, 1);
  // The previous day is the date less the interval: 30 - 10 = 20.
  EXPECT_EQ(c_.Record(BackRetentionFileName, 20).Grade4, 1);
  // A record takes 12 bytes and day N is record N - 1, so a file whose last counted day is 30
  // holds 30 records, or 360 bytes.
  EXPECT_EQ(fs::file_size(c_.Info(RetentionFileName)), 30u * 12);
  EXPECT_EQ(fs::file_size(c_.Info(BackRetentionFileName)), 20u * 12);

  // A newly memorized item graded 5 on day 7, interval 0: a new item only.
  CountRepetition(Repetition(2, 1, 0, 0, 7, 5));
  EXPECT_EQ(c_.Record(RetentionFileName, 7).NewItems, 1);
  // The grade of a first repetition is not counted, so new items do not raise the retention. With
  // interval 0 the previous day would be day 7 itself, and BackRet.dat gets no grade there either.
  EXPECT_EQ(c_.Record(RetentionFileName, 7).Grade5, 0);
  EXPECT_EQ(c_.Record(BackRetentionFileName, 7).Grade5, 0);

  // A topic review (no grade) on day 12 with interval 4.
  CountRepetition(Repetition(3, 2, 0, 4, 12, 255));
  EXPECT_EQ(c_.Record(RetentionFileName, 12).Ungraded, 1);
  // Grade 255 is ungraded, as is any from 128 up, and the previous day is 12 - 4 = 8.
  EXPECT_EQ(c_.Record(BackRetentionFileName, 8).Ungraded, 1);

  // A lapse counts as failed.
  CountRepetition(Repetition(1, 1, 1, 10, 30, 1));
  // The repetition number is 1 here too, but with one lapse it is no new item, so its grade
  // counts.
  EXPECT_EQ(c_.Record(RetentionFileName, 30).Failed, 1);
  EXPECT_TRUE(box_.Errors().empty());

  double retention;
  int32_t graded, total;
  GetRetentionOfDay(false, 30, retention, graded, total);
  // Day 30 now holds one grade 4 and one failure: 1 passed of 2 graded. 0.5 is exact in binary, so
  // it can be compared for equality.
  EXPECT_EQ(retention, 0.5);
  EXPECT_EQ(graded, 2);
  EXPECT_EQ(total, 2);
  GetRetentionOfDay(false, 7, retention, graded, total);  // only a new item
  EXPECT_EQ(retention, -0.01);
  EXPECT_EQ(graded, 0);
  EXPECT_EQ(total, 1);
  GetRetentionOfDay(true, 0, retention, graded, total);
  EXPECT_EQ(retention, -1);
  GetRetentionOfDay(false, 500, retention, graded, total);  // past the end
  EXPECT_EQ(total, 0);
  EXPECT_EQ(GetNewItemsOfDay(7), 1);
  EXPECT_EQ(GetNewItemsOfDay(0), 0);

  ClearRetentionOfDay(false, 30);
  EXPECT_EQ(c_.Record(RetentionFileName, 30).Failed, 0);
  // Clearing day 30 in Ret.dat leaves the same repetitions in BackRet.dat, where they stand under
  // day 20.
  EXPECT_EQ(c_.Record(BackRetentionFileName, 20).Grade4, 1);
}

TEST_F(RetentionTest, WritingPastTheEndAppendsZeroRecords) {
  TRetentionFile f;
  f.Open(c_.Info("x.dat"), true);
  TRetentionRecord r{};
  r.Grade3 = 9;
  // Day 10 is record 9, so an empty file first gets nine zero records. The write for day 100 below
  // adds 89 more before its own.
  WriteRetentionRecord(f, 10, r);
  ASSERT_EQ(f.RecordCount(), 10);
  r.Grade3 = 4;
  WriteRetentionRecord(f, 100, r);
  EXPECT_EQ(f.RecordCount(), 100);
  TRetentionRecord back;
  ReadRetentionRecord(f, 50, back);
  EXPECT_EQ(back.Grade3, 0);
  ReadRetentionRecord(f, 100, back);
  EXPECT_EQ(back.Grade3, 4);
  ReadRetentionRecord(f, 10, back);
  EXPECT_EQ(back.Grade3, 9);
  // Day 0 would be record -1, so the write must leave the file alone.
  WriteRetentionRecord(f, 0, r);  // nothing
  EXPECT_EQ(f.RecordCount(), 100);
}

TEST_F(RetentionTest, CounterOverflowIsReportedNotWrapped) {
  TRetentionFiles files;
  files.Open(c_.Info(RetentionFileName), c_.Info(BackRetentionFileName));
  TRetentionRecord full{};
  // The highest value of a 16-bit counter; one more would wrap to 0.
  full.Failed = 65535;
  WriteRetentionRecord(files.Ret, 3, full);
  CountRepetitionInRetention(files, 3, 3, false, 0);
  TRetentionRecord r;
  ReadRetentionRecord(files.Ret, 3, r);
  EXPECT_EQ(r.Failed, 65535);
  ASSERT_EQ(box_.Errors().size(), 1u);
  // rfind with position 0 tests for a prefix, so the rest of the message may vary.
  EXPECT_EQ(box_.Errors()[0].rfind("Error updating retention record", 0), 0u);
}

TEST_F(RetentionTest, MissingFileRebuildsBothFromTheHistory) {
  // An item: memorized on day 5, recalled on day 9 (grade not recorded, the
  // next record shows a lapse), lapsed on day 20, then graded 5 on day 23.
  c_.elements[1].History = {{1, 1, 0, 0, 5, 4, 0, 0, 0, 0},
                            {1, 2, 0, 4, 9, 200, 0, 0, 0, 0},
                            {1, 1, 1, 11, 20, 1, 0, 0, 0, 0},
                            {1, 2, 1, 3, 23, 5, 0, 0, 0, 0}};
  c_.elements[2] = {0, false, {{2, 1, 0, 0, 6, 255, 0, 0, 0, 0}, {2, 2, 0, 3, 9, 255, 0, 0, 0, 0}}};  // a topic
  c_.elements[3] = {1, true, {{3, 1, 0, 0, 9, 5, 0, 0, 0, 0}}};                                       // deleted
  c_.elements[4].History = {{4, 1, 0, 0, 9, 5, 0, 0, 0, 0}, {99, 2, 0, 2, 11, 5, 0, 0, 0, 0}};        // foreign record
  // The previous day comes to 3 - 9 = -6, which is reported as information, not as an error.
  c_.elements[5].History = {{5, 2, 0, 9, 3, 4, 0, 0, 0, 0}};                                          // before day 1
  // Only BackRet.dat is missing, yet this file must be replaced as well.
  std::ofstream(c_.Info(RetentionFileName), std::ios::binary) << "stale";
  EnsureRetentionData();

  EXPECT_EQ(c_.Record(RetentionFileName, 5).NewItems, 1);
  EXPECT_EQ(c_.Record(RetentionFileName, 9).Failed, 1);  // inferred 2
  EXPECT_EQ(c_.Record(BackRetentionFileName, 5).Failed, 1);
  EXPECT_EQ(c_.Record(RetentionFileName, 20).Failed, 1);
  EXPECT_EQ(c_.Record(BackRetentionFileName, 9).Failed, 1);
  EXPECT_EQ(c_.Record(RetentionFileName, 23).Grade5, 1);
  EXPECT_EQ(c_.Record(BackRetentionFileName, 20).Grade5, 1);
  EXPECT_EQ(c_.Record(RetentionFileName, 6).Ungraded, 1);
  EXPECT_EQ(c_.Record(RetentionFileName, 9).Ungraded, 1);
  EXPECT_EQ(c_.Record(BackRetentionFileName, 6).Ungraded, 1);
  // Element 3 also has a first repetition on day 9, so a count of 1 shows that deleted elements
  // are left out.
  EXPECT_EQ(c_.Record(RetentionFileName, 9).NewItems, 1);  // element 4 before its foreign record
  EXPECT_EQ(c_.Record(RetentionFileName, 11).Grade5, 0);
  EXPECT_EQ(c_.Record(RetentionFileName, 9).Grade5, 0);  // the deleted element
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Element number mismatch in repetition history\r\n"
                                                    "History of Element #4\r\nRecord of Element #99"});
  EXPECT_EQ(box_.Informations(),
            std::vector<std::string>{"Date from before the first day found\r\n   Element #5\r\n   day -6"});
  EXPECT_FALSE(fs::exists(c_.Info("Ret.tmp")));

  // Both present: nothing is rebuilt.
  const auto size = fs::file_size(c_.Info(RetentionFileName));
  // Counting day 53 would stretch Ret.dat to 53 records, while the last day so far is 23. An
  // unchanged size therefore proves that no rebuild took place.
  c_.elements[1].History.push_back({1, 3, 1, 30, 53, 5, 0, 0, 0, 0});
  EnsureRetentionData();
  EXPECT_EQ(fs::file_size(c_.Info(RetentionFileName)), size);
}

TEST_F(RetentionTest, CancelledRebuildLeavesTheOldFiles) {
  // One element above the threshold, the smallest collection whose rebuild shows its progress.
  for (int32_t e = 1; e <= RetentionProgressThreshold + 1; ++e)
    c_.elements[e].History = {{e, 1, 0, 0, 2, 5, 0, 0, 0, 0}};
  // Two records' worth of filler. BackRet.dat is absent, which starts the rebuild.
  std::ofstream(c_.Info(RetentionFileName), std::ios::binary) << std::string(24, '\x07');
  testing::TScriptedProgress progress;
  // Three polls pass and the fourth cancels, at element 2000 with a poll every 500.
  progress.CancelAfterPolls(3);
  EnsureRetentionData();
  ASSERT_EQ(progress.Views().size(), 1u);
  EXPECT_EQ(progress.Last().Caption, "Collecting retention data");
  EXPECT_EQ(progress.Last().Total, std::to_string(RetentionProgressThreshold + 1));
  EXPECT_EQ(progress.Last().ReportText, " Retention data errors can be ignored");
  EXPECT_EQ(progress.Polls(), 4);  // every 500 elements, until the cancel
  EXPECT_EQ(fs::file_size(c_.Info(RetentionFileName)), 24u);
  EXPECT_FALSE(fs::exists(c_.Info(BackRetentionFileName)));
  EXPECT_FALSE(fs::exists(c_.Info("Ret.tmp")));
  EXPECT_FALSE(fs::exists(c_.Info("BackRet.tmp")));

  // Not cancelled: the rebuild runs to its end under the same box.
  testing::TScriptedProgress uncancelled;
  // The cancelled run left BackRet.dat missing, so this call starts the rebuild again. It polls
  // 5001 / 500 = 10 times.
  EnsureRetentionData();
  EXPECT_EQ(uncancelled.Polls(), (RetentionProgressThreshold + 1) / 500);
  EXPECT_EQ(c_.Record(RetentionFileName, 2).NewItems, RetentionProgressThreshold + 1);
}

// Reads 32-bit element numbers until fewer than four bytes are left; a missing file gives an empty
// list.
std::vector<int32_t> ReadSubset(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<int32_t> out;
  int32_t e;
  while (in.read(reinterpret_cast<char*>(&e), sizeof e)) out.push_back(e);
  return out;
}

TEST_F(RetentionTest, RepetitionsOfADayAreCollectedByKind) {
  // Day 10: 1 a new item; 2 an item repeated on 10 and since; 3 a topic
  // reviewed on 10; 4 an item lapsed on 10 (not new); 5 deleted; 6 repeated
  // on 9 and 12 only; 7 a task repeated on 10 and since; 8 an item whose
  // first repetition on 10 lies in its history.
  c_.elements[1].History = {{1, 1, 0, 0, 10, 5, 0, 0, 0, 0}};
  // The element record shows day 18 as the last repetition, so day 10 can only be found by
  // searching the history.
  c_.elements[2].History = {{2, 3, 0, 4, 10, 4, 0, 0, 0, 0}, {2, 4, 0, 8, 18, 4, 0, 0, 0, 0}};
  c_.elements[3] = {0, false, {{3, 2, 0, 5, 10, 255, 0, 0, 0, 0}}};
  c_.elements[4].History = {{4, 1, 2, 20, 10, 1, 0, 0, 0, 0}};
  c_.elements[5] = {1, true, {{5, 1, 0, 0, 10, 5, 0, 0, 0, 0}}};
  // Last repeated after day 10, but the history has no record of that day, so the element must not
  // be listed.
  c_.elements[6].History = {{6, 1, 0, 0, 9, 5, 0, 0, 0, 0}, {6, 2, 0, 3, 12, 4, 0, 0, 0, 0}};
  c_.elements[7] = {2, false, {{7, 1, 0, 0, 10, 255, 0, 0, 0, 0}, {7, 2, 0, 5, 15, 255, 0, 0, 0, 0}}};
  c_.elements[8].History = {{8, 1, 0, 0, 10, 4, 0, 0, 0, 0}, {8, 2, 0, 3, 13, 4, 0, 0, 0, 0}};
  c_.elements[9].History = {};  // never repeated
  c_.lastRepetitionOverride[9] = 11;  // and without a history to search

  const fs::path subsets = c_.CollectionFolder() / "subsets";
  fs::create_directories(subsets);
  struct Case {
    // A plain int, so that 6, which is no kind of the enumeration, can be passed too; it must give
    // an empty list.
    int kind;
    std::vector<int32_t> elements;
  } cases[] = {{rkAll, {1, 2, 3, 4, 7, 8}}, {rkItems, {1, 2, 4, 8}}, {rkTopics, {3}},  {rkNewItems, {1, 8}},
               {3, {1, 2, 3, 4, 7, 8}},      {4, {1, 2, 3, 4, 7, 8}},  {6, {}}};
  for (const Case& k : cases) {
    // Set anew for each kind because the call may change the name. Each list replaces the previous
    // one in the same file.
    std::string name = (subsets / "day10.sub").string();
    testing::TScriptedProgress progress;
    CollectRepetitionsOfDay(10, name, k.kind);
    EXPECT_EQ(name, (subsets / "day10.sub").string());
    EXPECT_EQ(ReadSubset(name), k.elements) << "kind " << k.kind;
    EXPECT_EQ(progress.Last().Caption, "Searching for repetitions");
  }
  EXPECT_FALSE(fs::exists(subsets / "day10.tmp"));
  EXPECT_TRUE(box_.Texts().empty());
}

TEST_F(RetentionTest, CancelledCollectionKeepsThePartFoundUnderATemporaryName) {
  for (int32_t e = 1; e <= 2000; ++e) c_.elements[e].History = {{e, 1, 0, 0, 4, 5, 0, 0, 0, 0}};
  const fs::path file = c_.CollectionFolder() / "day4.sub";
  std::ofstream(file, std::ios::binary) << "old!";
  std::string name = file.string();
  testing::TScriptedProgress progress;
  progress.CancelAfterPolls(1);  // the second poll, at element 1600, cancels
  CollectRepetitionsOfDay(4, name, rkAll);
  EXPECT_EQ(name, (c_.CollectionFolder() / "day4.tmp").string());
  // The cancel comes before element 1600 is written, so the part found ends at 1599.
  EXPECT_EQ(ReadSubset(name).size(), 1599u);
  EXPECT_EQ(ReadSubset(name).back(), 1599);
  std::ifstream old(file, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string text((std::istreambuf_iterator<char>(old)), {});
  EXPECT_EQ(text, "old!");  // the earlier list of that name is left as it was
}

TEST_F(RetentionTest, ReadOnlyCollectionIsNotWritten) {
  c_.readOnly = true;
  c_.elements[1].History = {{1, 1, 0, 0, 5, 4, 0, 0, 0, 0}};
  // Both files are missing, which would normally start a rebuild. The single error counted below
  // comes from CountRepetition, so this call passes without a message.
  EnsureRetentionData();
  EXPECT_FALSE(fs::exists(c_.Info(RetentionFileName)));
  CountRepetition(Repetition(1, 2, 0, 4, 9, 4));
  EXPECT_FALSE(fs::exists(c_.Info(RetentionFileName)));
  ASSERT_EQ(box_.Errors().size(), 1u);
  EXPECT_EQ(box_.Errors()[0].rfind("Error updating retention record", 0), 0u);
  double retention;
  int32_t graded, total;
  GetRetentionOfDay(false, 5, retention, graded, total);  // a missing file reads as empty
  EXPECT_EQ(total, 0);
  // Still the one error from before: reading a missing file reports nothing.
  EXPECT_EQ(box_.Errors().size(), 1u);
}

}  // namespace
}  // namespace kv
