// The contents report through the tree window's "Save" button: the tree as
// unfolded, line for line, with and without counts and burden figures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "collection/database.h"
#include "contents/contents_fixture.h"
#include "contents/contents_report.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "testing/recording_desktop.h"

namespace kv {
namespace {

// Binary mode keeps the "\r\n" line ends as written, so the tests can compare them. A file that is
// not there gives an empty string, as after a cancelled save.
std::string ReportText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ContentsReport : public ::testing::Test, public testing::TSmallTree {
 protected:
  ContentsReport() {
    windows_.UpdateCaption();
    form_.show();
    QApplication::setActiveWindow(&form_);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
    std::string folder;
    EXPECT_TRUE(S.Db.GetReportsFolder(folder));
    report_ = folder + "/Contents.txt";
    S.Shell.TextFileName = report_;
  }
  // Answers the questions (and that an older report may go) and clicks
  // "Save"; the report's text.
  std::string Save(TModalResult counts, TModalResult burden) {
    S.Box.Answer(counts, "Add descendant counts?");
    S.Box.Answer(burden, "Add burden figures?");
    // Queued only when a file is about to be replaced: the first Save of a test has two answers, a
    // later one three. One too many would stay queued and fail the PendingAnswers check below.
    if (std::filesystem::exists(report_) && !S.Shell.TextFileName.empty()) S.Box.Answer(mrYes, "Overwrite file?");
    QTest::mouseClick(form_.MISave, Qt::LeftButton);
    EXPECT_EQ(S.Box.PendingAnswers(), 0u);
    return ReportText(report_);
  }
  void Unfold(int32_t element) { form_.Engine().Expand(form_.Engine().MakeVisible(element, true), true); }

  // Declared before form_, which refers to the tree window this object owns.
  TContentsWindows windows_{S.Db};
  TContentsForm& form_{windows_.Contents()};
  testing::TRecordingDesktop desktop_;
  std::string report_;
};

TEST_F(ContentsReport, TheTreeAsUnfoldedLineForLine) {
  EXPECT_EQ(Save(mrYes, mrNo), "scratch (7)\r\n") << "nothing unfolded: the root alone";
  EXPECT_EQ(desktop_.Opened, std::vector<std::string>{report_}) << "the report is opened";

  Unfold(1);
  Unfold(Beta);
  Unfold(BetaOne);
  Unfold(Alpha);
  form_.Engine().Expand(form_.Engine().FindNode(Alpha), false);  // folded again: its children are not shown
  // Counts take in folded descendants too: Alpha shows 2 though its children are hidden, and the
  // root's 7 is Alpha with 2, Beta with 2, and Gamma (3 + 3 + 1). Elements without descendants get
  // no figure, and each level indents by two spaces.
  EXPECT_EQ(Save(mrYes, mrNo),
            "scratch (7)\r\n"
            "  Alpha (2)\r\n"
            "  Beta (2)\r\n"
            "    Beta one (1)\r\n"
            "      Beta one deep\r\n"
            "  Gamma\r\n");
  EXPECT_EQ(Save(mrNo, mrNo), "scratch\r\n  Alpha\r\n  Beta\r\n    Beta one\r\n      Beta one deep\r\n  Gamma\r\n");
  EXPECT_TRUE(S.Box.Errors().empty()) << S.Box.Errors().front();
}

TEST_F(ContentsReport, BurdenFiguresAndATotalOfNoBurden) {
  Unfold(1);
  // A collection without burden: every share is "n/a", the report goes on.
  EXPECT_EQ(Save(mrNo, mrYes),
            "scratch (Burden=0 which is n/a)\r\n"
            "  Alpha (Burden=0 which is n/a)\r\n"
            "  Beta (Burden=0 which is n/a)\r\n"
            "  Gamma (Burden=0 which is n/a)\r\n");
  EXPECT_TRUE(S.Box.Errors().empty()) << S.Box.Errors().front();

  // The two fields add up to the collection's total, 1.5 + 0.5 = 2, so the root's share is 2 of 2.
  S.Db.DataRecord.ItemBurden = DoubleToReal48(1.5);
  S.Db.DataRecord.TopicBurden = DoubleToReal48(0.5);
  const std::string text = Save(mrNo, mrYes);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "scratch (Burden=2 which is 100%)")
      << "the root holds the whole collection's burden";
}

// The share is branch / total * 100, so 1.5 of 4 gives 37.5%. A third shows the rounding: three
// decimals for the burden, two for the share. A total of zero gives "n/a" whatever the branch
// holds.
TEST(BurdenFigures, FormatsAndTheShareThatCannotBeComputed) {
  const struct {
    double Branch, Total;
    const char* Text;
  } cases[] = {
      {1.5, 4, " (Burden=1.5 which is 37.5%)"},
      {1.0 / 3, 3, " (Burden=0.333 which is 11.11%)"},
      {0, 2, " (Burden=0 which is 0%)"},
      {0, 0, " (Burden=0 which is n/a)"},
      {1, 0, " (Burden=1 which is n/a)"},
  };
  for (const auto& c : cases) EXPECT_EQ(BurdenText(c.Branch, c.Total), c.Text) << c.Branch << "/" << c.Total;
}

// With no file name to write to, Save still checks that both questions were asked.
TEST_F(ContentsReport, CancelledAndReadOnlyWriteNothing) {
  S.Shell.TextFileName.clear();
  Save(mrNo, mrNo);
  EXPECT_FALSE(std::filesystem::exists(report_));
  S.Shell.TextFileName = report_;
  TAccessModeGuard access(amReadOnly);
  // Brings the button and the action in line with the access mode set above.
  form_.ShowOptions();
  EXPECT_FALSE(form_.MISave->isEnabled());
  EXPECT_FALSE(form_.Action(TContentsCommand::SaveReport)->isEnabled());
}

}  // namespace
}  // namespace kv
