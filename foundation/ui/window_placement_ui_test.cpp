/*
 * Checks saving and restoring of window placements against real widgets, with the settings held in
 * a fake collection or in the fixture's program settings. Placements are written as
 * "[left,top,width,height]" text, and whatever is stored, the restored window has to end up within
 * the available area of the screen.
 */
#include "foundation/ui/window_placement_ui.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "foundation/window_placement.h"
#include "platform/ini_file.h"
#include "testing/fake_services.h"
#include "testing/placement_fixture.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using WindowPlacementUi = testing::TPlacementFixture;

TEST_F(WindowPlacementUi, SavedWindowComesBackWhereItWas) {
  testing::TFakeCollection collection(tmp / "all", tmp / "all/collection.ini");
  QWidget first;
  first.move(70, 80);
  first.resize(500, 400);
  SaveWindowPlacement(&first, "Element");
  EXPECT_EQ(collection.CollectionIni()->ReadString("Window", "Element", ""), "[70,80,500,400]");

  QWidget second;
  second.resize(300, 300);
  RestoreWindowPlacement(&second, "Element");
  EXPECT_TRUE(second.isVisible());
  EXPECT_EQ(second.pos(), QPoint(70, 80));
  EXPECT_EQ(second.size(), QSize(500, 400));

  // With setWidth false the stored 500 is ignored and the window keeps 320, while the height still
  // comes from the store.
  QWidget keepWidth;
  keepWidth.resize(320, 300);
  RestoreWindowPlacementEx(&keepWidth, "Element", false, true);
  EXPECT_EQ(keepWidth.size(), QSize(320, 400));
}

TEST_F(WindowPlacementUi, NothingStored) {
  // This name has neither a stored placement nor a default, so the restore leaves the window
  // untouched and hidden.
  QWidget urls;
  urls.move(11, 12);
  urls.resize(333, 222);
  RestoreWindowPlacement(&urls, "URL-List");
  EXPECT_FALSE(urls.isVisible());
  EXPECT_EQ(urls.pos(), QPoint(11, 12));
  EXPECT_EQ(urls.size(), QSize(333, 222));

  // No collection open: the default placement, the whole screen, taken
  // within the screen's available area.
  QWidget contents;
  RestoreWindowPlacement(&contents, "Contents");
  const QRect area = contents.screen()->availableGeometry();
  EXPECT_TRUE(area.contains(contents.frameGeometry()));
  EXPECT_EQ(contents.pos(), area.topLeft());
  // The frame counts as part of the window, so it is the frame, not the client area, that fills
  // the available area.
  EXPECT_EQ(contents.frameGeometry().size(), area.size());
}

TEST_F(WindowPlacementUi, StoredPlacementLargerThanTheScreenFitsItsAvailableArea) {
  testing::TFakeCollection collection(tmp / "all", tmp / "all/collection.ini");
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // The first is too large both ways; the others may run past an edge or start beyond it,
  // depending on the size of the screen.
  for (const char* stored : {"[50,50,5000,5000]", "[900,700,600,400]", "[1200,1000,300,200]"}) {
    collection.CollectionIni()->WriteString("Window", "History", stored);
    QWidget history;
    RestoreWindowPlacement(&history, "History");
    EXPECT_TRUE(history.isVisible());
    EXPECT_TRUE(area.contains(history.frameGeometry())) << stored;
  }
}

TEST_F(WindowPlacementUi, StoredPlacementOffTheScreenIsPulledBack) {
  shell.ProgramSettings()->WriteString("Window", "FBrowser", "[-300,10,100,50]");
  QWidget browser;
  RestoreWindowPlacement(&browser, "FBrowser");
  // Left -300 is pulled in to 0 while top 10 already fits and stays; 100 by 50 is raised to the
  // least size, 230 by 150.
  EXPECT_EQ(browser.pos(), QPoint(0, 10));
  EXPECT_EQ(browser.size(), QSize(230, 150));
}

}  // namespace
}  // namespace kv
