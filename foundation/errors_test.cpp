/*
 * Checks where messages end up, what a fatal error leaves on disk, and how typed numbers and
 * ranges are read. Scripted boxes, a fake shell and a fake collection, declared as locals or
 * fixture members, take the place of the real services for the length of a test. Answers and
 * inputs are queued before the call that asks for them, and the recorded boxes are inspected
 * afterwards. DebugMode, ReportToFile and the program folder are shared by the whole process, so a
 * test that changes one sets it back before it ends.
 */
#include "foundation/errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/progress_box.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "testing/fake_services.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using testing::TFakeCollection;
using testing::TFakeShell;
using testing::TScriptedMessageBox;

// A box whose display fails, as a broken window would.
class TBrokenBox final : public IMessageBox {
 public:
  // Texts that reached the fallback, in call order.
  std::vector<std::string> Plain;
  TModalResult Show(const TMsgRequest&) override { throw std::runtime_error("no display"); }
  TModalResult Confirm(const std::string&, unsigned) override { throw std::runtime_error("no display"); }
  void PlainMessage(const std::string& text) override { Plain.push_back(text); }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
};

// The progress box comes first in the routing, so none of the three messages reaches the scripted
// box, and without a box there is no splash repaint to count.
TEST(ErrorRouting, ProgressBoxTakesEveryMessageAndNoBoxIsShown) {
  TScriptedMessageBox box;
  TFakeShell shell;
  TProgressBox progress;
  ShowError("Cannot read element #5");
  ShowExceptionError("Cannot write", std::runtime_error("disk full"));
  ShowInformation("Done");
  EXPECT_EQ(progress.ErrorCount(), 2);  // information is not numbered
  EXPECT_EQ(progress.LastMessage(), "Done");
  EXPECT_TRUE(box.Shown().empty());
  EXPECT_EQ(shell.AboutBoxUpdates, 0);
}

TEST(ErrorRouting, WithoutProgressOrReportTheBoxShowsAndTheSplashIsRepainted) {
  TScriptedMessageBox box;
  TFakeShell shell;
  ShowExceptionError("Cannot open file", std::runtime_error("denied"));
  ShowInformation("Saved");
  ASSERT_EQ(box.Shown().size(), 2u);
  EXPECT_EQ(box.Shown()[0].Kind, TMsgKind::Error);
  EXPECT_EQ(box.Shown()[0].Caption, "Error!");
  EXPECT_EQ(box.Shown()[0].Text, "Cannot open file\r\ndenied");
  EXPECT_EQ(box.Shown()[1].Kind, TMsgKind::Information);
  // One repaint for each box: the error and the information.
  EXPECT_EQ(shell.AboutBoxUpdates, 2);
}

TEST(ErrorRouting, ReportFileTakesMessagesWhenNoProgressBoxIsOpen) {
  TTempFolder tmp;
  TScriptedMessageBox box;
  TFakeShell shell;
  std::filesystem::create_directory(tmp / "all");  // a collection's folder exists
  TFakeCollection collection(tmp / "all");
  std::filesystem::create_directories(tmp / "all");  // an open collection has its folder
  // The name becomes the file all/reports/check.txt under the collection's folder, which is read
  // back below.
  ASSERT_TRUE(OpenReportFile("check", false));
  ShowError("Cannot read element #5");
  ShowInformation("Checked 10 elements");
  ShowErrorWithLink("Cannot play", "http://example.org");
  ShowFatalError("Cannot go on");  // reported only: no question, no halt
  // ReportBug stays silent without this flag, report file or not. It is reset at once so that
  // later tests start with it off.
  DebugMode = true;
  ReportBug("odd");
  DebugMode = false;
  CloseReportFile(false);
  EXPECT_TRUE(box.Shown().empty());
  EXPECT_EQ(shell.HaltRequests(), 0);
  // Messages stand in call order, each ended by CRLF. The link's address is dropped, and ReportBug
  // writes a short "Bug: " line instead of the long text it shows in a box.
  EXPECT_EQ(TTempFolder::Read(tmp.Path() / "all/reports/check.txt"),
            "Cannot read element #5\r\nChecked 10 elements\r\nCannot play\r\nCannot go on\r\n"
            "Bug: odd\r\n" + std::string(60, '_') + "\r\n");
}

