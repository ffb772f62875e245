// The learning loop of the element window over a scratch collection with a
// fixed clock: phases, the stages of a repetition, storing it, the final
// drill by grade, the review and random modes, the preview of a grade, its
// feedback and counters, and grading by multiple-choice tests.
#include "element_window/learning_controller.h"

#include "collection/consistency_check.h"
#include "collection/element_sets.h"
#include "collection/repetition_commit.h"
#include "element_window/learning_fixture.h"
#include "element_window/learning_rules.h"

namespace kv {
namespace {

using testing::TMemorizedSpec;

// Each test puts an element up through StartLearning or ReviewElement, passes it through the
// answer and grade stages, and ends with a command that stores the repetition or drops it. Grading
// alone fills RepetitionData and the GradingPreview of the database; stored grades and queues
// change when the repetition is committed, so the tests check both sides of that step. The mode
// and phase must be set before ReviewElement, because they decide what the grade will do. The
// window, the controller, the scratch database and the recorders for pages, messages and questions
// are shared within a test, so recorded entries pile up until cleared.
class LearningControllerTest : public testing::TLearningFixture {};

TEST_F(LearningControllerTest, OutstandingThenNewMaterialThenFinalDrill) {
  const int32_t due = Memorized({{etItem, 3, 3}})[0];
  const int32_t fresh = PendingItem("Capital of Chile?");
  // The history is copied before learning starts, because the commit appends to the stored one.
  // Comparing the whole list later catches a lost or doubled entry as well as a wrong grade.
  const std::vector<int> dueGrades = StoredGrades(due);

  L().StartLearning(1);
  EXPECT_EQ(W().LearningMode, lnOutstanding);
  EXPECT_EQ(W().LearningPhase, 1);
  ASSERT_EQ(W().ElementNo, due);
  EXPECT_EQ(W().ElementMode, emFirstQuestion);
  EXPECT_EQ(View.Page, bpShowAnswer);
  EXPECT_FALSE(Viewer(2)->Visible) << "the answer waits";

  L().ShowAnswerClick();
  EXPECT_EQ(W().ElementMode, emFirstAnswer);
  EXPECT_EQ(View.Page, bpGrade);
  EXPECT_TRUE(Viewer(2)->Visible);
  L().GradeClick(4);
  EXPECT_EQ(W().ElementMode, emAfterGrading);
  EXPECT_EQ(View.Page, bpNextRepetition);
  EXPECT_TRUE(Learn.ComboVisible);
  EXPECT_EQ(Learn.ComboIndex, 1) << "Good";
  EXPECT_EQ(Learn.CancelCaption, "Cancel &grade");
  EXPECT_EQ(Db().GradingPreview.PreviewItemCorrection, -1) << "it leaves the outstanding count";
  // Nothing is stored yet. The count already includes the preview's correction, so the one due
  // item gives 1 - 1 = 0.
  EXPECT_EQ(Db().GetOutstandingCount(true), 0);

  // The commit stores the repetition and serves the pending item.
  L().NextRepetitionClick();
  std::vector<int> expected = dueGrades;
  expected.push_back(4);
  EXPECT_EQ(StoredGrades(due), expected);
  EXPECT_FALSE(Db().IsOutstanding(due));
  EXPECT_EQ(Db().GradingPreview.PreviewItemCorrection, 0) << "the preview is gone once stored";
  ASSERT_EQ(W().ElementNo, fresh);
  EXPECT_EQ(W().LearningPhase, 2);
  EXPECT_EQ(W().ElementMode, emFirstQuestion);

  // A failing grade memorizes it and puts it in the final drill.
  AnswerAndGrade(2);
  // Even a failing first grade memorizes a pending item, so grade 2 previews one more memorized
  // item together with one more in the drill.
  EXPECT_EQ(Db().GradingPreview.MemorizedItemsCorrection, 1);
  EXPECT_EQ(Db().GradingPreview.DrillCorrection, 1);
  L().NextRepetitionClick();
  EXPECT_EQ(StoredGrades(fresh), std::vector<int>{2});
  EXPECT_TRUE(Db().IsMemorized(fresh));
  EXPECT_FALSE(Db().PendingQueue->Contains(fresh));

  // The drill shows it again; its grade moves it but is not stored.
  ASSERT_EQ(W().ElementNo, fresh);
  EXPECT_EQ(W().LearningPhase, 3);
  EXPECT_TRUE(L().IsUnrecordedRepetition());
  AnswerAndGrade(5);
  L().NextRepetitionClick();
  EXPECT_EQ(StoredGrades(fresh), std::vector<int>{2}) << "drill repetitions are not stored";
  EXPECT_FALSE(InDrill(fresh));

  // With no due item, no pending item and an empty drill, the same click that commits the last
  // grade also ends the run and reports it.
  EXPECT_EQ(W().LearningMode, lnNone);
  EXPECT_EQ(W().ElementMode, emPresentation);
  ASSERT_FALSE(Scratch.Box.Informations().empty());
  EXPECT_EQ(Scratch.Box.Informations().back(), "Nothing more to learn");
  EXPECT_EQ(CheckCollectionConsistency(Db()), std::vector<std::string>{});
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// Grades below 4 put an item into the drill and grades from 4 up take it out, while SkipDrill
// leaves it outside whatever the grade. The preview and the queue after the commit are checked
// separately, since the first is computed at grading and the second is changed by storing.
TEST_F(LearningControllerTest, TheGradeDecidesTheFinalDrill) {
  struct TCase {
    bool InDrillBefore;
    uint8_t Grade;
    bool Skip;
    // The change in the drill's size shown before storing: grade 3 on an item outside gives 1,
    // grade 4 on an item inside gives -1, and grade 3 on an item already inside gives 0 because it
    // is not added twice.
    int PreviewedChange;
    bool InDrillAfter;
  } cases[] = {
      {false, 3, false, 1, true},  {false, 4, false, 0, false}, {true, 4, false, -1, false},
      {true, 3, false, 0, true},   {false, 2, true, 0, false},  {true, 1, true, 0, false},
  };
  // One item for each case, since a case stores a repetition and would otherwise hand its new
  // interval and drill state to the next one.
  std::vector<TMemorizedSpec> specs(std::size(cases), TMemorizedSpec{etItem, 2, 2});
  const std::vector<int32_t> items = Memorized(specs);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "grade " << int(c.Grade) << " skip " << c.Skip << " in " << c.InDrillBefore);
    const int32_t e = items[i];
    // The item must be in the queue before it is graded, because the previewed change depends on
    // whether it is already there.
    if (c.InDrillBefore) Db().FinalDrillQueue->Add(e, false);
    SkipDrill = c.Skip;
    W().LearningMode = lnOutstanding;
    W().LearningPhase = 1;
    W().ReviewElement(e);
    AnswerAndGrade(c.Grade);
    EXPECT_EQ(Db().GradingPreview.DrillCorrection, c.PreviewedChange);
    // Stopping also commits the graded repetition, so the drill and the history can be read right
    // after it.
    L().StopClick();
    EXPECT_EQ(InDrill(e), c.InDrillAfter);
    EXPECT_EQ(StoredGrades(e).back(), c.Grade);
    SkipDrill = false;
  }
}

TEST_F(LearningControllerTest, ChangingTheGradeInTheListComputesTheRepetitionAgain) {
  const int32_t e = Memorized({{etItem, 4, 4}})[0];
  L().StartLearning(1);
  AnswerAndGrade(4);
  // The interval is copied as a number, because choosing another grade overwrites RepetitionData
  // in place.
  const int32_t goodInterval = int32_t{W().RepetitionData.NewInterval};
  L().GradeComboChange(GradeComboIndex(1));
  EXPECT_EQ(W().Grade, 1);
  EXPECT_EQ(W().RepetitionData.Grade, 1);
  const int32_t badInterval = int32_t{W().RepetitionData.NewInterval};
  EXPECT_LT(badInterval, goodInterval);
  EXPECT_EQ(Db().GradingPreview.LapseFlag, 1);
  EXPECT_EQ(View.Page, bpNextRepetition);
  // The commit stores what was computed last: grade 1 with its shorter interval, not the grade 4
  // first given.
  L().NextRepetitionClick();
  EXPECT_EQ(StoredGrades(e).back(), 1);
  EXPECT_EQ(int32_t{Db().ReadItemInfo(e).Interval}, badInterval);
}

TEST_F(LearningControllerTest, AnswerlessItemsStartAtTheGradeAndTopicsAtTheEnd) {
  const std::vector<int32_t> due = MemorizeInThePast(Scratch, {{etItem, 2, 2}, {etTopic, 3, 3}});
  // The run has to end after the topic. An item left in the drill by its earlier repetitions would
  // open phase 3 instead, and the closing check for lnNone would fail.
  ClearDrill();
  const int32_t item = due[0], topic = due[1];
  const int32_t topicReviews = static_cast<int32_t>(StoredGrades(topic).size());

  L().StartLearning(1);
  ASSERT_EQ(W().ElementNo, item);
  EXPECT_EQ(W().ElementMode, emFirstAnswer) << "nothing to hide: the repetition starts at the answer";
  EXPECT_EQ(View.Page, bpGrade);
  L().GradeClick(5);
  L().NextRepetitionClick();

  ASSERT_EQ(W().ElementNo, topic);
  EXPECT_EQ(W().ElementMode, emAfterGrading);
  EXPECT_EQ(View.Page, bpNextRepetition);
  // A topic is not graded by the user. It opens at the last stage with grade 4 already set and the
  // grade list hidden, so one click on "Next Repetition" completes it.
  EXPECT_EQ(W().Grade, 4);
  EXPECT_FALSE(Learn.ComboVisible);
  EXPECT_EQ(Learn.CancelCaption, "Cancel");
  EXPECT_EQ(Learn.CancelHint, "Cancel current topic or task repetition");
  EXPECT_EQ(Db().GradingPreview.PreviewTopicCorrection, -1);
  // The date is copied before the click that stores the review, then compared with the stored last
  // repetition plus interval. This ties the interval shown to the user to the one written.
  const std::string shownDate = Learn.Date;
  L().NextRepetitionClick();
  EXPECT_EQ(static_cast<int32_t>(StoredGrades(topic).size()), topicReviews + 1);
  const TItemInfo r = Db().ReadItemInfo(topic);
  EXPECT_EQ(Db().DayToString(r.LastRepetition + r.Interval), shownDate) << "stored as previewed";
  EXPECT_EQ(W().LearningMode, lnNone);
}

TEST_F(LearningControllerTest, CancellingAtEachStage) {
  const std::vector<int32_t> due = Memorized({{etItem, 2, 2}, {etTopic, 5, 5}});
  L().StartLearning(1);
  ASSERT_EQ(W().ElementNo, due[0]);
  // The grade taken back: grading again, the preview cleared.
  AnswerAndGrade(3);
  ASSERT_TRUE(L().RepetitionPreview);
  // The item goes back to emAnswer with the grade page, so it can be graded again without showing
  // the question. The preview has to be cleared with it, or the statistics would keep counting a
  // grade that was taken back.
  L().CancelGrade();
  EXPECT_EQ(W().ElementMode, emAnswer);
  EXPECT_EQ(View.Page, bpGrade);
  EXPECT_FALSE(L().RepetitionPreview);
  EXPECT_EQ(Db().GradingPreview.RepetitionFlag, 0);
  // Leaving the element stores nothing that was not graded.
  const size_t before = StoredGrades(due[0]).size();
  L().ShowAnswerCancelClick();
  EXPECT_EQ(W().ElementMode, emPresentation);
  EXPECT_EQ(StoredGrades(due[0]).size(), before);

  // A topic's cancel ends learning.
  W().LearningMode = lnOutstanding;
  W().ReviewElement(due[1]);
  ASSERT_EQ(W().ElementMode, emAfterGrading);
  // A topic has no grading stage to return to, so the same command ends learning here.
  L().CancelGrade();
  EXPECT_EQ(W().LearningMode, lnNone);
  EXPECT_EQ(W().ElementMode, emPresentation);
}

TEST_F(LearningControllerTest, LeavingAGradedElementStoresItsRepetitionFirst) {
  const std::vector<int32_t> due = Memorized({{etItem, 2, 2}, {etTopic, 2, 2}});
  W().LearningMode = lnOutstanding;
  W().LearningPhase = 1;
  W().ReviewElement(due[0]);
  AnswerAndGrade(4);
  const size_t before = StoredGrades(due[0]).size();
  // Going to another element commits the pending grade before the move, so the history of the
  // element left behind grows by one.
  W().GoToElement(due[1]);
  EXPECT_EQ(StoredGrades(due[0]).size(), before + 1);
  EXPECT_EQ(W().ElementNo, due[1]);

  // A topic's review is stored by "Next Repetition", not by leaving it.
  W().LearningMode = lnOutstanding;
  W().ReviewElement(due[1]);
  const size_t reviews = StoredGrades(due[1]).size();
  // A topic stands at emAfterGrading as soon as it is shown. If leaving stored it as it does a
  // graded item, merely opening a topic in learning would count as a review.
  W().GoToElement(due[0]);
  EXPECT_EQ(StoredGrades(due[1]).size(), reviews);
}

TEST_F(LearningControllerTest, NothingToLearnAndResumingASuspendedReview) {
  L().StartLearning(1);
  EXPECT_EQ(W().LearningMode, lnNone);
  EXPECT_EQ(Scratch.Box.Informations(), std::vector<std::string>{"Nothing more to learn"});

  const int32_t folder = Scratch.AddElement(etTopic, 1, "Chemistry");
  // With the folder itself dismissed, the pending item inside is what the resumed review has to
  // serve.
  Db().SetStatusDismissed(folder);
  const int32_t inside = PendingItem("What is a mole?", folder);
  SubsetLearning.LearningMode = lnMaterialReview;
  SubsetLearning.BranchRoot = folder;
  SubsetLearning.Title = "Chemistry";
  SubsetLearning.Date = "01.03.2024";
  // The reply is queued before the call, together with the text the question must contain: the
  // mode's name, the subset title and the date, all taken from SubsetLearning.
  Scratch.Box.Answer(mrYes, "Resume material review?\r\nSubset: Chemistry\r\nDate: 01.03.2024");
  L().StartLearning(1);
  EXPECT_EQ(W().LearningMode, lnMaterialReview);
  EXPECT_EQ(W().ElementNo, inside);

  // Cancel keeps the suspended review and starts nothing.
  W().StopLearning(false);
  SubsetLearning.LearningMode = lnTopicReview;
  Scratch.Box.Answer(mrCancel, "Resume topic review?");
  L().StartLearning(1);
  EXPECT_EQ(W().LearningMode, lnNone);
  EXPECT_EQ(SubsetLearning.LearningMode, lnTopicReview);

  // A suspended mode that names no branch and no subset file (or a file
  // that is gone) has nothing to resume: no question, and learning starts.
  for (const std::string& file : {std::string(), (Scratch.Folder.Path() / "gone.sub").string()}) {
    // Ends what the previous pass left behind, so that the subset file name is the one thing that
    // differs between the passes.
    Db().EndSubsetLearning();
    SubsetLearning.LearningMode = lnMaterialReview;
    SubsetLearning.SubsetFileName = file;
    Scratch.Box.Clear();
    L().StartLearning(1);
    for (const auto& shown : Scratch.Box.Shown()) EXPECT_EQ(shown.Text.find("Resume"), std::string::npos) << shown.Text;
    // The suspended mode that cannot be resumed is cleared, and the same call goes on to
    // outstanding learning, which finds the pending item.
    EXPECT_EQ(SubsetLearning.LearningMode, lnNone);
    EXPECT_EQ(W().LearningMode, lnOutstanding);
    W().StopLearning(false);
  }
}

TEST_F(LearningControllerTest, RandomTestAndRandomLearning) {
  // An empty browser set ends at once.
  Db().LearningSet = std::make_unique<TItems>(Db(), bkElements);
  L().StartRandomTest(false);
  EXPECT_EQ(Scratch.Box.Informations(), std::vector<std::string>{"OK"});
  EXPECT_EQ(W().LearningMode, lnNone);
  EXPECT_EQ(Db().LearningSet, nullptr) << "the run is over";

  // Random learning takes every element of the set once; only the pending
  // one's repetition is stored.
  const int32_t pending = PendingItem("Symbol of iron?");
  const int32_t memorized = Memorized({{etItem, 30, 1}})[0];
  Db().LearningSet = std::make_unique<TItems>(Db(), bkElements);
  Db().LearningSet->Elements.Add(pending, false);
  Db().LearningSet->Elements.Add(memorized, false);
  const size_t memorizedHistory = StoredGrades(memorized).size();
  L().StartRandomTest(true);
  EXPECT_EQ(W().LearningMode, lnRandomLearning);
  // The order of drawing is random, so each pass accepts either element and judges it by its
  // number. Two passes use up the set of two: the pending item ends with exactly one stored grade,
  // and the last click reports the end.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(W().ElementNo == pending || W().ElementNo == memorized);
    EXPECT_EQ(L().IsUnrecordedRepetition(), W().ElementNo == memorized);
    AnswerAndGrade(4);
    L().NextRepetitionClick();
  }
  EXPECT_EQ(StoredGrades(pending), std::vector<int>{4});
  EXPECT_EQ(StoredGrades(memorized).size(), memorizedHistory);
  EXPECT_EQ(Scratch.Box.Informations().back(), "OK");
  EXPECT_EQ(W().LearningMode, lnNone);

