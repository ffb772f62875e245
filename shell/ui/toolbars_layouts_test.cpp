// The main window's toolbar dock, its layouts, hints, status bar and
// background window as a person reaches them: the Window menu, the keys, the
// toolbars' buttons and the layouts dialog, over the real windows.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QStatusTipEvent>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <map>
#include <set>

#include "collection/database.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/params_form.h"
#include "element_window/ui/component_drag_fixture.h"
#include "element_window/ui/el_wind_form.h"
#include "platform/ini_file.h"
#include "scheduling/ui/statistics_window.h"
#include "shell/program_settings.h"
#include "shell/ui/layouts_dialog.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/status_windows.h"
#include "shell/ui/toolbar_dock.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::Screenshot;
using testing::TProgram;
using testing::WithModalDialog;

// The keys each window answers to now, with the actions that hold them: the
// window's own actions and its children's, and the application-wide keys of
// the main window.
// The window an action's keys serve: that of the first widget above it that
// is not a menu (a menu is a window of its own).
QWidget* DockOwnerWindow(QObject* o) {
  for (; o; o = o->parent())
    if (auto* w = qobject_cast<QWidget*>(o); w && !qobject_cast<QMenu*>(w)) return w->window();
  return nullptr;
}

std::multimap<QString, QString> DockActiveKeys(QWidget& window, QWidget& main) {
  std::multimap<QString, QString> keys;
  std::set<QAction*> seen;
  const auto add = [&](QAction* a, bool applicationOnly) {
    if (!seen.insert(a).second || a->shortcut().isEmpty() || !a->isEnabled()) return;
    if (applicationOnly && a->shortcutContext() != Qt::ApplicationShortcut) return;
    if (!applicationOnly && DockOwnerWindow(a) != &window) return;
    keys.emplace(a->shortcut().toString(), a->objectName().isEmpty() ? a->text() : a->objectName());
  };
  for (QAction* a : window.findChildren<QAction*>()) add(a, false);
  for (QAction* a : window.actions()) add(a, false);
  if (&window != &main)
    for (QAction* a : main.findChildren<QAction*>()) add(a, true);
  return keys;
}

void DockExpectOneActionPerKey(QWidget& window, QWidget& main) {
  const std::multimap<QString, QString> keys = DockActiveKeys(window, main);
  for (auto it = keys.begin(); it != keys.end(); it = keys.upper_bound(it->first)) {
    if (keys.count(it->first) == 1) continue;
    std::string holders;
    for (auto [a, b] = keys.equal_range(it->first); a != b; ++a) holders += " " + a->second.toStdString();
    ADD_FAILURE() << window.objectName().toStdString() << ": " << it->first.toStdString() << " on" << holders;
  }
}

QString DockKeyOf(TKV8Main& main, const char* name) {
  if (QAction* a = main.Action(name); a && !a->shortcut().isEmpty()) return a->shortcut().toString();
  // A command hidden from the menus keeps its key on a second action of the
  // window, which has no name.
  for (const TMainCommandRow& row : MainCommandRows()) {
    if (std::string(row.Name) != name || !row.Shortcut) continue;
    const QKeySequence key = QKeySequence::fromString(row.Shortcut, QKeySequence::PortableText);
    for (QAction* a : main.actions())
      if (a->objectName().isEmpty() && a->shortcut() == key && a->isEnabled()) return key.toString();
  }
  return {};
}

