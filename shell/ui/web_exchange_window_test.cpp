// The web side of the exchange as a person reaches it: the collection
// exported as a web site from File : Tools : Export : HTML and a branch from
// the knowledge tree's "Export as HTML", a web page added with Ctrl+Alt+U
// from the address in the clipboard, and pages of a local server imported
// with "Import web pages".
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "collection/item_texts.h"
#include "contents/contents_commands.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "exchange/ui/html_export_dialog.h"
#include "exchange/ui/web_page_dialogs.h"
#include "foundation/collection_access.h"
#include "foundation/document_text.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/recording_desktop.h"

namespace kv::testing {
namespace {

namespace fs = std::filesystem;

class WebExchangeWindows : public MainWindow {
 public:
  void Prepare(TProgram& p) {
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  }
  int32_t AddWebItem(TDatabase& db, int32_t parent, const std::string& q, const std::string& a) {
    const int32_t e = db.AddNewElement(0, parent, etItem, lmLastChild);
    TItemTexts texts;
    SetItemTexts(texts, q, a);
    db.BuildComponentsFromTexts(e, texts);
    return e;
  }
  TRecordingDesktop Desktop;
};

TEST_F(WebExchangeWindows, SiteExportedFromTheFileMenuAndABranchFromTheTree) {
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  const int32_t topic = db.AddNewElement(0, 1, etTopic, lmLastChild);
  db.SetTitleText(topic, "Rivers");
  const int32_t nile = AddWebItem(db, topic, "Longest river?", "The Nile");
  const fs::path html = db.CollectionFile("html");

  ASSERT_TRUE(WithModalDialog<THTMLForm>(
      [&] { p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportHTML"}); },
      [&](THTMLForm& form) {
        Screenshot(form, "html-export");
        form.TheTitleEdit->setText("Atlas <1>");
        form.AuthorEdit->setText("Ann");
        // Clicking into the price, or typing one, makes the collection commercial.
        form.Free->setChecked(true);
        QTest::mouseClick(form.PriceEdit, Qt::LeftButton);
        EXPECT_TRUE(form.Commercial->isChecked()) << "a click into the price makes the collection commercial";
        form.Free->setChecked(true);
        QTest::keyClicks(form.PriceEdit, "12");
        EXPECT_TRUE(form.Commercial->isChecked()) << "typing a price makes the collection commercial";
        form.DownloadURLEdit->setText("example.net/atlas");
        form.OKButton->click();
      }));
  const std::string index = ReadFileToString((html / "index.htm").string());
  EXPECT_NE(index.find("<title>Atlas &lt;1&gt;: "), std::string::npos) << index;
  EXPECT_NE(index.find("<a href=\"http://example.net/atlas\">"), std::string::npos);
  EXPECT_NE(index.find(" (Price=$12)"), std::string::npos);
  const std::string rivers = ReadFileToString((html / (std::to_string(topic) + ".htm")).string());
  EXPECT_NE(rivers.find("<a name=\"" + std::to_string(nile) + "\">"), std::string::npos);
  ASSERT_FALSE(Desktop.Opened.empty());
  EXPECT_EQ(Desktop.Opened.back(), (html / "index.htm").string());
  EXPECT_EQ(db.CollectionIni->ReadString("HTML", "Author", ""), "Ann");

  // The knowledge tree: the branch of the selected topic, its page the index.
  p.ClickMenu({"MIWindow", "MIOpenContents"});
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  ASSERT_TRUE(tree.isVisible());
  tree.Engine().MakeVisible(topic, true);
  QAction* exportHtml = tree.Action(TContentsCommand::ExportHTML);
  ASSERT_NE(exportHtml, nullptr);
  tree.ShowOptions();
  ASSERT_TRUE(exportHtml->isEnabled());
  ASSERT_TRUE(WithModalDialog<THTMLForm>([&] { exportHtml->trigger(); },
                                         [&](THTMLForm& form) {
                                           EXPECT_EQ(form.AuthorEdit->text(), "Ann") << "the settings are kept";
                                           form.OKButton->click();
                                         }));
  const std::string branch = ReadFileToString((html / "index.htm").string());
  EXPECT_NE(branch.find("This page: Rivers"), std::string::npos) << branch;
  EXPECT_FALSE(fs::exists(html / (std::to_string(topic) + ".htm")));
  EXPECT_EQ(Box.PendingAnswers(), 0u);
}

// The "..." button picks the template and ticks "Use Template"; the pages
// are the template filled at its tags, and a template without #Content#
// and #Pages# is named in a warning after the export.
TEST_F(WebExchangeWindows, ATemplatePickedInTheDialogFramesThePages) {
  TProgram p(Settings(), Bus);
  Prepare(p);
  const fs::path templ = Folder.Path() / "site" / "frame.htm";
  TTempFolder::Write(templ, "<html><body class=\"frame\">\r\n<h1>#Element#</h1>\r\n#author#\r\n</body></html>\r\n");
  Files.Accept(templ.string());
  ASSERT_TRUE(WithModalDialog<THTMLForm>(
      [&] { p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportHTML"}); },
      [&](THTMLForm& form) {
        form.UseTemplateBox->setChecked(false);
        QTest::mouseClick(form.FindTemplate, Qt::LeftButton);
        EXPECT_TRUE(form.UseTemplateBox->isChecked());
        EXPECT_EQ(form.TemplateFileEdit->text().toStdString(), templ.string());
        form.OKButton->click();
      }));
  const std::string index = ReadFileToString((fs::path(p.Db().CollectionFile("html")) / "index.htm").string());
  EXPECT_EQ(index.rfind("<html><body class=\"frame\">", 0), 0u) << index;
  EXPECT_NE(index.find("<b>Contact data:</b></p>"), std::string::npos) << index;
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_EQ(Box.Informations().back().rfind("Warning! You need to insert the text #Content# and #Pages#", 0), 0u);
}

TEST_F(WebExchangeWindows, ViewAsHtmlOffersTheExport) {
  TProgram p(Settings(), Bus);
  Prepare(p);
  Box.Answer(mrYes, "HTML files not found");
  ASSERT_TRUE(WithModalDialog<THTMLForm>([&] { p.ClickMenu({"MIFile", "MIFileTools", "MIViewHTML"}); },
                                         [&](THTMLForm& form) { form.OKButton->click(); }));
  EXPECT_TRUE(fs::exists(fs::path(p.Db().CollectionFile("html")) / "index.htm"));
}

// The site goes into the collection's own folder: a read-only collection
// (whose File : Tools menu is closed) refuses the export from the knowledge
// tree with the reason, before the dialog, and its html folder stays as it
// was.
TEST_F(WebExchangeWindows, AReadOnlyCollectionRefusesTheSiteExport) {
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  AddWebItem(db, 1, "Longest river?", "The Nile");
  const fs::path html = db.CollectionFile("html");
  ASSERT_TRUE(WithModalDialog<THTMLForm>([&] { p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportHTML"}); },
                                         [&](THTMLForm& form) { form.OKButton->click(); }));
  TTempFolder::Write(html / "notes.txt", "kept");
  const std::string index = ReadFileToString((html / "index.htm").string());
  const auto written = fs::last_write_time(html / "index.htm");
  p.ClickMenu({"MIWindow", "MIOpenContents"});
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  tree.Engine().MakeVisible(1, true);

  TAccessModeGuard readOnly(amReadOnly);
  p.Main.ApplyAccess();
  QAction* exportHtml = tree.Action(TContentsCommand::ExportHTML);
  tree.ShowOptions();
  ASSERT_TRUE(exportHtml->isEnabled());
  Box.Clear();
  EXPECT_FALSE(WithModalDialog<THTMLForm>([&] { exportHtml->trigger(); },
                                          [&](THTMLForm& form) { form.OKButton->click(); }));
  EXPECT_EQ(Box.Informations().size(), 1u);
  EXPECT_NE(JoinedLines(Box.Informations()).find("read-only"), std::string::npos) << JoinedLines(Box.Informations());
  EXPECT_EQ(ReadFileToString((html / "notes.txt").string()), "kept");
  EXPECT_EQ(ReadFileToString((html / "index.htm").string()), index);
  EXPECT_EQ(fs::last_write_time(html / "index.htm"), written);
  EXPECT_TRUE(Box.Errors().empty());
}

// An HTTP server on 127.0.0.1 with one page.
class TOnePageServer {
 public:
  explicit TOnePageServer(std::string body) : body_(std::move(body)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          if (!socket->readAll().contains("\r\n")) return;
          socket->write(QByteArray::fromStdString("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                                  std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" +
                                                  body_));
          socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/page"; }

 private:
  std::string body_;
  QTcpServer server_;
};

TEST_F(WebExchangeWindows, WebPagesAddedAndImportedFromTheEditMenu) {
  TProgram p(Settings(), Bus);
  Prepare(p);
  TDatabase& db = p.Db();
  const int32_t before = db.GetElementCount();

  // Ctrl+Alt+U: the clipboard's "www." address proposed; a topic seen tomorrow.
  QApplication::clipboard()->setText("www.example.net/rivers");
  ASSERT_TRUE(WithModalDialog<TURLDlg>([&] { p.Key(Qt::Key_U, Qt::ControlModifier | Qt::AltModifier); },
                                       [&](TURLDlg& d) {
                                         Screenshot(d, "add-web-page");
                                         EXPECT_EQ(d.URLEdit->text(), "www.example.net/rivers");
                                         EXPECT_TRUE(d.DescriptionEdit->text().isEmpty());
                                         d.DescriptionEdit->setText("Rivers <of> the world");
                                         d.OKButton->click();
                                       }));
  ASSERT_EQ(db.GetElementCount(), before + 1);
  const int32_t link = db.GetElementCount();
  EXPECT_TRUE(db.IsTopic(link));
  EXPECT_EQ(db.GetTitleText(link), "Link: Rivers <of> the world");

  // Shift+F8: the server's page from the clipboard, imported as a link.
  TOnePageServer server("<html><title>Lakes</title><p>Baikal</p></html>");
  QApplication::clipboard()->setText(QString::fromStdString(server.Url()));
  ASSERT_TRUE(WithModalDialog<TURLsDlg>([&] { p.Key(Qt::Key_F8, Qt::ShiftModifier); },
                                        [&](TURLsDlg& d) {
                                          Screenshot(d, "web-pages-import");
                                          EXPECT_EQ(d.windowTitle(), "One web article found");
                                          d.SelectAll->click();
                                          d.ImportMode[0]->setChecked(true);
                                          d.ImportURLs->click();
                                        }));
  ASSERT_EQ(db.GetElementCount(), before + 2);
  EXPECT_EQ(db.GetTitleText(db.GetElementCount()), "Link: Lakes:");
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

}  // namespace
}  // namespace kv::testing
