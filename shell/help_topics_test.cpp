// Which help source a page comes from, by the help mode and the ages of the
// help files, with the monthly questions; and the about box's picture store.
#include "shell/help_topics.h"

#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ini_file.h"
#include "shell/about_picture.h"
#include "shell/shell_fixture.h"
#include "testing/recording_desktop.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TShellFixture;

// Each test sets the help mode and lays out help files of chosen ages, then looks at what the
// recording desktop was asked to open.
class HelpTopics : public ::testing::Test {
 public:
  void SetUp() override {
    // The files' ages are measured from the system's time.
    TSeamGuard<IClock> system(ClockSeam, nullptr);
    // With the clock seam emptied, Now() gives the system's time, and the fixture's clock takes it
    // over. Otherwise the files' dates would be measured against an unrelated day.
    F.Clock.Set(Now());
    ASSERT_TRUE(F.Start());
  }
  // A help file days old (a negative age: none).
  void HelpFile(const fs::path& file, int days) {
    // Leaving the file out is enough, because Files() has removed the earlier ones.
    if (days < 0) return;
    TTempFolder::Write(file, "<html></html>");
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24 * days));
  }
  // Clears both sources before writing, so no file of an earlier case remains. Only the date of
  // index.htm counts for the choice; guide.htm just has to exist.
  void Files(int chmDays, int htmDays) {
    fs::remove_all(ProgramFolder() / "bin" / "kvhelp.chm");
    fs::remove_all(ProgramFolder() / "help");
    HelpFile(Chm(), chmDays);
    HelpFile(ProgramFolder() / "help" / "help" / "index.htm", htmDays);
    HelpFile(ProgramFolder() / "help" / "help" / "guide.htm", htmDays);
  }
  std::string Show(const std::string& topic = "guide") {
    Desktop.Opened.clear();
    ShowHelpTopic(F.Shell->Program(), topic);
    // When not exactly one file was opened, the count comes back as text, so a failed comparison
    // shows it.
    return Desktop.Opened.size() == 1 ? Desktop.Opened[0] : "opened " + std::to_string(Desktop.Opened.size());
  }
  static std::string Chm() { return (ProgramFolder() / "bin" / "kvhelp.chm").string(); }
  static std::string Page(const char* name) { return HelpPagesFolder() + name + ".htm"; }
  // A reference to the live setting: ShowHelpTopic writes its fallback or the user's choice into
  // it, and the tests read that back.
  int& Mode() { return F.Shell->Program().Settings.HelpMode; }
  TShellFixture F;
  testing::TRecordingDesktop Desktop;
};

TEST_F(HelpTopics, WithoutHelpFilesNothingOpensAndTheMessageSaysWhereTheyBelong) {
  // With both dates missing, every mode ends at the same early return, before a fallback or a
  // question.
  for (int mode : {hmCompiled, hmHtml, hmOnline, hmOptimize}) {
    Mode() = mode;
    F.Box.Clear();
    EXPECT_EQ(Show(), "opened 0") << mode;
    EXPECT_EQ(F.Box.Informations(), std::vector<std::string>{"You did not install help files\r\n" + HelpPagesFolder()});
  }
}

TEST_F(HelpTopics, TheSourceByModeAndAgeNeverTheWeb) {
  struct Case {
    int mode, chmDays, htmDays;
    std::string opened;
  };
  // Optimize takes pages younger than 300 days, then lets a compiled file younger than 200
  // override them. With 250 and 301 days neither limit is met, so the starting choice stands: the
  // pages if there are any, else the compiled file. In the last case the pages are older than the
  // compiled file, so no question comes up.
  const Case cases[] = {
      {hmOptimize, 10, 10, Chm()},  // both fresh: the compiled help wins
      {hmOptimize, 250, 10, Page("guide")},  // the compiled help is old
      {hmOptimize, 250, 301, Page("guide")},  // both old: the shipped pages, not the web
      {hmOptimize, 250, -1, Chm()},
      {hmOptimize, -1, 10, Page("guide")},
      {hmHtml, 10, 10, Page("guide")},
      {hmOnline, 10, 10, Page("guide")},  // the program's help is the shipped one
      {hmOnline, 10, -1, Chm()},
      {hmCompiled, 10, 100, Chm()},
  };
  for (const Case& c : cases) {
    Files(c.chmDays, c.htmDays);
    Mode() = c.mode;
    EXPECT_EQ(Show(), c.opened) << c.mode << " " << c.chmDays << " " << c.htmDays;
    EXPECT_EQ(F.Box.Shown().size(), 0u);
  }
}