  // Without a set a random test draws from the collection and stores nothing.
  L().StartRandomTest(false);
  EXPECT_EQ(W().LearningMode, lnRandomTest);
  EXPECT_NE(W().ElementNo, 0);
  // In a random test the repetition goes unrecorded even when the element drawn is pending, unlike
  // in random learning.
  EXPECT_TRUE(L().IsUnrecordedRepetition());
}

TEST_F(LearningControllerTest, TestCycleAndOneRepetitionStopAfterTheElement) {
  const int32_t e = Memorized({{etItem, 10, 1}})[0];
  W().GoToElement(e);
  const size_t before = StoredGrades(e).size();
  L().TestRepetitionCycle();
  EXPECT_EQ(W().LearningMode, lnTestCycle);
  EXPECT_EQ(W().ElementMode, emFirstQuestion);
  AnswerAndGrade(0);
  L().NextRepetitionClick();
  // Even grade 0 leaves the history as it was, and the run ends on this element instead of taking
  // another.
  EXPECT_EQ(StoredGrades(e).size(), before);
  EXPECT_EQ(W().LearningMode, lnNone);
  EXPECT_EQ(W().ElementMode, emPresentation);
}

TEST_F(LearningControllerTest, BranchLearningOffersTheParentsBranchFirst) {
  const int32_t chapter = Scratch.AddElement(etTopic, 1, "Chapter");
  Db().SetStatusDismissed(chapter);
  const int32_t first = PendingItem("First question", chapter);
  PendingItem("Second question", chapter);
  W().GoToElement(first);
  // The shown item has no children, so the first branch offered is its parent's. "No" moves the
  // question one level up towards the root, and "Cancel" ends the asking without starting
  // anything.
  Scratch.Box.Answer(mrNo, "Do you want to learn this branch:\r\nBranch=Chapter?");
  Scratch.Box.Answer(mrCancel, "Branch=");
  L().BranchOperation(TBranchCommand::Learn);
  // Both queued replies were used, which proves that a second question followed the "No".
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
  EXPECT_EQ(W().LearningMode, lnNone);

  Scratch.Box.Answer(mrYes, "Branch=Chapter?");
  L().BranchOperation(TBranchCommand::Learn);
  EXPECT_EQ(Contents.MadeVisible.back(), chapter);
  EXPECT_EQ(W().LearningMode, lnSubset);
  EXPECT_EQ(SubsetLearning.BranchRoot, chapter);
  EXPECT_EQ(W().ElementNo, first);

  // The shown element is still the first item of the chapter, so the asking starts again at the
  // chapter, and its number is what reaches the host for postponing.
  Scratch.Box.Answer(mrYes, "Do you want to postpone this branch:");
  L().BranchOperation(TBranchCommand::Postpone);
  EXPECT_EQ(LearningHost.Postponed, std::vector<int32_t>{chapter});
}

