#include "scheduling/retention.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "scheduling/collection_access.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TScriptedMessageBox;

// A collection folder with elements and their repetition histories.
class TFakeCollection final : public ICollectionAccess {
 public:
  struct TElement {
    int Type = 1;
    bool Deleted = false;
    std::vector<THistoryEntry> History;
  };

  TFakeCollection() : folder_(fs::temp_directory_path() / ("kv_ret_" + std::to_string(::getpid()))) {
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "info");
  }
  ~TFakeCollection() override { fs::remove_all(folder_); }

  bool CollectionOpen() override { return true; }
  fs::path CollectionFolder() override { return folder_; }
  bool ReadOnly() override { return readOnly; }
  bool RepairRunning() override { return false; }
  int32_t GetElementCount() override { return static_cast<int32_t>(elements.size()); }
  bool IsDeleted(int32_t e) override { return elements.at(e).Deleted; }
  int GetElementType(int32_t e) override { return elements.at(e).Type; }
  std::string ElementCaption(int32_t e) override { return "Element #" + std::to_string(e); }
  std::string DayText(int32_t day) override { return "day " + std::to_string(day); }
  void OpenRepHist(uint8_t& opened) override { opened = 1; }
  void CloseRepHist(uint8_t) override {}
  std::vector<THistoryEntry> LoadElementHistory(int32_t e) override { return elements.at(e).History; }
  void AddRepetitionRecord(int32_t e, uint8_t rep, uint8_t lapses, uint16_t interval, uint16_t date, uint8_t grade,
                           double, double, double, int32_t& head) override {
    elements[e].History.push_back({e, rep, lapses, interval, date, grade});
    head = ++records_;
  }

  fs::path Info(const char* name) const { return folder_ / "info" / name; }
  TRetentionRecord Record(const char* name, int32_t day) {
    TRetentionFile f;
    f.Open(Info(name), false);
    TRetentionRecord r{};
    ReadRetentionRecord(f, day, r);
    return r;
  }

  std::map<int32_t, TElement> elements;  // 1..count
  bool readOnly = false;

 private:
  fs::path folder_;
  int32_t records_ = 0;
};

class RetentionTest : public ::testing::Test {
 protected:
  TFakeCollection c_;
  TSeamGuard<ICollectionAccess> guard_{CollectionAccessSeam, &c_};
  TScriptedMessageBox box_;
};

TEST_F(RetentionTest, RepetitionsAreCountedUnderTheirDayAndThePreviousDay) {
  int32_t head = 0;
  // Day 30, last repeated on day 20, graded 4.
  RecordRepetition(1, 3, 0, false, head, 2.0, 10, 2.5, 4, 30, 10);
  EXPECT_EQ(head, 1);
  EXPECT_EQ(c_.Record(RetentionFileName, 30).Grade4, 1);
  EXPECT_EQ(c_.Record(BackRetentionFileName, 20).Grade4, 1);
  EXPECT_EQ(fs::file_size(c_.Info(RetentionFileName)), 30u * 12);
  EXPECT_EQ(fs::file_size(c_.Info(BackRetentionFileName)), 20u * 12);

  // A newly memorized item graded 5 on day 7, interval 0: a new item only.
  RecordRepetition(2, 1, 0, false, head, 0, 10, 3.0, 5, 7, 0);
  EXPECT_EQ(c_.Record(RetentionFileName, 7).NewItems, 1);
  EXPECT_EQ(c_.Record(RetentionFileName, 7).Grade5, 0);
  EXPECT_EQ(c_.Record(BackRetentionFileName, 7).Grade5, 0);

  // A topic review (no grade) on day 12 with interval 4.
  RecordRepetition(3, 2, 0, false, head, 0, 10, 3.0, 255, 12, 4);
  EXPECT_EQ(c_.Record(RetentionFileName, 12).Ungraded, 1);
  EXPECT_EQ(c_.Record(BackRetentionFileName, 8).Ungraded, 1);

  // A lapse counts as failed; a silent repetition goes only into the history.
  RecordRepetition(1, 1, 1, false, head, 2.0, 10, 2.5, 1, 30, 10);
  RecordRepetition(1, 2, 1, true, head, 2.0, 10, 2.5, 5, 31, 1);
  EXPECT_EQ(c_.Record(RetentionFileName, 30).Failed, 1);
  EXPECT_EQ(c_.Record(RetentionFileName, 31).Grade5, 0);
  EXPECT_EQ(c_.elements[1].History.size(), 3u);
  EXPECT_TRUE(box_.Errors().empty());

  double retention;
  int32_t graded, total;
  GetRetentionOfDay(false, 30, retention, graded, total);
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
  EXPECT_EQ(c_.Record(BackRetentionFileName, 20).Grade4, 1);
}

