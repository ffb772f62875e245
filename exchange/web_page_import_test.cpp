// The web-page import: the link HTML, the address proposed from the
// clipboard, the addresses of a pasted list, the page of links, and pages
// fetched from a server on 127.0.0.1 (titles, size cap, schemes, the
// elements each mode asks for).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>

#include "exchange/ui/web_page_dialogs.h"
#include "exchange/web_page_import.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

// An HTTP server on 127.0.0.1 answering each path with its whole response.
class TLocalWebServer {
 public:
  TLocalWebServer() {
    // Port 0 lets the system pick a free port, which Url() then reads back. The server shares the
    // test's thread: its handlers run inside the event loop of FetchWebPage, which holds back user
    // input but not sockets.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          // A request may arrive in several pieces, so the bytes are gathered until the blank line
          // that ends the headers.
          request_[socket] += socket->readAll();
          const QByteArray& r = request_[socket];
          if (!r.contains("\r\n\r\n")) return;
          // The second word of the request line: "GET /a HTTP/1.1" gives "/a".
          const QByteArray path = r.split(' ').value(1);
          ++Requests;
          const auto found = Pages.find(path.toStdString());
          socket->write(found != Pages.end() ? QByteArray::fromStdString(found->second)
                                             : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
          // Closes only after the pending bytes are written. For a response without a length, this
          // close marks the end of the body.
          socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
  }
  static std::string Ok(const std::string& body) {
    // The length is that of the body in bytes, which lets FetchWebPage refuse a large page by its
    // header alone.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  }
  std::map<std::string, std::string> Pages;
  // Counts each answered request, 404s included, so a test can show that an address was refused
  // before any connection.
  int Requests = 0;

 private:
  QTcpServer server_;
  std::map<QTcpSocket*, QByteArray> request_;
};

TEST(WebPageHtml, LinksAndLivePagesEscapeWhatTheyShow) {
  // The ampersand is escaped in the href and in the shown text alike.
  EXPECT_EQ(LinkHTML("http://example.net/a?x=1&y=2", "Rivers <all>", false),
            "Rivers &lt;all&gt;<p>\r\n<a href=\"http://example.net/a?x=1&amp;y=2\">http://example.net/a?x=1&amp;y=2</a>");
  // The empty description makes the address serve as the name. Its quotes become &quot; inside the
  // href, where they would otherwise end the attribute, and stay plain in the text.
  const std::string live = LinkHTML("http://example.net/\"onmouseover=\"x", "", true);
  EXPECT_EQ(live,
            "<center><p><p>\r\nLoading a live web page: <br>\r\nName: http://example.net/\"onmouseover=\"x<br>\r\n"
            "Address: <a href=\"http://example.net/&quot;onmouseover=&quot;x\">http://example.net/\"onmouseover=\"x"
            "</a>\r\n</center>");
  EXPECT_EQ(live.find("<script"), std::string::npos) << "a stored page runs nothing";
}

TEST(WebPageHtml, AddressProposedFromTheClipboard) {
  const struct {
    const char* clipboard;
    const char* proposed;
  } cases[] = {
      {"www.example.net/page", "www.example.net/page"},
      {"http://example.net/", "http://example.net/"},
      {"  http://example.net/", "  http://example.net/"},  // starts at the third character
      {"see http://example.net/", "http://"},               // the fifth: too late
      {"HTTP://EXAMPLE.NET", "HTTP://EXAMPLE.NET"},
      {"https://example.net/", "http://"},
      {"", "http://"},
  };
  // Called without the trimming that AddWebPageElement does, so the leading blanks of the third
  // case reach the position check.
  for (const auto& c : cases) EXPECT_EQ(ProposedWebAddress(c.clipboard), c.proposed) << c.clipboard;
}

TEST(WebPageHtml, AddressListKeepsWebAddressesOnce) {
  EXPECT_EQ(ParseAddressList("http://example.net/a\r\n<https://example.org/b>, www.example.com/c\n"
                             "file:///etc/passwd javascript:alert(1) ftp://example.net/x http://example.net/a "
                             "\"http://example.net/d\" mailto:a@example.net http://"),
            (std::vector<std::string>{"http://example.net/a", "https://example.org/b", "http://www.example.com/c",
                                      "http://example.net/d"}));
  EXPECT_TRUE(ParseAddressList("").empty());
}

TEST(WebPageHtml, PageOfLinks) {
  std::string title;
  EXPECT_EQ(PageOfLinksHTML({}, title), "\r\n</ol>") << "nothing ticked: the list's end alone";
  EXPECT_EQ(title, "");
  const std::vector<TWebPage> pages{{"http://example.net/1", "", {}}, {"http://example.net/2?a&b", "Lakes <2>", {}}};
  // The first page has no title, so the heading and the first item are empty there, while the
  // returned title comes from the second page.
  EXPECT_EQ(PageOfLinksHTML(pages, title),
            "Kelvandor Link List: <b></b><ol>\r\n"
            "<li>:<br><a href=\"http://example.net/1\">http://example.net/1</a></li>\r\n"
            "<li>Lakes &lt;2&gt;:<br><a href=\"http://example.net/2?a&amp;b\">http://example.net/2?a&amp;b</a></li>\r\n"
            "\r\n</ol>");
  EXPECT_EQ(title, "Lakes <2>") << "the first title found names the list";
}

TEST(WebPageHtml, TitleOfAPage) {
  // Covers upper and mixed case tags, an attribute in the opening tag, a character reference and a
  // line break inside the title.
  EXPECT_EQ(PageTitle("<html><HEAD><Title lang=en>\n  Rivers &amp;\n Lakes </TITLE>"), "Rivers & Lakes");
  EXPECT_EQ(PageTitle("<p>no title</p>"), "");
}

// Each test gets its own server, so pages and the request count start empty.
class WebFetch : public ::testing::Test {
 protected:
  TLocalWebServer Server;
};

TEST_F(WebFetch, PagesAreFetchedWithinTheirCapAndSchemes) {
  Server.Pages["/rivers"] = TLocalWebServer::Ok("<html><title>Rivers</title><p>Nile</p></html>");
  Server.Pages["/big"] = TLocalWebServer::Ok(std::string(5000, 'x'));
  // Without a Content-Length the size is known only as the bytes arrive, which exercises the check
  // in readyRead instead of the one on the headers.
  Server.Pages["/chunked"] =
      "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n" + std::string(5000, 'y');
  // A redirect out of http, which must fail although the first address is allowed.
  Server.Pages["/away"] = "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n";
  // A relative Location, which passes only because the target is resolved against the page's own
  // address.
  Server.Pages["/moved"] = "HTTP/1.1 301 Moved\r\nLocation: /rivers\r\nContent-Length: 0\r\n\r\n";

  const TFetchResult rivers = FetchWebPage(Server.Url("/rivers"));
  ASSERT_TRUE(rivers.Ok) << rivers.Error;
  EXPECT_EQ(PageTitle(rivers.Body), "Rivers");
  EXPECT_TRUE(FetchWebPage(Server.Url("/moved")).Ok);
  // Too large by its stated length, and without one.
  EXPECT_FALSE(FetchWebPage(Server.Url("/big"), 5000, 4096).Ok);
  const TFetchResult chunked = FetchWebPage(Server.Url("/chunked"), 5000, 4096);
  EXPECT_FALSE(chunked.Ok);
  // The message gives the cap in whole kilobytes: 4096 / 1024 = 4.
  EXPECT_NE(chunked.Error.find("larger than 4 KB"), std::string::npos) << chunked.Error;
  // The same 5000 bytes pass under a cap of 8192, so the failure above came from the cap and not
  // from the missing length.
  EXPECT_TRUE(FetchWebPage(Server.Url("/chunked"), 5000, 8192).Ok);
  EXPECT_FALSE(FetchWebPage(Server.Url("/away")).Ok);
  // Taken just before the refused addresses, since the fetches above have already raised the
  // count.
  const int before = Server.Requests;
  for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x", "javascript:alert(1)", "http://"})
    EXPECT_FALSE(FetchWebPage(address).Ok) << address;
  EXPECT_EQ(Server.Requests, before) << "only http and https are fetched";
  // The server answers an unknown path with 404, which the reply reports as an error.
  EXPECT_FALSE(FetchWebPage(Server.Url("/missing")).Ok);
}

// What each mode asks the element window to make.
TEST_F(WebFetch, EachModeMakesItsElements) {
  testing::TScratchCollection s;
  // The script, the onload handler and the iframe are there for the local copy, which must lose
  // them; the title's reference must come out as a plain "&".
  Server.Pages["/a"] = TLocalWebServer::Ok(
      "<html><title>Rivers &amp; lakes</title><body onload=\"x()\"><p>Nile</p><script>steal()</script>"
      "<iframe src=\"http://example.net\"></iframe></body></html>");
  Server.Pages["/b"] = TLocalWebServer::Ok("<p>untitled</p>");
  const std::vector<std::string> addresses{Server.Url("/a"), Server.Url("/b")};
  std::vector<TNewWebElement> made;
  // Records each request and returns 1, 2 and so on. A 0 would mean that no element was made and
  // would lower the count returned by the import.
  const TWebElementMaker make = [&](const TNewWebElement& e) {
    made.push_back(e);
    return static_cast<int32_t>(made.size());
  };

  EXPECT_EQ(ImportWebPages(addresses, TWebImportMode::Links, make), 2);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].Title, "Link: Rivers & lakes:");
  // The description handed to LinkHTML ends with the same colon as the title.
  EXPECT_EQ(made[0].Html, LinkHTML(addresses[0], "Rivers & lakes:", false));
  EXPECT_EQ(made[1].Title, "Link: " + addresses[1] + ":") << "a page without a title goes under its address";
  EXPECT_FALSE(made[0].ReadOnly);