TEST_F(LearningControllerTest, ContinueRepetitionsAfterAnInterruption) {
  Memorized({{etItem, 2, 2}});
  // No run, a single repetition and the test cycle have no next element to go on to, so the
  // message must pass without a question.
  for (TLearningMode mode : {lnNone, lnOneRepetition, lnTestCycle}) {
    W().LearningMode = mode;
    W().HandleMessage(UM_ContinueRepetitions, 0, 0);
  }
  EXPECT_TRUE(Scratch.Box.Shown().empty()) << "nothing to continue";

  L().StartLearning(1);
  // Cancelling at the question returns the window to presentation but keeps the learning mode.
  // That mode is what lets the next message offer to continue; a "No" clears it.
  L().ShowAnswerCancelClick();
  ASSERT_EQ(W().ElementMode, emPresentation);
  Scratch.Box.Answer(mrYes, "Continue repetitions?");
  W().HandleMessage(UM_ContinueRepetitions, 0, 0);
  EXPECT_EQ(W().ElementMode, emFirstQuestion);
  EXPECT_EQ(W().LearningMode, lnOutstanding);
  Scratch.Box.Answer(mrNo, "Continue repetitions?");
  W().HandleMessage(UM_ContinueRepetitions, 0, 0);
  EXPECT_EQ(W().LearningMode, lnNone);
  EXPECT_EQ(W().ElementMode, emPresentation);
}

