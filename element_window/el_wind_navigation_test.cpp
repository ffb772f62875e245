// Moving the element window between elements: the navigation buttons, the
// Next modes, the visit history and the windows it hands over to.
#include <string>
#include <vector>

#include "element_window/el_wind_fixture.h"
#include "element_window/element_window_host.h"
#include "element_window/learning_controller.h"
#include "element_window/window_input.h"
#include "element_window/window_commands.h"
#include "foundation/message_bus.h"

namespace kv {
namespace {

using B = TNavigationButton;

// The tree the tests walk:
//   1 root
//   +- A (topic)   +- A1 (item)
//   |              +- A2 (topic)
//   +- B (item)
//   +- C (topic)   +- C1 (item, pending; the others dismissed)
class Navigation : public testing::TElWindFixture {
 protected:
  Navigation() {
    A = Scratch.AddElement(etTopic, 1, "A");
    A1 = Scratch.AddElement(etItem, A, "A1");
    A2 = Scratch.AddElement(etTopic, A, "A2");
    Bi = Scratch.AddElement(etItem, 1, "B");
    C = Scratch.AddElement(etTopic, 1, "C");
    C1 = Scratch.AddPendingElement(etItem, C);
    // Dismissing all but the root and C1 leaves C1 as the single pending element, which the
    // pending mode cases depend on.
    for (const int32_t e : {A, A1, A2, Bi, C}) EXPECT_TRUE(Scratch.Db.DismissElement(e));
  }
  // Turns numbers into tree names so that a failed expectation reads "A2" rather than a bare
  // number. Unknown elements come out as "#" and the number.
  std::string Name(int32_t e) const {
    const std::pair<int32_t, const char*> names[] = {{1, "root"}, {A, "A"},  {A1, "A1"}, {A2, "A2"},
                                                     {Bi, "B"},   {C, "C"},  {C1, "C1"}};
    for (const auto& [n, name] : names)
      if (n == e) return name;
    return "#" + std::to_string(e);
  }
  int32_t A = 0, A1 = 0, A2 = 0, Bi = 0, C = 0, C1 = 0;
};

// Each row starts from a fresh GoToElement, so the rows do not depend on each other. Rows whose
// start and end agree check that a button with nowhere to go leaves the window in place.
TEST_F(Navigation, ButtonsMoveAlongTheTree) {
  struct TCase {
    const char* From;
    B Button;
    const char* To;  // the shown element afterwards
  };
  // The tree order is depth first: root, A, A1, A2, B, C, C1. The next element after A2 is
  // therefore B, outside A's branch, and the one before B is A2, the last descendant of A.
  const TCase cases[] = {
      {"A2", B::First, "root"},           {"root", B::First, "root"},
      {"A1", B::Last, "C1"},              {"C1", B::Last, "C1"},
      {"A2", B::PreviousElement, "A1"},   {"B", B::PreviousElement, "A2"},
      {"A", B::PreviousElement, "root"},  {"root", B::PreviousElement, "root"},
      {"A2", B::NextElement, "B"},        {"root", B::NextElement, "A"},
      {"C1", B::NextElement, "C1"},       {"A2", B::Parent, "A"},
      {"A", B::Parent, "root"},           {"root", B::Parent, "root"},
  };
  const std::vector<std::pair<std::string, int32_t>> byName = {{"root", 1}, {"A", A},   {"A1", A1}, {"A2", A2},
                                                                {"B", Bi},   {"C", C},   {"C1", C1}};
  auto number = [&](const char* name) {
    for (const auto& [n, e] : byName)
      if (n == name) return e;
    return 0;
  };
  for (const TCase& c : cases) {
    W().GoToElement(number(c.From));
    W().NavigationButtonClick(c.Button);
    EXPECT_EQ(Name(W().ElementNo), c.To) << c.From << " button " << static_cast<int>(c.Button);
    // Moving by button must leave the element in presentation and not start a repetition.
    EXPECT_EQ(W().ElementMode, emPresentation);
  }
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// Asks NavigationTarget directly, so targets are checked without the window moving between the two
// questions.
TEST_F(Navigation, NextAndPreviousFollowTheNextMode) {
  // The elements were created in tree order, so the tree and number modes agree here: from A2 both
  // lead on to B and back to A1. Topic mode from A1 finds A2 ahead and A behind, passing over
  // items.
  struct TCase {
    uint8_t Mode;
    int32_t From, Next, Previous;
  };
  // 0 topic, 1 tree, 2 number, 3 pending.
  const TCase cases[] = {
      {nmNextTopic, A1, A2, A},
      {nmNextInTree, A2, Bi, A1},
      {nmNextNumber, A2, Bi, A1},
      {nmNextPending, 1, C1, C1},  // the only pending element either way
  };
  for (const TCase& c : cases) {
    W().SetNextMode(c.Mode);
    EXPECT_EQ(W().NavigationTarget(B::Next), 0) << "nothing shown yet is no start";
    W().GoToElement(c.From);
    EXPECT_EQ(W().NavigationTarget(B::Next), c.Next) << int(c.Mode);
    EXPECT_EQ(W().NavigationTarget(B::Previous), c.Previous) << int(c.Mode);
    // Emptying the window restores the state in which the next row expects Next to have no
    // starting point.
    W().EmptyWindow();
  }
}

TEST_F(Navigation, ChoosingANextModeMovesAtOnceAndRewritesTheHint) {
  W().GoToElement(A1);
  // From A1 the jump passes over A2, B and C, which are dismissed, and lands on C1.
  W().ChooseNextMode(nmNextPending);
  EXPECT_EQ(W().ElementNo, C1);
  EXPECT_EQ(View.NextHint, "Go to the next pending element (PgDn)");
  // The collection's setting reaches the window through its seam, without
  // moving.
  ElementWindowSeam->SetNavigationMode(nmNextNumber);
  // Setting the mode through the seam changes the mode and the hint, while the window must stay on
  // C1.
  EXPECT_EQ(W().NextMode, nmNextNumber);
  EXPECT_EQ(View.NextHint, "Go to the element with the next element number (PgDn)");
  EXPECT_EQ(W().ElementNo, C1);
  EXPECT_EQ(ElementWindowSeam->NavigationMode(), nmNextNumber);
  EXPECT_EQ(NextButtonHint(nmNextTopic), "Go to the next topic (PgDn)");
  EXPECT_EQ(NextButtonHint(nmNextInTree), "Go to the next element (PgDn)");
}

// The element made here is added after the fixture's tree, so End leads to it and no longer to C1.
TEST_F(Navigation, KeysNavigateUnlessAComponentIsBeingEdited) {
  const int32_t e = MakeElement({{ctText, "One"}, {ctText, "Two"}});  // the last child of the root
  W().SetNextMode(nmNextInTree);
  W().GoToElement(A);
  EXPECT_TRUE(HandleWindowKey(W(), wkPageDown, false, false, false));
  // A's first child is A1, so the page keys step down into the branch and back up again.
  EXPECT_EQ(W().ElementNo, A1);
  EXPECT_TRUE(HandleWindowKey(W(), wkPageUp, false, true, false));
  EXPECT_EQ(W().ElementNo, A);
  EXPECT_TRUE(HandleWindowKey(W(), wkEnd, false, false, false));
  EXPECT_EQ(W().ElementNo, e);
  EXPECT_TRUE(HandleWindowKey(W(), wkHome, false, true, false));
  EXPECT_EQ(W().ElementNo, 1);

  // PgDn in an edited text moves the editing on, not the window.
  W().GoToElement(e);
  W().EditComponent(1);
  // Without this precondition the page key would simply navigate, and the check below would prove
  // nothing about editing.
  ASSERT_EQ(W().GetComponentState(1), emEditing);
  EXPECT_TRUE(HandleWindowKey(W(), wkPageDown, false, false, false));
  EXPECT_EQ(W().ElementNo, e);
  EXPECT_NE(W().GetComponentState(1), emEditing);
  // Alt leaves the keys to the menus.
  EXPECT_FALSE(HandleWindowKey(W(), wkHome, false, false, true));
}

// Follows one history through both directions. Visits are recorded when an element is left, so the
// first showing of A leaves nothing to go back to.
TEST_F(Navigation, BackAndForwardWalkTheVisits) {
  W().GoToElement(A);
  EXPECT_EQ(View.HistoryButtons, THistoryButtons{}) << "nothing visited before A";
  W().GoBack();
  EXPECT_EQ(W().ElementNo, A) << "an empty history leaves the window";
  EXPECT_FALSE(View.HistoryButtons.Back);

  W().GoToElement(Bi);
  W().GoToElement(C);
  // Leaving A and then B put two visits behind C and none ahead.
  EXPECT_EQ(View.HistoryButtons, (THistoryButtons{true, false, true}));
  W().GoBack();
  EXPECT_EQ(W().ElementNo, Bi);
  EXPECT_EQ(View.HistoryButtons, (THistoryButtons{true, true, true}));
  W().GoBack();
  EXPECT_EQ(W().ElementNo, A);
  // A was the oldest visit, so the second step back uses up the back side.
  EXPECT_FALSE(View.HistoryButtons.Back);
  W().GoForward();
  EXPECT_EQ(W().ElementNo, Bi) << "the shown element on the ahead side is skipped";
  W().GoForward();
  EXPECT_EQ(W().ElementNo, C);
  EXPECT_FALSE(View.HistoryButtons.Forward);
  // Forward with nothing ahead must leave the window on C rather than empty it.
  W().GoForward();
  EXPECT_EQ(W().ElementNo, C);

  // A visit between Back and Forward folds the ahead side back: Back then
  // goes to where the visit came from, and there is nothing ahead.
  W().GoBack();
  ASSERT_EQ(W().ElementNo, Bi);
  W().GoToElement(A2);
  EXPECT_FALSE(View.HistoryButtons.Forward);
  // A2 was reached from B, so Back returns to B and not to C, which had been ahead.
  W().GoBack();
  EXPECT_EQ(W().ElementNo, Bi);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(Navigation, BackSkipsDeletedElements) {
  W().GoToElement(A);
  W().GoToElement(A1);
  W().GoToElement(Bi);
  W().GoToElement(C);
  // B is the visit just before C, so Back has to pass over it and settle on A1.
  ASSERT_TRUE(Db().DeleteElement(Bi));
  W().GoBack();
  EXPECT_EQ(W().ElementNo, A1);
}

TEST_F(Navigation, BackFirstTakesAnHtmlComponentBackAPage) {
  const int32_t e = MakeElement({{ctHTML, "<p>page</p>"}});
  W().GoToElement(A);
  W().GoToElement(e);
  ASSERT_NE(Viewer(1), nullptr);
  Viewer(1)->Back = true;  // it followed a link
  // The first Back is spent on the page and leaves the element shown. With the page unable to go
  // further back, the second one reaches the history and returns to A.
  W().GoBack();
  EXPECT_EQ(W().ElementNo, e);
  EXPECT_FALSE(Viewer(1)->Back);
  W().GoBack();
  EXPECT_EQ(W().ElementNo, A);
}

TEST_F(Navigation, MessagesAndCommandsOfOtherWindows) {
  // Stands in for the host and logs each hand-over as a string, so the order and the element
  // passed can be compared in one step.
  struct THost : IElementWindowHost {
    std::vector<std::string> Calls;
    void BringContentsUp() override { Calls.push_back("contents"); }
    void ShowAncestors(int32_t element) override { Calls.push_back("ancestors " + std::to_string(element)); }
    void BrowseHistory() override { Calls.push_back("history"); }
  } host;
  // Installed before any window command runs, because the window reaches its host through this
  // global seam.
  TSeamGuard<IElementWindowHost> guard(ElementWindowHostSeam, &host);

  W().GoToElement(A2);
  W().HandleMessage(UM_ParentElement, 0, A2);
  EXPECT_EQ(W().ElementNo, A);
  // The move to the parent counted as a visit, so Back leads to A2 again and Forward then returns
  // to A.
  W().HandleMessage(UM_Back, 0, A);
  EXPECT_EQ(W().ElementNo, A2);
  W().HandleMessage(UM_Forward, 0, A2);
  EXPECT_EQ(W().ElementNo, A);

  IElementWindowServices& window = *ElementWindowSeam;
  // The commands form one walk, each starting where the previous one ended. Forward left the
  // window on A; LastElement goes to C1, ParentElement to C, and the final Back returns to C1.
  const std::pair<TElementCommand, int32_t> commands[] = {
      {TElementCommand::FirstElement, 1},     {TElementCommand::NextElement, A},
      {TElementCommand::NextElement, A1},     {TElementCommand::PreviousElement, A},
      {TElementCommand::LastElement, C1},     {TElementCommand::ParentElement, C},
      {TElementCommand::Back, C1},
  };
  for (const auto& [command, shown] : commands) {
    window.RunCommand(command);
    EXPECT_EQ(Name(W().ElementNo), Name(shown)) << static_cast<int>(command);
  }

  window.RunCommand(TElementCommand::Ancestor);
  window.ShowContents(true);
  W().BrowseHistory();
  // Checks order as well as content: the ancestors call must carry C1, the element the walk ended
  // on.
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"ancestors " + std::to_string(C1), "contents", "history"}));
  EXPECT_EQ(Db().History->BackQueue.PeekFirst(), C1) << "the History button records the shown element";
}

TEST_F(Navigation, AheadShowsTheAnswerOnTheShowAnswerPage) {
  // The second component is displayed with the answer only, which gives the element a show-answer
  // page to stop at.
  const int32_t e = MakeElement({{ctText, "Question"}, {ctText, "Answer", {10, 80, 200, 50}, testing::AnswerOnlyDisplay}});
  W().GoToElement(A);
  W().GoToElement(e);
  W().GoBack();
  ASSERT_EQ(W().ElementNo, A);
  W().GoToElement(e);
  W().SetMode(emFirstQuestion);
  ASSERT_EQ(W().Page, bpShowAnswer);
  // Ahead must open the answer here: the element stays the same and the page moves on to grading.
  ElementWindowSeam->RunCommand(TElementCommand::Ahead);
  EXPECT_EQ(W().ElementNo, e);
  EXPECT_EQ(W().Page, bpGrade);
}

TEST_F(Navigation, TheElementHyperlinkLeadsToItsTargetOrIsClearedWhenTheTargetWent) {
  // The link is put into the component data while the element is being made, so following it needs
  // no editing first.
  const int32_t linked = MakeElement({{ctText, "Extract"}}, etItem, "Extract",
                                     [&](TComponentData& d) { d.Parameters.Hyperlink = A2; });
  W().GoToElement(linked);
  W().FollowElementHyperlink();
  EXPECT_EQ(W().ElementNo, A2);

  W().GoToElement(linked);
  // The element number in the link stays as it was, but it no longer names a valid element, so
  // following it must clear the link instead of moving.
  ASSERT_TRUE(Db().DeleteElement(A2));
  W().FollowElementHyperlink();
  EXPECT_EQ(W().ElementNo, linked);
  EXPECT_EQ(W().ComponentData->Parameters.Hyperlink, 0);
  EXPECT_TRUE(W().ModifyStatus & mbElement);
  ASSERT_FALSE(Scratch.Box.Informations().empty());
  EXPECT_EQ(Scratch.Box.Informations().back(), "The element #" + std::to_string(A2) + " has already been deleted");
  W().GoToElement(A);  // saved on leaving
  // Reads the stored copy to show that the cleared link reached the collection and not just the
  // window's own data.
  EXPECT_EQ(Stored(linked)->Parameters.Hyperlink, 0);
}

}  // namespace
}  // namespace kv