TEST_F(MainWindow, EveryKeyOfTheDockAndLayoutsIsOneActionsInEachWindow) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Activate();
  emit p.Main.Menu("MIWindow")->aboutToShow();
  // The keys of the dock, the toolbars, the layouts and the windows, and the
  // keys the options may take away.
  const std::pair<const char*, const char*> keys[] = {
      {"MIToolbars", "Ctrl+Alt+F11"},    {"MIDockToolbars", "Alt+F5"},    {"MINextWindow", "Ctrl+F6"},
      {"MILayouts", "Ctrl+Alt+Y"},       {"Defaultlayout1", "Ctrl+F5"},   {"MIWarriorLayout", "F5"},
      {"Savelayout1", "Ctrl+Shift+F5"},  {"MIBackground", "Ctrl+Alt+F10"}, {"MIElementMenu", "Alt+F10"},
      {"ActAddTask", "Ctrl+Alt+A"},      {"MISelectCategory", "Ctrl+Alt+C"}, {"MILearnBranch", "Ctrl+Alt+L"},
      {"MISaveDefaultTemplate", "Ctrl+Alt+M"}, {"MITextRegistry", "Ctrl+Alt+X"}, {"MISaveLocally", "Ctrl+Alt+S"},
      {"MIAddArticle", "Ctrl+Alt+N"},    {"MIOptions", "Ctrl+Alt+O"},     {"MIAnalysis", "Ctrl+Alt+I"},
      {"MIDuplicate", "Ctrl+Alt+D"},     {"MIPostpone1", "Ctrl+Alt+P"},   {"MISelectTasklist", "Ctrl+Alt+T"},
      {"MICapitalize", "Ctrl+Alt+Z"},    {"MINote", "Alt+N"},             {"MIAddItem", "Alt+A"},
  };
  for (const auto& [name, key] : keys)
    EXPECT_EQ(DockKeyOf(p.Main, name), QKeySequence(key).toString()) << name;
  DockExpectOneActionPerKey(p.Main, p.Main);
  DockExpectOneActionPerKey(*p.Window, p.Main);
  DockExpectOneActionPerKey(p.Main.ContentsWindows().Contents(), p.Main);
  // Alt+F10 belongs to one context menu at a time.
  int altF10 = 0;
  for (QAction* a : p.Main.findChildren<QAction*>()) altF10 += a->shortcut() == QKeySequence("Alt+F10");
  EXPECT_EQ(altF10, 1);
  // "Trim shortcuts" takes the trimmable keys away, the others stay.
  p.Main.Shell().Program().Settings.TrimShortcuts = true;
  emit p.Main.Menu("MIWindow")->aboutToShow();
  EXPECT_TRUE(DockKeyOf(p.Main, "MILayouts").isEmpty());
  EXPECT_TRUE(DockKeyOf(p.Main, "MIAddItem").isEmpty());
  EXPECT_EQ(DockKeyOf(p.Main, "Defaultlayout1"), QKeySequence("Ctrl+F5").toString());
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, AltF10PopsUpTheMenuOfTheWindowAtHand) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  const auto altF10 = [](QWidget* in) {
    QTest::keyClick(in, Qt::Key_F10, Qt::AltModifier);
    QApplication::processEvents();
  };
  const auto closePopup = [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QApplication::processEvents();
  };
  // The element window: its element menu.
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  altF10(p.Window.get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() != nullptr; }));
  EXPECT_EQ(QApplication::activePopupWidget(), p.Window->ElementMenu());
  closePopup();
  // The knowledge tree: its context menu.
  tree.show();
  tree.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tree));
  altF10(&tree);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() != nullptr; }));
  EXPECT_EQ(QApplication::activePopupWidget(), tree.PopupMenu1);
  closePopup();
  // With a browser open, from the element window: the browser's menu.
  p.ClickMenu({"MIView", "MIBrowseAll"});
  TBrowserForm* browser = p.Main.Browsers().CurrentBrowser();
  ASSERT_NE(browser, nullptr);
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  altF10(p.Window.get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() != nullptr; }));
  EXPECT_EQ(QApplication::activePopupWidget(), browser->PopupMenu1);
  closePopup();
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, NextWindowGoesThroughTheDockByLevel) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  ASSERT_TRUE(p.Main.DockVisible());
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  QWidget* stats = p.Main.StatisticsWindow();
  QWidget* data = &p.Main.ContentsWindows().Params();
  const auto next = [](QWidget* from, QWidget* to) {
    from->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(from));
    QTest::keyClick(from, Qt::Key_F6, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == to; }))
        << from->objectName().toStdString() << " -> " << to->objectName().toStdString();
  };
  next(p.Window.get(), &p.Main);  // the dock while it is visible
  next(&p.Main, &tree);
  next(&tree, stats);  // above Basic
  next(stats, data);
  next(data, p.Window.get());
  // Without the dock, the element window goes to the tree; at Basic the
  // tree goes back to the element window.
  p.ClickMenu({"MIWindow", "MIToolbars"});
  ASSERT_FALSE(p.Main.DockVisible());
  next(p.Window.get(), &tree);
  p.ClickMenu({"MIFile", "MILevel", "ActBasic"});
  next(&tree, p.Window.get());
  EXPECT_TRUE(p.Close());
}