TEST_F(LearningControllerTest, PreviewOfAGrade) {
  const int32_t fresh = PendingItem("New");
  const int32_t due = Memorized({{etItem, 5, 5}})[0];
  // Nine measured repetitions at 10 percent amount to 0.9 lapses. One more failing grade makes 1.9
  // in 10, which is 19 percent, so the previewed change is 9.
  Db().DataRecord.MeasuredForgettingIndex = DoubleToReal48(10);
  Db().DataRecord.MeasuredForgettingIndexCount = 9;

  W().LearningMode = lnOutstanding;
  W().LearningPhase = 2;
  W().ReviewElement(fresh);
  AnswerAndGrade(4);
  // A reference, so the checks below read the preview of the latest grade and not a copy of the
  // first.
  const TGradingPreview& p = Db().GradingPreview;
  EXPECT_EQ(p.MemorizedItemsCorrection, 1);
  EXPECT_EQ(p.PendingCorrection, -1);
  EXPECT_EQ(p.NewElements, 1);
  EXPECT_EQ(p.ItemBurdenChange, 0);
  EXPECT_EQ(p.RepetitionFlag, 0);

  W().LearningPhase = 1;
  W().ReviewElement(due);
  AnswerAndGrade(2);
  EXPECT_EQ(p.MemorizedItemsCorrection, 0);
  EXPECT_EQ(p.PreviewItemCorrection, -1);
  EXPECT_EQ(p.LapseFlag, 1);
  EXPECT_EQ(p.RepetitionFlag, 1);
  EXPECT_DOUBLE_EQ(Db().PreviewFIChange, 9.0) << "(0.1 * 9 + 1) * 100 / 10 - 10";
  const int32_t newInterval = int32_t{W().RepetitionData.NewInterval};
  // An item's burden is one over its interval. The old interval was 5 days, so a new one of 2
  // days, for example, would add 0.5 - 0.2 = 0.3 repetitions a day.
  EXPECT_DOUBLE_EQ(p.ItemBurdenChange, 1.0 / newInterval - 1.0 / 5);
  EXPECT_EQ(Learn.Date, Db().DayToString(Db().GetToday() + newInterval));

  // The measured forgetting index takes the previewed change when stored.
  L().NextRepetitionClick();
  // The value passes through the Real48 format, which rounds, so it is compared within a
  // tolerance.
  EXPECT_NEAR(Real48ToDouble(Db().DataRecord.MeasuredForgettingIndex), 19.0, 1e-9);
  EXPECT_EQ(int{Db().DataRecord.MeasuredForgettingIndexCount}, 10);

  // In the final drill the grade changes nothing but the drill.
  Db().FinalDrillQueue->Add(due, false);
  W().LearningMode = lnOutstanding;
  W().LearningPhase = 3;
  W().ReviewElement(due);
  AnswerAndGrade(3);
  EXPECT_EQ(p.DrillCorrection, 0);
  EXPECT_EQ(p.LapseFlag, 0);
  EXPECT_EQ(p.RepetitionFlag, 0);
  EXPECT_EQ(p.PreviewItemCorrection, 0);
}