TEST(ErrorRouting, ReportFlagWithoutAFileStillReachesTheBox) {
  // A report write that fails reports again: that report must not loop back
  // into the report file.
  TScriptedMessageBox box;
  // Setting the flag without OpenReportFile gives the state under test: reporting is on, but no
  // file can take the text. Exactly one box must appear, with the warning added to the original
  // text.
  ReportToFile = true;
  ShowError("Cannot sort");
  ReportToFile = false;
  EXPECT_EQ(box.Errors(),
            std::vector<std::string>{"Cannot sort\r\nWarning! Error not stored in report file"});
}

// Contrast with the report file, which does take ShowErrorWithLink: an open progress box diverts
// none of these three, and its error count stays 0.
TEST(ErrorRouting, LinkAndPositionedBoxesIgnoreTheProgressBox) {
  TScriptedMessageBox box;
  TProgressBox progress;
  ShowErrorWithLink("Cannot play", "http://example.org/help");
  ShowInformationAt(10, 20, "Here");
  ShowInformationWithLink("See", "http://example.org");
  ASSERT_EQ(box.Shown().size(), 3u);
  EXPECT_EQ(box.Shown()[0].Kind, TMsgKind::ErrorLink);
  EXPECT_EQ(box.Shown()[0].Url, "http://example.org/help");
  EXPECT_EQ(box.Shown()[1].Kind, TMsgKind::InformationAt);
  EXPECT_EQ(box.Shown()[2].Kind, TMsgKind::InformationLink);
  EXPECT_EQ(progress.ErrorCount(), 0);
}

// Both calls must swallow the exception thrown by Show and hand the original text, below a line
// naming the display error, to PlainMessage.
TEST(ErrorRouting, DisplayFailureFallsBackToThePlainBox) {
  TBrokenBox broken;
  // Declared after the broken box, so it is destroyed first, while the box it refers to still
  // exists.
  TSeamGuard<IMessageBox> guard(MessageBoxSeam, &broken);
  ShowError("Cannot save");
  ShowErrorWithLink("Cannot open", "http://example.org");
  ASSERT_EQ(broken.Plain.size(), 2u);
  EXPECT_EQ(broken.Plain[0], "Internal display error #1\r\nCannot save");
  EXPECT_EQ(broken.Plain[1], "Internal display error #2\r\nCannot open");
}

TEST(ErrorRouting, ReportBugOnlyInDebugMode) {
  TScriptedMessageBox box;
  // Relies on DebugMode being off when the test starts; the same call is then repeated with it on
  // and must give one box.
  ReportBug("queue out of order");
  EXPECT_TRUE(box.Shown().empty());
  DebugMode = true;
  ReportBug("queue out of order");
  DebugMode = false;
  ASSERT_EQ(box.Errors().size(), 1u);
  EXPECT_EQ(box.Errors()[0], "Bug in Kelvandor! Please report to " + BugReportAddress +
                                 "!\r\n   Problem: queue out of order");
}

// Codes 2 and 32 have texts of their own, while 0 shows the general form with number and file.
// ReportMissingFile returns true when the file is missing, so only its first call adds an error to
// the list.
TEST(ErrorTexts, FixedTexts) {
  TScriptedMessageBox box;
  ShowShellExecuteError(2, "a.txt");
  ShowShellExecuteError(32, "b.dll");
  ShowShellExecuteError(0, "c.txt");
  ShowCountMismatch("item", 10, 9);
  TTempFolder tmp;
  EXPECT_TRUE(ReportMissingFile("font", tmp / "missing.ttf"));
  TTempFolder::Write(tmp.Path() / "there.ttf", "x");
  EXPECT_FALSE(ReportMissingFile("font", tmp / "there.ttf"));
  EXPECT_EQ(box.Errors(), (std::vector<std::string>{
                              "File not found: a.txt",
                              "DLL missing to execute b.dll",
                              "Shell Execute Error #0\r\nFile: c.txt",
                              "Wrong item count\r\nExpected=10\r\nFound=9",
                              "Cannot find font file:\r\n" + (tmp / "missing.ttf"),
                          }));
}