// The Format toolbar's Indent on a plain text: a refusal that says what
// indents, in an information box.
TEST_F(MainWindow, IndentOnAPlainTextSaysWhatItIndents) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_A, Qt::AltModifier);
  TElWind& w = p.Window->Engine();
  ASSERT_TRUE(w.AddComponent(ctText, emEditing, 0.3));
  w.SetCurrentComponent(w.GetComponentNo());
  TToolbarDock& dock = *p.Main.Dock();
  dock.BringToFront("Format");
  QApplication::processEvents();
  auto* indent = dock.Toolbar(TToolbarKind::Format)->findChild<QToolButton*>("IndentButton");
  ASSERT_NE(indent, nullptr);
  ASSERT_TRUE(indent->isEnabled());
  QTest::mouseClick(indent, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(Box.Informations(), std::vector<std::string>{"Only HTML components support indent commands"});
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, ToolbarsDockFloatAndHideFromTheWindowMenu) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TToolbarDock& dock = *p.Main.Dock();
  ASSERT_TRUE(p.Main.DockVisible());
  for (const char* caption : {"Tools", "Compose", "Format", "Read", "Actions", "Time"})
    EXPECT_TRUE(dock.HasToolbarPage(caption)) << caption;
  EXPECT_EQ(dock.ActiveToolbarName(), "Tools");
  EXPECT_NEAR(p.Main.height(), p.Main.DockHeight(), 5);
  Screenshot(p.Main, "dock_tools");
  dock.BringToFront("Format");
  QApplication::processEvents();
  Screenshot(p.Main, "dock_format");
  // The dock shows its front page alone: no other toolbar is drawn over it.
  for (TToolbarKind t : {TToolbarKind::Tools, TToolbarKind::Actions, TToolbarKind::Compose, TToolbarKind::Time,
                         TToolbarKind::Read})
    EXPECT_FALSE(dock.Toolbar(t)->isVisible()) << ToolbarCaption(t);
  EXPECT_TRUE(dock.Toolbar(TToolbarKind::Format)->isVisible());
  dock.BringToFront("Compose");
  QApplication::processEvents();
  Screenshot(p.Main, "dock_compose");
  // The Format toolbar's buttons run the element window's commands.
  QToolBar* format = dock.Toolbar(TToolbarKind::Format);
  ASSERT_NE(format->findChild<QToolButton*>("BulletsButton"), nullptr);
  // A checked toolbar item hides its toolbar; unchecked, a docked toolbar
  // floats at the cursor.
  p.WithMenuOpen("MIWindow", [&] { EXPECT_TRUE(p.Main.Action("MIReadToolbar")->isChecked()); });
  p.ClickMenu({"MIWindow", "MIToolbarMenu", "MIReadToolbar"});
  EXPECT_FALSE(dock.HasToolbarPage("Read"));
  EXPECT_FALSE(dock.Toolbar(TToolbarKind::Read)->isVisible());
  p.WithMenuOpen("MIWindow", [&] { EXPECT_FALSE(p.Main.Action("MIReadToolbar")->isChecked()); });
  p.ClickMenu({"MIWindow", "MIToolbarMenu", "MIReadToolbar"});
  EXPECT_TRUE(p.Main.IsToolbarShown(TToolbarKind::Read));
  // Double click on a page's tab: the toolbar floats.
  const int timeTab = [&] {
    for (int i = 0; i < dock.count(); ++i)
      if (dock.tabText(i) == "Time") return i;
    return -1;
  }();
  ASSERT_GE(timeTab, 0);
  QTest::mouseDClick(dock.tabBar(), Qt::LeftButton, {}, dock.tabBar()->tabRect(timeTab).center());
  EXPECT_TRUE(dock.IsFloating(TToolbarKind::Time));
  Screenshot(*dock.Toolbar(TToolbarKind::Time), "floating_time");
  // Edit > Add components > Other: the Compose toolbar in the screen's centre.
  p.ClickMenu({"MIEdit", "MIAddComponents", "MIShowComposeToolbar"});
  QToolBar* compose = dock.Toolbar(TToolbarKind::Compose);
  EXPECT_TRUE(dock.IsFloating(TToolbarKind::Compose));
  EXPECT_EQ(compose->x(), (ScreenWidth - compose->width()) / 2);
  // Alt+F5 docks them all again.
  p.Key(Qt::Key_F5, Qt::AltModifier);
  EXPECT_EQ(dock.count(), 6);
  EXPECT_FALSE(dock.IsFloating(TToolbarKind::Compose));
  // Ctrl+Alt+F11 hides and shows the dock; the menu stays on the strip.
  p.Key(Qt::Key_F11, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(p.Main.DockVisible());
  EXPECT_FALSE(dock.isVisible());
  EXPECT_NEAR(p.Main.height(), p.Main.DockHeight(), 5);
  // A docked toolbar chosen while the dock is hidden floats.
  p.ClickMenu({"MIWindow", "MIToolbarMenu", "MIFormatToolbar"});
  EXPECT_TRUE(dock.IsFloating(TToolbarKind::Format));
  p.Key(Qt::Key_F11, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(p.Main.DockVisible());
  // Undocking the last page hides the dock.
  for (int k = 0; k < ToolbarCount; ++k) dock.HideToolbar(static_cast<TToolbarKind>(k));
  EXPECT_FALSE(p.Main.DockVisible());
  // Beginners see no dock.
  p.ClickMenu({"MIWindow", "MIToolbarMenu", "MIDockToolbars"});
  ASSERT_TRUE(p.Main.DockVisible());
  p.ClickMenu({"MIFile", "MILevel", "ActBeginner"});
  EXPECT_FALSE(p.Main.DockVisible());
  EXPECT_TRUE(p.Close());
}

// A press on a Compose button drags its tool onto the element window, where
// the drop point and the next click are the corners of the new component.
// The Warrior layout floats the Format, Compose and Read toolbars at their
// natural length; the Format toolbar's row of buttons is longer than the
// screen, and is cut to it.
TEST_F(MainWindow, TheWarriorLayoutMakesNoToolbarWiderThanTheScreen) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TToolbarDock& dock = *p.Main.Dock();
  const QRect free = p.Main.screen()->availableGeometry();
  ASSERT_GT(dock.Toolbar(TToolbarKind::Format)->sizeHint().width(), free.width()) << "the case this guards";
  p.Key(Qt::Key_F5, Qt::NoModifier);
  QApplication::processEvents();
  for (TToolbarKind kind : {TToolbarKind::Format, TToolbarKind::Compose, TToolbarKind::Read}) {
    const QToolBar* bar = dock.Toolbar(kind);
    ASSERT_TRUE(dock.IsFloating(kind)) << bar->objectName().toStdString();
    EXPECT_TRUE(free.contains(bar->frameGeometry()))
        << bar->objectName().toStdString() << " " << bar->frameGeometry().x() << "," << bar->frameGeometry().y() << " "
        << bar->frameGeometry().width();
  }
}