TEST_F(LearningControllerTest, FeedbackFollowsTheSoundMode) {
  const int32_t e = Memorized({{etItem, 2, 2}})[0];
  // Silent while learning: no flash and no word.
  Db().Settings.SoundFeedbackMode = 0;
  L().StartLearning(1);
  AnswerAndGrade(4);
  // The bus records posted messages without delivering them, so the test hands the feedback
  // message to the window itself. This also lets it look at the state between the two series of
  // flashes.
  W().HandleMessage(UM_RepetitionFeedback, 0, e);
  EXPECT_EQ(Learn.Flashes, 0);
  EXPECT_EQ(View.Status, "");
  EXPECT_TRUE(Learn.Beeps.empty());

  // Beeps: one flash at once, the beep and seven flashes after it.
  Db().Settings.SoundFeedbackMode = 1;
  L().CancelGrade();
  // Drops the message posted for the earlier grade, so that the count below belongs to this one.
  Bus.Clear();
  L().GradeClick(1);
  EXPECT_EQ(Learn.Flashes, 1);
  EXPECT_EQ(Bus.Count(UM_RepetitionFeedback), 1u);
  W().HandleMessage(UM_RepetitionFeedback, 0, e);
  EXPECT_EQ(Learn.Flashes, 8);
  EXPECT_EQ(Learn.Beeps, std::vector<bool>{true});
  EXPECT_EQ(Learn.Pauses.back(), 90) << "a failing grade flashes slower";
  EXPECT_EQ(View.Status, "Fail!");

  // Registry sounds: the success sound for a passing grade.
  Db().Settings.SoundFeedbackMode = 2;
  Db().Settings.SuccessSound = 17;
  Db().Settings.FailureSound = 18;
  // Choosing another grade in the list gives feedback again. The two sounds have different
  // numbers, so playing the failure sound for grade 5 would show.
  L().GradeComboChange(GradeComboIndex(5));
  W().HandleMessage(UM_RepetitionFeedback, 0, e);
  EXPECT_EQ(LearningHost.Sounds, std::vector<int32_t>{17});
  EXPECT_EQ(View.Status, "Bright!");
}

