// The element window's pop-up menus show at each user level what the main
// window's menus show there, opened as a person opens them.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "element_window/el_wind.h"
#include "element_window/el_wind_commands.h"
#include "element_window/ui/el_wind_form.h"
#include "element_window/ui/template_el_wind_form.h"
#include "foundation/shell_services.h"
#include "shell/ui/main_window_fixture.h"

namespace kv {
namespace {

using testing::TProgram;

// The entries a menu shows: its visible commands and those of its visible
// submenus.
int Entries(const QMenu& menu) {
  int n = 0;
  for (const QAction* a : menu.actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    n += a->menu() ? Entries(*a->menu()) : 1;
  }
  return n;
}

bool InPopup(TCommandGroup group, TCommandGroup popup) {
  while (GroupRow(group).Parent != TCommandGroup::None) group = GroupRow(group).Parent;
  return group == popup;
}

class PopupLevels : public testing::MainWindow {
 protected:
  // Picks the level from File > Level, as a person does.
  void Level(TProgram& p, const char* action) {
    QAction* level = p.Main.Action(action);
    ASSERT_NE(level, nullptr);
    level->trigger();
    QApplication::processEvents();
  }
  // A right click on the first component: the entries of the menu that
  // opened (closed again), or -1 when none opened.
  int RightClickEntries(TProgram& p, QMenu* menu, const char* picture) {
    QWidget* control = p.Window->ComponentControl(1);
    EXPECT_NE(control, nullptr);
    if (!control) return -1;
    QTest::mouseClick(control, Qt::RightButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    if (!menu->isVisible()) return -1;
    const int n = Entries(*menu);
    testing::Screenshot(*menu, picture);
    menu->close();
    QApplication::processEvents();
    return n;
  }
  // The entries the element and its component make available, with no
  // regard to the level.
  static int Available(TProgram& p, TCommandGroup popup) {
    const TCommandContext context = GatherCommandContext(p.Window->Engine());
    int n = 0;
    for (const TElementCommandRow& row : ElementCommandTable())
      if (InPopup(row.Group, popup) && CommandAvailability(row.Id, context).Visible) {
        // An entry counts where its submenu shows for the component.
        bool shows = true;
        for (TCommandGroup g = row.Group; g != TCommandGroup::None; g = GroupRow(g).Parent)
          shows = shows && GroupAvailability(g, context).Visible;
        n += shows;
      }
    return n;
  }
};

TEST_F(PopupLevels, TheElementWindowsPopupMenusShowWhatTheLevelShows) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  QTest::mouseClick(p.Window->Button("AddNew"), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_GE(p.Window->Engine().GetComponentNo(), 1);
  QMenu* component = p.Window->ComponentMenu();
  QMenu* element = p.Window->ElementMenu();

  // Beginner: the main window shows the File menu only, and the pop-up
  // menus nothing; a right click opens none.
  Level(p, "ActBeginner");
  ASSERT_EQ(UserLevel, ulBeginner);
  p.Window->RefreshCommands();
  EXPECT_EQ(Entries(*element), 0);
  EXPECT_EQ(Entries(*component), 0);
  EXPECT_EQ(RightClickEntries(p, component, "component_menu_beginner"), -1);
  testing::Screenshot(*p.Window, "element_window_beginner");
  {
    // A template's element window, as the template registry shows one,
    // follows the level as well.
    QWidget panel;
    TElWindForm* preview = MakeTemplateElementWindow(p.Db(), &panel);
    preview->RefreshCommands();
    EXPECT_EQ(Entries(*preview->ElementMenu()), 0);
    EXPECT_EQ(Entries(*preview->ComponentMenu()), 0);
  }

  // Professional: every entry the element and its component allow.
  Level(p, "ActProfessional");
  ASSERT_EQ(UserLevel, ulProfessional);
  const int all = RightClickEntries(p, component, "component_menu_professional");
  {
    QWidget panel;
    TElWindForm* preview = MakeTemplateElementWindow(p.Db(), &panel);
    preview->RefreshCommands();
    EXPECT_GT(Entries(*preview->ElementMenu()), 0);
  }
  EXPECT_EQ(all, Available(p, TCommandGroup::ComponentMenu));
  p.Window->RefreshCommands();
  EXPECT_EQ(Entries(*element), Available(p, TCommandGroup::ElementMenu));

  // Middle: what the main window's Edit, Learn, Search and View menus
  // offer; the rest waits for Edit > Menus, shown to professionals.
  Level(p, "ActMiddle");
  ASSERT_EQ(UserLevel, ulMiddle);
  const int middle = RightClickEntries(p, component, "component_menu_middle");
  EXPECT_GT(middle, 0);
  EXPECT_LT(middle, all);
  // Its keys work on where the level hides an entry: the main window's
  // hidden entries keep theirs too.
  for (const TElementCommandRow& row : ElementCommandTable()) {
    QAction* entry = p.Window->CommandAction(row.Id);
    if (!entry || !InPopup(row.Group, TCommandGroup::ComponentMenu) || !row.Shortcut || (row.Flags & cfShortcutShown) ||
        entry->isVisible() || !CommandAvailability(row.Id, GatherCommandContext(p.Window->Engine())).Visible)
      continue;
    auto* key = p.Window->findChild<QAction*>(QString::fromLatin1(row.Name) + "Key");
    ASSERT_NE(key, nullptr) << row.Name;
    EXPECT_EQ(key->shortcut(), QKeySequence(QString::fromUtf8(row.Shortcut))) << row.Name;
  }
}

}  // namespace
}  // namespace kv