  // Cleared before each mode, so that index 0 is the first element of that mode.
  made.clear();
  EXPECT_EQ(ImportWebPages({addresses[0]}, TWebImportMode::LivePages, make), 1);
  EXPECT_EQ(made[0].Title, "Live: Rivers & lakes:");
  // Live pages are the one mode that asks for a read-only element.
  EXPECT_TRUE(made[0].ReadOnly);

  made.clear();
  EXPECT_EQ(ImportWebPages(addresses, TWebImportMode::LocalPages, make), 2);
  // Local pages take the bare title, without a prefix or colon.
  EXPECT_EQ(made[0].Title, "Rivers & lakes");
  EXPECT_NE(made[0].Html.find("Nile"), std::string::npos);
  for (const char* unsafe : {"<script", "steal", "onload", "<iframe"})
    EXPECT_EQ(made[0].Html.find(unsafe), std::string::npos) << unsafe;

  made.clear();
  // The untitled page goes first on purpose: the heading is written with it and stays empty, while
  // the element's title comes from the second page. Two addresses give one element.
  EXPECT_EQ(ImportWebPages({addresses[1], addresses[0]}, TWebImportMode::PageOfLinks, make), 1);
  EXPECT_EQ(made[0].Title, "Link list: Rivers & lakes");
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the HTML.
  EXPECT_EQ(made[0].Html.rfind("Kelvandor Link List: <b></b><ol>", 0), 0u) << made[0].Html;

