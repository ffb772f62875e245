/*
 * Checks the message box and the window helpers on real widgets, with test doubles standing in for
 * the desktop, help, exchange and question services. Most tests set up a box, show it without
 * blocking and then send keys or clicks; one runs it modally and answers from a timer. MsgDialog,
 * TopmostDisabled and the screen metrics are globals shared by the tests, so a test that changes
 * the flag puts it back.
 */
#include "foundation/ui/msg_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include "foundation/errors.h"
#include "foundation/help_pages.h"
#include "foundation/window_placement.h"
#include "testing/fake_services.h"
#include "testing/recording_help.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"
#include "testing/test_desktop.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

using testing::SendKeyPress;

// The default text serves the tests that look only at keys or buttons.
TMsgRequest Request(TMsgKind kind, std::string text = "Save changes?") {
  TMsgRequest r;
  r.Kind = kind;
  r.Caption = "Question";
  r.Text = std::move(text);
  return r;
}

// Shows the box modelessly, sends the keys and reports its answer and
// whether it is still open.
struct TKeyRun {
  int Answer;
  bool Open;
};
// closeButton closes the box only if the keys left it open. The results are copied out before the
// box is destroyed.
TKeyRun RunKeys(TMsgKind kind, std::initializer_list<int> keys, bool closeButton = false) {
  TMsgDialog box;
  box.Setup(Request(kind));
  box.show();
  for (int k : keys) SendKeyPress(&box, k);
  if (closeButton && box.isVisible()) box.close();
  return {box.Answer, box.isVisible()};
}

// Each row starts from the kind's default button. In "Cancel, Left, Left" the default goes Yes,
// No, Cancel, No, Yes, so Enter answers mrYes. The rows that ignore Esc expect mrCancel with the
// box still open: that is the initial Answer, not a choice.
TEST(MsgDialog, KeysAnswerAsTheVariantSays) {
  struct Case {
    const char* what;
    TMsgKind kind;
    std::initializer_list<int> keys;
    bool closeButton;
    int answer;
    bool open;
  } cases[] = {
      {"default No: Enter", TMsgKind::YesNoCancelDefaultNo, {Qt::Key_Return}, false, mrNo, false},
      {"Left then Enter", TMsgKind::YesNoCancelDefaultNo, {Qt::Key_Left, Qt::Key_Return}, false, mrYes, false},
      {"Right moves to Cancel", TMsgKind::YesNoCancelDefaultNo, {Qt::Key_Right, Qt::Key_Space}, false, mrCancel, false},
      {"Right stops at Cancel", TMsgKind::YesNoCancel, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Enter}, false, mrCancel, false},
      {"Cancel, Left, Left", TMsgKind::YesNoCancel, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Return}, false, mrYes, false},
      {"YesNo: Right stops at No", TMsgKind::YesNo, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}, false, mrNo, false},
      {"YesNo ignores Esc", TMsgKind::YesNo, {Qt::Key_Escape}, false, mrCancel, true},
      {"YesNo closed by its close button", TMsgKind::YesNo, {}, true, mrCancel, false},
      {"YesNoCancel: Esc", TMsgKind::YesNoCancel, {Qt::Key_Escape}, false, mrCancel, false},
      {"Fatal ignores Esc", TMsgKind::Fatal, {Qt::Key_Escape}, false, mrCancel, true},
      {"Fatal defaults to Abort", TMsgKind::Fatal, {Qt::Key_Return}, false, mrNo, false},
      {"Fatal: Left is Continue", TMsgKind::Fatal, {Qt::Key_Left, Qt::Key_Return}, false, mrYes, false},
  };
  for (const auto& c : cases) {
    TKeyRun r = RunKeys(c.kind, c.keys, c.closeButton);
    EXPECT_EQ(r.Answer, c.answer) << c.what;
    EXPECT_EQ(r.Open, c.open) << c.what;
  }
}

// These boxes are never shown, so the check uses isHidden; isVisible would be false for every
// button.
TEST(MsgDialog, VariantsShowTheirButtons) {
  auto visible = [](TMsgKind kind) {
    TMsgDialog box;
    box.Setup(Request(kind));
    std::string names;
    for (QToolButton* b : {box.Ok, box.Yes, box.No, box.Copy, box.EMailBtn, box.Report, box.Help,
                           box.Info, box.Cancel})
      if (!b->isHidden()) names += b->text().toStdString() + " ";
    return names;
  };
  EXPECT_EQ(visible(TMsgKind::YesNo), "&Yes &No ");
  EXPECT_EQ(visible(TMsgKind::YesNoCancel), "&Yes &No Co&py &Cancel ");
  EXPECT_EQ(visible(TMsgKind::Information), "&OK Co&py ");
  EXPECT_EQ(visible(TMsgKind::Error), "&OK Co&py &E-Mail &Report ");
  EXPECT_EQ(visible(TMsgKind::ErrorLink), "&OK Co&py &E-Mail &Report &Help ");
  // The Report caption ends in three spaces and the loop adds one more, hence four at the end.
  EXPECT_EQ(visible(TMsgKind::Fatal), "Continue &Abort Co&py &E-Mail &Report this error!!!    ");
}

// The Help button opens a link to the program's help as the Help menu
// does, and any other link through the desktop's rules for addresses: a
// web page at once, any other address only when agreed.
TEST(MsgDialog, HelpOpensTheLinkAsTheDesktopOpensAddresses) {
  testing::TTestDesktop desktop;
  testing::TRecordingHelp pages;
  testing::TScriptedMessageBox questions;
  const auto help = [](const std::string& url) {
    TMsgDialog box;
    TMsgRequest r = Request(TMsgKind::ErrorLink, "Cannot play");
    r.Url = url;
    box.Setup(r);
    box.show();
    QTest::mouseClick(box.Help, Qt::LeftButton);
  };
  // A help page must reach the help pages as a topic and leave the desktop untouched.
  help(ErrorsHelpPage);
  EXPECT_EQ(pages.Topics, std::vector<std::string>{"errors"});
  EXPECT_TRUE(desktop.Opened.empty());
  help("https://example.org/help");
  EXPECT_EQ(desktop.Opened, std::vector<QUrl>{QUrl("https://example.org/help")});
  EXPECT_TRUE(questions.Texts().empty());
  // The scripted No is queued before the click. It must be used up, which proves that the question
  // was asked, and the address must not open.
  questions.Answer(mrNo, "smb://server/help");
  help("smb://server/help");
  EXPECT_EQ(questions.PendingAnswers(), 0u);
  // Still only the web page from the step before.
  EXPECT_EQ(desktop.Opened.size(), 1u);
}

// Finished work's box links the folder that holds its file: the text says
// so, and the link opens the folder through the desktop.
TEST(MsgDialog, AFoldersLinkOpensTheFolder) {
  testing::TTestDesktop desktop;
  TTempFolder folder;
  TMsgDialog box;
  TMsgRequest r = Request(TMsgKind::InformationLink, "The file is ready");
  // The folder must really exist, since Setup asks the file system whether the link is a folder
  // before it picks the click line.
  r.Url = folder.Path().string();
  box.Setup(r);
  EXPECT_EQ(box.MsgLabel->text().toStdString(), "The file is ready\n\nClick this text to open the folder");
  box.show();
  QTest::mouseClick(box.Info, Qt::LeftButton);
  // The bare path must arrive as a file address.
  EXPECT_EQ(desktop.Opened, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(folder.Path().string()))});
}

// The link box is only set up, never shown: its text and InfoURL are ready after Setup. The second
// box must be shown, because FormShow applies the position.
TEST(MsgDialog, LinkTextAndFixedPosition) {
  TMsgDialog link;
  TMsgRequest r = Request(TMsgKind::ErrorLink, "Cannot play");
  r.Url = "http://example.org/help";
  link.Setup(r);
  EXPECT_EQ(link.MsgLabel->text(), "Cannot play\n\nClick this message for more information");
  EXPECT_EQ(link.InfoURL, "http://example.org/help");

  TMsgDialog at;
  r = Request(TMsgKind::InformationAt, "Here");
  r.Left = 33;
  r.Top = 44;
  at.Setup(r);
  at.show();
  EXPECT_EQ(at.pos(), QPoint(33, 44));
  EXPECT_EQ(MsgDialog, &at);
  at.close();
  // The box still exists here, so it is hiding, not destruction, that clears the global.
  EXPECT_EQ(MsgDialog, nullptr);
}

