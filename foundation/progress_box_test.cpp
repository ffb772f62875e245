/*
 * Exercises the progress box and the report file with their surroundings replaced: a temporary
 * folder serves as the collection, the clock is moved by hand, and dialogs and the progress view
 * are scripted. The fixture's tests run an operation and then look at the last display the view
 * received, at the dialogs shown or at the report read back from disk. Where the footer matters
 * the box lives in an inner block or is finished by hand, because it has to end before
 * CloseReportFile is called.
 */
#include "foundation/progress_box.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "foundation/clock.h"
#include "foundation/collection_info.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_progress.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TScriptedMessageBox;
using testing::TScriptedProgress;

// An empty base stands for no open collection, which is how the failure of the reports folder is
// brought about.
class TTempCollection final : public ICollectionInfo {
 public:
  explicit TTempCollection(std::string base) : base_(std::move(base)) {}
  bool CollectionOpen() override { return !base_.empty(); }
  std::string CollectionPath() override { return base_; }

 private:
  std::string base_;
};

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The file's lines, split at CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(text.substr(start, at - start));
  }
  // A rest without CR LF counts as a line, but a text ending in CR LF adds no empty one:
  // "a\r\n\r\nb" gives three lines, the middle one empty.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

class ProgressBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_ / "coll"); }
  // The report file is global state: one left open by a failed test would make the next
  // OpenReportFile refuse. This runs while the seams are still replaced.
  void TearDown() override { CloseReportFile(false); }
  std::string Report(const char* name) const { return (dir_ / "coll" / "reports" / (std::string(name) + ".txt")).string(); }

  // The order matters: dir_ is built from folder_, and each guard follows the object it points to,
  // so it is destroyed before that object.
  TTempFolder folder_;
  fs::path dir_ = folder_.Path();
  TTempCollection collection_{(dir_ / "coll").string()};
  TSeamGuard<ICollectionInfo> collectionGuard_{CollectionInfoSeam, &collection_};
  TFixedClock clock_{EncodeDate(2024, 5, 6) + EncodeTime(10, 0, 0, 0)};
  TSeamGuard<IClock> clockGuard_{ClockSeam, &clock_};
  TScriptedMessageBox box_;
  TScriptedProgress progress_;
};

