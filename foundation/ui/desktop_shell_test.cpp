// The desktop shell as the program uses it: documents and addresses opened,
// files that would run refused, the user's editor and the desktop's text
// application started with argument lists, programs started without a shell.
#include "foundation/ui/desktop_shell.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/scripted_dialogs.h"
#include "testing/test_desktop.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TTestDesktop;

// Each test gets a fresh desktop that records what was opened and a message box with scripted
// answers. Programs under test are recorders that write their arguments to a file, so a started
// process is proved by that file and a refused one by its absence.
class DesktopShellTest : public ::testing::Test {
 protected:
  // Nothing was started: the recorder wrote nothing into out.
  static bool NothingRan(const std::string& out) { return !TTestDesktop::WaitForFile(out, 300); }
  static QUrl FileUrl(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

  TTestDesktop desktop_;
  testing::TScriptedMessageBox box_;
};

// Checks both sides of the kind test: documents reach the desktop, and everything that could run
// is refused before it does.
TEST_F(DesktopShellTest, OpenHandsDocumentsToTheDesktopAndRunsNothing) {
  const std::string doc = desktop_.Put("Report.txt", "text");
  // Files from Windows volumes often carry the execute bit: still documents.
  const std::string marked = desktop_.Put("marked.txt", "#not a program\n", 0755);
  EXPECT_GT(ShellOpenFile(doc), 32);
  EXPECT_GT(ShellOpenDefault(marked), 32);
  EXPECT_GT(ShellOpenFile("file://" + doc), 32);
  // The file address is expected as the same local URL as the plain path, so the document appears
  // twice, in the order of the calls.
  EXPECT_EQ(desktop_.Opened, (std::vector<QUrl>{FileUrl(doc), FileUrl(marked), FileUrl(doc)}));
  EXPECT_TRUE(box_.Errors().empty());

  const std::string out = desktop_.Path("ran");
  const std::string tool = desktop_.Recorder("tool", out);
  // The link has a harmless name of its own, so it is refused only if the kind is judged by what
  // it points to.
  fs::create_symlink(tool, desktop_.Path("shortcut"));
  const std::vector<std::string> runnable = {
      tool,
      desktop_.Path("shortcut"),
      desktop_.Put("tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=" + tool + " %f\n"),
      desktop_.Put("install.sh", "#!/bin/sh\ntouch '" + out + "'\n"),  // no execute bit
      desktop_.Put("setup.exe", std::string("MZ\x90\0\3\0\0\0", 8)),
      desktop_.Put("game.jar", "PK\3\4"),
      "file://" + tool,
  };
  for (const std::string& file : runnable) {
    // Cleared for each file, so that the two errors counted below come from the two calls of this
    // round.
    box_.Clear();
    EXPECT_EQ(ShellOpenFile(file), SE_ERR_ACCESSDENIED) << file;
    EXPECT_EQ(ShellOpenDefault(file), SE_ERR_ACCESSDENIED) << file;
    // Fatal on failure, because the next check reads the first element.
    ASSERT_EQ(box_.Errors().size(), 2u) << file;
    EXPECT_EQ(box_.Errors()[0].rfind("Access denied: ", 0), 0u) << box_.Errors()[0];
  }
  EXPECT_EQ(desktop_.Opened.size(), 3u) << "nothing more reached the desktop";
  EXPECT_TRUE(NothingRan(out));
}

TEST_F(DesktopShellTest, AddressesOtherThanWebAndMailAreAskedAbout) {
  EXPECT_GT(ShellOpenFile("https://example.com/a?b=1"), 32);
  EXPECT_GT(ShellOpenDefault("mailto:someone@example.com"), 32);
  // No answer was scripted for these two addresses, so they have to pass without a question.
  EXPECT_EQ(box_.PendingAnswers(), 0u);
  ASSERT_EQ(desktop_.Opened.size(), 2u);
  EXPECT_TRUE(box_.Texts().empty()) << "no question for web and mail";

  for (const std::string address : {"ftp://files.example.com/notes.txt", "smb://server/share", "steam://run/10"}) {
    desktop_.Opened.clear();
    // Each answer is scripted before the call that asks for it. The text given with it names the
    // address that the question is about.
    box_.Answer(mrNo, "This address is not a web or mail address:\r\n" + address);
    EXPECT_EQ(ShellOpenFile(address), SE_ERR_ACCESSDENIED);
    EXPECT_TRUE(desktop_.Opened.empty()) << address;
    EXPECT_TRUE(box_.Errors().empty()) << "a declined address is not an error";
    // The same address is asked about again after a refusal: neither answer is remembered for the
    // next call.
    box_.Answer(mrYes, address);
    EXPECT_GT(ShellOpenFile(address), 32);
    ASSERT_EQ(desktop_.Opened.size(), 1u) << address;
    EXPECT_EQ(desktop_.Opened[0], QUrl(QString::fromStdString(address)));
  }
  // Every scripted answer was used, so each of the six calls above asked its question.
  EXPECT_EQ(box_.PendingAnswers(), 0u);
  // A Windows drive is no scheme.
  EXPECT_EQ(ShellOpenFile("C:\\notes\\gone.txt"), SE_ERR_FNF);
}

// $VISUAL and $EDITOR are split into words as a shell splits them; nothing in
// them or in the file name is run by a shell.
TEST_F(DesktopShellTest, EditUsesTheUsersEditorAsAnArgumentList) {
  const std::string out = desktop_.Path("args");
  const std::string editor = desktop_.Recorder("my editor", out);
  // The blank and the semicolon in the name would split it or end the command if a shell saw it.
  // It has to arrive as one argument.
  const std::string doc = desktop_.Put("a b; c.txt", "x");
  const std::string pwned = desktop_.Path("pwned");
  struct TCase {
    const char* variable;
    std::string value;
    std::string arguments;
  };
  // The recorder writes one argument to a line. In the last case the escaped blank stays within
  // the program's name, while the plain blank inside $(touch ...) splits it into two words,
  // "$(touch" and the path with ");x", followed by the file.
  const std::vector<TCase> cases = {
      {"VISUAL", "\"" + editor + "\" --wait", "--wait\n" + doc + "\n"},
      {"VISUAL", "'" + editor + "' -n 'two words'", "-n\ntwo words\n" + doc + "\n"},
      {"EDITOR", desktop_.Path("my\\ editor") + " $(touch " + pwned + ");x", "$(touch\n" + pwned + ");x\n" + doc + "\n"},
  };
  for (const TCase& c : cases) {
    // Output left by the previous case would otherwise satisfy the wait below at once.
    fs::remove(out);
    // Set for one round: the $EDITOR case can pass only when $VISUAL from the earlier rounds is
    // gone, since $VISUAL is tried first.
    testing::TEnvironment set(c.variable, c.value);
    EXPECT_GT(ShellEditFile(doc), 32) << c.value;
    EXPECT_EQ(TTestDesktop::WaitForFile(out), c.arguments) << c.value;
  }
  // The file would exist if any shell had run the touch command.
  EXPECT_FALSE(fs::exists(pwned));
  EXPECT_TRUE(desktop_.Opened.empty());
  EXPECT_TRUE(box_.Errors().empty());
}

// Without $VISUAL and $EDITOR a page's source goes to the desktop's
// application for plain text, never to the browser that opens pages.
TEST_F(DesktopShellTest, EditWithoutAnEditorTakesTheTextApplicationNeverTheBrowser) {
  const std::string page = desktop_.Put("page.htm", "<html><body><p>Hello</p></body></html>");
  const std::string rtf = desktop_.Put("letter.rtf", "{\\rtf1 Hello}");

  EXPECT_EQ(ShellEditFile(page), SE_ERR_ASSOCINCOMPLETE) << "no text application";
  EXPECT_TRUE(box_.Errors().empty());
  // Having no text application is told as information, not as an error.
  ASSERT_EQ(box_.Informations().size(), 1u);
  EXPECT_NE(box_.Informations()[0].find("No text editor on this computer edits the file\r\n" + page), std::string::npos);

  const std::string out = desktop_.Path("notes-args");
  const std::string notes = desktop_.Recorder("notes app", out);
  desktop_.SetTextApplication("term.desktop", desktop_.Recorder("term", desktop_.Path("term-args")), true);
  // The program's path holds a blank, so it is quoted in the command, and %f is replaced by the
  // file. For the page this gives "--new-window" and then the page's path.
  desktop_.SetTextApplication("notes.desktop", "\"" + notes + "\" --new-window %f");
  // Both files count as text by their type, although neither is a plain text file.
  for (const std::string& file : {page, rtf}) {
    fs::remove(out);
    EXPECT_GT(ShellEditFile(file), 32);
    EXPECT_EQ(TTestDesktop::WaitForFile(out), "--new-window\n" + file + "\n");
  }
  EXPECT_TRUE(NothingRan(desktop_.Path("term-args"))) << "an application in a terminal shows no window";
  EXPECT_TRUE(desktop_.Opened.empty());

  // A picture is no text: its own application edits it.
  const std::string picture = desktop_.Put("photo.png", "\x89PNG\r\n\x1a\n");
  // Edit returns SE_ERR_NOASSOC for an image, and the file is then opened by the desktop, which is
  // why it appears in Opened.
  EXPECT_GT(ShellEditFile(picture), 32);
  EXPECT_EQ(desktop_.Opened, std::vector<QUrl>{FileUrl(picture)});
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(DesktopShellTest, ProgramsStartWithoutAShellAndDocumentsAreNotStarted) {
  const std::string out = desktop_.Path("run");
  const std::string program = desktop_.Recorder("tool", out);
  const std::string pwned = desktop_.Path("pwned");
  TDesktopShell shell;
  // StartProgram is called on the object itself, without the Shell functions and their messages.
  // The last argument would create a file if a shell expanded it.
  EXPECT_GT(shell.StartProgram(program, {"one", "two words", "$(touch " + pwned + ")"}), 32);
  EXPECT_EQ(TTestDesktop::WaitForFile(out), "one\ntwo words\n$(touch " + pwned + ")\n");
  EXPECT_FALSE(fs::exists(pwned));

  const std::string entry =
      desktop_.Put("tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=" + program + "\n");
  EXPECT_EQ(shell.StartProgram(entry, {}), SE_ERR_ACCESSDENIED);
  EXPECT_EQ(shell.StartProgram(desktop_.Put("notes.txt", "x"), {}), SE_ERR_ACCESSDENIED);
  // Existence is checked before the kind, so a missing file is not reported as access denied.
  EXPECT_EQ(shell.StartProgram(desktop_.Path("gone"), {}), SE_ERR_FNF);

  // What the user agreed to run: a program starts, a document opens.
  fs::remove(out);
  EXPECT_GT(ShellRunFile(program), 32);
  // An empty text differs from no file: the recorder did run, and it received no arguments.
  EXPECT_EQ(TTestDesktop::WaitForFile(out), "");
  EXPECT_GT(ShellRunFile(desktop_.Path("notes.txt")), 32);
  EXPECT_EQ(desktop_.Opened, std::vector<QUrl>{FileUrl(desktop_.Path("notes.txt"))});
  EXPECT_EQ(ShellRunFile(entry), SE_ERR_ACCESSDENIED) << "a desktop entry does not run";
  EXPECT_TRUE(NothingRan(desktop_.Path("pwned")));
}

}  // namespace
}  // namespace kv