// The knowledge tree opens inside the screen's free area with at least
// twenty rows, even from a small place partly above the screen.
TEST_F(MainWindow, TheKnowledgeTreeOpensOnTheScreenWithTwentyRows) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  tree.setGeometry(-40, -30, 516, 225);
  p.ClickMenu({"MIWindow", "MIOpenContents"});
  QApplication::processEvents();
  ASSERT_TRUE(tree.isVisible());
  EXPECT_TRUE(tree.screen()->availableGeometry().contains(tree.frameGeometry()))
      << tree.frameGeometry().x() << "," << tree.frameGeometry().y();
  EXPECT_GE(tree.Outline1->height(), TContentsForm::MinimumTreeRows * tree.Outline1->fontMetrics().height());
}

TEST_F(MainWindow, ComposeButtonsDrawTheirComponentWhereTheyAreDropped) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TElWind& w = p.Window->Engine();
  ASSERT_NE(w.ElementNo, 0);
  // Bounds in pixels, not scaled to the window.
  w.SetScaled(false);
  TToolbarDock& dock = *p.Main.Dock();
  dock.BringToFront("Compose");
  QApplication::processEvents();
  QToolBar* compose = dock.Toolbar(TToolbarKind::Compose);
  QWidget* area = p.Window->ComponentArea();
  QPoint dropAt;
  testing::TDragCatcher catcher([&](const TComponentDragData& data) {
    EXPECT_TRUE(testing::DropOn(p.Window.get(), area->mapTo(p.Window.get(), dropAt), data));
  });
  const struct {
    const char* Button;
    uint8_t Type;
    QPoint From, To;
    TRect Bounds;
  } buttons[] = {
      {"MIAddText", ctText, {20, 20}, {220, 60}, {20, 20, 200, 40}},
      {"ToolButton51", ctVideo, {300, 200}, {240, 140}, {240, 140, 60, 60}},
      {"ToolButton57", ctRect, {20, 100}, {120, 180}, {20, 100, 100, 80}},
      {"ToolButton59", ctDownLine, {400, 40}, {340, 10}, {340, 10, 60, 30}},  // a line drawn upwards to the left
      {"ToolButton59", ctUpLine, {340, 300}, {420, 260}, {340, 260, 80, 40}},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.Button);
    auto* button = compose->findChild<QToolButton*>(b.Button);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    const int before = w.GetComponentNo();
    dropAt = b.From;
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(w.Creating) << "the drop starts drawing";
    EXPECT_EQ(w.GetComponentNo(), before) << "nothing is made before the second corner";
    QTest::mouseMove(area, b.To);
    QTest::mouseClick(area, Qt::LeftButton, {}, b.To);
    QApplication::processEvents();
    ASSERT_EQ(w.GetComponentNo(), before + 1);
    EXPECT_EQ(w.GetType(before + 1), b.Type);
    EXPECT_EQ(w.GetComponentBounds(before + 1), b.Bounds);
  }
  EXPECT_EQ(catcher.Drags, 5);
  Screenshot(*p.Window, "compose_drawn");
  // Actions > "Disable scripts": the collection's players and scripts are
  // blocked while the button is down.
  dock.BringToFront("Actions");
  QApplication::processEvents();
  auto* disable = dock.Toolbar(TToolbarKind::Actions)->findChild<QToolButton*>("ScriptDisable");
  ASSERT_NE(disable, nullptr);
  ASSERT_FALSE(p.Db().Settings.BlockPlayers);
  QTest::mouseClick(disable, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(p.Db().Settings.BlockPlayers);
  EXPECT_TRUE(disable->isChecked());
  QTest::mouseClick(disable, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(p.Db().Settings.BlockPlayers);
  EXPECT_FALSE(disable->isChecked());
  EXPECT_TRUE(p.Close());
}

// A component Shift-dragged onto the clipbox's button goes into the
// clipbox; the button then drags a copy of it onto another element, and
// Ctrl+click empties it.
TEST_F(MainWindow, TheClipBoxTakesADraggedComponentAndGivesCopies) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TElWind& w = p.Window->Engine();
  ASSERT_TRUE(w.AddComponent(ctText, emPresentation, 0.3));
  const int n = w.GetComponentNo();
  ASSERT_TRUE(w.SetComponentText(n, "Capital of Chile"));
  ASSERT_TRUE(w.SetComponentBounds(n, 10, 10, 220, 40));
  w.PlaceViewer(n);
  const int32_t source = w.ElementNo;
  // Wide enough for the whole Actions toolbar: no button in its overflow.
  p.Main.resize(1500, p.Main.height());
  TToolbarDock& dock = *p.Main.Dock();
  dock.BringToFront("Actions");
  QApplication::processEvents();
  QToolBar* actions = dock.Toolbar(TToolbarKind::Actions);
  QToolButton* clipBox = p.Main.ClipBoxButton();
  ASSERT_TRUE(clipBox->isVisible());
  ASSERT_FALSE(clipBox->isEnabled()) << "empty";
  std::function<bool(const TComponentDragData&)> release;
  testing::TDragCatcher catcher([&](const TComponentDragData& data) { EXPECT_TRUE(release(data)); });

  // Let go beside the button: the toolbar refuses it.
  release = [&](const TComponentDragData& data) {
    return !testing::DropOn(actions, QPoint(clipBox->geometry().right() + 30, clipBox->geometry().center().y()), data);
  };
  QTest::mouseClick(p.Window->ComponentControl(n), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_FALSE(clipBox->isEnabled());
  release = [&](const TComponentDragData& data) {
    return testing::DropOn(actions, clipBox->geometry().center(), data);
  };
  QTest::mouseClick(p.Window->ComponentControl(n), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_TRUE(clipBox->isEnabled());
  EXPECT_TRUE(clipBox->isChecked());
  EXPECT_EQ(clipBox->toolTip().toStdString(), "Component ClipBox\r\nComponent " + std::to_string(n) + " of\r\n\"" +
                                                  p.Db().GetTitleText(source) + "\"");

  // On another element, the button's drag leaves a copy where it is let go.
  const int32_t target = w.AddElement(nkItem, false);
  ASSERT_NE(target, 0);
  ASSERT_EQ(w.ElementNo, target);
  const int before = w.GetComponentNo();
  release = [&](const TComponentDragData& data) {
    QWidget* area = p.Window->ComponentArea();
    return testing::DropOn(p.Window.get(), area->mapTo(p.Window.get(), QPoint(150, 200)), data);
  };
  // The new item has its category's template: the copy is its own.
  Box.Choose("L", "What do you want to change?");
  QTest::mouseClick(clipBox, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(w.GetComponentNo(), before + 1);
  EXPECT_EQ(w.GetComponentText(before + 1), "Capital of Chile");
  EXPECT_EQ(w.GetComponentBounds(before + 1), (TRect{150, 200, 220, 40}));
  Screenshot(*p.Window, "clipbox_copy");
  EXPECT_EQ(catcher.Drags, 3);

  QTest::mouseClick(clipBox, Qt::LeftButton, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_FALSE(clipBox->isEnabled()) << "Ctrl+click empties it";
  EXPECT_EQ(clipBox->toolTip(), "Component ClipBox (empty)");
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, LayoutsAreSavedAppliedListedAndDeletedThroughTheMenus) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TParamsForm& data = p.Main.ContentsWindows().Params();
  data.show();
  data.setGeometry(40, 300, 420, 260);
  QApplication::processEvents();
  // Window > Layout > Save as default, named in the input box.
  Box.Input("Study");
  p.ClickMenu({"MIWindow", "MILayout", "Savelayout1"});
  ASSERT_EQ(Box.InputPresets().size(), 1u);
  EXPECT_EQ(p.Main.DefaultLayoutName(), "Study");
  const std::string file = (Settings() / "layout.ini").string();
  EXPECT_EQ(TIniFile(file).ReadString("Study", "Parameters", ""), "[40,300,420,260,0]");
  // Moved away, Ctrl+F5 brings it back.
  data.setGeometry(500, 100, 300, 200);
  p.Key(Qt::Key_F5, Qt::ControlModifier);
  EXPECT_EQ(data.geometry(), QRect(40, 300, 420, 260));
  EXPECT_EQ(p.Main.LayoutHistory().Peek(), "Study");
  // The classic arrangement, saved under its name.
  p.ClickMenu({"MIWindow", "MILayout", "Classic1"});
  const TStatBar& bar = *p.Main.StatusBarWindow();
  const TClassicPlaces classic =
      ClassicPlaces({ScreenWidth, ScreenHeight}, p.Main.height(), bar.isVisible() ? bar.height() : 0);
  EXPECT_EQ(data.geometry(), QRect(classic.Parameters.Left, classic.Parameters.Top, classic.Parameters.Width,
                                   classic.Parameters.Height));
  // The Window menu lists the layouts, the default checked; choosing one
  // makes it the default.
  const std::vector<std::string> names = p.Main.LayoutNames();
  ASSERT_GE(names.size(), 2u);
  p.WithMenuOpen("MIWindow", [&] {
    for (size_t k = 1; k <= 9; ++k) {
      QAction* a = p.Main.Action(("AL" + std::to_string(k)).c_str());
      ASSERT_EQ(a->isVisible(), k <= names.size()) << k;
      if (k > names.size()) continue;
      EXPECT_EQ(a->text().toStdString(), "&" + std::to_string(k) + " " + names[k - 1]);
      EXPECT_EQ(a->isChecked(), names[k - 1] == "Study");
    }
  });
  const auto classicAt = std::find(names.begin(), names.end(), "Classic") - names.begin();
  const std::string item = "AL" + std::to_string(classicAt + 1);
  p.ClickMenu({"MIWindow", item.c_str()});
  EXPECT_EQ(p.Main.DefaultLayoutName(), "Classic");
  // The layouts dialog deletes the selected one.
  ASSERT_TRUE(WithModalDialog<TLayoutsDialog>([&] { p.Key(Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier); },
                                              [&](TLayoutsDialog& d) {
                                                EXPECT_EQ(d.DefaultLayout->text().toStdString(), "Default: Classic");
                                                const auto study = d.ListBox1->findItems("Study", Qt::MatchExactly);
                                                ASSERT_EQ(study.size(), 1);
                                                d.ListBox1->setCurrentItem(study[0]);
                                                Box.Answer(mrYes, "Delete layout: Study");
                                                QTest::mouseClick(d.DeleteButton, Qt::LeftButton);
                                                Screenshot(d, "layouts_dialog");
                                                d.accept();
                                              }));
  EXPECT_EQ(p.Main.Layouts().Find("Study"), 0);
  EXPECT_EQ(p.Main.DefaultLayoutName(), "Classic");
  EXPECT_TRUE(Box.Errors().empty());
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, With19LayoutsEachIsStillSavedAndATwentiethIsRefused) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TLayoutFile& layouts = p.Main.Layouts();
  if (layouts.Find(LastUsedLayout) != 0) p.Main.DeleteLayout(LastUsedLayout);
  for (int n = layouts.Count() + 1; n <= MaxLayouts - 1; ++n)
    ASSERT_TRUE(p.Main.StoreLayout("L" + std::to_string(n), false));
  ASSERT_EQ(layouts.Count(), MaxLayouts - 1);
  ASSERT_EQ(layouts.Find(LastUsedLayout), 0);
  // The level change saves "Last used": the 19th.
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  EXPECT_NE(layouts.Find(LastUsedLayout), 0);
  ASSERT_EQ(layouts.Count(), MaxLayouts);
  const std::string file = (Settings() / "layout.ini").string();
  QWidget& data = p.Main.ContentsWindows().Params();
  data.show();

  // With 19 stored, a stored layout is still saved from the menu...
  data.setGeometry(40, 300, 420, 260);
  QApplication::processEvents();
  Box.Input("L3");
  p.ClickMenu({"MIWindow", "MILayout", "Savelayout1"});
  EXPECT_EQ(TIniFile(file).ReadString("L3", "Parameters", ""), "[40,300,420,260,0]");
  EXPECT_EQ(p.Main.DefaultLayoutName(), "L3");
  // ... and so is "Last used" before the next level change.
  data.setGeometry(60, 280, 400, 240);
  QApplication::processEvents();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  EXPECT_EQ(TIniFile(file).ReadString(LastUsedLayout, "Parameters", ""), "[60,280,400,240,0]");
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Texts());

  // Only a twentieth name is refused, with a message saying what to do.
  const std::string before = TTempFolder::Read(file);
  Box.Input("Twentieth");
  p.ClickMenu({"MIWindow", "MILayout", "MISaveLayout"});
  EXPECT_EQ(layouts.Find("Twentieth"), 0);
  EXPECT_EQ(TTempFolder::Read(file), before);
  EXPECT_TRUE(testing::Contains(Box.Informations(),
                                "Cannot save the layout \"Twentieth\": 19 layouts are stored already"))
      << testing::JoinedLines(Box.Texts());
  // The Window menu shows nine of them.
  p.WithMenuOpen("MIWindow", [&] {
    EXPECT_TRUE(p.Main.Action("AL9")->isVisible());
    EXPECT_EQ(p.Main.Action("AL9")->text().left(3).toStdString(), "&9 ");
  });
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, HintsStatusBarAndBackgroundFollowTheirSwitches) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TStatBar& bar = *p.Main.StatusBarWindow();
  // Window > Status bar switches the status bar window.
  const bool shown = bar.isVisible();
  p.ClickMenu({"MIWindow", "MIStatusBar"});
  EXPECT_NE(bar.isVisible(), shown);
  if (!bar.isVisible()) p.ClickMenu({"MIWindow", "MIStatusBar"});
  ASSERT_TRUE(bar.isVisible());
  Screenshot(bar, "status_bar");
  // Not at Beginner, and back at Basic.
  p.ClickMenu({"MIFile", "MILevel", "ActBeginner"});
  EXPECT_FALSE(bar.isVisible());
  p.ClickMenu({"MIFile", "MILevel", "ActBasic"});
  EXPECT_TRUE(bar.isVisible());
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  // Ctrl+Alt+F10 shows the background behind the windows, and hides it.
  TBack& back = *p.Main.BackgroundWindow();
  const bool backShown = back.isVisible();
  p.Key(Qt::Key_F10, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_NE(back.isVisible(), backShown);
  p.Key(Qt::Key_F10, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(back.isVisible(), backShown);
  // The hints box on the Actions toolbar: off, a hint leaves the hint bar
  // alone and the setting is stored; on, hints show in yellow.
  auto* box = p.Main.Dock()->Toolbar(TToolbarKind::Actions)->findChild<QCheckBox*>("HintsBox");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isChecked());
  box->click();
  EXPECT_FALSE(p.Main.HintsOn());
  EXPECT_EQ(bar.HintBar->text(), "");
  EXPECT_FALSE(TIniFile((Settings() / ProgramIniName).string()).ReadBool("Windows", "Hints", true));
  QStatusTipEvent tip("Open a collection");
  QApplication::sendEvent(p.Main.Dock(), &tip);
  EXPECT_EQ(bar.HintBar->text(), "");
  // Window > Hints turns them on again.
  p.ClickMenu({"MIWindow", "MIHints"});
  EXPECT_TRUE(box->isChecked());
  QApplication::sendEvent(p.Main.Dock(), &tip);
  EXPECT_EQ(bar.HintBar->text(), " Open a collection");
  EXPECT_EQ(bar.HintBar->palette().color(QPalette::Window), QColor(Qt::yellow));
  // A double click on the hint bar turns them off and clears it.
  QTest::mouseDClick(bar.HintBar, Qt::LeftButton);
  EXPECT_FALSE(p.Main.HintsOn());
  EXPECT_EQ(bar.HintBar->text(), "");
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv
