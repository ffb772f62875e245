// The element window's commands as a person reaches them: the pop-up menus
// built from the command table, its hidden shortcuts, Ctrl+click, and the
// commands the main window forwards to it.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QContextMenuEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest/QTest>
#include <functional>
#include <vector>

#include "element_window/el_wind_commands.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "foundation/conversions.h"
#include "foundation/element_window_services.h"
#include "foundation/queue.h"
#include "foundation/shell_services.h"
#include "platform/codepage.h"
#include "testing/recording_desktop.h"

namespace kv {
namespace {

using C = TElementCommand;
using testing::ProcessEvents;
using testing::Shoot;

// Records what the element window hands to the main window's clipbox.
class TClipBoxShell final : public TNoShell {
 public:
  bool PutComponentInClipBox(int component, int32_t element) override {
    Held.emplace_back(component, element);
    return true;
  }
  std::vector<std::pair<int, int32_t>> Held;
};

class ElWindCommandsTest : public testing::TElWindFormFixture {
 protected:
  ElWindCommandsTest() : level_(UserLevel) { UserLevel = ulProfessional; }
  ~ElWindCommandsTest() override {
    UserLevel = level_;
    CollectionAccess = amFullAccess;
  }

  // Opens the menus that hold the command's item and chooses it.
  void Click(C command) {
    QAction* action = form_->CommandAction(command);
    ASSERT_NE(action, nullptr);
    const std::vector<QMenu*> chain = MenusHolding(command);
    for (QMenu* menu : chain) {
      ASSERT_NE(menu, nullptr);
      menu->popup(form_->mapToGlobal(QPoint(50, 50)));
      ProcessEvents();
    }
    QMenu* menu = chain.back();
    ASSERT_TRUE(menu->isVisible());
    ASSERT_TRUE(menu->actions().contains(action)) << action->text().toStdString();
    ASSERT_TRUE(action->isVisible() && action->isEnabled()) << action->text().toStdString();
    // What a click on the item does (the long menus scroll offscreen).
    action->trigger();
    ProcessEvents();
    for (QMenu* open : chain) open->close();
  }
  // A right click as the window system gives it: the press, then the
  // request for a context menu, then the release.
  void RightClick(QWidget* inside) {
    const QPoint at(5, 5);
    QTest::mousePress(inside, Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, inside->mapToGlobal(at));
    QApplication::sendEvent(inside, &request);
    QTest::mouseRelease(inside, Qt::RightButton, {}, at);
    ProcessEvents();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(form_.get(), key, modifiers);
    ProcessEvents();
  }
  IElementWindowServices& MainWindowRoute() { return *ElementWindowSeam; }

