// Refusals as a person meets them in the program: an information that says
// what to do, never the error box meant for faults; and the words of the
// windows' titles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "element_window/ui/el_wind_form.h"
#include "shell/ui/main_window_fixture.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::TProgram;

// Ctrl+Shift+Del with the root shown: the root stays, and the person is
// told why in an information.
TEST_F(MainWindow, DeletingTheRootIsRefusedWithAnInformation) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TElWind& w = p.Window->Engine();
  w.GoToElement(1);
  const int32_t elements = p.Db().GetElementCount();
  Box.Clear();
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  QTest::keyClick(p.Window.get(), Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
  EXPECT_EQ(Box.Informations(), std::vector<std::string>{"Cannot delete the root element\r\n"
                                                          "To empty the collection, delete the elements below it"});
  EXPECT_EQ(w.ElementNo, 1);
  EXPECT_FALSE(p.Db().IsDeleted(1));
  EXPECT_EQ(p.Db().GetElementCount(), elements);
}

// View > All on a collection of the root alone: one element, in the
// singular.
TEST_F(MainWindow, ABrowserOfOneElementSaysElement) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  ASSERT_EQ(p.Db().GetElementCount(), 1) << "a new collection holds its root";
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.ClickMenu({"MIView", "MIBrowseAll"});
  TBrowserForm* browser = p.Main.Browsers().CurrentBrowser();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->windowTitle().toStdString(), "Elements (1 element)");
}

}  // namespace
}  // namespace kv
