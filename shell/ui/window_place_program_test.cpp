// Where the program's windows stand from one start to the next. Offscreen
// every window is framed at once; run under an X server (QT_QPA_PLATFORM=xcb)
// the window is placed before the window manager frames it, the case that
// moved the element window at each start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "element_window/ui/el_wind_form.h"
#include "shell/ui/main_window_fixture.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::TProgram;

// At the level Beginner, where the collection keeps the element window's
// place: moved once, it stands there at the next two starts.
TEST_F(MainWindow, TheElementWindowKeepsItsPlaceFromStartToStart) {
  ASSERT_EQ(UserLevel, ulBeginner);
  const QPoint placed(120, 160);
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    TProgram p(Settings(), Bus);
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    // A window placed before its frame came is moved again once framed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Window->findChild<QObject*>("kvFramedPlacer") == nullptr; }));
    if (start == 0) {
      p.Window->move(placed);
      QApplication::processEvents();
    }
    EXPECT_EQ(p.Window->pos(), placed);
    EXPECT_TRUE(p.Close());
  }
}

}  // namespace
}  // namespace kv