  // A local page that cannot be fetched is reported; the next follows.
  made.clear();
  // The missing page throws inside the loop and is not counted; the one after it still becomes an
  // element.
  EXPECT_EQ(ImportWebPages({Server.Url("/missing"), addresses[0]}, TWebImportMode::LocalPages, make), 1);
  EXPECT_EQ(s.Box.Errors().size(), 1u);
}

// The dialog: the clipboard's addresses listed, the caption counting them,
// the ticked ones imported in the chosen mode, the mode kept.
TEST_F(WebFetch, DialogImportsTheTickedAddresses) {
  testing::TScratchCollection s;
  // The collection has to be open for its ini file, where the dialog keeps the mode, to be checked
  // below.
  ASSERT_TRUE(s.Open());
  Server.Pages["/a"] = TLocalWebServer::Ok("<title>First</title>");
  Server.Pages["/b"] = TLocalWebServer::Ok("<title>Second</title>");
  std::vector<TNewWebElement> made;
  TURLsDlg dialog(s.Db, [&](const TNewWebElement& e) {
    made.push_back(e);
    // Any number other than 0 counts as an element made.
    return 7;
  });
  EXPECT_EQ(dialog.windowTitle(), "No browser documents found");
  // The file address is filtered out by ParseAddressList, which leaves two rows.
  QApplication::clipboard()->setText(QString::fromStdString(Server.Url("/a") + "\n" + Server.Url("/b") + " file:///x"));
  dialog.PasteButton->click();
  ASSERT_EQ(dialog.ListBox1->count(), 2);
  EXPECT_EQ(dialog.windowTitle(), "2 web articles available");
  // Only the second row is ticked, so the title expected below is that of "/b".
  dialog.ListBox1->item(1)->setCheckState(Qt::Checked);
  // Button 3 is PageOfLinks, which makes one element at the end of the import.
  dialog.ImportMode[3]->setChecked(true);
  // click() runs the whole import, fetch included, before it returns, so the results can be
  // checked at once.
  dialog.ImportURLs->click();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].Title, "Link list: Second");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The section and key are spelled out here, so changing the constants in the dialog's code fails
  // this test.
  EXPECT_EQ(s.Db.CollectionIni->ReadInteger("Defaults", "URL List Selection", 0), 3);
  // A second dialog on the same collection reads the kept mode in its constructor; its maker is
  // not called.
  TURLsDlg again(s.Db, [](const TNewWebElement&) { return 0; });
  EXPECT_TRUE(again.ImportMode[3]->isChecked());
}

}  // namespace
}  // namespace kv
