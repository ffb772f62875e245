// The running program offscreen: Edit : Import mail (Shift+F4) on a local
// Maildir, three mails imported into a branch with Import All, then
// archived by file name, and the branch published as a web site from the
// knowledge tree; a mail replied to through the mail program.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "collection/database.h"
#include "collection/element_links.h"
#include "contents/contents_commands.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/interval_dialog_form.h"
#include "element_window/mail_answer.h"
#include "exchange/ui/html_export_dialog.h"
#include "exchange/ui/mail_import_dialog.h"
#include "exchange/ui/mail_response_dialog.h"
#include "foundation/document_text.h"
#include "foundation/html_sanitizer.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/recording_desktop.h"
#include "testing/recording_mail.h"
#include "testing/widget_input.h"

namespace kv::testing {
namespace {

namespace fs = std::filesystem;

class MailImportProgram : public MainWindow {
 protected:
  // The program started at the professional level, with an empty Maildir
  // inbox in the test's folder.
  fs::path StartWithInbox(TProgram& p) {
    p.Start();
    EXPECT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
    const fs::path inbox = Folder.Path() / "Mail" / "Inbox";
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(inbox / sub);
    return inbox;
  }
};

void WriteMail(const fs::path& file, const std::string& from, const std::string& subject, int day,
               const std::string& body) {
  std::ofstream(file, std::ios::binary) << "From: " << from << "\r\nTo: me@example.org\r\nSubject: " << subject
                                        << "\r\nDate: " << day << " Mar 2024 10:20:30 +0000\r\n\r\n" << body << "\r\n";
}

QPushButton* MailButton(QDialog& d, const char* name) {
  auto* b = d.findChild<QPushButton*>(name);
  EXPECT_NE(b, nullptr) << name;
  return b;
}

TEST_F(MailImportProgram, ThreeMailsOfAMaildirBecomeTopicsOfTheBranchPublishedAsAWebSite) {
  TProgram p(Settings(), Bus);
  const fs::path inbox = StartWithInbox(p), archive = Folder.Path() / "Mail" / "Archive";
  WriteMail(inbox / "new" / "1.a.host", "Ann Lee <ann@example.org>", "RE: Tides", 5, "The moon pulls the sea.");
  WriteMail(inbox / "new" / "2.b.host", "Carl <carl@example.de>", "=?UTF-8?Q?Fw:_Waves?=", 6, "Big waves.");
  WriteMail(inbox / "cur" / "3.c.host:2,S", "dora@example.com", "Currents", 7, "Slow <currents>.");
  // The branch the mail goes to is the current category's hook.
  const int32_t branch = p.Db().AddNewElement(0, 1, etTopic, lmLastChild);
  p.Db().SetTitleText(branch, "Mail");
  CurrentCategoryRecord.Hook = branch;
  TRecordingMail mail;
  Files.Folder(inbox.string());
  Files.Folder(archive.string());
  Box.Answer(mrYes, "Are you sure you want to import all mail?");
  WhenModalDialog<TImportMailDlg>([&](TImportMailDlg& d) {
    auto* senders = d.findChild<QListWidget*>("Senders");
    auto* subjects = d.findChild<QListWidget*>("Subjects");
    EXPECT_EQ(senders->count(), 0);
    QTest::mouseClick(MailButton(d, "PickInbox"), Qt::LeftButton);
    QTest::mouseClick(MailButton(d, "PickArchive"), Qt::LeftButton);
    ASSERT_EQ(senders->count(), 3);
    EXPECT_EQ(subjects->item(0)->text(), "Tides");
    EXPECT_EQ(subjects->item(1)->text(), "Waves");
    EXPECT_EQ(d.findChild<QLineEdit*>("ImportFolder")->text().toStdString(), inbox.string());
    Screenshot(d, "import_mail_dialog");
    // Reply answers the current mail's sender through the mail program.
    QTest::mouseClick(MailButton(d, "Reply"), Qt::LeftButton);
    WhenModalDialog<TGetIntervalDlg>([](TGetIntervalDlg& days) { QTest::mouseClick(days.OkButton, Qt::LeftButton); });
    QTest::mouseClick(MailButton(d, "ImportAll"), Qt::LeftButton);
    EXPECT_EQ(senders->count(), 0);
    QTest::mouseClick(d.findChild<QPushButton*>("Close"), Qt::LeftButton);
  });
  const int32_t before = p.Db().GetElementCount();
  p.Key(Qt::Key_F4, Qt::ShiftModifier);
  EXPECT_EQ(p.Db().GetElementCount(), before + 3) << JoinedLines(Box.Errors());
  ASSERT_EQ(p.Db().GetChildrenCount(branch), 3);
  std::vector<std::string> titles;
  for (int32_t e = before + 1; e <= before + 3; ++e) {
    EXPECT_EQ(p.Db().GetParent(e), branch);
    titles.push_back(p.Db().GetTitleText(e));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Ann Lee (Tides)", "Carl (Waves)", "dora@example.com (Currents)"}));
  // Every imported mail went to the archive, by its file name.
  EXPECT_TRUE(fs::exists(archive / "new" / "1.a.host"));
  EXPECT_TRUE(fs::exists(archive / "new" / "2.b.host"));
  EXPECT_TRUE(fs::exists(archive / "cur" / "3.c.host:2,S"));
  EXPECT_TRUE(fs::is_empty(inbox / "new"));
  ASSERT_EQ(mail.Runs.size(), 1u);
  EXPECT_EQ(mail.Option("--subject"), "RE: Tides");
  EXPECT_EQ(mail.Runs[0].back(), "ann@example.org");
  // The folders stay the collection's choice for the next time.
  EXPECT_EQ(p.Db().CollectionIni->ReadString("Mail", "Archive folder", ""), archive.string());

  // The branch of mail published from the knowledge tree's "Export as HTML":
  // its page is the site's index with each mail under its own anchor, and
  // the mail's text escaped on its way into the page.
  TRecordingDesktop desktop;
  p.ClickMenu({"MIWindow", "MIOpenContents"});
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  ASSERT_TRUE(tree.isVisible());
  tree.Engine().MakeVisible(branch, true);
  tree.ShowOptions();
  QAction* exportHtml = tree.Action(TContentsCommand::ExportHTML);
  ASSERT_NE(exportHtml, nullptr);
  ASSERT_TRUE(exportHtml->isEnabled());
  ASSERT_TRUE(WithModalDialog<THTMLForm>([&] { exportHtml->trigger(); },
                                         [&](THTMLForm& form) { form.OKButton->click(); }));
  const fs::path html = p.Db().CollectionFile("html");
  const std::string index = ReadFileToString((html / "index.htm").string());
  EXPECT_NE(index.find("This page: Mail"), std::string::npos) << index;
  for (int32_t e = before + 1; e <= before + 3; ++e)
    EXPECT_NE(index.find("<a name=\"" + std::to_string(e) + "\">Topic #" + std::to_string(e) + ": " +
                         p.Db().GetTitleText(e) + "</a>"),
              std::string::npos)
        << e << "\n" << index;
  EXPECT_NE(index.find("The moon pulls the sea."), std::string::npos) << index;
  EXPECT_NE(index.find("Slow &lt;currents&gt;."), std::string::npos) << index;
  EXPECT_EQ(index.find("<currents>"), std::string::npos);
  ASSERT_FALSE(desktop.Opened.empty());
  EXPECT_EQ(desktop.Opened.back(), (html / "index.htm").string());
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// A mail of 30,000 nested elements (once a stack overflow that
// left an empty topic) comes in with its text, nested no deeper than the
// sanitizer's limit.
TEST_F(MailImportProgram, ADeeplyNestedHtmlMailBecomesATopicWithItsText) {
  TProgram p(Settings(), Bus);
  const fs::path inbox = StartWithInbox(p);
  std::string body;
  for (int i = 0; i < 30000; ++i) body += "<b>";
  body += "Deep down";
  WriteMail(inbox / "new" / "1.a.host", "Eve <eve@example.org>\r\nContent-Type: text/html", "Nesting", 5, body);
  const int32_t branch = p.Db().AddNewElement(0, 1, etTopic, lmLastChild);
  CurrentCategoryRecord.Hook = branch;
  Files.Folder(inbox.string());
  WhenModalDialog<TImportMailDlg>([&](TImportMailDlg& d) {
    QTest::mouseClick(MailButton(d, "PickInbox"), Qt::LeftButton);
    ASSERT_EQ(d.findChild<QListWidget*>("Senders")->count(), 1);
    WhenModalDialog<TGetIntervalDlg>([](TGetIntervalDlg& days) { QTest::mouseClick(days.OkButton, Qt::LeftButton); });
    QTest::mouseClick(MailButton(d, "Import"), Qt::LeftButton);
    QTest::mouseClick(d.findChild<QPushButton*>("Close"), Qt::LeftButton);
  });
  p.Key(Qt::Key_F4, Qt::ShiftModifier);
  ASSERT_EQ(p.Db().GetChildrenCount(branch), 1) << JoinedLines(Box.Errors());
  const int32_t topic = p.Db().GetFirstChild(branch);
  EXPECT_EQ(p.Db().GetTitleText(topic), "Eve (Nesting)");
  std::string text, answer;
  p.Db().GetQuestionAndAnswer(topic, text, answer);
  EXPECT_NE(text.find("Deep down"), std::string::npos);
  EXPECT_LE(std::count(text.begin(), text.end(), '<'), 2 * static_cast<std::ptrdiff_t>(MaxHtmlNesting) + 40);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// Reply takes the mail's own sender: an address with a query never reaches
// the mail program, and an information box says why.
TEST_F(MailImportProgram, ReplyRefusesASenderAddressWithAQuery) {
  TProgram p(Settings(), Bus);
  const fs::path inbox = StartWithInbox(p);
  WriteMail(inbox / "new" / "1.a.host", "Eve <eve@example.org?attach=/etc/passwd>", "Files", 5, "Reply, please.");
  TRecordingMail mail;
  Files.Folder(inbox.string());
  WhenModalDialog<TImportMailDlg>([&](TImportMailDlg& d) {
    QTest::mouseClick(MailButton(d, "PickInbox"), Qt::LeftButton);
    ASSERT_EQ(d.findChild<QListWidget*>("Senders")->count(), 1);
    QTest::mouseClick(MailButton(d, "Reply"), Qt::LeftButton);
    QTest::mouseClick(d.findChild<QPushButton*>("Close"), Qt::LeftButton);
  });
  p.Key(Qt::Key_F4, Qt::ShiftModifier);
  EXPECT_TRUE(mail.Runs.empty());
  EXPECT_TRUE(mail.Mailtos.empty());
  ASSERT_EQ(Box.Informations().size(), 1u) << JoinedLines(Box.Texts());
  EXPECT_NE(Box.Informations()[0].find("eve@example.org?attach=/etc/passwd\r\ncannot be used, as it carries a query"),
            std::string::npos)
      << Box.Informations()[0];
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// The element window's E-mail FAQ reaches the "E-mail Response" dialog
// through the main window: the answer goes out and into the FAQ page.
TEST_F(MailImportProgram, TheElementWindowsAnswerByMailOpensTheResponseDialog) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  ASSERT_FALSE(MailAnswerSeam.IsFallback());
  const fs::path faq = Folder.Path() / "answers.htm";
  p.Db().Settings.FAQFile = faq.string();
  TRecordingMail mail;
  TMailQuestion q{"Ann Lee", "ann@example.de", "Tides [Kelvandor #1]", "", "Why do tides rise?", {}, "#Title: Tides", 1};
  WhenModalDialog<TEMDlg>([&](TEMDlg& d) {
    d.findChild<QPlainTextEdit*>("Answer")->setPlainText("The moon pulls.");
    QTest::mouseClick(d.findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  EXPECT_TRUE(MailAnswerSeam->AnswerQuestionByMail(q));
  EXPECT_EQ(q.Answer, "The moon pulls.");
  ASSERT_EQ(mail.Runs.size(), 1u) << JoinedLines(Box.Errors());
  EXPECT_EQ(mail.Option("--subject"), "FAQ #1: Tides [Kelvandor #1]");
  EXPECT_NE(ReadFileToString(faq.string()).find("The moon pulls."), std::string::npos);
}

}  // namespace
}  // namespace kv::testing