// Answers are used in the order they were queued; the second argument is a piece of the question
// that the answer belongs to.
TEST(ErrorQuestions, AnswersComeFromTheBoxAndTheWaitHintIsFramed) {
  TScriptedMessageBox box;
  TFakeShell shell;
  box.Answer(mrYes, "Delete");
  box.Answer(mrNo, "Keep");
  box.Answer(mrAll, "Replace");
  EXPECT_EQ(AskYesNo("Delete?"), mrYes);
  EXPECT_EQ(AskYesNoCancelDefaultNo("Keep?"), mrNo);
  EXPECT_EQ(AskYesNoCancelAll("Replace?"), mrAll);
  EXPECT_EQ(box.Shown()[1].Kind, TMsgKind::YesNoCancelDefaultNo);
  ShowWaitHint("Sorting");
  ShowWaitHint("");
  // An empty text is passed on bare, without the "Please wait" frame.
  EXPECT_EQ(shell.Hints, (std::vector<std::string>{"Please wait: Sorting...", ""}));
}

// --- Fatal errors and the termination record ---

class FatalError : public ::testing::Test {
 protected:
  TTempFolder tmp;
  TScriptedMessageBox box;
  TFakeShell shell;
  // Points the settings into the temporary folder, so that the termination record is written and
  // read there.
  void SetUp() override { shell.SettingsPath = tmp / "bin/kelvandor.ini"; }
};

TEST_F(FatalError, ContinueReturnsAndWritesNothing) {
  box.Answer(mrYes, "Choose Abort to halt Kelvandor");
  ShowFatalError("Cannot read queue");
  EXPECT_EQ(shell.HaltRequests(), 0);
  EXPECT_EQ(box.Shown()[0].Caption, "Fatal Error!!!");
  EXPECT_EQ(box.Shown()[0].Text,
            "Fatal error!\r\n\r\nCannot read queue\r\n\r\nChoose Abort to halt Kelvandor\r\n"
            "Then use File > Repair collection (Ctrl+F12)!!!");
  // Without a record the read returns false but still fills in the collection, with "Not
  // identified".
  std::string collection, message;
  EXPECT_FALSE(ReadTerminationRecord(collection, message));
  EXPECT_EQ(collection, "Not identified");
}

TEST_F(FatalError, AbortWritesTheRecordHaltsAndTheNextStartReadsItOnce) {
  TProgressBox progress;  // never consulted by the fatal path
  TFakeCollection collection("/data/learn/all");
  box.Answer(mrNo);
  // The halt arrives as a THaltRequest exception, which gives control back to the test where the
  // real program would end.
  EXPECT_THROW(ShowFatalError("  Cannot read\r\nelement #3", std::runtime_error("bad record")),
               THaltRequest);
  EXPECT_EQ(shell.HaltRequests(), 1);
  EXPECT_EQ(box.Shown().size(), 1u);

  // The record is on disk before the halt.
  TIniFile ini(tmp / "bin/kelvandor.ini");
  EXPECT_EQ(ini.ReadString("Termination", "Error", ""), "1");
  // The record has to fit on one line of the settings file: outer blanks are trimmed and each line
  // break turns into " | ". The exception's message follows as a last part, so two lines of text
  // and "bad record" give three parts.
  EXPECT_EQ(ini.ReadString("Termination", "Message", ""), "Cannot read | element #3 | bad record");
  EXPECT_EQ(ini.ReadString("Termination", "Collection", ""), "/data/learn/all");

  std::string path, message;
  EXPECT_TRUE(ReadTerminationRecord(path, message));
  EXPECT_EQ(path, "/data/learn/all");
  EXPECT_EQ(message, "Cannot read | element #3 | bad record");
  // The first read cleared the flag. The second must also overwrite the values still held by both
  // variables, so that no caller sees the old record again.
  EXPECT_FALSE(ReadTerminationRecord(path, message));
  EXPECT_EQ(path, "Not identified");
  EXPECT_EQ(message, "");
}

// The record is written while the settings can still be changed; only then do they become
// read-only. The flag therefore cannot be cleared, and both rounds return the same record. "Not
// known" marks a record made with no collection open, unlike "Not identified", which means there
// is no record.
TEST_F(FatalError, RecordWithoutCollectionAndReadOnlySettingsIsNotCleared) {
  WriteTerminationRecord("Out of memory");
  shell.ReadOnly = true;
  std::string path, message;
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(ReadTerminationRecord(path, message));
    EXPECT_EQ(path, "Not known");
    EXPECT_EQ(message, "Out of memory");
  }
}


