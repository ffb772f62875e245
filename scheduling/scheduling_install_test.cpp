#include "scheduling/scheduling_install.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "collection/collection_view.h"
#include "collection/scheduling_services.h"
#include "foundation/clock.h"
#include "scheduling/algorithm.h"
#include "scheduling/retention.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

TEST(SchedulingServicesTest, RecordBlockIsFilledInPlaceAndFollowedByTheWorkingCopy) {
  TSchedulingServicesGuard services;
  testing::TScriptedMessageBox box;
  ISchedulingServices& alg = *SchedulingServicesSeam;
  ASSERT_EQ(alg.OptimizationRecordSize(), 18876u);
  std::vector<uint8_t> block(alg.OptimizationRecordSize(), 0xAB);
  alg.CreateOptimizationRecord(block.data());
  const auto& record = *reinterpret_cast<const TOptimizationRecord*>(block.data());
  EXPECT_EQ(record.OF(1, 1), 2484);
  EXPECT_EQ(record.FIGradeCaseCount(18), 1);
  EXPECT_EQ(record.FIGradeCaseCount(19), 0xABAB);  // classes 19..30 are left as they were
  EXPECT_EQ(record.FIGrades[29][5], 0xAB);

  alg.AllocateOptimizationRecord(block.data());
  TSeededRandom random(3);
  TSeamGuard<IRandom> draws(RandomSeam, &random);
  TRepetitionData rd;
  rd.Today = 40;
  rd.Grade = 4;
  rd.Repetitions = 3;
  rd.Interval = 10;
  rd.LastRepetition = 30;
  rd.AFactor = 2.5;
  rd.UFactor = 2;
  const std::vector<uint8_t> before = block;
  SchedulingServicesSeam->GetRepetitionData(rd);
  SchedulingServicesSeam->CommitRepetitionData(rd);
  // The commit wrote the learned record into the block.
  EXPECT_NE(block, before);
  EXPECT_EQ(std::memcmp(&Algorithm.State().Working(), block.data(), block.size()), 0);
  EXPECT_EQ(+rd.Repetitions, 4);

  // The learning process reset while the record is bound: the working copy
  // starts from the new values too.
  rd.Today = 70;
  SchedulingServicesSeam->GetRepetitionData(rd);
  alg.CreateOptimizationRecord(block.data());
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(record.CaseCount(ItemAFactorCategory(2.5), n), 0);
  EXPECT_EQ(std::memcmp(&Algorithm.State().Working(), block.data(), block.size()), 0);
  EXPECT_FALSE(Algorithm.State().Dirty());
  alg.FreeOptimizationRecord();
  EXPECT_FALSE(Algorithm.State().Allocated());
  EXPECT_TRUE(box.Errors().empty()) << box.Errors()[0];
  EXPECT_THROW(SchedulingServicesSeam->CommitRepetitionData(rd), std::logic_error);
}

TEST(SchedulingServicesTest, WithoutTheSchedulingModuleTheAlgorithmRefuses) {
  TSeamGuard<ISchedulingServices> none(SchedulingServicesSeam, nullptr);
  TRepetitionData rd;
  EXPECT_THROW(SchedulingServicesSeam->GetRepetitionData(rd), std::runtime_error);
  EXPECT_THROW(SchedulingServicesSeam->IntervalCategory(4), std::runtime_error);
  SchedulingServicesSeam->UpdateStatistics();  // nothing to refresh
}