TEST_F(LearningControllerTest, CountersOfStoredRepetitions) {
  const std::vector<int32_t> due = Memorized({{etItem, 2, 2}, {etItem, 2, 2}});
  TDataRecord& r = Db().DataRecord;
  r.ResponseTimeCount = 1;
  r.AverageResponseTime = DoubleToReal48(30);
  const int32_t count = r.RepetitionCount;
  // The time is a fraction of a day, which has 1440 minutes, while the average is kept in seconds.
  // The 180 seconds given here enter it as 60.
  LearningHost.ResponseTime = 3.0 / 1440;  // three minutes

  L().StartLearning(1);
  AnswerAndGrade(1);
  L().NextRepetitionClick();
  EXPECT_EQ(Db().Settings.DayRepetitions, 1);
  EXPECT_EQ(Db().Settings.DayLapses, 1);
  EXPECT_DOUBLE_EQ(Real48ToDouble(r.AverageResponseTime), 45) << "(30 + 60) / 2: counted as one minute";
  EXPECT_EQ(int{r.ResponseTimeCount}, 2);
  EXPECT_GT(int32_t{r.RepetitionCount}, count);

  // A repetition outside outstanding or subset learning counts nothing.
  L().ShowAnswerCancelClick();
  W().StopLearning(false);
  W().GoToElement(due[1]);
  L().TestRepetitionCycle();
  AnswerAndGrade(4);
  L().NextRepetitionClick();
  EXPECT_EQ(Db().Settings.DayRepetitions, 1);
  EXPECT_EQ(int{r.ResponseTimeCount}, 2);
}

