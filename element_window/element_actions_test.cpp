// The learning status of the shown element changed from the element window:
// remember, forget, dismiss, execute a repetition, reschedule, the final
// drill, "Done", deleting, and the answers to the leech alerts.
#include "element_window/element_actions.h"

#include "collection/consistency_check.h"
#include "collection/registry_services.h"
#include "element_window/learning_fixture.h"
#include "scheduling/leech_manager.h"
#include "testing/fixed_draws.h"
#include "testing/memory_registries.h"

namespace kv {
namespace {

// Tasklists in memory, installed in place of the collection's registry.
struct TFakeTasklists {
  // The order of the members matters: they are initialized as declared, so Store exists before the
  // registry is built on it, and the registry before Installed takes ownership of it.
  std::vector<testing::TMemoryRegistry::TMember> Store;
  testing::TMemoryTasklistRegistry* Registry = new testing::TMemoryTasklistRegistry(rkTasklist, "", "tasklist", Store);
  // Owns the fake. Registry stays a plain pointer to it, so a test can still add tasklists after
  // swapping Installed into the database.
  std::unique_ptr<IRegistry> Installed{Registry};
};

// Each test drives the commands through A() and then reads the outcome back from the database, the
// queues and the recorded dialogs.
class ElementActionsTest : public testing::TLearningFixture {
 protected:
  // Compared with an empty list rather than counted, so that a failure prints the inconsistencies
  // themselves.
  void ExpectConsistent() { EXPECT_EQ(CheckCollectionConsistency(Db()), std::vector<std::string>{}); }
};

TEST_F(ElementActionsTest, ForgettingOffersPosition100InLearningAndTheEndOtherwise) {
  // More than 100 pending elements are needed, or position 100 and the end of the queue could not
  // be told apart.
  for (int i = 0; i < 120; ++i) Scratch.AddPendingElement(etItem, 1);
  const int32_t e = Memorized({{etItem, 5, 5}})[0];
  // One more than the queue holds now, because the forgotten element itself will take a place in
  // it.
  const int32_t size = Db().PendingQueue->Count() + 1;

  W().GoToElement(e);
  // An empty answer stands for cancelling the position dialog; the element must then stay
  // memorized.
  PendingDialog.Answers.push_back(std::nullopt);
  A().ForgetCommand(true, false);
  ASSERT_EQ(PendingDialog.Shown.size(), 1u);
  EXPECT_EQ(PendingDialog.Shown[0].Size, size);
  EXPECT_EQ(PendingDialog.Shown[0].Proposed, size) << "the end";
  EXPECT_TRUE(Db().IsMemorized(e)) << "cancelled";

  W().LearningMode = lnOutstanding;
  // No answer is queued this time, and the element lands on the proposed position.
  A().ForgetCommand(true, false);
  EXPECT_EQ(PendingDialog.Shown[1].Proposed, 100);
  EXPECT_TRUE(Db().IsPending(e));
  EXPECT_EQ(Db().PendingQueue->IndexOf(e), 100);
  EXPECT_EQ(W().ElementMode, emPresentation);
  EXPECT_EQ(W().LearningMode, lnOutstanding) << "the menu command leaves a review running";
  ExpectConsistent();
}

TEST_F(ElementActionsTest, TheForgetButtonConfirmsOnlyForMemorizedElements) {
  const int32_t pending = PendingItem("Pending");
  // A second element behind the first makes the move to the end visible; a sole element would
  // already be last.
  PendingItem("Last");
  W().GoToElement(pending);
  // The flags are those of the button, where the menu command passes true, false. The button puts
  // the element at the end of the queue without opening the position dialog.
  A().ForgetCommand(false, true);
  EXPECT_TRUE(Scratch.Box.Shown().empty()) << "a pending element moves without a question";
  // Positions count from 1, so the last element's index equals the count.
  EXPECT_EQ(Db().PendingQueue->IndexOf(pending), Db().PendingQueue->Count());
  EXPECT_TRUE(PendingDialog.Shown.empty());

  const int32_t memorized = Memorized({{etItem, 4, 1}})[0];
  W().GoToElement(memorized);
  Scratch.Box.Answer(mrNo, "Forget this element?\r\n\r\n");
  A().ForgetCommand(false, true);
  EXPECT_TRUE(Db().IsMemorized(memorized));
  Scratch.Box.Answer(mrYes, "Forget this element?");
  A().ForgetCommand(false, true);
  EXPECT_TRUE(Db().IsPending(memorized));
  EXPECT_EQ(Db().PendingQueue->IndexOf(memorized), Db().PendingQueue->Count());
  ExpectConsistent();
}

TEST_F(ElementActionsTest, RememberForgetsAMemorizedItemAndAsksItsFirstInterval) {
  // The triple is type, interval and days since the last repetition: an item with an interval of
  // 20 days, repeated 3 days ago.
  const int32_t e = Memorized({{etItem, 20, 3}})[0];
  W().GoToElement(e);
  // Queued before the command, which takes it as the user's answer to the interval question.
  Contents.Intervals.push_back(7);
  A().MemorizeCommand(true);
  ASSERT_EQ(Contents.Asked.size(), 1u);
  EXPECT_EQ(Contents.Asked[0].Min, 1);
  EXPECT_EQ(Contents.Asked[0].Max, 730);
  TItemInfo r = Db().ReadItemInfo(e);
  EXPECT_TRUE(Db().IsMemorized(e));
  EXPECT_EQ(int{r.Interval}, 7);
  EXPECT_EQ(int{r.LastRepetition}, Db().GetToday());
  // Forgetting drops the earlier repetitions, and memorizing again counts as the first.
  EXPECT_EQ(int{r.Repetitions}, 1) << "started again";
  const int32_t other = PendingItem("Other");
  W().GoToElement(other);
  Contents.Intervals.push_back(std::nullopt);
  A().MemorizeCommand(true);
  // The interval after a grade of 4 is offered.
  EXPECT_EQ(int{W().RepetitionData.Grade}, 4);
  EXPECT_EQ(Contents.Asked[1].Preset, int32_t{W().RepetitionData.NewInterval});
  EXPECT_TRUE(Db().IsPending(other)) << "cancelled";

  // The button memorizes without asking.
  A().MemorizeCommand(false);
  EXPECT_TRUE(Db().IsMemorized(other));
  // Still the two questions asked before, so the button did not open the dialog.
  EXPECT_EQ(Contents.Asked.size(), 2u);
  ExpectConsistent();
}

TEST_F(ElementActionsTest, ExecuteRepetition) {
  // One element for each way the command can go: an item gets a real repetition, a topic a forced
  // one, and an element last repeated 0 days ago is rescheduled.
  const std::vector<int32_t> e = Memorized({{etItem, 10, 4}, {etTopic, 10, 4}, {etItem, 3, 0}});
  // An item: one repetition from the question, stored, then learning stops.
  W().GoToElement(e[0]);
  // Read before the repetition, so that the test can check that exactly one grade was added.
  const size_t history = StoredGrades(e[0]).size();
  A().ExecuteRepetitionCommand();
  EXPECT_EQ(W().LearningMode, lnOneRepetition);
  EXPECT_EQ(W().ElementMode, emQuestion);
  AnswerAndGrade(5);
  // In the one-repetition mode going on to the next repetition ends learning, so the mode falls
  // back to lnNone below.
  L().NextRepetitionClick();
  EXPECT_EQ(StoredGrades(e[0]).size(), history + 1);
  EXPECT_EQ(int{Db().ReadItemInfo(e[0]).LastRepetition}, Db().GetToday());
  EXPECT_EQ(W().LearningMode, lnNone);

  // A topic is forced with the chosen interval.
  W().GoToElement(e[1]);
  Contents.Intervals.push_back(12);
  A().ExecuteRepetitionCommand();
  // The whole interval of 10 is offered, not the 10 - 4 = 6 days left as rescheduling would do.
  EXPECT_EQ(Contents.Asked.back().Preset, 10) << "its interval";
  EXPECT_EQ(Contents.Asked.back().Max, 730);
  TItemInfo topic = Db().ReadItemInfo(e[1]);
  EXPECT_EQ(int{topic.LastRepetition}, Db().GetToday());
  EXPECT_EQ(int{topic.Interval}, 12);

  // An element repeated today is rescheduled instead.
  W().GoToElement(e[2]);
  Contents.Intervals.push_back(9);
  A().ExecuteRepetitionCommand();
  // The limit shows which question was asked: 730 days for a repetition, 10000 for rescheduling.
  EXPECT_EQ(Contents.Asked.back().Max, 10000);
  EXPECT_EQ(Contents.Asked.back().Preset, 3) << "the days left";
  const TItemInfo r = Db().ReadItemInfo(e[2]);
  // The last repetition plus the interval is the due day, so this checks the day chosen and not
  // just the interval stored.
  EXPECT_EQ(int{r.LastRepetition} + r.Interval, Db().GetToday() + 9);
  ExpectConsistent();
}

TEST_F(ElementActionsTest, ReschedulingATopicAdjustsItsAFactor) {
  const int32_t topic = Memorized({{etTopic, 20, 5}})[0];
  const TItemInfo before = Db().ReadItemInfo(topic);
  W().GoToElement(topic);
  Contents.Intervals.push_back(40);
  A().RescheduleCommand();
  // The days left are offered: an interval of 20, of which 5 have passed, leaves 15.
  EXPECT_EQ(Contents.Asked.back().Preset, 15);
  const TItemInfo after = Db().ReadItemInfo(topic);
  // The answer counts from today while the interval counts from the last repetition. With that
  // repetition 5 days back, 40 days from now means an interval of 45.
  EXPECT_EQ(int{after.LastRepetition} + after.Interval, Db().GetToday() + 40);
  EXPECT_GT(int{after.AFactor}, int{before.AFactor}) << "a longer interval raises it";

  // In a read-only collection the menu command does nothing.
  TAccessModeGuard readOnly(amReadOnly);
  A().RescheduleCommand();
  // The count is unchanged from the first command, so the interval question was not even asked.
  EXPECT_EQ(Contents.Asked.size(), 1u);
}

TEST_F(ElementActionsTest, DismissingAnItemAndATask) {
  const int32_t item = PendingItem("Dismiss me");
  W().GoToElement(item);
  Scratch.Box.Answer(mrYes, "Ignore this element in learning?\r\n\r\n");
  A().DismissCommand();
  EXPECT_TRUE(Db().IsDismissed(item));
  EXPECT_FALSE(Db().PendingQueue->Contains(item));
  // Having no children does not prevent dismissing; it only adds this warning.
  EXPECT_EQ(Scratch.Box.Informations(), std::vector<std::string>{"Warning! Dismissing childless element"});
  EXPECT_FALSE(Learn.Buttons.Dismiss) << "nothing more to dismiss";

  // A task whose tasklist has no archive.
  TFakeTasklists tasklists;
  // From here Installed holds the collection's own registry, and the database works with the fake
  // until the swap at the end.
  std::swap(Db().Registries.TasklistRegistry, tasklists.Installed);
  TTasklistRecord list{};
  // An archive equal to the tasklist's own category counts as none, so only the removal is asked
  // about.
  list.Category = list.ArchiveCategory = 1;
  const int32_t tasklist = tasklists.Registry->AddTasklist(list, "Chores", false);
  const int32_t task = Scratch.AddPendingElement(etTask, 1);
  W().GoToElement(task);
  // The task record itself lives in the tasklist's own files; the element
  // names only its tasklist here.
  W().ComponentData->SetTask(0, tasklist, false);
  W().SetModifyStatus(mbParameters);
  Scratch.Box.Answer(mrNo, "Do you want to remove the task from the list?");
  A().DismissCommand();
  EXPECT_FALSE(Db().IsDismissed(task));
  Scratch.Box.Answer(mrYes, "Do you want to remove the task from the list?");
  A().DismissCommand();
  EXPECT_TRUE(Db().IsDismissed(task));
  // A dismissed task does not stay a task: it leaves its tasklist and becomes a topic.
  EXPECT_EQ(Db().GetElementType(task), etTopic);
  EXPECT_EQ(W().ComponentData->Parameters.Tasklist, 0) << "out of the tasklist";
  EXPECT_TRUE(Contents.MovedToCategory.empty());

  // With an archive the choice can move it there.
  const int32_t archived = Scratch.AddPendingElement(etTask, 1);
  // Now different from category 1, which makes the archive available as a choice.
  list.ArchiveCategory = 5;
  tasklists.Registry->WriteTasklist(tasklist, list);
  W().GoToElement(archived);
  W().ComponentData->SetTask(0, tasklist, false);
  // An empty choice closes the list without picking anything.
  Scratch.Box.Choose("", "Tasklist \"Chores\"");
  A().DismissCommand();
  EXPECT_FALSE(Db().IsDismissed(archived)) << "closing the choice ends it";
  Scratch.Box.Choose("A", "Task: \"");
  A().DismissCommand();
  EXPECT_TRUE(Db().IsDismissed(archived));
  // Each pair is the element and the category it was moved to, here the archive category 5.
  EXPECT_EQ(Contents.MovedToCategory, (std::vector<std::pair<int32_t, int32_t>>{{archived, 5}}));
  // Gives the collection its own registry back. Without this swap that registry would be destroyed
  // together with tasklists at the end of the test.
  std::swap(Db().Registries.TasklistRegistry, tasklists.Installed);
}

TEST_F(ElementActionsTest, DoneDeletesALeafAndDismissesAFolder) {
  const int32_t leaf = Memorized({{etTopic, 5, 1}})[0];
  AddQuestionAndAnswer(leaf, "Read", "Done");
  W().GoToElement(leaf);
  // Capital letters tick an option and small ones clear it, so here R, the deletion of the
  // repetition history, is off.
  Scratch.Box.Choose("DCPTr", "Select termination options:");
  Scratch.Box.Answer(mrYes, "This element is not empty!");
  A().DoneOptions();
  ASSERT_EQ(Scratch.Box.Choices().size(), 1u);
  EXPECT_EQ(Scratch.Box.Choices()[0].Captions[0], "Delete the element");
  EXPECT_TRUE(Db().IsDeleted(leaf));

  const int32_t folder = Memorized({{etTopic, 5, 1}})[0];
  // The child is what turns the topic into a folder, for which the first option dismisses instead
  // of deleting.
  PendingItem("Child", folder);
  const size_t reviews = StoredGrades(folder).size();
  W().GoToElement(folder);
  // Without "Delete repetition history" the history gets a record of today.
  Scratch.Box.Choose("DCptr");
  Scratch.Box.Answer(mrYes, "Ignore this element in learning?");
  A().DoneOptions();
  EXPECT_EQ(Scratch.Box.Choices()[1].Captions[0], "Dismiss the element");
  EXPECT_TRUE(Db().IsDismissed(folder));
  EXPECT_EQ(W().GetComponentNo(), 0) << "components deleted";
  // An assertion rather than an expectation, because back() on an empty list below would be
  // undefined.
  ASSERT_EQ(StoredGrades(folder).size(), reviews + 1);
  // The record of today carries no grade, since no repetition took place.
  EXPECT_EQ(StoredGrades(folder).back(), GradeNone);

  // With it the history goes.
  Scratch.Box.Choose("dcptR");
  // The folder is already dismissed and its components are gone, so the history is the one thing
  // left for this call to change.
  A().DoneOptions();
  EXPECT_TRUE(StoredGrades(folder).empty());
  ExpectConsistent();
}

TEST_F(ElementActionsTest, DeletingTheShownElement) {
  const int32_t e = PendingItem("Going");
  // Element 1 is the root, which cannot be deleted.
  W().GoToElement(1);
  A().DeleteElement();
  // A refusal, told in an information: the error box is for faults.
  EXPECT_TRUE(Scratch.Box.Errors().empty());
  EXPECT_EQ(Scratch.Box.Informations(), std::vector<std::string>{"Cannot delete the root element\r\n"
                                                                  "To empty the collection, delete the elements below it"});

  W().GoToElement(e);
  Scratch.Box.Answer(mrYes, "This element is not empty!");
  // The same deletion, reached this time through the window's message instead of a direct call.
  W().HandleMessage(UM_DeleteElement, 0, 0);
  EXPECT_TRUE(Db().IsDeleted(e));
  // The window must move on, since the element it showed no longer exists.
  EXPECT_NE(W().ElementNo, e);
  ExpectConsistent();
}

TEST_F(ElementActionsTest, TheFinalDrillAndPriority) {
  const std::vector<int32_t> e = Memorized({{etItem, 5, 1}, {etItem, 5, 1}});
  Db().FinalDrillQueue->Add(e[0], false);
  Db().FinalDrillQueue->Add(e[1], false);
  W().GoToElement(e[0]);
  A().AddToDrill();
  // The queue goes from e[0], e[1] to e[1], e[0]. Positions start at 1, and the count of 2 below
  // shows that the element was moved and not entered twice.
  EXPECT_EQ(Db().FinalDrillQueue->GetItem(2), e[0]) << "moved to the end";
  EXPECT_EQ(Db().FinalDrillQueue->Count(), 2);
  EXPECT_EQ(Learn.Flashes, 6);
}

TEST_F(ElementActionsTest, ForgettingALeech) {
  // Both items are due today, so learning still has an element to go on to when the first one is
  // forgotten.
  const std::vector<int32_t> e = Memorized({{etItem, 2, 2}, {etItem, 2, 2}});
  // The mode and phase are set by hand before ReviewElement, so the leech message arrives in the
  // middle of a running review.
  W().LearningMode = lnOutstanding;
  W().LearningPhase = 1;
  W().ReviewElement(e[0]);

  // Asked what to do: another repetition goes on without leech handling.
  Db().Settings.LeechMode = lmAutoForget;
  Contents.LeechLapses = 1;
  Scratch.Box.Choose("R", "How do you want to handle this leech?");
  Bus.Clear();
  // The first parameter decides whether the user is asked: 1 opens the choice, 0 further down
  // forgets directly.
  W().HandleMessage(UM_ForgetLeech, 1, e[0]);
  EXPECT_EQ(W().ElementMode, emQuestion);
  EXPECT_EQ(Db().Settings.LeechMode, lmAutoForget) << "restored after the question";
  EXPECT_TRUE(Db().IsMemorized(e[0]));

  // Forgetting puts it in the pending queue and learning goes on.
  PendingDialog.Answers.push_back(1);
  // The queued answer 1 is the position in the pending queue, checked below.
  W().HandleMessage(UM_ForgetLeech, 0, e[0]);
  EXPECT_TRUE(Db().IsPending(e[0]));
  EXPECT_EQ(Db().PendingQueue->IndexOf(e[0]), 1);
  EXPECT_NE(W().ElementNo, e[0]) << "the next element is shown";
}

// When the dispersed interval comes out below ten days it is not used, and the element is
// postponed by exactly LeechPostponeInterval.
TEST_F(ElementActionsTest, PostponingALeechBelowTenDaysTakesTheWholeInterval) {
  const int32_t e = Memorized({{etItem, 2, 2}})[0];
  W().GoToElement(e);
  LeechPostponeInterval = 12;
  // A dispersion far below: ln(1 - 0.99 * 0.99) with the minus side.
  testing::TFixedDraws draws{0.99, 0.9};
  draws.RepeatAfterwards(0.5);
  // Declared after draws, so the guard is destroyed first and the seam does not outlive its source
  // of numbers.
  TSeamGuard<IRandom> random(RandomSeam, &draws);
  W().HandleMessage(UM_PostponeLeech, 0, e);
  // A global, set to 50 again so that later tests do not run with 12.
  LeechPostponeInterval = 50;
  const TItemInfo r = Db().ReadItemInfo(e);
  EXPECT_TRUE(Db().IsMemorized(e));
  // The item was last repeated 2 days ago, but the 12 days count from today.
  EXPECT_EQ(int{r.LastRepetition} + r.Interval, Db().GetToday() + 12);
  EXPECT_EQ(W().ElementMode, emPresentation);
  ExpectConsistent();
}

TEST_F(ElementActionsTest, LeechChoicesCanEndTheAutomaticModes) {
  const int32_t e = Memorized({{etItem, 2, 2}})[0];
  W().GoToElement(e);
  Db().Settings.LeechMode = lmAutoPostpone;
  testing::TFixedDraws draws;
  draws.RepeatAfterwards(0.5);
  TSeamGuard<IRandom> random(RandomSeam, &draws);
  // "Show answer first" shows it and asks again.
  Scratch.Box.Choose("S", "How do you want to handle this leech?");
  // The choices are taken in the order queued: S leads to a second question, which C answers.
  Scratch.Box.Choose("C", "How do you want to handle this leech?");
  Scratch.Box.Answer(mrYes, "Cancel auto-postpone mode?");
  W().HandleMessage(UM_PostponeLeech, 1, e);
  // Here the mode changes for good, once the user confirms it. Choosing a repetition in
  // ForgettingALeech leaves the mode as it was.
  EXPECT_EQ(Db().Settings.LeechMode, lmShowDialog);
  EXPECT_EQ(W().ElementMode, emQuestion);
  EXPECT_TRUE(Db().IsOutstanding(e)) << "nothing postponed";
}

}  // namespace
}  // namespace kv
