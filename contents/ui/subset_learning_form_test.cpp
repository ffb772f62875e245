// Branch learning from the knowledge-tree window: its keys, menus and
// button, the branch chosen, the queues split by the learning mode, and a
// branch already being learned going on with its queues.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "collection/database.h"
#include "collection/subset_date.h"
#include "contents/contents_fixture.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "foundation/queue.h"
#include "testing/memorized_elements.h"

namespace kv {
namespace {

class TLearningRecord final : public TNoElementWindow {
 public:
  std::vector<int32_t> Shown;
  std::vector<int> Started;  // the modes of StartSetLearning
  void GoToElement(int32_t e) override { Shown.push_back(e); }
  void StartSetLearning(uint8_t mode) override { Started.push_back(mode); }
  TLearningStage LearningStage() override { return lsPending; }
};

std::vector<int32_t> QueueOf(const TQueue* q) {
  std::vector<int32_t> v;
  if (q != nullptr)
    for (int32_t i = 1; i <= q->Count(); ++i) v.push_back(q->GetItem(i));
  return v;
}

// The record's invariants: active with both queues, counters that split the
// repetition queue by type, no element in both queues.
void ExpectInvariants(TDatabase& db) {
  const TSubsetLearnRec& r = SubsetLearning;
  ASSERT_EQ(r.RepetitionQueue != nullptr, r.NewQueue != nullptr);
  ASSERT_EQ(db.IsSubsetLearning(), r.RepetitionQueue != nullptr);
  if (r.RepetitionQueue == nullptr) return;
  int32_t items = 0;
  for (int32_t e : QueueOf(r.RepetitionQueue)) {
    if (db.GetItemInfo(e).ElementType == etItem) ++items;
    EXPECT_FALSE(r.NewQueue->Contains(e)) << e;
  }
  EXPECT_EQ(r.RepItemCounter, items);
  EXPECT_EQ(r.RepItemCounter + r.RepOtherCounter, r.RepetitionQueue->Count());
}

// Under the root a branch "Verbs" (pending, not in the pending queue)
// holding, in tree order: an item due, a topic due, an item not due, a topic
// repeated today, two pending elements (the later one first in the pending
// queue) and a dismissed item.
class BranchLearning : public ::testing::Test {
 protected:
  BranchLearning() {
    EXPECT_TRUE(S.Open());
    Branch = S.AddElement(etTopic, 1, "Verbs");
    const auto m = testing::MemorizeInThePast(S, {{etItem, 2, 3, Branch},
                                                  {etItem, 30, 1, Branch},
                                                  {etTopic, 2, 2, Branch},
                                                  {etTopic, 5, 0, Branch}});
    DueItem = m[0], LaterItem = m[1], DueTopic = m[2], TodayTopic = m[3];
    PendingTopic = S.AddPendingElement(etTopic, Branch);
    PendingItem = S.AddPendingElement(etItem, Branch);
    S.Db.PendingQueue->Remove(PendingTopic);
    S.Db.PendingQueue->Add(PendingTopic, false);
    Dismissed = S.AddPendingElement(etItem, Branch);
    S.Db.DismissElement(Dismissed);
    Leaf = S.AddElement(etTopic, 1, "Leaf");
    windows_.UpdateCaption();
    form_.show();
    QApplication::setActiveWindow(&form_);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
  }
  ~BranchLearning() override { S.Db.EndSubsetLearning(); }