TEST_F(LearningControllerTest, MultipleChoiceGradesWhenEveryCorrectChoiceIsFound) {
  const int32_t e = Scratch.AddPendingElement(etItem, 1);
  TComponentData data(Host);
  data.ParentElement = e;
  data.ResetElementParameters(true);
  // Components are numbered from 1 in this order: the question, the answer hidden until shown,
  // then the three choices 3, 4 and 5 that get a test role below.
  Fill(data, {{ctText, "Which are noble gases?"},
              {ctText, "Neon and argon", {10, 60, 300, 40}, testing::AnswerOnlyDisplay},
              {ctText, "Neon"},
              {ctText, "Argon"},
              {ctText, "Sodium"}});
  data.SetTestElement(3, 2);
  data.SetTestElement(4, 2);
  data.SetTestElement(5, 1);
  data.RegisterMembers();
  data.Modified = true;
  data.Save(e);

  L().StartLearning(1);
  ASSERT_EQ(W().ElementNo, e);
  EXPECT_TRUE(L().EvaluateMultipleChoice(3));
  EXPECT_EQ(W().ElementMode, emFirstQuestion) << "one correct choice is still missing";
  EXPECT_EQ(Viewer(3)->TestMark, 1);
  EXPECT_FALSE(L().EvaluateMultipleChoice(1)) << "the question takes no part";
  EXPECT_TRUE(L().EvaluateMultipleChoice(4));
  // The second correct choice completes the set, which gives grade 4 and takes the item from the
  // question straight past the answer and grade stages.
  EXPECT_EQ(W().Grade, 4);
  EXPECT_EQ(W().ElementMode, emAfterGrading);
  EXPECT_EQ(Viewer(5)->TestMark, 0) << "every choice shows";

  // A new question starts unmarked; a wrong choice grades 2 at once.
  L().CancelGrade();
  W().ReviewElement(e);
  EXPECT_TRUE(L().EvaluateMultipleChoice(3));
  // If the marks on 3 and 4 had survived, this click would find the set complete and grade 4 at
  // once.
  EXPECT_EQ(W().ElementMode, emFirstQuestion) << "the marks of the last question are gone";
  EXPECT_TRUE(L().EvaluateMultipleChoice(5));
  EXPECT_EQ(W().Grade, 2);
  EXPECT_EQ(W().ElementMode, emAfterGrading);
  L().NextRepetitionClick();
  EXPECT_EQ(StoredGrades(e), std::vector<int>{2});
}

