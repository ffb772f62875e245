// The Help menu as a person uses it: the help pages open in the desktop's
// browser from the program's help folder, and the about box shows the
// picture the user chose, again the next time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/paths.h"
#include "shell/help_topics.h"
#include "shell/ui/about_box.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/recording_desktop.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::Screenshot;
using testing::TProgram;
namespace fs = std::filesystem;

class HelpMenu : public MainWindow {
 public:
  // Acts on the about box once it is up, then closes it.
  bool WithAboutBox(TProgram& p, std::function<void(TAboutBox&)> act) {
    return testing::WithModalDialog<TAboutBox>([&] { p.ClickMenu({"MIHelpMenu", "MIAbout"}); }, act);
  }
  testing::TRecordingDesktop Desktop;
};

// With the help system as a new program has it, every entry of the Help
// menu, F1 and the about box's contributors open a page shipped with the
// program; nothing leads to an address on the web.
TEST_F(HelpMenu, EveryHelpEntryOpensAShippedPage) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  const std::string pages = testing::InstallShippedHelp();
  ASSERT_EQ(p.Main.Shell().Program().Settings.HelpMode, hmOnline) << "the default";
  struct Entry {
    std::vector<const char*> path;
    const char* page;
  };
  const Entry entries[] = {
      {{"MIHelpMenu", "MIFrontPage"}, "help"},          {{"MIHelpMenu", "MIHelpGuide"}, "guide"},
      {{"MIHelpMenu", "MIHelpContents"}, "index"},      {{"MIHelpMenu", "MIHintsAndTips"}, "hints"},
      {{"MIHelpMenu", "MIHelpContext"}, "helpmenu"},    {{"MIHelpMenu", "MIFAQHelp"}, "faq"},
      {{"MIHelpMenu", "MIWeb", "MIInternetHelp"}, "index"}, {{"MIHelpMenu", "MIWeb", "MIFAQ"}, "faq"},
  };
  for (const Entry& e : entries) {
    Desktop.Opened.clear();
    if (e.path.size() == 2) p.ClickMenu({e.path[0], e.path[1]});
    else p.ClickMenu({e.path[0], e.path[1], e.path[2]});
    EXPECT_EQ(Desktop.Opened, std::vector<std::string>{pages + e.page + ".htm"}) << e.path.back();
  }
  Desktop.Opened.clear();
  p.Key(Qt::Key_F1, Qt::NoModifier);
  EXPECT_EQ(Desktop.Opened, std::vector<std::string>{pages + "helpmenu.htm"}) << "F1";

  // About > Contributions > the contributors' page.
  Desktop.Opened.clear();
  ASSERT_TRUE(WithAboutBox(p, [&](TAboutBox& box) {
    QTimer::singleShot(50, &box, [] {
      QWidget* contributions = QApplication::activeModalWidget();
      ASSERT_TRUE(contributions && contributions->objectName() == "Contributions");
      auto* page = contributions->findChild<QPushButton*>("Label2");
      ASSERT_NE(page, nullptr);
      QTest::mouseClick(page, Qt::LeftButton);
      contributions->close();
    });
    QTest::mouseClick(box.ContributionsButton, Qt::LeftButton);
  }));
  EXPECT_EQ(Desktop.Opened, std::vector<std::string>{pages + "contributors.htm"});
  EXPECT_EQ(Box.Texts(), std::vector<std::string>{});
}

TEST_F(HelpMenu, AboutBoxShowsTheChosenPictureAgain) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  QImage image(100, 60, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const std::string gif = (Folder.Path() / "mine.png").string();
  ASSERT_TRUE(image.save(QString::fromStdString(gif)));
  ASSERT_TRUE(WithAboutBox(p, [&](TAboutBox& box) {
    EXPECT_TRUE(box.isModal());
    EXPECT_TRUE(box.BottomPanel->isVisible());
    EXPECT_FALSE(box.Label1->isVisible()) << "the built-in picture carries the title";
    Files.Accept(gif);
    QTest::mouseClick(box.ChangePictureLabel, Qt::LeftButton);
    EXPECT_EQ(box.AboutPic->pixmap().size(), QSize(100, 60));
    EXPECT_EQ(box.width(), 360) << "a narrow picture keeps the box's width";
    Screenshot(box, "about_box");
  }));
  EXPECT_TRUE(fs::exists(ProgramFolder() / "bin" / "about.png"));
  ASSERT_TRUE(WithAboutBox(p, [&](TAboutBox& box) {
    EXPECT_EQ(box.AboutPic->pixmap().size(), QSize(100, 60)) << "shown again";
    // No file chosen: the built-in picture comes back after Yes.
    Files.CancelBrowser();
    Box.Answer(mrYes, "Restore the default picture?");
    QTest::mouseClick(box.ChangePictureLabel, Qt::LeftButton);
  }));
  EXPECT_FALSE(fs::exists(ProgramFolder() / "bin" / "about.png"));
}

}  // namespace
}  // namespace kv