// No fake shell here: the default one must find the settings below the program folder and also
// halt by throwing.
TEST(FatalErrorHeadless, RecordGoesUnderTheProgramFolderAndTheHaltUnwinds) {
  TTempFolder tmp;
  SetProgramFolder(tmp.Path());
  TScriptedMessageBox box;
  box.Answer(mrNo);
  EXPECT_THROW(ShowFatalError("Cannot commit"), THaltRequest);
  TIniFile ini(tmp / "bin/kelvandor.ini");
  EXPECT_TRUE(ini.ReadBool("Termination", "Error", false));
  EXPECT_EQ(ini.ReadString("Termination", "Message", ""), "Cannot commit");
  EXPECT_FALSE(ini.ValueExists("Termination", "Collection"));  // none was open
  SetProgramFolder({});
}

// --- Number and range input ---

TEST(ParseRange, Table) {
  // Limits are 1 and 100. "20-5" is put in order, "500" is cut to 100 and so gives 100..100, and
  // "x-y" falls back to both limits. "2.5-4.5" gives 2..4, where rounding halves up would give
  // 3..5.
  struct Case {
    const char* text;
    int from, to;
  } cases[] = {
      {"20-5", 5, 20}, {"", 1, 100},     {"500", 100, 100}, {"7", 7, 100},
      {" 3 - 9 ", 3, 9}, {"x-y", 1, 100}, {"-0-200", 1, 100}, {"2.5-4.5", 2, 4},
  };
  for (const auto& c : cases) {
    // Both start outside the limits, so a side that ParseRange failed to set would show up.
    int32_t from = -1, to = -1;
    EXPECT_TRUE(ParseRange(c.text, from, to, 1, 100));
    EXPECT_EQ(from, c.from) << '"' << c.text << '"';
    EXPECT_EQ(to, c.to) << '"' << c.text << '"';
  }
}

// "0" lies below the minimum and "abc" is no number, so each leads to another input box; "2,5" is
// accepted with the comma as decimal sign. Three boxes in all means that no separate error box
// comes between the attempts. The limits in the caption show one decimal, as asked for by the
// third argument.
TEST(NumberInput, GetValueAsksAgainUntilTheNumberFits) {
  TScriptedMessageBox box;
  box.Input("0");
  box.Input("abc");
  box.Input("2,5");
  double value = 3;
  EXPECT_TRUE(GetValue("Interval", value, 1, 1, 10));
  EXPECT_DOUBLE_EQ(value, 2.5);
  ASSERT_EQ(box.Shown().size(), 3u);
  EXPECT_EQ(box.Shown()[0].Caption, "Input number from 1.0 to 10.0");
  EXPECT_EQ(box.Shown()[0].Text, "Interval");
}

TEST(NumberInput, CancelKeepsTheValueAndBadLimitsAreReported) {
  TScriptedMessageBox box;
  // The false stands for Cancel, which must leave value at 4.
  box.Input("", false);
  double value = 4;
  EXPECT_FALSE(GetValue("Factor", value, 2, 1, 10));
  EXPECT_EQ(value, 4);
  // With limits 10 and 1 no number could fit, so the call reports the error and returns false; no
  // input is queued for it.
  EXPECT_FALSE(GetValue("Factor", value, 2, 10, 1));
  EXPECT_EQ(box.Errors(), std::vector<std::string>{"min>max in GetValue"});
}

TEST(NumberInput, IntegerAndRangeInput) {
  TScriptedMessageBox box;
  box.Input("6.5");
  // Typed in descending order; InputRange must return 10..30.
  box.Input("30-10");
  int32_t n = 1;
  EXPECT_TRUE(GetIntValue("Count", n, 0, 100));
  EXPECT_EQ(n, 6);  // half to even
  int32_t from = 1, to = 50;
  EXPECT_TRUE(InputRange(from, to, 1, 50));
  EXPECT_EQ(from, 10);
  EXPECT_EQ(to, 30);
  EXPECT_EQ(box.Shown()[1].Caption, "Range");
}

TEST(NumberInput, GuessEMailAddress) {
  struct Case {
    const char* addressee;
    const char* source;
    const char* result;
  } cases[] = {
      {"", "me@example.org", "me@example.org"},
      {"", "John Smith", ""},
      {"you@example.org", "me@example.org", "you@example.org"},
  };
  for (const auto& c : cases) {
    std::string a = c.addressee;
    GuessEMailAddress(a, c.source);
    EXPECT_EQ(a, c.result) << c.source;
  }
}

}  // namespace
}  // namespace kv
