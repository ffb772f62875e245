// The running program offscreen: Edit : Import mail (Shift+F4) on a local
// Maildir, three mails imported into a branch with Import All, then
// archived by file name, and the branch published as a web site from the
// knowledge tree; a mail replied to through the mail program, shown whole,
// deleted into the trash and imported with its attachment linked; an mbox
// whose mail is never changed.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/registry_services.h"
#include "collection/element_links.h"
#include "contents/contents_commands.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/interval_dialog_form.h"
#include "element_window/mail_answer.h"
#include "exchange/ui/html_export_dialog.h"
#include "exchange/ui/mail_import_dialog.h"
#include "exchange/ui/mail_response_dialog.h"
#include "foundation/document_text.h"
#include "foundation/html_sanitizer.h"
#include "registries/html_members.h"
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

// A mail with a picture attached, an HTML body with a script, a link to the
// collection's own files and a remote picture, and a header of its own.
const char* const PictureMail =
    "From: Ann Lee <ann@example.org>\r\n"
    "To: me@example.org\r\n"
    "Subject: Tides <today>\r\n"
    "Date: 8 Mar 2024 10:20:30 +0000\r\n"
    "X-Tide-Table: high at 10:20\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"XX\"\r\n"
    "\r\n"
    "--XX\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "\r\n"
    "<p>High <b>water</b></p><script>steal()</script><img src=\"http://example.org/spy.png\">"
    "<a href=\"KelvandorSlotFile=(77)\">open</a>\r\n"
    "--XX\r\n"
    "Content-Type: image/png\r\n"
    "Content-Disposition: attachment; filename=\"../tide.png\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "iVBORw0KGgo=\r\n"
    "--XX--\r\n";

