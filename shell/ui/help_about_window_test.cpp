// The Help menu as a person uses it: the help pages open in the desktop's
// browser from the program's help folder, and the about box shows the
// picture the user chose, again the next time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "foundation/errors.h"
#include "foundation/program_build.h"
#include "foundation/shell_services.h"
#include "platform/paths.h"
#include "shell/about_picture.h"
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
  // Reports, upgrades and mails name the build the about box shows.
  const std::string version = ShellSeam->GetProgramVersion();
  EXPECT_EQ(version, ProgramNameAndBuild());
  ASSERT_TRUE(WithAboutBox(p, [&](TAboutBox& box) {
    EXPECT_NE(version.find("(Build " + box.Version->text().mid(7).toStdString() + ", " +
                           box.Date->text().mid(6).toStdString() + ")"),
              std::string::npos)
        << version;
    EXPECT_TRUE(box.isModal());
    EXPECT_TRUE(box.BottomPanel->isVisible());
    EXPECT_FALSE(box.Label1->isVisible()) << "the built-in picture carries the title";
    // The picture is chosen from the button and from the rest of the bottom
    // panel as from "Choose picture".
    QImage wide(400, 90, QImage::Format_RGB32);
    wide.fill(Qt::green);
    const std::string jpg = (Folder.Path() / "wide.jpg").string();
    ASSERT_TRUE(wide.save(QString::fromStdString(jpg)));
    Files.Accept(jpg);
    QTest::mouseClick(box.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(box.AboutPic->pixmap().size(), QSize(400, 90));
    EXPECT_EQ(box.width(), 400);
    Files.CancelBrowser();
    Box.Answer(mrNo, "Restore the default picture?");
    QTest::mouseClick(box.BottomPanel, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(box.AboutPic->pixmap().size(), QSize(400, 90)) << "No keeps the picture";
    Files.Accept(gif);
    QTest::mouseClick(box.ChangePictureLabel, Qt::LeftButton);
    EXPECT_EQ(box.AboutPic->pixmap().size(), QSize(100, 60));
    EXPECT_EQ(box.width(), 360) << "a narrow picture keeps the box's width";
    EXPECT_FALSE(fs::exists(ProgramFolder() / "bin" / "about.jpg")) << "one picture at a time";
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

TEST_F(HelpMenu, APictureThatCannotBeStoredKeepsTheOldOne) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  QImage image(100, 60, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const std::string mine = (Folder.Path() / "mine.jpg").string();
  ASSERT_TRUE(image.save(QString::fromStdString(mine)));
  const fs::path stored = ProgramFolder() / "bin" / "about.jpg";
  // A picture whose file went away after the choice, and a bitmap that is
  // none: either fails, and the picture there was stays.
  const std::string vanished = (Folder.Path() / "vanished.png").string();
  const std::string broken = (Folder.Path() / "broken.bmp").string();
  TTempFolder::Write(broken, "not a bitmap");
  ASSERT_TRUE(WithAboutBox(p, [&](TAboutBox& box) {
    Files.Accept(mine);
    QTest::mouseClick(box.ChangePictureLabel, Qt::LeftButton);
    ASSERT_TRUE(fs::exists(stored));
    for (const std::string& chosen : {vanished, broken}) {
      const size_t errors = Box.Errors().size();
      Files.Accept(chosen);
      QTest::mouseClick(box.ChangePictureLabel, Qt::LeftButton);
      EXPECT_EQ(Box.Errors().size(), errors + 1) << chosen;
      EXPECT_TRUE(fs::exists(stored)) << chosen;
      EXPECT_EQ(box.AboutPic->pixmap().size(), QSize(100, 60)) << chosen;
    }
  }));
  EXPECT_EQ(UserAboutPicture(ProgramFolder().string()), stored.string());
  ASSERT_TRUE(WithAboutBox(p, [&](TAboutBox& box) {
    EXPECT_EQ(box.AboutPic->pixmap().size(), QSize(100, 60)) << "the old picture is shown again";
  }));
}

TEST_F(HelpMenu, TheSplashScreenIsDrawnAgainWhenAMessageBoxCloses) {
  TProgram p(Settings(), Bus);
  p.Start();
  // Counts the paintings of the splash screen.
  struct TPaints : QObject {
    int Count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++Count;
      return false;
    }
  } paints;
  {
    TAboutBox splash(true);
    splash.show();
    QApplication::processEvents();
    splash.installEventFilter(&paints);
    // A question while the program starts: the box is drawn whole at once,
    // before any event of the window system is seen.
    ShowInformation("This collection can only be read");
    EXPECT_GT(paints.Count, 0);
    splash.hide();
    paints.Count = 0;
    ShowInformation("Another message");
    EXPECT_EQ(paints.Count, 0) << "a box no longer shown is not drawn";
  }
  ShowInformation("After the start");
}

}  // namespace
}  // namespace kv