TEST_F(HelpTopics, AMissingSourceFallsBackOnceAndNewerPagesAreOfferedOnceAMonth) {
  // The compiled file is missing, so the mode becomes Optimize within the same call, and pages 10
  // days old are under its limit.
  Files(-1, 10);
  Mode() = hmCompiled;
  EXPECT_EQ(Show(), Page("guide"));
  EXPECT_EQ(F.Box.Informations(), std::vector<std::string>{"Help file not found\r\n" + Chm()});
  EXPECT_EQ(Mode(), hmOptimize);

  // The pages are 240 days newer, more than the 200 needed, and no earlier question is recorded,
  // so it is asked.
  Files(250, 10);
  Mode() = hmCompiled;
  F.Box.Answer(mrNo, "Your HTML help is more up-to-date");
  EXPECT_EQ(Show(), Chm());
  // The refusal stored the current time, so the second call finds 0 days passed and opens the
  // compiled file without asking.
  EXPECT_EQ(Show(), Chm()) << "asked again within 30 days";
  EXPECT_EQ(F.Box.PendingAnswers(), 0u);
  // Moves the recorded question 31 days back, just past the limit of 30, so it is asked again.
  F.Shell->Program().Ini().WriteFloat("Help", "Last HTM query", Now() - 31);
  F.Box.Answer(mrYes, "Do you want to use it?");
  EXPECT_EQ(Show(), Page("guide"));
  EXPECT_EQ(Mode(), hmHtml);
}

TEST_F(HelpTopics, ATopicNameNeverLeavesTheHelpFolderAndAMissingPageIsTheContents) {
  Files(-1, 10);
  Mode() = hmHtml;
  // The dots and slashes fail the name check, so the topic becomes index before a path is built
  // from it.
  EXPECT_EQ(Show("../../etc/passwd"), Page("index"));
  EXPECT_EQ(Show("guide"), Page("guide"));
  // This name passes the check, but there is no such page, so the later test for the file falls
  // back to index.
  EXPECT_EQ(Show("nosuchpage"), Page("index"));
}

// The pages shipped beside the program: every topic the program opens has
// one, of its own words, and every link between them leads to a page.
TEST(ShippedHelp, EveryTopicTheProgramOpensHasAPageAndEveryLinkLeadsToOne) {
  // Reads the pages of the real program folder, not those a fixture writes.
  const fs::path pages = DefaultProgramFolder() / "help" / "help";
  ASSERT_TRUE(fs::is_directory(pages)) << pages;
  const auto read = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The Help menu, the windows' and dialogs' Help, the message boxes' links
  // and the about box.
  const char* topics[] = {"help",     "guide",   "index",      "hints",    "helpmenu", "faq",
                          "options",  "analysis", "categs",    "statistics", "recoveropt", "postpone",
                          "elparam",  "errors",  "locked",     "versions", "contributors"};
  for (const char* topic : topics) {
    // A missing page reads as an empty string and so fails at the heading check.
    const std::string page = read(pages / (std::string(topic) + ".htm"));
    EXPECT_NE(page.find("<h1>"), std::string::npos) << topic;
    EXPECT_GT(page.size(), 300u) << topic << ": a page says something";
    EXPECT_EQ(page.find("http"), std::string::npos) << topic << ": no page leads to the web";
  }
  for (const auto& entry : fs::directory_iterator(pages)) {
    const std::string page = read(entry.path());
    for (size_t at = page.find("href=\""); at != std::string::npos; at = page.find("href=\"", at + 1)) {
      // The search text is six characters long, so the target starts at at + 6 and ends before the
      // closing quote. A link to guide.htm#top is cut to guide.htm; one to a place in its own page
      // leaves nothing and resolves to the folder, which exists.
      const size_t from = at + 6, to = page.find('"', from);
      std::string target = page.substr(from, to - from);
      target = target.substr(0, target.find('#'));
      EXPECT_TRUE(fs::exists(pages / target)) << entry.path().filename() << " links to " << target;
    }
  }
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
  // The order matters: the PNG has to replace the stored about.JPG, and the empty choice has to
  // remove the PNG. The upper-case BMP extension must be accepted too.
  const Case cases[] = {{bmp, "about.JPG"}, {png, "about.png"}, {"", ""}};
  for (const Case& c : cases) {
    EXPECT_TRUE(StoreAboutPicture(program, c.chosen));
    const std::string found = UserAboutPicture(program);
    EXPECT_EQ(found.empty() ? "" : fs::path(found).filename().string(), c.stored) << c.chosen;
    if (!found.empty()) {
      EXPECT_EQ(QImage(QString::fromStdString(found)).size(), QSize(120, 80));
    }
    // One file at most may remain in bin, so storing a picture must also delete one kept under
    // another extension.
    EXPECT_LE(std::distance(fs::directory_iterator(fs::path(program) / "bin"), fs::directory_iterator()), 1);
  }
}

TEST(AboutPicture, BoxSizeKeepsItsMinimumAndCentresThePicture) {
  struct Case {
    int w, h;
    bool panel;
    int width, height, left;
  };
  // With the panel, 50 + 2 * 2 + 30 is 84, so the minimum height of 140 holds. Without it the
  // second case gives (230 - 200) / 2 - 2 - 2 = 11. A picture 500 wide sets the width itself, and
  // its left edge stays at 0 instead of going negative.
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
