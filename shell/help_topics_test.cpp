// Which help source a page comes from, by the help mode and the ages of the
// help files, with the monthly questions; and the about box's picture store.
#include "shell/help_topics.h"

#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <filesystem>

#include "platform/ini_file.h"
#include "shell/about_picture.h"
#include "shell/shell_fixture.h"
#include "testing/recording_desktop.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TShellFixture;

class HelpTopics : public ::testing::Test {
 public:
  void SetUp() override {
    // The files' ages are measured from the system's time.
    TSeamGuard<IClock> system(ClockSeam, nullptr);
    F.Clock.Set(Now());
    ASSERT_TRUE(F.Start());
  }
  // A help file days old (a negative age: none).
  void HelpFile(const fs::path& file, int days) {
    if (days < 0) return;
    TTempFolder::Write(file, "<html></html>");
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24 * days));
  }
  void Files(int chmDays, int htmDays) {
    HelpFile(ProgramFolder() / "bin" / "kvhelp.chm", chmDays);
    HelpFile(ProgramFolder() / "help" / "help" / "index.htm", htmDays);
  }
  std::string Show(const std::string& topic = "guide") {
    Desktop.Opened.clear();
    ShowHelpTopic(F.Shell->Program(), topic);
    return Desktop.Opened.size() == 1 ? Desktop.Opened[0] : "opened " + std::to_string(Desktop.Opened.size());
  }
  int& Mode() { return F.Shell->Program().Settings.HelpMode; }
  TShellFixture F;
  testing::TRecordingDesktop Desktop;
  const std::string Online = std::string(OnlineHelpAddress) + "guide.htm";
};

TEST_F(HelpTopics, WithoutHelpFilesTheOnlinePageIsOfferedOnceAMonth) {
  F.Box.Answer(mrYes, "Do you want to view the requested help page on-line?");
  EXPECT_EQ(Show(), Online);
  ASSERT_EQ(F.Box.Shown().size(), 2u);
  EXPECT_EQ(F.Box.Shown()[0].Text, "You did not install help files");
  EXPECT_EQ(F.Box.Shown()[0].Url, HelpDownloadAddress);
  F.Box.Clear();
  Mode() = hmCompiled;
  EXPECT_EQ(Show(), Online) << "the compiled help falls back on Optimize, which finds nothing installed";
  EXPECT_EQ(F.Box.Informations(), std::vector<std::string>{"Help file not found\r\n" +
                                                           (ProgramFolder() / "bin" / "kvhelp.chm").string()});
  EXPECT_EQ(Mode(), hmOptimize);
}

TEST_F(HelpTopics, TheSourceByModeAndAge) {
  const std::string chm = (ProgramFolder() / "bin" / "kvhelp.chm").string();
  const std::string html = (ProgramFolder() / "help" / "help").string() + "/guide.htm";
  struct Case {
    int mode, chmDays, htmDays;
    std::string opened;
  };
  const Case cases[] = {
      {hmOptimize, 10, 10, chm},    // both fresh: the compiled help wins
      {hmOptimize, 250, 10, html},  // the compiled help is old
      {hmOptimize, 250, 301, Online},
      {hmOptimize, -1, 10, html},
      {hmHtml, 10, 10, html},
      {hmOnline, 10, 10, Online},
      {hmCompiled, 10, 100, chm},
  };
  for (const Case& c : cases) {
    fs::remove_all(ProgramFolder() / "bin" / "kvhelp.chm");
    fs::remove_all(ProgramFolder() / "help");
    Files(c.chmDays, c.htmDays);
    Mode() = c.mode;
    EXPECT_EQ(Show(), c.opened) << c.mode << " " << c.chmDays << " " << c.htmDays;
    EXPECT_EQ(F.Box.Shown().size(), 0u);
  }
}

TEST_F(HelpTopics, OldHtmlHelpAsksAboutTheOnlineHelpAtMostOnceAMonth) {
  Files(-1, 301);
  Mode() = hmHtml;
  const std::string html = (ProgramFolder() / "help" / "help").string() + "/guide.htm";
  F.Box.Answer(mrNo, "Your HTML help is out of date");
  EXPECT_EQ(Show(), html);
  EXPECT_EQ(Show(), html) << "asked again within 30 days";
  EXPECT_EQ(F.Box.PendingAnswers(), 0u);
  F.Shell->Program().Ini().WriteFloat("Help", "Last web query", Now() - 31);
  F.Box.Answer(mrYes, "Do you want to use the on-line help?");
  EXPECT_EQ(Show(), Online);
  EXPECT_EQ(Mode(), hmOnline);
}

TEST_F(HelpTopics, ATopicNameNeverLeavesTheHelpFolder) {
  Files(-1, 10);
  Mode() = hmHtml;
  const std::string folder = (ProgramFolder() / "help" / "help").string() + "/";
  EXPECT_EQ(Show("../../etc/passwd"), folder + "index.htm");
  EXPECT_EQ(Show("hints"), folder + "hints.htm");
}

TEST(AboutPicture, OnePictureOfAnyFormatStoredAndFoundAgain) {
  TTempFolder folder;
  const std::string program = (folder.Path() / "program").string();
  EXPECT_EQ(UserAboutPicture(program), "");
  QImage image(120, 80, QImage::Format_RGB32);
  image.fill(Qt::red);
  const std::string png = (folder.Path() / "mine.png").string(), bmp = (folder.Path() / "mine.BMP").string();
  ASSERT_TRUE(image.save(QString::fromStdString(png)));
  ASSERT_TRUE(image.save(QString::fromStdString(bmp), "BMP"));
  struct Case {
    std::string chosen, stored;
  };
  const Case cases[] = {{bmp, "about.JPG"}, {png, "about.png"}, {"", ""}};
  for (const Case& c : cases) {
    EXPECT_TRUE(StoreAboutPicture(program, c.chosen));
    const std::string found = UserAboutPicture(program);
    EXPECT_EQ(found.empty() ? "" : fs::path(found).filename().string(), c.stored) << c.chosen;
    if (!found.empty()) {
      EXPECT_EQ(QImage(QString::fromStdString(found)).size(), QSize(120, 80));
    }
    EXPECT_LE(std::distance(fs::directory_iterator(fs::path(program) / "bin"), fs::directory_iterator()), 1);
  }
}

TEST(AboutPicture, BoxSizeKeepsItsMinimumAndCentresThePicture) {
  struct Case {
    int w, h;
    bool panel;
    int width, height, left;
  };
  const Case cases[] = {
      {200, 50, true, 360, 140, 76},   // (360 - 200) / 2 - 2 - 2
      {200, 50, false, 230, 90, 11},
      {500, 300, true, 500, 334, 0},   // 300 + 2 * 2 + 30
      {500, 300, false, 500, 300, 0},
  };
  for (const Case& c : cases) {
    const TAboutGeometry g = AboutBoxGeometry(c.w, c.h, c.panel, 30, 2);
    EXPECT_EQ(g.Width, c.width) << c.w;
    EXPECT_EQ(g.Height, c.height) << c.w;
    EXPECT_EQ(g.PictureLeft, c.left) << c.w;
  }
}

}  // namespace
}  // namespace kv