TEST(MsgDialog, ShortTextsGiveAWideBoxAndLongTextsWrapWithinTheScreen) {
  TMsgDialog shortBox;
  shortBox.Setup(Request(TMsgKind::Information, "OK"));
  shortBox.show();
  // The label plus 60 stays below the minimum width, so 400 applies.
  EXPECT_EQ(shortBox.width(), 400);

  TMsgDialog longBox;
  std::string text;
  // 2000 characters, meant to need several lines.
  for (int i = 0; i < 400; ++i) text += "word ";
  longBox.Setup(Request(TMsgKind::Information, text));
  longBox.show();
  EXPECT_LE(longBox.MsgLabel->width(), ScreenWidth - 100);
  EXPECT_GT(longBox.MsgLabel->height(), 3 * longBox.MsgLabel->fontMetrics().height());
  // The label takes at most ScreenWidth - 100 and the margins add 60, which leaves ScreenWidth -
  // 40.
  EXPECT_LE(longBox.width(), ScreenWidth - 40);
}

// Both buttons send the same text and differ only in the address: empty for E-Mail,
// BugReportAddress for Report.
TEST(MsgDialog, MailButtonsHandTheTextOverForReviewAndTheBoxStays) {
  testing::TFakeExchange exchange;
  TMsgDialog box;
  box.Setup(Request(TMsgKind::Error, "Cannot open file"));
  box.show();
  box.EMailBtn->click();
  box.Report->click();
  ASSERT_EQ(exchange.Mails.size(), 2u);
  EXPECT_EQ(exchange.Mails[0].Text, "Cannot open file");
  EXPECT_EQ(exchange.Mails[0].Address, "");
  EXPECT_EQ(exchange.Mails[1].Address, BugReportAddress);
  EXPECT_TRUE(box.isVisible());
}

TEST(QtMessageBox, ShowRunsTheBoxModallyAndReturnsItsAnswer) {
  TQtMessageBox qt;
  // Set before Show, which blocks until the box closes; the timer fires inside the box's own event
  // loop. Left moves the default from No to Yes, and Return clicks it.
  QTimer::singleShot(0, [] {
    ASSERT_NE(MsgDialog, nullptr);
    SendKeyPress(MsgDialog, Qt::Key_Left);
    SendKeyPress(MsgDialog, Qt::Key_Return);
  });
  EXPECT_EQ(qt.Show(Request(TMsgKind::YesNoCancelDefaultNo)), mrYes);
  EXPECT_EQ(MsgDialog, nullptr);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(WindowHelpers, TopmostFollowsTheFlagAndMenuItemsShowAndHideTogether) {
  QWidget w;
  w.show();
  // Kept so that later tests find the flag as it was. The checks between are EXPECTs, which do not
  // leave the test, so the restore below is reached even after a failed check.
  const bool saved = TopmostDisabled;
  TopmostDisabled = false;
  SetFormTopmost(&w, true);
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(w.isVisible());  // re-shown after the flag change
  TopmostDisabled = true;
  SetFormTopmost(&w, false);  // ignored while disabled
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  TopmostDisabled = false;
  SetFormTopmost(&w, false);
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Sets the flag again after it was cleared above.
  StartErrorPath();
  EXPECT_TRUE(TopmostDisabled) << "the program starts with no window on top";
  TopmostDisabled = saved;

  QAction item("Item");
  SetMenuItemAvailable(&item, false);
  EXPECT_FALSE(item.isEnabled());
  EXPECT_FALSE(item.isVisible());
  SetMenuItemAvailable(&item, true);
  EXPECT_TRUE(item.isEnabled() && item.isVisible());
}

}  // namespace
}  // namespace kv