TEST_F(LearningControllerTest, LeechesByTheLeechMode) {
  const int32_t e = Memorized({{etItem, 2, 2}})[0];
  TItemInfo r = Db().ReadItemInfo(e);
  // One lapse below the filter of 5 set below, which makes the item a semi-leech: it raises the
  // alert when semi-leeches are hunted and the dialog mode is on.
  r.Lapses = 4;
  Db().WriteItemInfo(e, r);
  Contents.LeechLapses = 5;

  struct TCase {
    uint8_t Mode;
    bool Semi;
    TUserMessage Posted;  // UM_PlayComponent: nothing
  } cases[] = {
      {lmShowDialog, true, UM_ShowLeechAlert},
      {lmShowDialog, false, UM_PlayComponent},
      {lmAutoForget, true, UM_PlayComponent},  // only a full leech goes automatically
      {lmNone, true, UM_PlayComponent},
  };
  for (const TCase& c : cases) {
    Db().Settings.LeechMode = c.Mode;
    Db().Settings.HuntSemiLeeches = c.Semi;
    Bus.Clear();
    W().LearningMode = lnOutstanding;
    W().LearningPhase = 1;
    W().ReviewElement(e);
    // The three leech messages are counted in each case, so a wrong one posted beside the expected
    // one fails too. UM_PlayComponent is not among them and therefore stands for no message at
    // all.
    for (TUserMessage m : {UM_ShowLeechAlert, UM_ForgetLeech, UM_PostponeLeech})
      EXPECT_EQ(Bus.Count(m), m == c.Posted ? 1u : 0u) << int(c.Mode) << " " << c.Semi << " " << m;
  }
  // Five lapses reach the filter, so the item is now a full leech and the automatic modes act on
  // it.
  r.Lapses = 5;
  Db().WriteItemInfo(e, r);
  for (uint8_t mode : {lmAutoForget, lmAutoPostpone}) {
    Db().Settings.LeechMode = mode;
    Bus.Clear();
    W().ReviewElement(e);
    const TUserMessage expected = mode == lmAutoForget ? UM_ForgetLeech : UM_PostponeLeech;
    ASSERT_EQ(Bus.Count(expected), 1u);
    for (const auto& m : Bus.Posted()) {
      if (m.Message == expected) {
        EXPECT_EQ(m.WParam, 1) << "automatic";
      }
    }
  }
  // Not in the final drill, and not without a leech filter.
  Db().Settings.LeechMode = lmShowDialog;
  // Cleared once for the two showings that follow, so the single count at the end covers both the
  // final drill and a filter of 0, which turns leech detection off.
  Bus.Clear();
  W().LearningPhase = 3;
  W().ReviewElement(e);
  W().LearningPhase = 1;
  Contents.LeechLapses = 0;
  W().ReviewElement(e);
  EXPECT_EQ(Bus.Count(UM_ShowLeechAlert), 0u);
}

}  // namespace
}  // namespace kv
