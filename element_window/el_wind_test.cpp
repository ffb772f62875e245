// Showing elements: loading with the template merge, the lifecycle of the
// shown element, modes and display sets, and adding and removing elements.
#include "element_window/el_wind.h"

#include "element_window/el_wind_fixture.h"
#include "element_window/element_window_host.h"
#include "foundation/errors.h"

namespace kv {
namespace {

using testing::TPart;

// Shows elements in a real element window on top of a recording view, message bus and dialog box,
// and checks window state, controls and stored data against each other. Tests make their elements
// in the collection, show them with GoToElement, ShowElement or NewElement, and then change mode
// or send commands. Components count from 1, and the window keeps a viewer and, once edited, a
// frame under the same number. Access modes and the host are replaced through guards that put the
// old value back at the end of their scope. Scripted answers must be queued before the call that
// asks.
class ElWindTest : public testing::TElWindFixture {};

TEST_F(ElWindTest, ShowsAnElementWithItsComponentsAtTheirPlaces) {
  const int32_t e = MakeElement({{ctText, "What is ATP?", {10, 20, 300, 40}},
                                 {ctText, "Energy carrier", {10, 80, 300, 40}, testing::AnswerOnlyDisplay},
                                 {ctEllipse, "", {400, 20, 50, 50}}},
                                etItem, "What is ATP?");
  // Drops the messages sent while the element was made, so the counts of one below belong to
  // GoToElement alone.
  Bus.Clear();
  W().GoToElement(e);

  ASSERT_EQ(W().ElementNo, e);
  EXPECT_EQ(W().LoadedElement, e);
  ASSERT_EQ(W().GetComponentNo(), 3);
  EXPECT_EQ(View.Caption, "What is ATP?");
  EXPECT_EQ(W().TitleComponent, 1) << "the text that equals the title";
  EXPECT_EQ(W().ElementMode, emPresentation);
  EXPECT_EQ(View.Page, bpDisplay);
  for (int n = 1; n <= 3; ++n) {
    ASSERT_NE(Viewer(n), nullptr) << n;
    EXPECT_EQ(Viewer(n)->Tag, n);
    EXPECT_EQ(Viewer(n)->Loads, 1) << n;
    EXPECT_TRUE(Viewer(n)->Visible) << n;
    EXPECT_EQ(W().Editors[n], nullptr) << "no frame before editing";
  }
  EXPECT_EQ(Viewer(1)->Rect, (TRect{10, 20, 300, 40}));
  EXPECT_EQ(Viewer(3)->Rect, (TRect{400, 20, 50, 50}));
  EXPECT_EQ(W().CurrentComponent, 1);
  for (TUserMessage m : {UM_RestoreFocus, UM_GoToReadPoint, UM_StartAutoplay}) EXPECT_EQ(Bus.Count(m), 1u) << m;

  // The question stage hides the answer; the answer stage shows it.
  W().SetMode(emFirstQuestion);
  EXPECT_EQ(View.Page, bpShowAnswer);
  EXPECT_TRUE(Viewer(1)->Visible);
  EXPECT_FALSE(Viewer(2)->Visible);
  W().SetMode(emFirstAnswer);
  EXPECT_EQ(View.Page, bpGrade);
  EXPECT_TRUE(Viewer(2)->Visible);

  // The same element again keeps its controls, applies the mode and restarts
  // autoplay.
  Bus.Clear();
  W().ShowElement(e, emQuestion);
  EXPECT_EQ(Viewer(1)->Loads, 1);
  EXPECT_EQ(W().ElementMode, emQuestion);
  EXPECT_FALSE(Viewer(2)->Visible);
  EXPECT_EQ(Bus.Count(UM_StartAutoplay), 1u);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(ElWindTest, QuestionStageOfAnItemWithoutAnswerStartsAtTheAnswer) {
  const int32_t e = MakeElement({{ctText, "Only a question"}});
  W().GoToElement(e);
  // No component here is for the answer only, so there is nothing to reveal. The window skips the
  // question stage and goes straight to the grade buttons.
  W().SetMode(emFirstQuestion);
  EXPECT_EQ(W().ElementMode, emFirstAnswer);
  EXPECT_EQ(View.Page, bpGrade);
}

TEST_F(ElWindTest, ReadOnlyCollectionStaysInPresentation) {
  const int32_t e = MakeElement({{ctText, "Fixed"}});
  // Set after the element is made. Both ways into another mode are then tried, the mode argument
  // of NewElement and SetMode, and neither may leave presentation or create a frame.
  TAccessModeGuard readOnly(amReadOnly);
  W().NewElement(e, emEditing, 0);
  EXPECT_EQ(W().ElementMode, emPresentation);
  W().SetMode(emDragging);
  EXPECT_EQ(W().ElementMode, emPresentation);
  EXPECT_EQ(W().Editors[1], nullptr);
}

TEST_F(ElWindTest, DeletedAndMissingElements) {
  const int32_t a = MakeElement({{ctText, "A"}});
  const int32_t b = MakeElement({{ctText, "B"}});
  const int32_t c = MakeElement({{ctText, "C"}});
  ASSERT_TRUE(Db().DeleteElement(b));
  W().GoToElement(b);
  EXPECT_EQ(W().ElementNo, c) << "the next undeleted element in tree order";

  W().GoToElement(a);
  // With b gone already, deleting c leaves no live element after it, so the search for a successor
  // fails and the window stays on a.
  ASSERT_TRUE(Db().DeleteElement(c));
  W().GoToElement(c);
  EXPECT_EQ(W().ElementNo, a) << "nothing follows the last one: nothing new is shown";

  // Five past the last number is an error, not a deleted element. The message still names c as the
  // last element, because deletion does not shorten the numbering.
  W().GoToElement(c + 5);
  EXPECT_EQ(W().ElementNo, a);
  ASSERT_FALSE(Scratch.Box.Errors().empty());
  EXPECT_EQ(Scratch.Box.Errors().back(), "Element beyond the end of the collection\r\nElement: " +
                                             std::to_string(c + 5) + "\r\nLast element: " + std::to_string(c));
}

TEST_F(ElWindTest, NewElementClearsALeftDeactivationLock) {
  const int32_t a = MakeElement({{ctText, "A"}});
  const int32_t b = MakeElement({{ctText, "B"}});
  W().GoToElement(a);
  // Each caller gets back whether its own call set the lock. The inner call finds it set and gets
  // false, so handing that false to UnlockDeactivation releases nothing.
  bool outer = false, inner = false;
  W().LockDeactivation(true, outer);
  W().LockDeactivation(true, inner);
  EXPECT_TRUE(outer);
  EXPECT_FALSE(inner);
  W().UnlockDeactivation(inner);
  EXPECT_TRUE(W().DeactivationLocked) << "only the call that set the lock releases it";
  // The outer lock is deliberately never released here, so moving to b has to clear it by itself.
  W().GoToElement(b);
  EXPECT_FALSE(W().DeactivationLocked);
  EXPECT_EQ(W().ElementNo, b);
}

TEST_F(ElWindTest, RefreshKeepsModeGradeAndLearningModeAndReloads) {
  const int32_t e = MakeElement({{ctText, "Q"}, {ctText, "A", {10, 80, 200, 50}, testing::AnswerOnlyDisplay}});
  W().GoToElement(e);
  // Learning mode, mode and grade exist only in the window. The refresh loads the element anew and
  // has to carry all three across, and the button page must match the mode it kept.
  W().LearningMode = lnOutstanding;
  W().SetMode(emAfterGrading);
  W().Grade = 4;
  W().RefreshElement();
  EXPECT_EQ(W().ElementNo, e);
  EXPECT_EQ(W().ElementMode, emAfterGrading);
  EXPECT_EQ(W().Grade, 4);
  EXPECT_EQ(W().LearningMode, lnOutstanding);
  EXPECT_EQ(Viewer(1)->Loads, 1) << "new controls, loaded once";
  EXPECT_EQ(View.Page, bpNextRepetition);
}

TEST_F(ElWindTest, TemplateMergeOnLoadAndSourceView) {
  // The template has two texts and the element one. The element's text takes the first place, and
  // the second component remains as an extra that belongs to the template.
  const int32_t t = MakeTemplate("Two rows", {{ctText, "", {5, 5, 500, 100}}, {ctText, "", {5, 200, 500, 100}, testing::AnswerOnlyDisplay}});
  const int32_t e = MakeElement({{ctText, "Own question", {0, 0, 30, 30}}});
  Db().SetTemplate(e, t);
  W().GoToElement(e);
  ASSERT_EQ(W().GetComponentNo(), 2);
  EXPECT_EQ(W().TemplateUsed, t);
  EXPECT_EQ(TextOf(*W().ComponentData, 1), "Own question") << "the element gives the content";
  EXPECT_EQ(W().GetComponentBounds(1), (TRect{5, 5, 500, 100})) << "the template gives the look";
  EXPECT_TRUE(W().ComponentData->IsTemplateExtra(2));
  // The merge happens only in memory. If it counted as a change, merely looking at an element
  // would write the template's look into it.
  EXPECT_EQ(W().ModifyStatus, 0);

  // The source view leaves the template out, so the one stored component returns at its own 0, 0,
  // 30, 30. Switching back merges again and gives two.
  W().SetSourceView(true);
  ASSERT_EQ(W().GetComponentNo(), 1);
  EXPECT_EQ(W().GetComponentBounds(1), (TRect{0, 0, 30, 30}));
  W().SetSourceView(false);
  EXPECT_EQ(W().GetComponentNo(), 2);
}

TEST_F(ElWindTest, FramesInEditingAndDragging) {
  const int32_t e = MakeElement({{ctText, "Note", {100, 50, 200, 40}}, {ctImage, "", {400, 50, 80, 80}, 0}});
  // Set before the element is shown, so that the frame position below has a scroll offset to
  // account for.
  View.ScrollY = 10;
  W().GoToElement(e);
  EXPECT_FALSE(Viewer(2)->Visible) << "an empty display set hides the component while browsing";
  W().SetMode(emEditing);
  ASSERT_NE(Frame(1), nullptr);
  ASSERT_NE(Frame(2), nullptr);
  EXPECT_EQ(Frame(1)->State, emEditing);
  EXPECT_TRUE(Frame(1)->Visible);
  EXPECT_TRUE(Frame(2)->Visible) << "editing shows every frame, whatever the display set";
  EXPECT_EQ(Frame(1)->Tag, 1);
  // Worked through: left 100 - 3 = 97, top 50 - 2 - 10 = 38, width 200 + 2 * 3 = 206, height 40 +
  // 2 * 2 = 44.
  EXPECT_EQ(Frame(1)->Rect, (TRect{100 - 3, 50 - 2 - 10, 206, 44})) << "border and scroll position";
  EXPECT_EQ(Viewer(1)->Frame, Frame(1));

  W().SetMode(emDragging);
  EXPECT_EQ(Frame(1)->State, emDragging);
  // The frame goes from 97 to 122. FrameMoved adds the border of 3 back, so the component lands at
  // 125, not at 122.
  Frame(1)->Rect.Left += 25;  // the user drags the frame
  W().FrameMoved(1);
  EXPECT_EQ(W().GetComponentBounds(1).Left, 125);
  EXPECT_EQ(W().ModifyStatus, mbTemplate | mbElement);

  W().SetMode(emPresentation);
  EXPECT_FALSE(Frame(1)->Visible);
  EXPECT_EQ(Viewer(1)->Frame, nullptr);
  EXPECT_EQ(Viewer(1)->Rect.Left, 125);
  // Until this call the move is known to the window only as a modified status. Leaving the element
  // is what this test relies on to store it.
  W().DeactivateElement();
  EXPECT_EQ(Stored(e)->GetLeft(1), 125) << "the move is on disk";
}

TEST_F(ElWindTest, EscLeavesOneComponentThenTheWholeEditingMode) {
  const int32_t e = MakeElement({{ctText, "One"}, {ctText, "Two"}});
  W().GoToElement(e);
  W().SetMode(emEditing);
  // The first Esc closes only the current component. The element's mode is already presentation
  // while component 2 is still being edited, so the element mode alone does not tell whether an
  // editor is open.
  W().ExecuteEsc();
  EXPECT_EQ(W().GetComponentState(1), emPresentation);
  EXPECT_EQ(W().GetComponentState(2), emEditing);
  EXPECT_EQ(W().ElementMode, emPresentation);
  W().ExecuteEsc();
  EXPECT_EQ(W().GetComponentState(2), emPresentation);
  EXPECT_FALSE(Frame(2)->Visible);

  // In browsing, Esc goes to the default element once nothing else is open.
  const int32_t home = MakeElement({{ctText, "Home"}});
  W().Db().Settings.DefaultElement = home;
  W().ExecuteEsc();
  EXPECT_EQ(W().ElementNo, home);
}

TEST_F(ElWindTest, EscInBrowsingWithTheContentsLayoutTouchesNothing) {
  struct THost : IElementWindowHost {
    int contents = 0;
    std::string LastAppliedLayout() override { return "Contents"; }
    void BringContentsUp() override { ++contents; }
  } host;
  TSeamGuard<IElementWindowHost> guard(ElementWindowHostSeam, &host);
  const int32_t e = MakeElement({{ctText, "Stay"}});
  W().GoToElement(e);
  // A default element is set so that Esc would have somewhere to go. Staying on e proves that the
  // Contents layout was handled first.
  W().Db().Settings.DefaultElement = 1;
  W().ExecuteEsc();
  EXPECT_EQ(host.contents, 1);
  EXPECT_EQ(W().ElementNo, e);
  EXPECT_EQ(W().ElementMode, emPresentation);
}

TEST_F(ElWindTest, EditFirstAndAltClickToggles) {
  // The order matters below: 1 is the picture, 2 the question, 3 the answer-only text and 4 a
  // further text.
  const int32_t e = MakeElement({{ctImage, ""}, {ctText, "Q"}, {ctText, "A", {}, testing::AnswerOnlyDisplay}, {ctText, "B"}});
  W().GoToElement(e);
  W().SetMode(emFirstAnswer);
  // 'A' passes over the question and opens the first text meant for the answer, which is number 3.
  W().EditFirst('A');
  EXPECT_EQ(W().CurrentComponent, 3);
  EXPECT_EQ(W().GetComponentState(3), emEditing);
  W().SetMode(emPresentation);
  // 'E' opens all three texts for editing but leaves the picture alone.
  W().EditFirst('E');
  EXPECT_EQ(W().CurrentComponent, 2) << "the first text ends current";
  for (int n : {2, 3, 4}) EXPECT_EQ(W().GetComponentState(n), emEditing) << n;
  EXPECT_EQ(W().GetComponentState(1), emPresentation);

  // Clicks on a component cycle from presentation to editing to dragging and back.
  W().ToggleModeByClick(1);
  EXPECT_EQ(W().GetComponentState(1), emEditing);
  W().ToggleModeByClick(1);
  EXPECT_EQ(W().GetComponentState(1), emDragging);
  W().ToggleModeByClick(1);
  EXPECT_EQ(W().GetComponentState(1), emPresentation);
  // Number 0 stands for the element as a whole, so these clicks change ElementMode instead of one
  // component's state.
  W().ToggleModeByClick(0);
  EXPECT_EQ(W().ElementMode, emEditing);
  W().ToggleModeByClick(0);
  EXPECT_EQ(W().ElementMode, emDragging);
}

TEST_F(ElWindTest, AppendElementByKindAndAccess) {
  const int32_t before = Db().GetElementCount();
  {
    // The guard has its own block so that full access is back before the elements below are added.
    TAccessModeGuard learnOnly(amLearnOnly);
    EXPECT_EQ(W().AddElement(nkItem, false), 0);
  }
  EXPECT_EQ(Db().GetElementCount(), before);

  // The kind decides how a new element starts: a topic is memorized with an interval of 1 day, a
  // task is dismissed. With no parent given (0), the topic goes under the root, element 1.
  const int32_t topic = W().AppendElement(nkTopic, 0, true, true);
  ASSERT_NE(topic, 0);
  EXPECT_EQ(W().ElementNo, topic);
  EXPECT_EQ(W().ElementMode, emEditing);
  EXPECT_EQ(Db().GetParent(topic), 1);
  const TItemInfo t = Db().GetItemInfo(topic);
  EXPECT_EQ(int(t.Status), esMemorized);
  EXPECT_EQ(int(t.Interval), 1);

  const int32_t task = W().AppendElement(nkTask, 0, true, true);
  EXPECT_EQ(int(Db().GetItemInfo(task).Status), esDismissed);
  const int32_t item = W().AddElement(nkItem, true);
  EXPECT_EQ(int(Db().GetItemInfo(item).ElementType), etItem);
  EXPECT_EQ(int(Db().GetItemInfo(item).Status), esMemorized);
}

TEST_F(ElWindTest, DeleteAndClearElements) {
  const int32_t full = MakeElement({{ctText, "Keep me"}});
  const int32_t empty = MakeElement({});
  W().GoToElement(full);
  // The text is matched against the question, so the answer also proves which question was asked.
  // The No must leave the element undeleted.
  Scratch.Box.Answer(mrNo, "This element is not empty!");
  EXPECT_FALSE(W().DeleteElementByNumber(full, true));
  EXPECT_FALSE(Db().IsDeleted(full));
  EXPECT_TRUE(W().DeleteElementByNumber(empty, true)) << "an empty element goes without asking";
  EXPECT_TRUE(Db().IsDeleted(empty));
  Scratch.Box.Answer(mrYes, "Delete anyway?");
  EXPECT_TRUE(W().DeleteElementByNumber(full, true));
  EXPECT_EQ(W().ElementNo, 1) << "the shown element gave way to the root first";
  EXPECT_TRUE(Db().IsDeleted(full));

  // The text registers itself as a member with one user. Clearing the element must bring that
  // count from 1 to 0, or the member would look used for ever.
  const int32_t other = MakeElement({{ctText, "Gone soon"}});
  int32_t member = 0;
  ASSERT_TRUE(Db().Registries.TextRegistry->FindMember("Gone soon", member));
  EXPECT_EQ(Db().Registries.TextRegistry->GetUseCount(member), 1);
  W().GoToElement(other);
  W().ClearElement();
  EXPECT_EQ(W().GetComponentNo(), 0);
  EXPECT_EQ(Db().Registries.TextRegistry->GetUseCount(member), 0) << "the element left its members' users";
}

TEST_F(ElWindTest, MessagesClosingAndBringingForward) {
  const int32_t e = MakeElement({{ctText, "X"}});
  W().GoToElement(e);
  // The last argument names the element the message is meant for. A late message for an element no
  // longer shown must not mark the current one as modified.
  W().HandleMessage(UM_SetModified, 1, e + 1);
  EXPECT_EQ(W().ModifyStatus, 0) << "another element's message is ignored";
  W().HandleMessage(UM_SetModified, 1, e);
  EXPECT_EQ(W().ModifyStatus, mbElement);

  struct THost : IElementWindowHost {
    int closed = 0;
    bool modal = true;
    bool MainWindowVisible() override { return true; }
    void CloseProgram() override { ++closed; }
    bool ModalToolWindowOpen() override { return modal; }
  } host;
  TSeamGuard<IElementWindowHost> guard(ElementWindowHostSeam, &host);
  // The question is answered No first and Yes second. FormClose returns the answer, and the host's
  // counter shows that the program is closed only after the Yes.
  Scratch.Box.Answer(mrNo, "Quit Kelvandor?");
  EXPECT_FALSE(W().FormClose());
  EXPECT_EQ(host.closed, 0);
  Scratch.Box.Answer(mrYes, "Quit Kelvandor?");
  EXPECT_TRUE(W().FormClose());
  EXPECT_EQ(host.closed, 1);

  W().ShowElementWindow();
  EXPECT_EQ(View.Raised, 0) << "an open tool window keeps the element window behind";
  // The same call is repeated with only this flag changed, so the difference in Raised can come
  // from nothing else.
  host.modal = false;
  W().ShowElementWindow();
  EXPECT_EQ(View.Raised, 1);
  EXPECT_FALSE(W().DeactivationLocked);
}

}  // namespace
}  // namespace kv
