#include "contents/branch_operations.h"

#include <gtest/gtest.h>

#include "collection/database.h"
#include "collection/element_state.h"
#include "contents/contents.h"
#include "contents/contents_fixture.h"
#include "foundation/collection_access.h"
#include "foundation/element_window_services.h"
#include "foundation/queue.h"

namespace kv {
namespace {

// The operations as the menu and its questions name them.
TEST(BranchOperationTable, NamesOptionsAndQuestions) {
  struct TCase {
    TContentsCommand Command;
    TBranchOperation Operation;
    const char* Name;
    bool Options;
  } cases[] = {
      {TContentsCommand::DismissBranch, boDismiss, "dismiss", true},
      {TContentsCommand::Done, boExecuteDone, "execute Done on", true},
      {TContentsCommand::Forget, boForget, "forget", true},
      {TContentsCommand::MakeItems, boMakeItem, "turn item", true},
      {TContentsCommand::MakeTopics, boMakeTopic, "turn topic", true},
      {TContentsCommand::Undismiss, boUndismiss, "stop ignoring", true},
      {TContentsCommand::Remember, boMemorize, "memorize", false},
      {TContentsCommand::ResetHistory, boResetHistory, "reset repetition history among", false},
      {TContentsCommand::SetOrdinal, boSetOrdinal, "change ordinals for", false},
      {TContentsCommand::SetPositionOrdinal, boSetPositionOrdinal, "set position ordinals for", false},
      {TContentsCommand::SetPendingOrdinal, boSetPendingOrdinal, "set pending ordinals for", false},
      {TContentsCommand::SetDifficultyOrdinal, boSetDifficultyOrdinal, "set difficulty ordinals for", false},
      {TContentsCommand::SpreadOrdinals, boSpreadOrdinals, "spread ordinals in a range for", false},
      {TContentsCommand::BlendOrdinals, boBlendOrdinals, "blend ordinals with a subset for", false},
      {TContentsCommand::SetAFactor, boSetTopicAFactor, "change the topic A-Factors for", false},
      {TContentsCommand::ModifyAFactor, boScaleTopicAFactor, "modify the topic A-Factors for", false},
      {TContentsCommand::ApplyTemplate, boApplyTemplate, "apply a template to elements among", false},
      {TContentsCommand::ImposeTemplate, boImposeTemplate, "impose template on elements among", false},
      {TContentsCommand::ReplaceTemplate, boMergeTemplate, "merge a template with elements among", false},
      {TContentsCommand::AddTemplate, boAddTemplate, "add a template to elements among", false},
      {TContentsCommand::SetTitle, boSetTitle, "set title for elements among", true},
      {TContentsCommand::AddToDrill, boAddToDrill, "add to final drill", false},
      {TContentsCommand::SetForgettingIndex, boSetForgettingIndex, "change the forgetting index for", false},
      {TContentsCommand::DefaultForgettingIndex, boSetForgettingIndex, "change the forgetting index for", false},
      {TContentsCommand::Spread, boReschedule, "reschedule", false},
      {TContentsCommand::Statistics, boCollectStatistics, "collect learning statistics for", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(CommandOperation(c.Command), c.Operation) << c.Name;
    EXPECT_EQ(BranchOperationName(c.Operation), c.Name);
    EXPECT_EQ(NeedsBranchOptions(c.Operation), c.Options) << c.Name;
  }
  EXPECT_EQ(BranchOperationName(boDetachTemplate), "-");
  EXPECT_EQ(BranchOperationName(TBranchOperation(28)), "-");
  EXPECT_EQ(CommandOperation(TContentsCommand::Postpone), std::nullopt);
  EXPECT_EQ(BranchConfirmation(boForget, true, "Alpha"), "Do you want to forget all descendants of \"Alpha\"");
  EXPECT_EQ(BranchConfirmation(boReschedule, false, "B"), "Do you want to reschedule all children of \"B\"");
  EXPECT_EQ(BranchConfirmation(boCollectStatistics, true, "B"), "");
  EXPECT_EQ(BrowserConfirmation(boDismiss), "Do you want to dismiss all browser elements");
  EXPECT_EQ(BrowserConfirmation(boCollectStatistics), "");
}

// A view whose options dialog answers as the test says.
class TOptionsView final : public testing::TQuietContentsView {
 public:
  bool Accept = true;
  int Asked = 0;
  bool ShowBranchOptions(TBranchOperation operation, TBranchOptions& options) override {
    ++Asked;
    return Accept && TQuietContentsView::ShowBranchOptions(operation, options);
  }
};

class BranchOperations : public ::testing::Test, public testing::TSmallTree {
 protected:
  BranchOperations() {
    CollectionAccess = amFullAccess;
    c_.SetView(&view_);
    c_.RebuildTree();
  }
  void Run(int32_t top, TContentsCommand command) {
    c_.MakeVisible(top, true);
    c_.RunProcessCommand(command);
  }

  TOptionsView view_;
  testing::TShownElements elWind_;
  TSeamGuard<IElementWindowServices> elWindGuard_{ElementWindowSeam, &elWind_};
  testing::TRecordingMessageBus bus_;
  TContents c_{S.Db};
};

TEST_F(BranchOperations, TitlesAreNumberedInProcessingOrderTopLast) {
  S.Box.Input("Intro");
  S.Box.Answer(mrYes, "Do you want to set title for elements among all descendants of \"Beta\"");
  Run(Beta, TContentsCommand::SetTitle);
  EXPECT_EQ(S.Db.GetTitleText(BetaOne), "[1] Intro");
  EXPECT_EQ(S.Db.GetTitleText(BetaDeep), "[2] Intro");
  EXPECT_EQ(S.Db.GetTitleText(Beta), "[3] Intro");
  EXPECT_EQ(S.Box.Informations().back(), "3 conversion(s) done");
}

TEST_F(BranchOperations, OptionsTakeChildrenOnlyOrLeaveTheTopOut) {
  struct TCase {
    bool All, Top;
    int Items;  // of Beta's three elements, made items
  } cases[] = {{true, true, 3}, {true, false, 2}, {false, true, 2}, {false, false, 1}};
  for (const TCase& c : cases) {
    for (int32_t e : {Beta, BetaOne, BetaDeep}) S.Db.MakeTopic(e);
    view_.Chosen = {c.Top, c.All};
    S.Box.Answer(mrYes, c.All ? "all descendants of" : "all children of");
    Run(Beta, TContentsCommand::MakeItems);
    int items = 0;
    for (int32_t e : {Beta, BetaOne, BetaDeep}) items += S.Db.IsItem(e);
    EXPECT_EQ(items, c.Items) << c.All << c.Top;
  }
}

TEST_F(BranchOperations, CancellingOrRefusingChangesNothing) {
  view_.Accept = false;
  Run(Alpha, TContentsCommand::DismissBranch);
  EXPECT_EQ(view_.Asked, 1);
  view_.Accept = true;
  S.Box.Answer(mrNo);
  Run(Alpha, TContentsCommand::DismissBranch);
  S.Box.Input("", false);  // the ordinal question cancelled
  Run(Alpha, TContentsCommand::SetOrdinal);
  for (int32_t e : {Alpha, AlphaOne, AlphaTwo}) EXPECT_FALSE(S.Db.IsDismissed(e));
  for (const std::string& text : S.Box.Informations()) EXPECT_EQ(text.find("conversion"), std::string::npos);
  // Without full access nothing runs and nothing is asked.
  CollectionAccess = amLearnOnly;
  S.Box.Clear();
  Run(Alpha, TContentsCommand::Forget);
  EXPECT_TRUE(S.Box.Texts().empty());
  CollectionAccess = amFullAccess;
}

TEST_F(BranchOperations, TypesAndFactorsSpareWhatTheyMustNot) {
  const int32_t task = S.AddElement(etTask, Gamma, "task");
  S.Box.Answer(mrYes);
  Run(Gamma, TContentsCommand::MakeItems);
  EXPECT_TRUE(S.Db.IsTask(Gamma));
  EXPECT_TRUE(S.Db.IsTask(task));
  // Topic A-Factors only: the items keep theirs.
  const double item = S.Db.GetAFactor(AlphaOne);
  S.Box.Input("2.5");
  S.Box.Answer(mrYes);
  Run(Alpha, TContentsCommand::SetAFactor);
  EXPECT_DOUBLE_EQ(S.Db.GetAFactor(Alpha), 2.5);
  EXPECT_DOUBLE_EQ(S.Db.GetAFactor(AlphaOne), item);
}

TEST_F(BranchOperations, SpreadOrdinalsStepThroughTheRangeTopLast) {
  const int32_t extra = S.AddElement(etItem, BetaOne, "extra");
  S.Box.Answer(mrYes);
  S.Box.Input("1-9");
  Run(Beta, TContentsCommand::SpreadOrdinals);
  EXPECT_DOUBLE_EQ(S.Db.GetOrdinal(BetaOne), 1);
  EXPECT_DOUBLE_EQ(S.Db.GetOrdinal(BetaDeep), 3);
  EXPECT_DOUBLE_EQ(S.Db.GetOrdinal(extra), 5);
  EXPECT_DOUBLE_EQ(S.Db.GetOrdinal(Beta), 7);
}

// Parameters outside their range are asked again; each question has its
// own range.
TEST_F(BranchOperations, ParametersAreAskedWithinTheirRanges) {
  struct TCase {
    TContentsCommand Command;
    const char* Refused;
    const char* Accepted;
  } cases[] = {
      {TContentsCommand::SetForgettingIndex, "2", "20"},
      {TContentsCommand::SetOrdinal, "1000001", "0"},
      {TContentsCommand::SetAFactor, "1", "3"},
      {TContentsCommand::ModifyAFactor, "2.01", "0.2"},
  };
  for (const TCase& c : cases) {
    S.Box.Clear();
    S.Box.Input(c.Refused);
    S.Box.Input(c.Accepted);
    EXPECT_TRUE(AskOperationParameters(c.Command, S.Db, Alpha)) << c.Accepted;
  }
  EXPECT_DOUBLE_EQ(SubsetOperation.AFactorFactor, 0.2);
  EXPECT_DOUBLE_EQ(SubsetOperation.AFactorValue, 3);
  EXPECT_DOUBLE_EQ(SubsetOperation.Ordinal, 0);
  EXPECT_EQ(SubsetOperation.ForgettingIndex, 20);
}

TEST_F(BranchOperations, StatisticsAskNoQuestion) {
  S.Box.Clear();
  Run(Alpha, TContentsCommand::Statistics);
  for (const std::string& text : S.Box.Texts()) EXPECT_EQ(text.find("Do you want"), std::string::npos) << text;
  EXPECT_FALSE(S.Box.Informations().empty());
}

}  // namespace
}  // namespace kv