 private:
  TUserLevel level_;
};

// Every menu item shows what the table says, at each access mode: the
// window builds nothing of its own.
TEST_F(ElWindCommandsTest, MenusShowWhatTheTableSays) {
  const int32_t e = MakeElement({{ctText, "Plain", {10, 10, 300, 40}}, {ctHTML, "Page", {10, 60, 300, 80}}});
  W().GoToElement(e);
  W().SetCurrentComponent(2);
  ProcessEvents();
  for (TAccessMode access : {amFullAccess, amLearnOnly, amReadOnly}) {
    CollectionAccess = access;
    W().Learning().ApplyAccessAndLevel();
    form_->RefreshCommands();
    const TCommandContext c = GatherCommandContext(W());
    int compared = 0;
    for (const TElementCommandRow& row : ElementCommandTable()) {
      if (row.Group == TCommandGroup::None || row.Group == TCommandGroup::NavigationBar) continue;
      auto* action = form_->findChild<QAction*>(QString::fromLatin1(row.Name));
      if (!action) continue;  // a button of the bottom notebook
      const TElementCommandState state = CommandAvailability(row.Id, c);
      EXPECT_EQ(action->isVisible(), state.Visible) << row.Name << " at " << int(access);
      EXPECT_EQ(action->isEnabled(), state.Enabled) << row.Name << " at " << int(access);
      if (action->isCheckable()) {
        EXPECT_EQ(action->isChecked(), state.Checked) << row.Name;
      }
      ++compared;
    }
    EXPECT_GT(compared, 140);
    for (const TCommandGroupRow& row : CommandGroupTable()) {
      if (QMenu* menu = form_->Menu(row.Id); menu && row.Parent != TCommandGroup::None) {
        EXPECT_EQ(menu->menuAction()->isVisible(), GroupAvailability(row.Id, c).Visible) << row.Name;
      }
    }
  }
  // Read-only: nothing in the menus may change the element.
  for (C command : {C::DeleteElement, C::Duplicate, C::EditTitle, C::DeleteComponent, C::ReadOnly, C::Paste})
    EXPECT_FALSE(form_->CommandAction(command)->isEnabled()) << CommandRow(command).Caption;
}

TEST_F(ElWindCommandsTest, ElementMenuItems) {
  const int32_t e = MakeElement({{ctText, "Capital of Peru", {10, 10, 300, 40}}, {ctImage, "", {10, 60, 50, 50}}},
                                etTopic, "Old title");
  W().GoToElement(e);
  ProcessEvents();
  // A right click on the background opens the element menu.
  QTest::mouseClick(form_->ComponentArea(), Qt::RightButton, {}, QPoint(600, 400));
  ProcessEvents();
  ASSERT_TRUE(form_->ElementMenu()->isVisible());
  Shoot(*form_->ElementMenu(), "element-menu");
  form_->ElementMenu()->close();

  const bool autoPlay = W().ComponentData->Parameters.AutoPlay != 0;
  Click(C::AutoPlay);
  EXPECT_EQ(W().ComponentData->Parameters.AutoPlay != 0, !autoPlay);
  EXPECT_EQ(form_->CommandAction(C::AutoPlay)->isChecked(), !autoPlay);

  // "&Title" offers the first text; the caption follows the stored title.
  Scratch.Box.Choose("F", "Which title should be used?");
  Click(C::EditTitle);
  EXPECT_EQ(Db().GetTitleText(e), "Capital of Peru");
  EXPECT_EQ(form_->windowTitle(), "Capital of Peru");

  Click(C::NumberTags);
  EXPECT_TRUE(W().TagsShown);
  EXPECT_EQ(W().ComponentTags().size(), 6u) << "number, type and name of each component";
  Shoot(*form_, "number-tags");
  Click(C::NumberTags);
  EXPECT_FALSE(W().TagsShown);

  Click(C::CopyTexts);
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Capital of Peru"));

  Click(C::Duplicate);
  EXPECT_NE(W().ElementNo, e);
  EXPECT_EQ(Db().GetTitleText(W().ElementNo), "Duplicate: Capital of Peru");
  EXPECT_EQ(Stored(W().ElementNo)->ComponentNo, 2);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// A copy that is not scheduled waits in the pending queue, at its end, as a
// new element does; a memorized element's copy is scheduled and not queued.
TEST_F(ElWindCommandsTest, DuplicateQueuesACopyThatIsNotScheduled) {
  const struct {
    TElementStatus Source;
    TElementStatus Copy;
  } rows[] = {{esPending, esPending}, {esDismissed, esPending}, {esMemorized, esMemorized}};
  for (const auto& row : rows) {
    const int32_t e = MakeElement({{ctText, "Capital of Peru", {10, 10, 300, 40}}});
    if (row.Source == esDismissed) Db().DismissElement(e);
    if (row.Source == esMemorized) ASSERT_TRUE(Db().CommitElement(e, -1, true));
    ASSERT_EQ(Db().GetStatus(e), row.Source);
    W().GoToElement(e);
    ProcessEvents();
    Click(C::Duplicate);
    const int32_t copy = W().ElementNo;
    ASSERT_NE(copy, e) << int(row.Source);
    EXPECT_EQ(Db().GetStatus(copy), row.Copy) << int(row.Source);
    EXPECT_EQ(Db().PendingQueue->Contains(copy), row.Copy == esPending) << int(row.Source);
    if (row.Copy == esPending) EXPECT_EQ(Db().PendingQueue->PeekLast(), copy) << int(row.Source);
  }
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(ElWindCommandsTest, ComponentMenuItems) {
  TClipBoxShell shell;
  TSeamGuard<IShellServices> guard(ShellSeam, &shell);
  const int32_t e = MakeElement({{ctText, "Plain", {10, 10, 300, 40}}, {ctHTML, "Page", {10, 60, 300, 80}}});
  W().GoToElement(e);
  ProcessEvents();
  QTest::mouseClick(form_->ComponentControl(2), Qt::RightButton, {}, QPoint(5, 5));
  ProcessEvents();
  ASSERT_TRUE(form_->ComponentMenu()->isVisible());
  EXPECT_EQ(W().CurrentComponent, 2);
  Shoot(*form_->ComponentMenu(), "component-menu");
  form_->ComponentMenu()->close();

  Click(C::ReadOnly);
  EXPECT_NE(W().ComponentData->GetReadOnly(2), 0);
  EXPECT_TRUE(form_->CommandAction(C::ReadOnly)->isChecked());
  const bool full = W().ComponentData->GetHTMLFlag(2) != 0;
  Click(C::FullHTML);
  EXPECT_EQ(W().ComponentData->GetHTMLFlag(2) != 0, !full);
  QApplication::clipboard()->setText("Pasted words");
  Click(C::Paste);
  W().SaveEditors();
  EXPECT_NE(W().GetComponentText(2).find("Pasted words"), std::string::npos) << W().GetComponentText(2);
  Click(C::MoveToClipBox);
  EXPECT_EQ(shell.Held, (std::vector<std::pair<int, int32_t>>{{2, e}}));

  W().SetCurrentComponent(1);
  Click(C::MCTCorrect);
  EXPECT_EQ(W().ComponentData->GetTestElement(1), 2);
  Click(C::AlignCenter);
  EXPECT_EQ(W().ComponentData->GetAlignment(1), taCenter);
  Scratch.Box.Answer(mrYes, "Delete component?");
  Click(C::DeleteComponent);
  EXPECT_EQ(W().GetComponentNo(), 1);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// A right click on a rich text or a page opens the component menu alone,
// whether the text is edited or shown: not the text control's menu as well.
TEST_F(ElWindCommandsTest, ARightClickOpensOneMenu) {
  const int32_t e = MakeElement({{ctRTF, "Rich words", {10, 10, 300, 80}}, {ctHTML, "Page", {10, 100, 300, 80}}});
  W().GoToElement(e);
  ProcessEvents();
  const auto openMenus = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<QMenu*>(w) && w->isVisible();
    return n;
  };
  for (int k : {1, 2}) {
    for (uint8_t state : {emPresentation, emEditing}) {
      SCOPED_TRACE(std::to_string(k) + " in state " + std::to_string(state));
      W().SetComponentState(k, state);
      ProcessEvents();
      auto* text = dynamic_cast<QTextEdit*>(form_->ComponentControl(k));
      ASSERT_NE(text, nullptr);
      RightClick(text->viewport());
      EXPECT_TRUE(form_->ComponentMenu()->isVisible());
      EXPECT_EQ(openMenus(), 1);
      form_->ComponentMenu()->close();
      for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(w)) w->close();
      ProcessEvents();
    }
  }
}

// "Browser menu": the page's own menu, which right clicks on the page show
// from then on, until its "Kelvandor menu" gives them the component menu
// back.
TEST_F(ElWindCommandsTest, BrowserMenuShowsThePagesOwnMenu) {
  const int32_t e = MakeElement({{ctHTML, "Page of tides", {10, 10, 300, 80}}});
  W().GoToElement(e);
  ProcessEvents();
  auto* page = dynamic_cast<QTextEdit*>(form_->ComponentControl(1));
  ASSERT_NE(page, nullptr);
  const auto rightClick = [&] { RightClick(page->viewport()); };
  const auto browserMenu = [&]() -> QMenu* {
    for (QMenu* menu : page->findChildren<QMenu*>("BrowserMenu"))
      if (menu->isVisible()) return menu;
    return nullptr;
  };
  rightClick();
  EXPECT_TRUE(form_->ComponentMenu()->isVisible());
  EXPECT_EQ(browserMenu(), nullptr) << "one menu for one click";
  form_->ComponentMenu()->close();

  Click(C::BrowserMenu);
  QMenu* own = browserMenu();
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(W().WebOf(1)->OwnMenu);
  Shoot(*own, "browser-menu");
  own->close();
  rightClick();
  EXPECT_FALSE(form_->ComponentMenu()->isVisible());
  EXPECT_FALSE(form_->ElementMenu()->isVisible()) << "the click stays on the page";
  own = browserMenu();
  ASSERT_NE(own, nullptr) << "the page keeps its own menu";
  QAction* back = own->findChild<QAction*>("MIKelvandorMenu");
  ASSERT_NE(back, nullptr);
  back->trigger();
  own->close();
  ProcessEvents();
  EXPECT_TRUE(W().WebOf(1)->OwnMenu);
  rightClick();
  EXPECT_TRUE(form_->ComponentMenu()->isVisible());
  EXPECT_EQ(browserMenu(), nullptr);
  form_->ComponentMenu()->close();
}

// What may be pasted follows the clipboard at once, whoever changes it: the
// window's own items (without any other refresh) and the states the main
// window asks for. The clipboard is read once per change, so a state left
// from an earlier content would be a real fault.
// The menus' states are set again only when what they are made of changed
// (a learning step's keys mostly change nothing of it); a switch the person
// chooses is turned over by the menu before its command runs, so a command
// that changes nothing leaves it as the table says, and one that changes
// something moves the others of its kind too.
TEST_F(ElWindCommandsTest, ASwitchChosenShowsWhatItsCommandLeft) {
  W().GoToElement(MakeElement({{ctText, "Words", {10, 10, 300, 40}}}, etItem, "An item"));
  ProcessEvents();
  struct TCase {
    C chosen;
    bool item, topic;
  };
  const TCase cases[] = {{C::SetItem, true, false}, {C::SetItem, true, false}, {C::SetTopic, false, true},
                         {C::SetTopic, false, true}, {C::SetItem, true, false}};
  for (const TCase& c : cases) {
    Click(c.chosen);
    EXPECT_EQ(form_->CommandAction(C::SetItem)->isChecked(), c.item) << CommandRow(c.chosen).Name;
    EXPECT_EQ(form_->CommandAction(C::SetTopic)->isChecked(), c.topic) << CommandRow(c.chosen).Name;
  }
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(ElWindCommandsTest, PasteCommandsFollowTheClipboard) {
  const int32_t e = MakeElement({{ctText, "Plain", {10, 10, 300, 40}}, {ctImage, "", {10, 60, 50, 50}}});
  W().GoToElement(e);
  ProcessEvents();
  // The text form of an element, as its own Copy puts it there.
  Click(C::CopyElement);
  const QString elementText = QApplication::clipboard()->text();
  ASSERT_TRUE(IsElementText(elementText));
  W().SetCurrentComponent(2);  // the picture takes only a picture
  ProcessEvents();
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  struct TCase {
    const char* content;
    std::function<void(QClipboard&)> put;
    bool element, picture;
  };
  const TCase cases[] = {
      {"plain words", [](QClipboard& c) { c.setText("Pasted words"); }, false, false},
      {"an element", [&](QClipboard& c) { c.setText(elementText); }, true, false},
      {"a picture", [&](QClipboard& c) { c.setImage(picture); }, false, true},
      {"an element again", [&](QClipboard& c) { c.setText(elementText); }, true, false},
      {"nothing", [](QClipboard& c) { c.clear(); }, false, false},
      {"a picture again", [&](QClipboard& c) { c.setImage(picture); }, false, true},
      {"plain words again", [](QClipboard& c) { c.setText("Pasted words"); }, false, false},
  };
  const C asked[] = {C::PasteElement, C::Paste};
  for (const TCase& c : cases) {
    c.put(*QApplication::clipboard());
    EXPECT_EQ(form_->CommandAction(C::PasteElement)->isEnabled(), c.element) << c.content;
    EXPECT_EQ(form_->CommandAction(C::Paste)->isEnabled(), c.picture) << c.content;
    const std::vector<TElementCommandState> states = MainWindowRoute().CommandStates(asked);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].Enabled, c.element) << c.content;
    EXPECT_EQ(states[1].Enabled, c.picture) << c.content;
    EXPECT_EQ(MainWindowRoute().CommandState(C::PasteElement).Enabled, c.element) << c.content;
  }
  // The text component takes words as well as a picture.
  W().SetCurrentComponent(1);
  QApplication::clipboard()->setText("Pasted words");
  EXPECT_TRUE(form_->CommandAction(C::Paste)->isEnabled());
  EXPECT_TRUE(MainWindowRoute().CommandState(C::Paste).Enabled);
  QApplication::clipboard()->clear();
  EXPECT_FALSE(MainWindowRoute().CommandState(C::Paste).Enabled);
}

// The hidden shortcuts, the dragging keys and Ctrl+click.
TEST_F(ElWindCommandsTest, ShortcutsAndCtrlClick) {
  const int32_t e = MakeElement({{ctText, "One", {10, 10, 300, 40}}, {ctText, "Two", {10, 60, 300, 40}}});
  W().GoToElement(e);
  ProcessEvents();
  // Both texts share the collection's font: it changes once.
  TFont before;
  W().GetComponentFont(2, before);
  Key(Qt::Key_BracketRight, Qt::ControlModifier);  // "Inv: Increase Font"
  TFont after;
  W().GetComponentFont(2, after);
  TFont oneStep = before;
  ChangeFontSizeBySteps(oneStep, 1);
  EXPECT_EQ(after.Size(), oneStep.Size());
  Key(Qt::Key_B, Qt::ControlModifier);  // "Inv: Bold"
  for (int k : {1, 2}) {
    W().GetComponentFont(k, after);
    EXPECT_TRUE(after.Style & fsBold) << k;
  }

  // Ctrl+Alt+arrows move the dragged components, one pixel at a time.
  W().SetComponentState(1, emDragging);
  const TRect at = W().GetComponentBounds(1);
  Key(Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
  Key(Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(W().GetComponentBounds(1).Top, at.Top - 1);
  EXPECT_EQ(W().GetComponentBounds(1).Left, at.Left + 1);
  EXPECT_EQ(W().GetComponentBounds(2).Top, 60) << "not in dragging state";

  // Ctrl+click on a picture opens its file with the desktop's viewer.
  testing::TRecordingDesktop desktop;
  const int32_t picture = AddPicture();
  const int32_t p = MakeElement({{ctImage, "", {10, 10, 60, 60}}}, etTopic, "Picture",
                                [&](TComponentData& d) { d.SetImageMember(1, picture); });
  W().GoToElement(p);
  ProcessEvents();
  // The main window's "Switch image stretch" turns the size mode round.
  W().SetImageStretch(1, 0);
  for (uint8_t mode : {2, 1, 0}) {
    MainWindowRoute().RunCommand(C::SwitchImageStretch);
    EXPECT_EQ(W().ComponentData->GetStretch(1), mode);
  }
  QTest::mouseClick(form_->ComponentControl(1), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
  ProcessEvents();
  ASSERT_EQ(desktop.Opened.size(), 1u);
  EXPECT_TRUE(desktop.Opened[0].ends_with("7.png")) << desktop.Opened[0];
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// The main window's Edit menu and tag button forward their commands; each
// reaches its handler here.
TEST_F(ElWindCommandsTest, CommandsOfTheMainWindow) {
  const int32_t e = MakeElement({{ctText, "Styled text", {10, 10, 300, 40}}}, etTopic, "Styled");
  W().GoToElement(e);
  W().SetCurrentComponent(1);
  ProcessEvents();
  IElementWindowServices& main = MainWindowRoute();
  EXPECT_TRUE(main.CommandState(C::BoldFont).Enabled);
  main.RunCommand(C::BoldFont);
  main.RunCommand(C::ItalicFont);
  main.RunCommand(C::UnderlineFont);
  TFont font;
  W().GetComponentFont(1, font);
  EXPECT_EQ(font.Style & (fsBold | fsItalic | fsUnderline), fsBold | fsItalic | fsUnderline);
  const int size = font.Size();
  main.RunCommand(C::FontSizeUp);
  W().GetComponentFont(1, font);
  const int larger = font.Size();
  EXPECT_GT(larger, size);
  main.RunCommand(C::FontSizeDown);
  W().GetComponentFont(1, font);
  EXPECT_LT(font.Size(), larger);

  main.RunCommand(C::NumberTags);
  EXPECT_TRUE(W().TagsShown);
  main.SetNumberTags(false);
  EXPECT_FALSE(W().TagsShown);

  // "Edit title" with the text already the title opens the title editor.
  Db().SetTitleText(e, "Styled text");
  W().GoToElement(1);
  W().GoToElement(e);
  main.RunCommand(C::EditTitle);
  ProcessEvents();
  auto* memo = form_->findChild<QPlainTextEdit*>("TitleMemo");
  ASSERT_NE(memo, nullptr);
  memo->selectAll();
  QTest::keyClicks(memo, "Typed caf");
  memo->insertPlainText(QString::fromUtf8("\u00e9"));  // QTest types ASCII only
  EXPECT_EQ(form_->windowTitle(), QString::fromUtf8("Typed caf\u00e9")) << "the caption shows the title as it is typed";
  QTest::keyClick(memo, Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(AnsiToQString(Db().GetTitleText(e)), QString::fromUtf8("Typed caf\u00e9"));

  main.RunCommand(C::Duplicate);
  const int32_t copy = W().ElementNo;
  EXPECT_NE(copy, e);
  Scratch.Box.Answer(mrYes, "This element is not empty!");
  main.RunCommand(C::DeleteElement);
  EXPECT_TRUE(Db().IsDeleted(copy));

  // Read-only, the same commands change nothing.
  W().GoToElement(e);
  CollectionAccess = amReadOnly;
  EXPECT_FALSE(main.CommandState(C::BoldFont).Enabled);
  main.RunCommand(C::ItalicFont);
  W().GetComponentFont(1, font);
  EXPECT_TRUE(font.Style & fsItalic);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(ElWindCommandsTest, NavigationHidesAndShows) {
  auto* bar = form_->findChild<QToolBar*>("NavigationBar");
  ASSERT_NE(bar, nullptr);
  IElementWindowServices& main = MainWindowRoute();
  int top = 100, height = 500;
  main.AdjustWindowCoordinates(1, top, height);
  const int shownTop = top;
  EXPECT_GT(top, 100);
  EXPECT_LT(height, 500 - (top - 100)) << "the bottom notebook counts too";
  main.HideNavigation();
  ProcessEvents();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(Db().Settings.HideNavigation);
  top = 100, height = 500;
  main.AdjustWindowCoordinates(1, top, height);
  EXPECT_LT(top, shownTop);
  main.AdjustWindowCoordinates(-1, top, height);
  EXPECT_EQ(top, 100);
  EXPECT_EQ(height, 500);
  main.ShowNavigation();
  ProcessEvents();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(Db().Settings.HideNavigation);
}

// After grading, an empty spell pad shows the correct answer; a typed one
// keeps what was typed.
TEST_F(ElWindCommandsTest, AnEmptySpellPadShowsTheAnswerAfterGrading) {
  const int32_t e = MakeElement({{ctText, "Capital of Peru?", {10, 10, 300, 40}}, {ctSpell, "Lima", {10, 60, 200, 30}}});
  W().GoToElement(e);
  ProcessEvents();
  auto* pad = Control<QPlainTextEdit>(2);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->toPlainText(), "");
  W().SetMode(emAfterGrading);
  ProcessEvents();
  EXPECT_EQ(pad->toPlainText(), "Lima");

  W().GoToElement(1);
  W().GoToElement(e);
  ProcessEvents();
  pad = Control<QPlainTextEdit>(2);
  pad->setPlainText("Quito");
  W().SetMode(emAfterGrading);
  EXPECT_EQ(pad->toPlainText(), "Quito");
}

}  // namespace
}  // namespace kv
