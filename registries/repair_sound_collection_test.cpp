// The repair with every option on a collection that is sound: learned over
// weeks (lapses, topics, elements without components, a deleted element's
// released history records), with real registries. Nothing that holds data
// changes: no repetition record, no element's learning data.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>

#include "collection/consistency_check.h"
#include "collection/repair_database.h"
#include "collection/repetition_history.h"
#include "foundation/progress_box.h"
#include "registries/registry.h"
#include "registries/registry_factory.h"
#include "testing/memorized_elements.h"
#include "testing/repair_shell.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"
#include "testing/text_components.h"

namespace kv {
namespace {

// A repetition as it holds data: every field but the chain's link.
using TRepetition = std::tuple<int32_t, int, int, int, int, int, int, int, int>;
TRepetition DataOf(const TRepetitionRecord& r) {
  // The fields are copied: a packed field binds no reference.
  return {+r.Element, +r.Repetition, +r.Lapses, +r.Interval, +r.Date, +r.Grade, +r.AFactor, +r.ForgettingIndex,
          +r.UFactor};
}

// What an element's record holds of its learning.
using TLearning = std::tuple<int, int, int, int, int, int, int, int, int>;
TLearning LearningOf(const TItemInfo& r) {
  return {+r.Status,  +r.ElementType, +r.Interval, +r.LastRepetition, +r.Repetitions,
          +r.Lapses, +r.AFactor,     +r.UFactor,  +r.FirstGrade};
}

class SoundCollectionRepair : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    RepairOptions = {};
    RepairOptions.BasicCheckup = RepairOptions.RebuildRegistries = RepairOptions.VerifyFilespace =
        RepairOptions.RebuildLexicon = RepairOptions.VerifyTranslation = RepairOptions.VerifyTasklists =
            RepairOptions.VerifyRepHistory = RepairOptions.MakeBackup = true;
  }
  void TearDown() override { RepairOptions = {}; }
  TDatabase& Db() { return s_.Db; }

  // Gives the element a text component naming a text of its own.
  void AddText(int32_t element, const std::string& text) {
    testing::AddTextComponent(Db(), element, Db().GetRegistry(rkText)->AddMember(text));
  }

  // Each element's history as stored, oldest first.
  std::map<int32_t, std::vector<TRepetition>> Histories() {
    std::map<int32_t, std::vector<TRepetition>> all;
    TRepetitionHistory& history = Db().RepetitionHistory();
    for (int32_t e = 1; e <= Db().GetElementCount(); ++e) {
      TElementHistory h;
      history.ReadStoredChain(e, Db().ReadItemInfo(e).HistoryHead, h);
      for (const TRepetitionRecord& r : h) all[e].push_back(DataOf(r));
    }
    return all;
  }
  std::map<int32_t, TLearning> Learning() {
    std::map<int32_t, TLearning> all;
    for (int32_t e = 1; e <= Db().GetElementCount(); ++e) all[e] = LearningOf(Db().ReadItemInfo(e));
    return all;
  }

  TRegistryFactory factory_;
  testing::TScratchCollection s_{0, &factory_};
  testing::TRepairShell shell_{s_};
  testing::TScriptedProgress progress_;
};

TEST_F(SoundCollectionRepair, EveryOptionKeepsEveryRepetitionAndEveryElementsLearning) {
  const auto add = [&](TElementType type, int32_t parent, const std::string& title) {
    const int32_t e = s_.AddPendingElement(type, parent);
    Db().SetTitleText(e, title);
    return e;
  };
  const int32_t folder = add(etTopic, 1, "Folder");
  AddText(folder, "About the folder");
  std::vector<int32_t> items;
  for (int i = 0; i < 8; ++i) {
    const int32_t e = add(etItem, folder, "Question " + std::to_string(i));
    if (i % 4 != 3) AddText(e, "Answer " + std::to_string(i));  // every fourth is a title only
    items.push_back(e);
  }
  const int32_t gone = add(etItem, folder, "Gone");
  AddText(gone, "Gone's answer");
  // Weeks of learning: memorized on different days, graded day by day, some
  // forgotten and learned again; a topic reviewed.
  for (size_t i = 0; i < items.size(); ++i) {
    Db().CommitElement(items[i], 1 + static_cast<int32_t>(i % 3), true);
    testing::AdvanceDays(s_, 1);
  }
  Db().CommitElement(folder, 3, true);
  Db().CommitElement(gone, 2, true);
  for (int round = 0; round < 5; ++round)
    for (size_t i = 0; i < items.size(); ++i)
      testing::GradeNextDay(s_, items[i], static_cast<uint8_t>((i + round) % 6 == 0 ? 1 : 3 + (i + round) % 3));
  testing::GradeNextDay(s_, gone, 4);
  // Its released records stay in the file as records of no element.
  Db().DeleteElement(gone);
  testing::AdvanceDays(s_, 2);
  {
    TConsistencyOptions options;
    options.Retention = false;
    std::string faults;
    for (const std::string& f : CheckCollectionConsistency(Db(), options)) faults += f + "\n";
    ASSERT_EQ(faults, "") << "the collection is sound";
  }
  const auto histories = Histories();
  const auto learning = Learning();
  size_t repetitions = 0;
  for (const auto& [e, h] : histories) repetitions += h.size();
  ASSERT_GT(repetitions, 40u);

  RepairCollection();
  ASSERT_TRUE(Db().CollectionOpen);

  const auto after = Histories();
  for (const auto& [e, h] : histories) EXPECT_EQ(after.count(e) ? after.at(e) : std::vector<TRepetition>{}, h)
      << "the repetitions of element " << e;
  const auto learnedAfter = Learning();
  for (const auto& [e, l] : learning)
    if (e != gone) EXPECT_EQ(learnedAfter.at(e), l) << "the learning data of element " << e;
  const std::string report = TTempFolder::Read(Db().CollectionFile("reports\\Recover.txt"));
  EXPECT_EQ(report.find("ERROR #"), std::string::npos) << report;
  EXPECT_NE(report.find("records of no element"), std::string::npos) << report;
}

}  // namespace
}  // namespace kv