TEST_F(RetentionTest, WritingPastTheEndAppendsZeroRecords) {
  TRetentionFile f;
  f.Open(c_.Info("x.dat"), true);
  TRetentionRecord r{};
  r.Grade3 = 9;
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
  WriteRetentionRecord(f, 0, r);  // nothing
  EXPECT_EQ(f.RecordCount(), 100);
}

TEST_F(RetentionTest, CounterOverflowIsReportedNotWrapped) {
  TRetentionFiles files;
  files.Open(c_.Info(RetentionFileName), c_.Info(BackRetentionFileName));
  TRetentionRecord full{};
  full.Failed = 65535;
  WriteRetentionRecord(files.Ret, 3, full);
  CountRepetitionInRetention(files, 3, 3, false, 0);
  TRetentionRecord r;
  ReadRetentionRecord(files.Ret, 3, r);
  EXPECT_EQ(r.Failed, 65535);
  ASSERT_EQ(box_.Errors().size(), 1u);
  EXPECT_EQ(box_.Errors()[0].rfind("Error updating retention record", 0), 0u);
}

TEST_F(RetentionTest, MissingFileRebuildsBothFromTheHistory) {
  // An item: memorized on day 5, recalled on day 9 (grade not recorded, the
  // next record shows a lapse), lapsed on day 20, then graded 5 on day 23.
  c_.elements[1].History = {{1, 1, 0, 0, 5, 4}, {1, 2, 0, 4, 9, 200}, {1, 1, 1, 11, 20, 1}, {1, 2, 1, 3, 23, 5}};
  c_.elements[2] = {0, false, {{2, 1, 0, 0, 6, 255}, {2, 2, 0, 3, 9, 255}}};  // a topic
  c_.elements[3] = {1, true, {{3, 1, 0, 0, 9, 5}}};                          // deleted
  c_.elements[4].History = {{4, 1, 0, 0, 9, 5}, {99, 2, 0, 2, 11, 5}};      // foreign record
  c_.elements[5].History = {{5, 2, 0, 9, 3, 4}};                            // before day 1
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
  c_.elements[1].History.push_back({1, 3, 1, 30, 53, 5});
  EnsureRetentionData();
  EXPECT_EQ(fs::file_size(c_.Info(RetentionFileName)), size);
}

// Cancels at the first step.
class TCancellingProgress final : public IRetentionProgress {
 public:
  void Start(const std::string& caption, int64_t total, const std::string& line) override {
    this->caption = caption, this->total = total, this->line = line;
  }
  bool Step(int64_t) override { return false; }
  void Finish() override { finished = true; }
  std::string caption, line;
  int64_t total = 0;
  bool finished = false;
};

TEST_F(RetentionTest, CancelledRebuildLeavesTheOldFiles) {
  for (int32_t e = 1; e <= RetentionProgressThreshold + 1; ++e) c_.elements[e].History = {{e, 1, 0, 0, 2, 5}};
  std::ofstream(c_.Info(RetentionFileName), std::ios::binary) << std::string(24, '\x07');
  TCancellingProgress progress;
  TSeamGuard<IRetentionProgress> guard(RetentionProgressSeam, &progress);
  EnsureRetentionData();
  EXPECT_EQ(progress.caption, "Collecting retention data");
  EXPECT_EQ(progress.total, RetentionProgressThreshold + 1);
  EXPECT_EQ(progress.line, "Retention data errors can be ignored");
  EXPECT_TRUE(progress.finished);
  EXPECT_EQ(fs::file_size(c_.Info(RetentionFileName)), 24u);
  EXPECT_FALSE(fs::exists(c_.Info(BackRetentionFileName)));
  EXPECT_FALSE(fs::exists(c_.Info("Ret.tmp")));
  EXPECT_FALSE(fs::exists(c_.Info("BackRet.tmp")));
}

TEST_F(RetentionTest, ReadOnlyCollectionIsNotWritten) {
  c_.readOnly = true;
  c_.elements[1].History = {{1, 1, 0, 0, 5, 4}};
  EnsureRetentionData();
  EXPECT_FALSE(fs::exists(c_.Info(RetentionFileName)));
  int32_t head = 0;
  RecordRepetition(1, 2, 0, false, head, 2, 10, 2.5, 4, 9, 4);
  EXPECT_FALSE(fs::exists(c_.Info(RetentionFileName)));
  EXPECT_EQ(c_.elements[1].History.size(), 1u);
  ASSERT_EQ(box_.Errors().size(), 1u);
  EXPECT_EQ(box_.Errors()[0].rfind("Error updating repetition history", 0), 0u);
  double retention;
  int32_t graded, total;
  GetRetentionOfDay(false, 5, retention, graded, total);  // a missing file reads as empty
  EXPECT_EQ(total, 0);
  EXPECT_EQ(box_.Errors().size(), 1u);
}

}  // namespace
}  // namespace kv