QWidget* OpenWindow(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return w;
  return nullptr;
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
  WriteMail(inbox / "new" / "2.b.host", "Carl <carl@example.de>", "=?UTF-8?Q?FW:_Waves?=", 6, "Big waves.");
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

  // Shown where a person meets it: the element window, the topics' browser
  // and the site export all read the nesting with Qt's own HTML reader.
  p.Window->Engine().GoToElement(topic);
  QApplication::processEvents();
  EXPECT_EQ(p.Window->Engine().ElementNo, topic);
  Screenshot(*p.Window, "deeply-nested-mail");
  p.ClickMenu({"MIView", "MIBrowseTopics"});
  EXPECT_TRUE(p.Main.Browsers().IsOpen(bkTopics));
  TRecordingDesktop desktop;
  p.ClickMenu({"MIWindow", "MIOpenContents"});
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  tree.Engine().MakeVisible(branch, true);
  tree.ShowOptions();
  ASSERT_TRUE(WithModalDialog<THTMLForm>([&] { tree.Action(TContentsCommand::ExportHTML)->trigger(); },
                                         [&](THTMLForm& form) { form.OKButton->click(); }));
  const std::string index = ReadFileToString((fs::path(p.Db().CollectionFile("html")) / "index.htm").string());
  EXPECT_NE(index.find("Deep down"), std::string::npos);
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

// View shows the whole mail in a window of the program; Delete asks and
// moves the mail into the Maildir's trash; the imported mail links its
// attachment; Import All keeps its report.
TEST_F(MailImportProgram, AMailIsShownWholeDeletedIntoTheTrashAndImportedWithItsAttachmentLinked) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  const fs::path inbox = Folder.Path() / "Mail", archive = Folder.Path() / "Archive";
  for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(inbox / sub);
  std::ofstream(inbox / "new" / "1.a.host", std::ios::binary) << PictureMail;
  WriteMail(inbox / "new" / "2.b.host", "Carl <carl@example.de>", "Waves", 9, "Big waves.");
  WriteMail(inbox / "cur" / "3.c.host:2,S", "Dora <dora@example.com>", "Currents", 10, "Slow.");
  WriteMail(inbox / "cur" / "4.d.host:2,S", "Eve <eve@example.com>", "Storms", 11, "Wind.");
  WriteMail(inbox / "new" / "5.e.host", "Finn <finn@example.com>", "Ice", 12, "Cold.");
  const fs::path other = Folder.Path() / "Other";
  const fs::path report = fs::path(p.Db().CollectionFile("reports")) / "MailImport.txt";
  TRecordingDesktop desktop;
  Files.Folder(inbox.string());
  Files.Folder(archive.string());
  Files.Folder(other.string());
  Box.Answer(mrNo, "Delete the selected e-mail?");
  Box.Answer(mrYes, "Delete the selected e-mail?");
  Box.Answer(mrYes, "Are you sure you want to import all mail?");
  int32_t before = 0;
  WhenModalDialog<TImportMailDlg>([&](TImportMailDlg& d) {
    auto* senders = d.findChild<QListWidget*>("Senders");
    QTest::mouseClick(MailButton(d, "PickInbox"), Qt::LeftButton);
    QTest::mouseClick(MailButton(d, "PickArchive"), Qt::LeftButton);
    ASSERT_EQ(senders->count(), 5);
    // Tab switches between the lists; the one with the focus is white.
    auto* subjects = d.findChild<QListWidget*>("Subjects");
    // The offscreen platform leaves the main window active under the dialog.
    QApplication::setActiveWindow(&d);
    QTest::mouseClick(senders->viewport(), Qt::LeftButton, {}, senders->visualItemRect(senders->item(0)).center());
    ASSERT_TRUE(senders->hasFocus());
    QTest::keyClick(senders, Qt::Key_Tab);
    EXPECT_TRUE(subjects->hasFocus());
    EXPECT_EQ(subjects->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(senders->palette().color(QPalette::Base), QColor(192, 192, 192));
    QTest::keyClick(subjects, Qt::Key_Tab);
    EXPECT_TRUE(senders->hasFocus());
    // View: every header, the body without its script, nothing fetched.
    QTest::mouseClick(MailButton(d, "ViewMail"), Qt::LeftButton);
    QWidget* view = OpenWindow("MailView");
    ASSERT_NE(view, nullptr) << "View opened no window";
    EXPECT_FALSE(view->isModal());
    const QString text = view->findChild<QTextBrowser*>("MailText")->toPlainText();
    for (const char* part : {"X-Tide-Table:", "high at 10:20", "Subject:", "Tides <today>", "High water", "tide.png"})
      EXPECT_TRUE(text.contains(part)) << part << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("steal")) << text.toStdString();
    const QString source = view->findChild<QTextBrowser*>("MailText")->toHtml();
    EXPECT_FALSE(source.contains("KelvandorSlotFile")) << "a mail names none of the collection's files";
    Screenshot(*view, "mail_view");
    view->close();
    // A double click on a sender shows the mail too.
    const QPoint row = senders->visualItemRect(senders->item(1)).center();
    QTest::mouseClick(senders->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(senders->viewport(), Qt::LeftButton, {}, row);
    view = OpenWindow("MailView");
    ASSERT_NE(view, nullptr) << "a double click opened no window";
    EXPECT_TRUE(view->findChild<QTextBrowser*>("MailText")->toPlainText().contains("Big waves."));
    view->close();
    // Delete asks; No keeps the mail, Yes moves it to the trash.
    QTest::mouseClick(MailButton(d, "Delete"), Qt::LeftButton);
    EXPECT_EQ(senders->count(), 5);
    EXPECT_TRUE(fs::exists(inbox / "new" / "2.b.host"));
    QTest::mouseClick(MailButton(d, "Delete"), Qt::LeftButton);
    EXPECT_EQ(senders->count(), 4);
    EXPECT_TRUE(fs::exists(inbox / ".Trash" / "new" / "2.b.host"));
    EXPECT_FALSE(fs::exists(inbox / "new" / "2.b.host"));
    // Archive moves the chosen mail to the archive, Move to a folder picked;
    // each time the next mail becomes current.
    senders->setCurrentRow(2);
    ASSERT_EQ(senders->currentItem()->text(), "Eve");
    QTest::mouseClick(MailButton(d, "ToArchive"), Qt::LeftButton);
    EXPECT_TRUE(fs::exists(archive / "cur" / "4.d.host:2,S"));
    ASSERT_EQ(senders->currentItem()->text(), "Finn");
    QTest::mouseClick(MailButton(d, "Move"), Qt::LeftButton);
    EXPECT_TRUE(fs::exists(other / "new" / "5.e.host"));
    EXPECT_EQ(senders->count(), 2);
    Screenshot(d, "import_mail_dialog_buttons");
    before = p.Db().GetElementCount();
    WhenModalDialog<TGetIntervalDlg>([](TGetIntervalDlg& days) { QTest::mouseClick(days.OkButton, Qt::LeftButton); });
    QTest::mouseClick(MailButton(d, "ImportAll"), Qt::LeftButton);
    EXPECT_EQ(senders->count(), 0);
    QTest::mouseClick(d.findChild<QPushButton*>("Close"), Qt::LeftButton);
  });
  p.Key(Qt::Key_F4, Qt::ShiftModifier);
  ASSERT_EQ(p.Db().GetElementCount(), before + 2) << JoinedLines(Box.Errors());
  // The picture became a member, linked from the mail's text.
  const int32_t e = before + 1;
  TComponentData data(&p.Db().View());
  ASSERT_TRUE(data.LoadElement(e));
  ASSERT_EQ(data.ComponentNo, 2);
  EXPECT_EQ(+data.GetComponentType(2), +ctImage);
  const int32_t slot = p.Db().GetRegistry(rkImage)->GetMemberSlot(data.GetImageMember(2));
  const std::string html = ReadTextMemberHTML(*p.Db().GetRegistry(rkText), data.GetTextMember(1));
  EXPECT_NE(html.find("<a href=\"KelvandorSlotFile=(" + std::to_string(slot) + ")\">[tide.png]</a>"), std::string::npos)
      << html;
  EXPECT_EQ(html.find("KelvandorSlotFile=(77)"), std::string::npos) << html << "\nthe mail's own link leads nowhere";
  // Import All kept its report; without errors it is not opened.
  const std::string kept = ReadFileToString(report.string());
  EXPECT_NE(kept.find("Importing mail"), std::string::npos) << kept;
  EXPECT_NE(kept.find("NO ERRORS"), std::string::npos) << kept;
  EXPECT_TRUE(desktop.Opened.empty());
  EXPECT_TRUE(fs::exists(archive / "new" / "1.a.host"));
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// An mbox is read, never changed: Delete, Archive and Move say why. Two
// mails that share a Message-ID stay two: the one chosen is the one
// imported, also after sorting.
TEST_F(MailImportProgram, AnMboxSaysWhyItsMailStaysAndKeepsTwoMailsOfOneMessageIdApart) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  const fs::path folder = Folder.Path() / "Saved", mbox = folder / "saved.mbox";
  fs::create_directories(folder);
  {
    std::ofstream out(mbox, std::ios::binary);
    out << "From zed@example.org Tue Mar  5 10:20:30 2024\nFrom: Zed <zed@example.org>\nSubject: Alpha\n"
           "Date: 5 Mar 2024 10:20:30 +0000\nMessage-ID: <same@example.org>\n\nFirst.\n\n"
           "From amy@example.org Wed Mar  6 10:20:30 2024\nFrom: Amy <amy@example.org>\nSubject: Beta\n"
           "Date: 6 Mar 2024 10:20:30 +0000\nMessage-ID: <same@example.org>\n\nSecond.\n";
  }
  const std::string saved = ReadFileToString(mbox.string());
  Files.Folder(folder.string());
  Files.Accept(mbox.string());
  int32_t before = 0;
  WhenModalDialog<TImportMailDlg>([&](TImportMailDlg& d) {
    auto* senders = d.findChild<QListWidget*>("Senders");
    QTest::mouseClick(MailButton(d, "PickInbox"), Qt::LeftButton);
    ASSERT_EQ(senders->count(), 2);
    for (const char* name : {"Delete", "ToArchive", "Move"}) {
      QPushButton* b = MailButton(d, name);
      ASSERT_TRUE(b->isEnabled()) << name;
      const size_t shown = Box.Informations().size();
      QTest::mouseClick(b, Qt::LeftButton);
      ASSERT_EQ(Box.Informations().size(), shown + 1) << name << " said nothing";
      EXPECT_NE(Box.Informations().back().find("is an mbox file"), std::string::npos) << Box.Informations().back();
    }
    EXPECT_EQ(senders->count(), 2);
    // The second mail, then the list sorted by sender: it is still the one.
    senders->setCurrentRow(1);
    QTest::mouseClick(d.findChild<QToolButton*>("SortSenders"), Qt::LeftButton);
    EXPECT_EQ(senders->currentItem()->text(), "Amy");
    before = p.Db().GetElementCount();
    WhenModalDialog<TGetIntervalDlg>([](TGetIntervalDlg& days) { QTest::mouseClick(days.OkButton, Qt::LeftButton); });
    QTest::mouseClick(MailButton(d, "Import"), Qt::LeftButton);
    ASSERT_EQ(senders->count(), 1);
    EXPECT_EQ(senders->item(0)->text(), "Zed");
    QTest::mouseClick(d.findChild<QPushButton*>("Close"), Qt::LeftButton);
  });
  p.Key(Qt::Key_F4, Qt::ShiftModifier);
  ASSERT_EQ(p.Db().GetElementCount(), before + 1) << JoinedLines(Box.Errors());
  EXPECT_EQ(p.Db().GetTitleText(before + 1), "Amy (Beta)");
  EXPECT_EQ(ReadFileToString(mbox.string()), saved);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

}  // namespace
}  // namespace kv::testing
