// What the main window hands the element window through its services: the
// Learn menu's stages, the learning shortcuts on the shown element, random
// review and a new topic's first review in some days.
#include "element_window/el_wind_services.h"

#include "element_window/learning_fixture.h"

namespace kv {
namespace {

using testing::TMemorizedSpec;

// Exercises the element window only through the services interface, then reads the outcome from
// the window, the database and the scripted dialogs. Each test first makes its elements and shows
// one, or lets a learning stage pick one. It then issues a command and compares the stored state.
// Dialog answers are queued before the command that asks for them, because the question comes up
// while the command runs.
class ElWindServicesTest : public testing::TLearningFixture {
 protected:
  IElementWindowServices& Seam() { return *ElementWindowSeam; }
  // Reads the stored record afresh on each call, so it sees what the last command wrote. A
  // repetition today with interval 6 gives today + 6.
  int32_t NextDay(int32_t e) {
    const TItemInfo r = Db().ReadItemInfo(e);
    return int32_t{r.LastRepetition} + r.Interval;
  }
};

TEST_F(ElWindServicesTest, TheLearnMenuStartsTheStageAndReportsWhenNothingIsLeft) {
  ASSERT_EQ(&Seam(), Services.get());
  Seam().StartLearning(lsOutstanding);
  EXPECT_EQ(W().LearningMode, lnNone);
  EXPECT_EQ(Scratch.Box.Informations().back(), "Nothing more to learn");

  // The first start found nothing to learn, so this element alone gives the second start its work.
  // The ASSERT on the shown number stops the test before a grade could go to another element.
  const int32_t due = Memorized({{etItem, 3, 3}})[0];
  Seam().StartLearning(lsOutstanding);
  EXPECT_EQ(W().LearningMode, lnOutstanding);
  EXPECT_EQ(Seam().LearningStage(), lsOutstanding);
  ASSERT_EQ(W().ElementNo, due);
  EXPECT_EQ(W().ElementMode, emFirstQuestion);
  AnswerAndGrade(5);
  EXPECT_TRUE(Seam().ShowsRepetitionResults());
  // Stored from outside (as the main window does before it closes the
  // collection), once.
  EXPECT_TRUE(Seam().CommitRepetition(true));
  EXPECT_FALSE(Seam().CommitRepetition(true));
  EXPECT_EQ(StoredGrades(due).back(), 5);
  EXPECT_FALSE(Db().IsOutstanding(due));
}

TEST_F(ElWindServicesTest, LearningShortcutsActOnTheShownElement) {
  const int32_t e = PendingItem("Capital of Peru?");
  const int32_t today = Db().GetToday();
  W().GoToElement(e);

  Contents.Intervals = {6};
  Seam().RunCommand(TElementCommand::Memorize);
  ASSERT_TRUE(Db().IsMemorized(e));
  EXPECT_EQ(NextDay(e), today + 6) << "the first interval is asked";

  Contents.Intervals = {9};
  Seam().RunCommand(TElementCommand::JumpInterval);
  EXPECT_EQ(NextDay(e), today + 9);
  // The days count from today and replace the interval of 9 set just before: the result is today +
  // 2, not today + 11.
  Seam().RescheduleInDays(2);
  EXPECT_EQ(NextDay(e), today + 2);

  // The drill is emptied first, so that finding the element in it can only be the work of the
  // command.
  ClearDrill();
  Seam().RunCommand(TElementCommand::Drill);
  EXPECT_TRUE(InDrill(e));

  Seam().RunCommand(TElementCommand::Forget);
  EXPECT_FALSE(Db().IsMemorized(e));
  EXPECT_EQ(PendingDialog.Shown.size(), 1u) << "the position in the pending queue is asked";

  Scratch.Box.Answer(mrYes, "Ignore this element in learning?");
  Seam().RunCommand(TElementCommand::Dismiss);
  EXPECT_TRUE(Db().IsDismissed(e));
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(ElWindServicesTest, ReadOnlyCollectionsKeepTheirStatus) {
  const int32_t e = PendingItem("Capital of Peru?");
  W().GoToElement(e);
  const TAccessMode access = CollectionAccess;
  CollectionAccess = amReadOnly;
  Seam().RunCommand(TElementCommand::Memorize);
  Seam().RunCommand(TElementCommand::Dismiss);
  // The access mode is global, so the saved value goes back as soon as both commands have run.
  CollectionAccess = access;
  EXPECT_TRUE(Db().IsPending(e));
  // No interval was asked for, so the refusal comes before the dialog and not after it.
  EXPECT_TRUE(Contents.Asked.empty());
}

TEST_F(ElWindServicesTest, RandomReviewShowsAnotherElementInBrowsingMode) {
  const int32_t a = PendingItem("One?"), b = PendingItem("Two?");
  W().GoToElement(a);
  for (int i = 0; i < 5; ++i) {
    // Each round compares with the element shown just before it. Coming back to an earlier element
    // is allowed, staying on the same one is not.
    const int32_t before = W().ElementNo;
    Seam().RunCommand(TElementCommand::RandomReview);
    EXPECT_NE(W().ElementNo, before);
    EXPECT_TRUE(W().ElementNo == 1 || W().ElementNo == a || W().ElementNo == b) << W().ElementNo;
    EXPECT_EQ(W().ElementMode, emPresentation);
    EXPECT_EQ(W().LearningMode, lnNone);
  }
}

}  // namespace
}  // namespace kv
