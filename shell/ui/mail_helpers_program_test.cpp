// The running program offscreen: the element window's E-mail > HTML mails
// the element as one page of the web site export, E-mail > Attachment hands
// its files over (a failure names the addressee), and Help > Web >
// Recommend Kelvandor sends the letter or keeps it in a file.
#include <QAction>
#include <QApplication>
#include <filesystem>

#include "collection/database.h"
#include "foundation/element_window_services.h"
#include "exchange/mail_import.h"
#include "foundation/document_text.h"
#include "platform/paths.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/recording_desktop.h"
#include "testing/recording_mail.h"

namespace kv::testing {
namespace {

namespace fs = std::filesystem;

class MailHelpersProgram : public MainWindow {
 protected:
  // A topic made of a mail: an HTML text and a picture beside it.
  int32_t ShowTopic(TProgram& p) {
    p.Start();
    EXPECT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
    TMailItem mail;
    mail.SenderName = "Ann Lee";
    mail.SenderAddress = mail.ReplyAddress = "ann@example.org";
    mail.Subject = "Tides";
    mail.HtmlBody = "<p>High <b>water</b> &amp; low</p>";
    mail.Attachments.push_back({"tide.png", std::string("\x89PNG\r\n\x1a\n", 8)});
    const int32_t e = ImportMailItem(p.Db(), 1, mail, 1);
    EXPECT_GT(e, 0) << JoinedLines(Box.Errors());
    p.Window->Engine().GoToElement(e);
    return e;
  }
};

TEST_F(MailHelpersProgram, EMailHtmlSendsTheElementAsOnePageOfTheWebSiteExport) {
  TProgram p(Settings(), Bus);
  const int32_t e = ShowTopic(p);
  TRecordingMail mail;
  TRecordingDesktop desktop;
  QAction* html = p.Window->CommandAction(TElementCommand::MailHTML);
  ASSERT_TRUE(html->isEnabled());
  Box.Answer(mrCancel, "Preview HTML file?");
  html->trigger();
  EXPECT_TRUE(mail.Runs.empty()) << "Cancel sends nothing";
  Box.Answer(mrYes, "Preview HTML file?");
  html->trigger();
  ASSERT_EQ(mail.Runs.size(), 1u) << JoinedLines(Box.Texts());
  std::string temp;
  ASSERT_TRUE(p.Db().GetTempFolder(temp));
  const std::string file = (fs::path(temp) / (std::to_string(e) + ".htm")).string();
  EXPECT_EQ(mail.Attachments(), std::vector<std::string>{file});
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{file}) << "Yes previews the page first";
  EXPECT_NE(mail.Option("--subject").find(" [Kelvandor HTML Element #" + std::to_string(e) + "]"), std::string::npos);
  EXPECT_EQ(mail.Option("--body").rfind("The attachment contains an HTML Kelvandor element\r\n\r\n", 0), 0u);
  // The page is the site's page of the element alone: its table and the
  // footer, no navigation, and its picture inside the page.
  const std::string page = ReadFileToString(file);
  for (const std::string& part : std::vector<std::string>{
           "<meta name=\"GENERATOR\" content=\"Kelvandor for Linux", "Kelvandor collection</a>)",
        "<b>Subject: Topic #" + std::to_string(e) + ": Ann Lee (Tides)</b><p>", "High <b>water</b> &amp; low",
        "<img src=\"data:image/png;base64,iVBORw0KGgo=\"", "<p><b>About using this material:</b></p>",
        "Page generated with:"})
    EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
  EXPECT_EQ(page.find("bgcolor=\"#FFCCFF\""), std::string::npos) << "no navigation table";
  EXPECT_EQ(page.find("index.htm"), std::string::npos) << "no link into a site";
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

TEST_F(MailHelpersProgram, EMailAttachmentHandsTheFilesOverAndAFailureNamesTheAddressee) {
  TProgram p(Settings(), Bus);
  ShowTopic(p);
  TRecordingMail mail;
  QAction* attachment = p.Window->CommandAction(TElementCommand::MailAttachment);
  ASSERT_TRUE(attachment->isEnabled());
  attachment->trigger();
  ASSERT_EQ(mail.Runs.size(), 1u) << JoinedLines(Box.Texts());
  const std::vector<std::string> files = mail.Attachments();
  ASSERT_EQ(files.size(), 2u) << "the text's page and the picture";
  EXPECT_TRUE(fs::exists(files[1])) << files[1];
  mail.Code = 4;  // the mail program failed
  attachment->trigger();
  ASSERT_EQ(Box.Errors().size(), 1u) << JoinedLines(Box.Texts());
  EXPECT_EQ(Box.Errors()[0].rfind("Error sending files\r\nTo: ", 0), 0u) << Box.Errors()[0];
  EXPECT_NE(Box.Errors()[0].find("\r\nAddr: "), std::string::npos) << Box.Errors()[0];
  // No mail program at all is not a fault: the user is told what to install.
  Box.Clear();
  mail.Code = 3;
  attachment->trigger();
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
  ASSERT_EQ(Box.Informations().size(), 1u) << JoinedLines(Box.Texts());
  EXPECT_NE(Box.Informations()[0].find("Install a mail program and xdg-email"), std::string::npos);
}

TEST_F(MailHelpersProgram, HelpWebRecommendSendsTheLetterOrKeepsItInAFile) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TRecordingMail mail;
  TRecordingDesktop desktop;
  Box.Answer(mrYes, "Send e-mail now?");
  p.ClickMenu({"MIHelpMenu", "MIWeb", "MIRecommend"});
  ASSERT_EQ(mail.Runs.size(), 1u) << JoinedLines(Box.Texts());
  EXPECT_EQ(mail.Option("--subject"), "Forget about forgetting: Kelvandor");
  const std::string letter = mail.Option("--body");
  EXPECT_EQ(letter.rfind("Dear Friend,\r\n\r\nThis is to let you know that I am using a good software product for "
                         "learning: Kelvandor.\r\n",
                         0),
            0u)
      << letter;
  EXPECT_NE(letter.find("- Six steps to excellent memory: "), std::string::npos) << letter;
  EXPECT_NE(letter.find("\r\nGreetings\r\n\r\n" + std::string(50, '=') + "\r\nThis message was generated by "),
            std::string::npos)
      << letter;
  EXPECT_EQ(mail.Runs[0].back(), letter) << "no addressee: the user names the friend";
  EXPECT_TRUE(desktop.Opened.empty());

  // No: the letter is kept in the program folder and opened there.
  const fs::path file = ProgramFolder() / "recommend.txt";
  Box.Answer(mrNo, "Send e-mail now?");
  p.ClickMenu({"MIHelpMenu", "MIWeb", "MIRecommend"});
  EXPECT_EQ(mail.Runs.size(), 1u);
  EXPECT_EQ(ReadFileToString(file.string()).rfind("Dear Friend,\r\n", 0), 0u);
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{file.string()});
  // A mail program that fails leaves the letter in the file as well.
  fs::remove(file);
  mail.Code = 4;
  Box.Answer(mrYes, "Send e-mail now?");
  p.ClickMenu({"MIHelpMenu", "MIWeb", "MIRecommend"});
  EXPECT_EQ(mail.Runs.size(), 2u);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(desktop.Opened.size(), 2u);
}

}  // namespace
}  // namespace kv::testing