// The retention records and the algorithm on a real collection: the history,
// the retention files and kv8opt.dat all in the collection's folder.
TEST(SchedulingServicesTest, RepetitionsOfARealCollectionReachHistoryRetentionAndRecordFile) {
  testing::TScratchCollection c;
  ASSERT_TRUE(c.Open());
  c.Clock.AdvanceDays(10);  // learning day 11
  c.Db.TodayCache = 0;
  TSchedulingServicesGuard services;
  const int32_t item = c.AddElement(etItem, 1, "Capital of Peru");
  const int32_t topic = c.AddElement(etTopic, 1, "Andes");
  TSeededRandom random(5);
  TSeamGuard<IRandom> draws(RandomSeam, &random);
  ISchedulingServices& s = *SchedulingServicesSeam;

  // The item memorized, then graded on its day through the collection's own record.
  TItemInfo info = c.Db.GetItemInfo(item);
  info.Status = esMemorized;
  info.AFactor = 2500;
  c.Db.SetItemInfo(item, info);
  TRepetitionData rd;
  c.Db.GetOptimizationData(item, rd);
  rd.Grade = 5;
  s.GetRepetitionData(rd);
  const int32_t day = rd.Today;
  ASSERT_EQ(day, 11);
  int32_t head = info.HistoryHead;
  const TRepetitionRecord repetition{item, rd.NewRepetitions, rd.NewLapses, 0, static_cast<int16_t>(rd.Today), rd.Grade,
                                 StoredFactor(rd.NewAFactor), 0, 10, StoredFactor(rd.NewUFactor)};
  c.Db.RecordRepetition(repetition, false, head);
  s.CommitRepetitionData(rd);
  info = c.Db.GetItemInfo(item);
  info.HistoryHead = head;
  info.Repetitions = rd.Repetitions;
  info.Interval = static_cast<uint16_t>(rd.Interval);
  info.UFactor = static_cast<uint16_t>(rd.UFactor * 1000);
  info.LastRepetition = static_cast<int16_t>(rd.LastRepetition);
  c.Db.SetItemInfo(item, info);
  // A topic review on the same day, previous review 3 days before.
  TItemInfo topicInfo = c.Db.GetItemInfo(topic);
  int32_t topicHead = 0;
  const TRepetitionRecord review{topic, 2, 0, 3, static_cast<int16_t>(day), GradeNone, 2000, 0, 10, 0};
  c.Db.RecordRepetition(review, false, topicHead);
  topicInfo.Status = esMemorized;
  topicInfo.HistoryHead = topicHead;
  topicInfo.Repetitions = 2;
  topicInfo.Interval = 6;
  topicInfo.UFactor = 2000;  // the previous interval of 3 days
  topicInfo.LastRepetition = static_cast<int16_t>(day);
  c.Db.SetItemInfo(topic, topicInfo);

  EXPECT_EQ(s.GetNewItemsOfDay(day), 1);
  double retention;
  int32_t graded, total;
  s.GetRetentionOfDay(false, day, retention, graded, total);
  EXPECT_EQ(total, 2);  // the new item and the review
  EXPECT_EQ(graded, 0);
  s.GetRetentionOfDay(true, day - 3, retention, graded, total);
  EXPECT_EQ(total, 1);
  const auto history = CollectionViewSeam->StoredHistory(item);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].Date, day);
  EXPECT_EQ(history[0].Grade, 5);

  // The subset of the day's repetitions, from the element records and history.
  std::string subset = (fs::path(c.Db.CollectionPath) / "day.sub").string();
  {
    testing::TScriptedProgress progress;
    CollectRepetitionsOfDay(day, subset, rkAll);
  }
  std::ifstream in(subset, std::ios::binary);
  std::vector<int32_t> found(2);
  in.read(reinterpret_cast<char*>(found.data()), 8);
  EXPECT_EQ(found, (std::vector<int32_t>{item, topic}));

  // Both retention files rebuilt from the history when one is missing.
  const fs::path info_ = fs::path(c.Db.CollectionPath) / "info";
  const auto retSize = fs::file_size(info_ / "Ret.dat");
  fs::remove(info_ / "BackRet.dat");
  SchedulingServicesSeam->EnsureRetentionData();
  EXPECT_EQ(fs::file_size(info_ / "Ret.dat"), retSize);
  EXPECT_EQ(s.GetNewItemsOfDay(day), 1);
  s.GetRetentionOfDay(true, day - 3, retention, graded, total);
  EXPECT_EQ(total, 1);

  // The commit went into the collection's record, which closing stores whole.
  const auto committed = c.Db.OptimizationData;
  c.Close();
  std::ifstream file(info_ / "kv8opt.dat", std::ios::binary);
  std::vector<uint8_t> stored((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(stored, committed);
  EXPECT_TRUE(c.Box.Texts().empty()) << c.Box.Texts()[0];
}

}  // namespace
}  // namespace kv