// The bug report about 5 of 0 is meant to come back to the open box as its first error, so the
// test also checks that path. DebugMode is global and is set back.
TEST_F(ProgressBoxTest, TotalZeroSearchesAndShowDoneRaisesTheTotal) {
  DebugMode = true;
  {
    TProgressBox box;
    box.Start("Copying", 0);
    EXPECT_EQ(progress_.Last().Total, "Searching");
    EXPECT_EQ(progress_.Last().Fraction, 0);
    EXPECT_EQ(progress_.Last().ReportText, " Copying");
    box.ShowDone(5);
    EXPECT_EQ(box.Total(), 5);
    EXPECT_EQ(progress_.Last().Total, "5");
    EXPECT_EQ(progress_.Last().Passed, "5");
    EXPECT_EQ(progress_.Last().ToDo, "      0");
    EXPECT_EQ(progress_.Last().PercentText, "100%");
    // The open main box takes the report into its own log.
    EXPECT_EQ(box.ErrorCount(), 1);
    EXPECT_NE(box.LastMessage().find("Done>TotalItems in TProgressBox.ShowDone: 5>0"), std::string::npos);
  }
  DebugMode = false;
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(ProgressBoxTest, TimesAndBar) {
  TProgressBox box;
  box.Start("Verifying", 10);
  clock_.AdvanceMs(60 * 1000);
  box.ShowDone(2);
  // One minute for 2 of 10 units projects to 60 * 10 / 2 = 300 seconds, of which 240 are left.
  EXPECT_EQ(progress_.Last().TimePassed, "00:01:00");
  EXPECT_EQ(progress_.Last().TimeExpected, "00:05:00");
  EXPECT_EQ(progress_.Last().TimeLeft, "00:04:00");
  EXPECT_EQ(progress_.Last().Fraction, 0.2);
  EXPECT_EQ(progress_.Last().PercentText, "20%");
  // The minute already passed is taken off, so the clock stands at 9 hours; with 3 of 10 done that
  // projects to 9 * 10 / 3 = 30 hours, 21 of them to come.
  clock_.AdvanceMs(int64_t{9} * 3600 * 1000 - 60 * 1000);  // 9 hours in all
  box.ShowIncrement(1);
  EXPECT_EQ(progress_.Last().TimeExpected, "30:00:00");  // whole hours past a day
  EXPECT_EQ(progress_.Last().TimeLeft, "21:00:00");
}

TEST_F(ProgressBoxTest, BreakStaysTrueOnceCancelled) {
  progress_.CancelAfterPolls(2);
  TProgressBox box;
  box.Start("Searching", 100);
  EXPECT_FALSE(progress_.Last().CancelEnabled);
  EXPECT_FALSE(box.Break());
  EXPECT_TRUE(progress_.Last().CancelEnabled);
  EXPECT_FALSE(box.Break());
  EXPECT_TRUE(box.Break());
  EXPECT_TRUE(box.Break());  // without looking at the input again
  // Four calls of Break but three polls: the last call returns before it reaches the view.
  EXPECT_EQ(progress_.Polls(), 3);
  EXPECT_TRUE(box.Cancelled());
}

TEST_F(ProgressBoxTest, NestedBoxesCascade) {
  const int before = OpenProgressBoxes;
  TProgressBox outer;
  outer.Start("Outer", 1);
  {
    TProgressBox inner(false);
    inner.Start("Inner", 1);
    EXPECT_EQ(OpenProgressBoxes, before + 2);
    // A private box leaves the outer one in place, so errors still go to the outer box.
    EXPECT_EQ(ProgressBox, &outer);
  }
  EXPECT_EQ(OpenProgressBoxes, before + 1);
  ASSERT_EQ(progress_.Views().size(), 2u);
  // Each view was given the number of open boxes less one at its Start.
  EXPECT_EQ(progress_.Views()[1]->Cascade, progress_.Views()[0]->Cascade + 1);
}

TEST_F(ProgressBoxTest, ReportHoldsNumberedErrorsAndTheSummary) {
  struct TVersionedShell final : TNoShell {
    std::string GetProgramVersion() override { return "Kelvandor 9.9 test"; }
  } shell;
  TSeamGuard<IShellServices> shellGuard(ShellSeam, &shell);
  const struct {
    int errors;
    bool cancel;
    const char* summary;
  } cases[] = {
      {0, false, "NO ERRORS"},
      {1, false, "ONE ERROR"},
      {3, false, "3 ERRORS"},
      {2, true, "2 ERRORS PRIOR TO INTERRUPTION"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(OpenReportFile("verify", false));
    {
      TProgressBox box;
      box.Start("Verifying collection", 10);
      box.AddMessage("Checking records", false);
      // The line break inside the message makes every error take three lines: the heading with the
      // number, the text and "Repaired".
      for (int i = 1; i <= c.errors; ++i) box.AddMessage("Bad record #" + std::to_string(i) + "\r\nRepaired", true);
      if (c.cancel) {
        progress_.CancelAfterPolls(0);
        EXPECT_TRUE(box.Break());
      }
      clock_.AdvanceMs(3000);
    }
    CloseReportFile(false);
    const auto lines = Lines(ReadText(Report("verify")));
    SCOPED_TRACE(c.summary);
    // Guards the fixed indexes 0 to 6 and those counted from the end.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Kelvandor Report");
    EXPECT_EQ(lines[1], "   Activity: Verifying collection");
    EXPECT_EQ(lines[2], "   Collection: " + (dir_ / "coll").string());
    EXPECT_EQ(lines[3].rfind("   Date: ", 0), 0u);
    EXPECT_EQ(lines[4], "   Kelvandor 9.9 test");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "Checking records");
    const std::string rule(22, '+');
    for (int i = 1; i <= c.errors; ++i) {
      EXPECT_EQ(lines[7 + 3 * (i - 1)], rule + "    ERROR #" + std::to_string(i) + "   " + rule);
      EXPECT_EQ(lines[8 + 3 * (i - 1)], "   Bad record #" + std::to_string(i));
      EXPECT_EQ(lines[9 + 3 * (i - 1)], "Repaired");
    }
    const size_t n = lines.size();
    // The end is read backwards, as the number of error lines varies: closing rule, blank,
    // summary, blank, footer.
    EXPECT_EQ(lines[n - 1], std::string(60, '_'));
    EXPECT_EQ(lines[n - 2], "");
    EXPECT_EQ(lines[n - 3], c.summary);
    const std::string footer = lines[n - 5];
    const std::string start = c.cancel ? "PROCESS INTERRUPTED AT " : "Process completed at ";
    const std::string middle = c.cancel ? " AFTER 00:00:03 sec (" : " in 00:00:03 sec (";
    EXPECT_EQ(footer.rfind(start, 0), 0u) << footer;
    EXPECT_NE(footer.find(middle), std::string::npos) << footer;
    progress_.CancelAfterPolls(-1);
  }
  EXPECT_TRUE(box_.Texts().empty());
}

TEST_F(ProgressBoxTest, PrivateBoxLogsOnlyWhenAskedTo) {
  ASSERT_TRUE(OpenReportFile("copy", false));
  {
    TProgressBox main;
    main.Start("Main", 1);
    TProgressBox quiet(false);
    quiet.Start("Quiet", 1);
    quiet.AddMessage("quiet error", true);
    EXPECT_EQ(quiet.ErrorCount(), 1);
    TProgressBox loud(false);
    loud.SetLogAlways(true);
    loud.Start("Loud", 1);
    loud.AddMessage("loud message", false);
    loud.AddMessage("loud error", true);
    // Finished by hand while the main box goes on, so that the footer lands ahead of "main error".
    loud.Finish();
    main.AddMessage("main error", true);
  }
  CloseReportFile(false);
  const std::string text = ReadText(Report("copy"));
  // The logging private box closes its part with a footer and its summary.
  const size_t loudAt = text.find("Activity: Loud"), mainErrorAt = text.find("main error");
  ASSERT_LT(loudAt, mainErrorAt);
  const std::string loudPart = text.substr(loudAt, mainErrorAt - loudAt);
  EXPECT_NE(loudPart.find("Process completed at"), std::string::npos) << loudPart;
  EXPECT_NE(loudPart.find("ONE ERROR"), std::string::npos) << loudPart;
  EXPECT_EQ(text.find("quiet error"), std::string::npos);
  EXPECT_EQ(text.find("Activity: Quiet"), std::string::npos);
  EXPECT_NE(text.find("loud message"), std::string::npos);
  // The main box numbers its own errors: the errors of the two private boxes do not move its count
  // from 1.
  EXPECT_NE(text.find("ERROR #1   ++++++++++++++++++++++\r\n   main error"), std::string::npos);
}

TEST_F(ProgressBoxTest, OpenReportFileAppendsOverwritesOrGivesUp) {
  ASSERT_TRUE(OpenReportFile("log", true));  // no file yet: nothing asked
  WriteReportLine("first");
  CloseReportFile(false);
  EXPECT_TRUE(ReportFileName.empty());

  box_.Answer(mrYes, "Append report messages to earlier report?\r\nFile=" + Report("log"));
  ASSERT_TRUE(OpenReportFile("log", true));
  WriteReportLine("second");
  CloseReportFile(false);
  const std::string rule60 = std::string(60, '_');
  // Appending keeps the first report with its closing rule and opens the new part with a rule of
  // equal signs.
  EXPECT_EQ(ReadText(Report("log")),
            "first\r\n" + rule60 + "\r\n" + std::string(60, '=') + "\r\nsecond\r\n" + rule60 + "\r\n");

  box_.Answer(mrNo);
  ASSERT_TRUE(OpenReportFile("log", true));
  WriteReportLine("third");
  CloseReportFile(false);
  EXPECT_EQ(ReadText(Report("log")), "third\r\n" + rule60 + "\r\n");

  box_.Answer(mrCancel);
  EXPECT_FALSE(OpenReportFile("log", true));
  EXPECT_FALSE(ReportToFile);
  EXPECT_EQ(ReadText(Report("log")), "third\r\n" + rule60 + "\r\n");
  EXPECT_EQ(box_.PendingAnswers(), 0u);

  ASSERT_TRUE(OpenReportFile("log", false));
  EXPECT_FALSE(OpenReportFile("other", false));
  CloseReportFile(false);
  // With a report file open the error goes into it.
  EXPECT_NE(ReadText(Report("log")).find("ReportToFile is true at OpenReportFile"), std::string::npos);
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(ProgressBoxTest, ReportFileFailuresAreReported) {
  WriteReportLine("Bug: lost");
  TTempCollection none("");
  {
    TSeamGuard<ICollectionInfo> guard(CollectionInfoSeam, &none);
    EXPECT_FALSE(OpenReportFile("x", false));
  }
  // A plain file takes the name of the reports folder, so the folder cannot be made unless the
  // user allows its deletion; the answer No keeps it.
  std::ofstream(dir_ / "coll" / "reports") << "a file in the way";
  box_.Answer(mrNo, "Delete obstructing file:");
  EXPECT_FALSE(OpenReportFile("x", false));
  EXPECT_FALSE(ReportToFile);
  EXPECT_EQ(ReadText(dir_ / "coll" / "reports"), "a file in the way");
  const auto errors = box_.Errors();
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "Bug: lost\r\nWarning! Error not stored in report file");
  // No folder is named here, because finding it was what failed.
  EXPECT_EQ(errors[1].rfind("Cannot set up report file: ", 0), 0u);
  // errors[2] is raised between the two set-up failures, while the second call tries to make the
  // folder; only the count covers it.
  EXPECT_EQ(errors[3].rfind("Cannot set up report file: " + (dir_ / "coll" / "reports").string(), 0), 0u);
}

TEST_F(ProgressBoxTest, ReportTextIsOneShortLine) {
  TProgressBox box;
  const struct {
    std::string message;
    std::string shown;
  } cases[] = {
      {"\r\n  Copying\r\nfile\n  \r\n", " Copying|file"},
      {"", " "},
  };
  for (const auto& c : cases) {
    box.SetReportText(c.message);
    EXPECT_EQ(progress_.Last().ReportText, c.shown);
  }
  box.SetReportText(std::string(130, 'x'));
  const std::string shown = progress_.Last().ReportText;
  EXPECT_LE(shown.size(), 1u + 120u);
  EXPECT_EQ(shown.rfind(" xxxx", 0), 0u);
  EXPECT_EQ(shown.substr(shown.size() - 4), " ...");
}

TEST_F(ProgressBoxTest, ErrorCounterAndItsRelabelling) {
  TProgressBox box;
  box.AddMessage("one", true);
  box.AddMessage("note", false);
  EXPECT_EQ(box.ErrorCount(), 1);
  EXPECT_EQ(box.LastMessage(), "note");
  EXPECT_EQ(progress_.Last().CountValue, "1");
  box.SetCounter("Files:", 7);
  box.AddMessage("two", true);
  box.ShowDone(0);
  EXPECT_EQ(box.ErrorCount(), 2);
  EXPECT_EQ(progress_.Last().CountCaption, "Files:");
  // Two errors are counted, but neither AddMessage nor ShowDone writes over the value under a
  // caption without "error".
  EXPECT_EQ(progress_.Last().CountValue, "7");
}

TEST_F(ProgressBoxTest, WindowAppearsAndGoesUnderTheDeactivationLock) {
  // Each lock and unlock notes whether the window was shown and still open.
  struct TLockLog final : TNoElementWindow {
    const TScriptedProgress* progress = nullptr;
    std::vector<std::string> events;
    // Reads the newest view at the moment of each call, so the events tell what had happened to
    // the window by then. A cascade below 0 means Show has not been called.
    void Note(const char* what) {
      const auto& view = *progress->Views().back();
      events.push_back(std::string(what) + (view.Cascade >= 0 ? " shown" : "") + (view.Closed ? " closed" : ""));
    }
    void LockDeactivation(bool, bool& setByMe) override {
      Note("lock");
      setByMe = true;
    }
    // The flag set in LockDeactivation has to come back here; "unlock foreign" would show that it
    // was lost.
    void UnlockDeactivation(bool setByMe) override { Note(setByMe ? "unlock" : "unlock foreign"); }
  } window;
  window.progress = &progress_;
  TSeamGuard<IElementWindowServices> windowGuard(ElementWindowSeam, &window);
  ASSERT_TRUE(OpenReportFile("finish", false));
  const int before = OpenProgressBoxes;
  {
    TProgressBox box;
    box.Start("Sorting", 4);
    EXPECT_EQ(window.events, (std::vector<std::string>{"lock", "unlock shown"}));
    box.Finish();
    // The window is still up when the second lock is taken and closed before it is released.
    EXPECT_EQ(window.events, (std::vector<std::string>{"lock", "unlock shown", "lock shown", "unlock shown closed"}));
    EXPECT_EQ(ProgressBox, nullptr);
    EXPECT_EQ(OpenProgressBoxes, before);
    box.AddMessage("after the end", false);  // no longer the main box: not logged
  }
  EXPECT_EQ(window.events.size(), 4u);  // the destructor does not finish twice
  CloseReportFile(false);
  const std::string report = ReadText(Report("finish"));
  EXPECT_EQ(report.find("after the end"), std::string::npos);
  size_t footers = 0;
  for (size_t at = 0; (at = report.find("NO ERRORS", at)) != std::string::npos; ++at) ++footers;
  EXPECT_EQ(footers, 1u);
}

TEST(ProgressBoxHeadless, ErrorCountStopsAt65535AndNothingCancels) {
  // Without the fixture no scripted view is installed, and a private box never enters ProgressBox.
  TProgressBox box(false);
  // Five more than the ceiling.
  for (int i = 0; i < 65540; ++i) box.AddMessage("e", true);
  EXPECT_EQ(box.ErrorCount(), 65535);
  EXPECT_FALSE(box.Break());
  EXPECT_EQ(ProgressBox, nullptr);
}

}  // namespace
}  // namespace kv
