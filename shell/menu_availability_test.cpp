// The menus by user level and access mode, and the Learn menu by the
// collection's queues.
#include "shell/menu_availability.h"

#include <gtest/gtest.h>

#include "shell/learn_commands.h"
#include "shell/shell_fixture.h"

namespace kv {
namespace {

using M = TMenuItem;

// One row per item: its state at each (level, access) pair, as the letters
// of the 4 levels x 3 access modes, level-major (Beginner: read only, learn
// only, full; Basic: ...). A = available, V = visible but disabled,
// H = hidden but enabled, - = hidden and disabled.
struct Row {
  TMenuItem item;
  // Four groups of three letters with a space between them, compared character for character with
  // the string the test builds.
  const char* states;
};
// To read a row, take RandomTests, "-HH -HH -HH VAA": below Professional it is hidden and only
// enabled when the access allows writing; at Professional it is shown, greyed when read only.
const Row Rows[] = {
    {M::Recover, "VVA VVA VVA VVA"},
    {M::Edit, "HHH HHH HHA HHA"},
    {M::Search, "HHH HHH HAA HAA"},
    {M::Learn, "HHH HHH HAA HAA"},
    {M::View, "HHH HHH AAA AAA"},
    {M::Tools, "--- --- AAA AAA"},
    {M::Window, "HHH HHH AAA AAA"},
    {M::HelpMenu, "HHH HHH AAA AAA"},
    {M::FindSubstring, "-AA -AA -AA -AA"},
    {M::Mercy, "-AA -AA -AA -AA"},
    {M::RandomTests, "-HH -HH -HH VAA"},
    {M::RandomReview, "-AA -AA -AA -AA"},
    {M::Memorize, "-AA -AA -AA -AA"},
    {M::ApplyFilter, "--A --A --A --A"},
    {M::Tasklist, "--H --H --H VVA"},
    {M::StatisticsMenu, "--H --H --H VVA"},
    {M::Randomize, "--H --H --H VVA"},
    {M::NextComponent, "--A --A --A --A"},
    {M::RepetitionHistory, "--A --A --A --A"},
    {M::PlainText, "--A --A --A --A"},
    {M::FileTools, "--- --- --A --A"},
    {M::DeleteCollection, "--H --H VVA VVA"},
    {M::Merge, "HHH HHH AAA AAA"},
    {M::Copy, "--H VVA VVA VVA"},
    {M::Reset, "--- --- -AA -AA"},
    {M::Properties, "--- --- AAA AAA"},
    {M::Import, "--- --- --- --A"},
    {M::Export, "--- --- --- --A"},
    {M::ImportOlder, "--A --A --A --A"},
    {M::TranslationImport, "--A --A --A --A"},
    {M::ResetParameters, "HHH HHH HHH HAA"},
    {M::SortPending, "HHH HHH HHH HAA"},
    {M::SortByHierarchy, "HHH HHH HHH HAA"},
    {M::SemiCopy, "HHH HHH HHH AAA"},
    {M::Report, "HHH HHH HHH AAA"},
    {M::Garbage, "HHH HHH HHH HHA"},
    {M::NextLevel, "HHH HHH HHH AAA"},
    {M::PreviousLevel, "HHH HHH HHH AAA"},
    {M::Exit, "HHH HHH AAA AAA"},
    {M::ClipBox, "HHA HHA HHA HHA"},
    {M::ElementMenuButton, "VVV VVV AAA AAA"},
    {M::ComponentMenuButton, "VVV VVV AAA AAA"},
    {M::Hints, "HHH HHH HHH AAA"},
    {M::Select, "HHH HHH HHH AAA"},
    {M::ViewOther, "HHH HHH HHH AAA"},
    {M::Note, "HHH HHH AAA AAA"},
    {M::AddArticle, "HHH HHH AAA AAA"},
    {M::NewTask, "HHH HHH HHH AAA"},
    {M::AddToTasklist, "HHH HHH HHH AAA"},
    {M::CreateTasklist, "HHH HHH HHH AAA"},
    {M::EditText, "HHH HHH HHH AAA"},
    {M::Menus, "HHH HHH HHH AAA"},
    {M::DeleteComponents, "HHH HHH HHH AAA"},
    {M::ComposeOther, "HHH HHH HHH AAA"},
    {M::EMail, "HHH HHH HHH AAA"},
    {M::HTMLNote, "HHH HHH HHH AAA"},
};

TEST(MenuAvailability, EveryItemByLevelAndAccess) {
  // This compares counts only, so a row entered twice could hide a missing one. MenuItemCount is
  // taken from HTMLNote, so a new item has to stand before it in the enumeration to be counted.
  static_assert(std::size(Rows) == MenuItemCount, "one row per menu item");
  for (const Row& row : Rows) {
    std::string states;
    // The level is the outer loop because the strings are level-major; swapping the loops would
    // compare the letters with the wrong states.
    for (int level = 0; level < 4; ++level) {
      if (level) states += ' ';
      for (int access = 0; access < 3; ++access) {
        // hasComponents keeps its default of true here; the next test covers false.
        const TMenuState s = MenuState(row.item, static_cast<TUserLevel>(level), static_cast<TAccessMode>(access));
        // Visibility is looked at first: Tasklist at Professional with read-only access is {true,
        // false}, which becomes V, and at Beginner {false, false}, which becomes a dash.
        states += s.Visible ? (s.Enabled ? 'A' : 'V') : (s.Enabled ? 'H' : '-');
      }
    }
    EXPECT_EQ(states, row.states) << "item " << static_cast<int>(row.item);
  }
}

// Covers what the table leaves out: an element without components, the wrap at both ends of the
// levels, and the entry of the current level, which is checked and therefore disabled.
TEST(MenuAvailability, DeleteComponentsNeedsComponentsAndLevelsCycle) {
  EXPECT_EQ(MenuState(M::DeleteComponents, ulProfessional, amFullAccess, false), (TMenuState{true, false}));
  EXPECT_EQ(NextLevel(ulProfessional), ulBeginner);
  EXPECT_EQ(PreviousLevel(ulBeginner), ulProfessional);
  EXPECT_EQ(NextLevel(ulBasic), ulMiddle);
  const TLevelActionState current = LevelActionState(ulMiddle, ulMiddle);
  EXPECT_TRUE(current.Checked);
  EXPECT_FALSE(current.Enabled);
  EXPECT_TRUE(LevelActionState(ulBasic, ulMiddle).Enabled);
}

// Works on bare counts, without a collection. Random learning follows the pending count alone and
// needs two, cutting needs a drill, and learning all needs at least one stage that is not empty.
// Read-only access turns every stage off even with 5 elements in each queue.
TEST(LearnMenu, StagesByQueuesAndAccess) {
  struct Case {
    TAccessMode access;
    int32_t pending, drill, outstanding;
    TLearnMenuState expected;  // outstanding, new, drill, all, random, cut
  };
  const Case cases[] = {
      {amFullAccess, 0, 0, 0, {false, false, false, false, false, false}},
      {amFullAccess, 1, 0, 0, {false, true, false, true, false, false}},  // one pending: no random learning
      {amFullAccess, 2, 0, 0, {false, true, false, true, true, false}},
      {amFullAccess, 0, 3, 0, {false, false, true, true, false, true}},
      {amFullAccess, 0, 0, 5, {true, false, false, true, false, false}},
      {amLearnOnly, 5, 5, 5, {true, true, true, true, true, true}},
      {amReadOnly, 5, 5, 5, {false, false, false, false, false, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LearnMenuState(c.access, c.pending, c.drill, c.outstanding), c.expected)
        << c.access << " " << c.pending << " " << c.drill << " " << c.outstanding;
  // A single element has no other order, so shuffling is offered from two on.
  EXPECT_FALSE(RandomizeMenuState(1, 1).Pending);
  EXPECT_FALSE(RandomizeMenuState(1, 1).Drill);
  EXPECT_TRUE(RandomizeMenuState(2, 2).Pending);
  EXPECT_TRUE(RandomizeMenuState(2, 2).Drill);
}

class LearnCommands : public ::testing::Test {
 public:
  // A failed start ends the test here, before its body could touch a database that is not open.
  void SetUp() override { ASSERT_TRUE(F.Start()); }
  testing::TShellFixture F;
  // Keeps the calls made to the element window in Calls, in order, for tests to compare.
  testing::TRecordingElementWindow Window;
};

TEST_F(LearnCommands, TheMenuReadsTheOpenCollection) {
  // With nothing added, the state equals a default-constructed one.
  EXPECT_EQ(LearnMenuState(F.Db()), TLearnMenuState{});
  F.AddPendingItem();
  const TLearnMenuState one = LearnMenuState(F.Db());
  EXPECT_TRUE(one.NewMaterial);
  EXPECT_FALSE(one.RandomLearning);
  F.AddMemorizedItem(1);
  F.Clock.AdvanceDays(2);
  // The clock has moved, so the cached day is cleared before the outstanding elements are counted;
  // otherwise the count could still use the old day.
  F.Db().TodayCache = 0;
  F.Db().CountOutstanding(F.Db().OutstandingItems, F.Db().OutstandingTopics);
  EXPECT_TRUE(LearnMenuState(F.Db()).Outstanding);
}

TEST_F(LearnCommands, RandomizingAsksAndShufflesOnYes) {
  // With 30 elements a shuffle has practically no chance of giving back the old order, which the
  // inequality below relies on.
  for (int i = 0; i < 30; ++i) F.AddPendingItem();
  TQueue& pending = *F.Db().PendingQueue;
  std::vector<int32_t> before;
  // Queue positions run from 1 to Count() inclusive.
  for (int32_t i = 1; i <= pending.Count(); ++i) before.push_back(pending.GetItem(i));
  auto order = [&] {
    std::vector<int32_t> v;
    for (int32_t i = 1; i <= pending.Count(); ++i) v.push_back(pending.GetItem(i));
    return v;
  };
  F.Box.Answer(mrNo, "Do you want to randomize pending queue?");
  RandomizePendingQueue(F.Db());
  // Answering No must leave every position as it was.
  EXPECT_EQ(order(), before);
  F.Box.Answer(mrYes, "Do you want to randomize pending queue?");
  RandomizePendingQueue(F.Db());
  EXPECT_NE(order(), before);
  // Sorting the shuffled queue gives back the starting list only because the items were added with
  // rising numbers; this shows that none was lost or doubled.
  std::vector<int32_t> sorted = order();
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, before);  // the same elements
  EXPECT_EQ(F.Box.Informations().back(), "Pending queue randomized");
}

TEST_F(LearnCommands, CuttingAnEmptyDrillAsksNothingAndAFullOneAfterYes) {
  CutFinalDrill(F.Db());  // the scripted box fails on any question
  // The same pending item is put into the drill, so there is one element to cut.
  F.Db().FinalDrillQueue->Add(F.AddPendingItem(), false);
  F.Box.Answer(mrYes, "Delete Final Drill?");
  CutFinalDrill(F.Db());
  EXPECT_EQ(F.Db().FinalDrillQueue->Count(), 0);
  // The list covers both cuts, so a single entry also shows that cutting the empty drill did not
  // call the element window.
  EXPECT_EQ(Window.Calls, (std::vector<std::string>{"mode 2"}));
}

TEST_F(LearnCommands, AfterAResetThePendingQueueIsSortedAsChosen) {
  // The item added first gets the larger ordinal, so the order of adding and the order of ordinals
  // differ and the two choices can be told apart.
  const int32_t a = F.AddPendingItem(), b = F.AddPendingItem();
  F.Db().SetOrdinal(a, 5);
  F.Db().SetOrdinal(b, 1);
  F.Box.Choose("C", "How should the pending queue be sorted?");
  AskSortPending(F.Db());
  // Choice C leaves a in front although its ordinal is 5 against 1 for b.
  EXPECT_EQ(F.Db().PendingQueue->GetItem(1), a);
  F.Box.Choose("O");
  AskSortPending(F.Db());
  EXPECT_EQ(F.Db().PendingQueue->GetItem(1), b);  // smallest ordinal first
  // The keys offered are part of the contract, in this order.
  EXPECT_EQ(F.Box.Choices().back().Keys, (std::vector<std::string>{"O", "T", "C"}));
}

// Each record starts with a count that is not zero, so that a reset shows: 7 survives No and
// becomes 0 after Yes.
TEST_F(LearnCommands, ResetsActOnlyOnYes) {
  F.Db().DataRecord.ResponseTimeCount = 7;
  F.Box.Answer(mrNo, "Reset the average response time records?");
  ResetParameters(F.Db(), TResetCommand::AverageResponseTime);
  // The unary plus hands the macro a plain value instead of a reference to the record's field.
  EXPECT_EQ(+F.Db().DataRecord.ResponseTimeCount, 7);
  F.Box.Answer(mrYes, "Reset the average response time records?");
  ResetParameters(F.Db(), TResetCommand::AverageResponseTime);
  EXPECT_EQ(+F.Db().DataRecord.ResponseTimeCount, 0);
  F.Db().DataRecord.MeasuredForgettingIndexCount = 3;
  F.Box.Answer(mrYes, "Reset the measured forgetting index?");
  ResetParameters(F.Db(), TResetCommand::ForgettingIndexRecord);
  EXPECT_EQ(+F.Db().DataRecord.MeasuredForgettingIndexCount, 0);
}

}  // namespace
}  // namespace kv