  void SelectAndKey(int32_t element) {
    if (!form_.isVisible()) form_.show();
    form_.Engine().MakeVisible(element, true);
    form_.Outline1->setFocus();
    QTest::keyClick(form_.Outline1, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
  }
  QAction* ProcessItem(const char* caption) {
    for (QAction* sub : form_.ProcessMenu->actions())
      if (sub->menu() != nullptr)
        for (QAction* a : sub->menu()->actions())
          if (a->text() == caption) return a;
    return nullptr;
  }

  testing::TScratchCollection S;
  int32_t Branch, DueItem, LaterItem, DueTopic, TodayTopic, PendingTopic, PendingItem, Dismissed, Leaf;
  TLearningRecord elWind_;
  TSeamGuard<IElementWindowServices> elWindGuard_{ElementWindowSeam, &elWind_};
  testing::TRecordingMessageBus bus_;
  TContentsWindows windows_{S.Db};
  TContentsForm& form_{windows_.Contents()};
};

TEST_F(BranchLearning, EachModeSplitsTheBranchIntoItsQueues) {
  const struct {
    const char* Route;
    int Mode;
    std::vector<int32_t> Repetitions;
    int32_t Items;
  } cases[] = {
      // Subset learning takes what is outstanding.
      {"Ctrl+Alt+L", 3, {DueItem, DueTopic}, 1},
      // Material review takes every memorized element not repeated today.
      {"&Review all", 4, {DueItem, DueTopic, LaterItem}, 2},
      // Topic review leaves the items out.
      {"Review &topics", 5, {DueTopic}, 0},
      {"&Learn", 3, {DueItem, DueTopic}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Route);
    S.Db.EndSubsetLearning();
    elWind_.Started.clear();
    if (c.Route[0] == 'C') {
      SelectAndKey(Branch);
    } else {
      form_.show();
      form_.Engine().MakeVisible(Branch, true);
      QAction* item = ProcessItem(c.Route);
      ASSERT_NE(item, nullptr);
      ASSERT_TRUE(item->isEnabled());
      item->trigger();
    }
    EXPECT_EQ(elWind_.Started, std::vector<int>{c.Mode});
    EXPECT_EQ(elWind_.Shown.back(), Branch);
    EXPECT_EQ(SubsetLearning.BranchRoot, Branch);
    EXPECT_EQ(SubsetLearning.LearningMode, c.Mode);
    EXPECT_EQ(SubsetLearning.Title, "Verbs");
    EXPECT_EQ(SubsetLearning.Date, SubsetDateText(S.Db.DayToDate(S.Db.GetToday())));
    EXPECT_EQ(QueueOf(SubsetLearning.RepetitionQueue), c.Repetitions);
    EXPECT_EQ(SubsetLearning.RepItemCounter, c.Items);
    // Pending elements in the order of the pending queue, those missing from
    // it (the branch's own root) first; dismissed ones never.
    EXPECT_EQ(QueueOf(SubsetLearning.NewQueue), (std::vector<int32_t>{Branch, PendingItem, PendingTopic}));
    ExpectInvariants(S.Db);
    EXPECT_FALSE(form_.isVisible()) << "the tree window closes for the learning";
  }
}

TEST_F(BranchLearning, TheBranchBeingLearnedGoesOnAndIsRebuiltOnlyWithoutQueues) {
  SelectAndKey(Branch);
  ASSERT_TRUE(S.Db.IsSubsetLearning());
  S.Db.RemoveFromSubsetLearning(DueItem, etItem);  // repeated meanwhile
  const TQueue* queue = SubsetLearning.RepetitionQueue;

  // Learning the same branch again goes on with its queues.
  SelectAndKey(Branch);
  EXPECT_EQ(SubsetLearning.RepetitionQueue, queue);
  EXPECT_EQ(QueueOf(SubsetLearning.RepetitionQueue), std::vector<int32_t>{DueTopic});
  EXPECT_EQ(elWind_.Started, (std::vector<int>{3, 3}));
  ExpectInvariants(S.Db);

  // A collection opened on another day holds the record without queues: a
  // review of the branch rebuilds them in the new mode when the next
  // element is asked for.
  delete SubsetLearning.RepetitionQueue;
  delete SubsetLearning.NewQueue;
  SubsetLearning.RepetitionQueue = SubsetLearning.NewQueue = nullptr;
  form_.show();
  form_.Engine().MakeVisible(Branch, true);
  ProcessItem("Review &topics")->trigger();
  EXPECT_EQ(elWind_.Started.back(), 5);
  EXPECT_FALSE(S.Db.IsSubsetLearning()) << "nothing is built before an element is asked for";
  EXPECT_EQ(S.Db.GetNextSubsetRepetition(), DueTopic);
  EXPECT_EQ(SubsetLearning.LearningMode, 5);
  EXPECT_EQ(QueueOf(SubsetLearning.RepetitionQueue), std::vector<int32_t>{DueTopic});
  ExpectInvariants(S.Db);
  EXPECT_TRUE(S.Box.Texts().empty()) << S.Box.Texts().front();
}

TEST_F(BranchLearning, AChildlessElementOffersItsParentsBranch) {
  // No: nothing starts, the mode stays set.
  S.Box.Answer(mrNo, "Do you want to learn branch elements?\r\nBranch: Verbs");
  SelectAndKey(PendingItem);
  EXPECT_TRUE(elWind_.Started.empty());
  EXPECT_FALSE(S.Db.IsSubsetLearning());
  EXPECT_EQ(SubsetLearning.LearningMode, 3);
  EXPECT_TRUE(form_.isVisible());

  // Yes: the parent's branch is learned, from the bottom bar's button.
  S.Box.Answer(mrYes, "Branch: Verbs");
  form_.Engine().MakeVisible(PendingItem, true);
  QTest::mouseClick(form_.LearnButton, Qt::LeftButton);
  EXPECT_EQ(elWind_.Started, std::vector<int>{3});
  EXPECT_EQ(SubsetLearning.BranchRoot, Branch);

  // A branch with nothing to learn is reported and nothing starts.
  S.Db.EndSubsetLearning();
  elWind_.Started.clear();
  const int32_t empty = S.AddElement(etTopic, Leaf, "Empty");
  S.Db.DismissElement(empty);
  S.Db.DismissElement(Leaf);
  SelectAndKey(Leaf);
  EXPECT_TRUE(elWind_.Started.empty());
  EXPECT_FALSE(S.Db.IsSubsetLearning());
  EXPECT_EQ(S.Box.PendingAnswers(), 0u);
}

TEST_F(BranchLearning, ReadOnlyCollectionsLearnNothing) {
  TAccessModeGuard access(amReadOnly);
  form_.ShowOptions();
  EXPECT_FALSE(form_.Action(TContentsCommand::Learn)->isEnabled());
  EXPECT_FALSE(form_.LearnButton->isEnabled());
  SelectAndKey(Branch);
  EXPECT_TRUE(elWind_.Started.empty());
  EXPECT_FALSE(S.Db.IsSubsetLearning());
}

}  // namespace
}  // namespace kv
