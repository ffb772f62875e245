// "Download images" through the element window's menu: the page's images
// listed, fetched from a web server on this computer, and localized beside
// the page; failures leave no file and the page as it was.
#include <QBuffer>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "element_window/el_wind_commands.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "element_window/ui/image_download_dialog.h"
#include "element_window/ui/network_image_fetcher.h"
#include "element_window/web.h"
#include "foundation/bounded_html.h"
#include "foundation/file_ops.h"
#include "foundation/text_utils.h"
#include "registries/text_registry.h"
#include "foundation/message_box.h"
#include "foundation/seam.h"
#include "testing/deep_pages.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::ProcessEvents;

// A web server on 127.0.0.1 answering each path with a status and a body.
class TLocalWebServer {
 public:
  struct TPage {
    // A page given as {404, "missing"} replaces this default, which makes a plain entry a
    // successful answer.
    int Status = 200;
    QByteArray Body;
  };
  std::map<QString, TPage> Pages;
  int Requests = 0;

  // Port 0 lets the system choose a free port, so that Url() can only be built after listen() has
  // succeeded. The server lives in the test's own thread: its handlers run only while an event
  // loop turns, as it must while the dialog waits for a transfer.
  TLocalWebServer() {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Answer(socket); });
        // deleteLater, since the socket is still delivering its own signal when this runs; it is
        // freed once control is back in the event loop.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QString Url(const QString& path) const {
    return QString("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
  }

 private:
  void Answer(QTcpSocket* socket) {
    const QByteArray request = socket->readAll();
    // Data that does not begin a GET, such as a further piece of a request already answered, gets
    // no reply and is not counted.
    if (!request.startsWith("GET ")) return;
    ++Requests;
    // The path lies between the two spaces of the request line: in "GET /a.png HTTP/1.1" the
    // second space is at 10, so 10 - 4 = 6 characters are taken from position 4, "/a.png". A query
    // would stay part of the key.
    const QString path = QString::fromLatin1(request.mid(4, request.indexOf(' ', 4) - 4));
    const auto found = Pages.find(path);
    // A path absent from Pages is the way a test gets a missing image: it needs no entry to be
    // answered with 404.
    const TPage page = found == Pages.end() ? TPage{404, "missing"} : found->second;
    socket->write("HTTP/1.1 " + QByteArray::number(page.Status) + " X\r\nContent-Length: " +
                  QByteArray::number(page.Body.size()) + "\r\nConnection: close\r\n\r\n" + page.Body);
    // The close waits until the written bytes are sent, so a large body is not cut off. Each
    // connection carries one answer, as the header announces.
    socket->disconnectFromHost();
  }
  QTcpServer server_;
};

// Encodes a small picture of one colour in memory. Tests call it again with the same colour to get
// the bytes a downloaded file must hold, and tell the pictures apart by colour.
QByteArray Png(QColor colour) {
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}

// Leaving an element offers what was downloaded for it; a folder once found
// without any download is not listed again at each element, yet a download
// into it later is offered all the same.
TEST(ImageDownloadCleanUp, LeavingAnElementOffersItsDownloadsEvenAfterTheFolderHeldNone) {
  // Stands in for the network: it writes a file under the name asked for and reports success, so
  // only the naming and the cleaning up are tested.
  struct TWritingFetcher final : IImageFetcher {
    TFetchResult Fetch(const std::string&, const std::string& fileName, int64_t, std::string&) override {
      TTempFolder::Write(fileName, "picture");
      return TFetchResult::Done;
    }
  } fetcher;
  TTempFolder temp;
  testing::TScriptedMessageBox box;
  TSeamGuard<IMessageBox> boxGuard(MessageBoxSeam, &box);
  const std::string downloads = temp / "ImageDownload-*.*";
  // This first call meets the folder while it holds no download. It has to come before the
  // downloads below, or the later calls would not show that an empty result is forgotten in time.
  TImageDownload::DeleteDownloadedImages(temp.Path().string(), 7);
  EXPECT_TRUE(box.Shown().empty()) << "nothing downloaded";
  // Two elements download into the same folder, so that cleaning up for one can be seen to spare
  // the other's file.
  for (const int32_t element : {7, 8}) {
    TImageDownload download(element, temp.Path().string(), "", "");
    download.Images = {{"Shore", "http://pictures.example/shore.png", true}};
    ASSERT_EQ(download.DownloadChecked(fetcher, nullptr), TDownloadRun::Downloaded);
  }
  TImageDownload::DeleteDownloadedImages(temp.Path().string(), 9);
  EXPECT_TRUE(box.Shown().empty()) << "none of the element left";
  // The answer is queued before the call that asks for it. An answer still pending afterwards
  // means that the question never came.
  box.Answer(mrYes, "1 downloaded image(s)");
  TImageDownload::DeleteDownloadedImages(temp.Path().string(), 7);
  EXPECT_EQ(box.PendingAnswers(), 0u) << "not asked";
  EXPECT_EQ(CountFiles(downloads), 1) << "the other element's download stays";
  box.Answer(mrNo, "ImageDownload-8-*.*");
  TImageDownload::DeleteDownloadedImages(temp.Path().string(), 8);
  EXPECT_EQ(box.PendingAnswers(), 0u) << "not asked";
  EXPECT_EQ(CountFiles(downloads), 1) << "No keeps it";
}

TEST(ImageDownloadTexts, ImagesAreListedOnceAndNamedSafely) {
  // Six image tags give four entries: the second b.gif repeats an address already listed, and the
  // last tag has no address at all.
  const auto images = ListPageImages(
      "<p><img src=\"http://x/a/b.gif\" alt=\"Two\r\nlines\"><IMG SRC='http://x/c.png'>"
      "<img src=\"http://x/a/b.gif\"><img src=\"http://x/shape.svg\"><img src=\"http://x/\"><img alt=\"none\"></p>");
  ASSERT_EQ(images.size(), 4u);
  // The line break inside the alt text, two characters long, becomes a single dash, so the item
  // stays on one line of the list.
  EXPECT_EQ(ImageItemText(images[0]), "Two-lines --- http://x/a/b.gif");
  EXPECT_EQ(ImageItemText(images[1]), "c.png --- http://x/c.png");
  EXPECT_EQ(ImageItemText(images[2]), "shape.svg --- http://x/shape.svg");
  // With neither alt text nor file name the entry is numbered by its tag's place in the page. It
  // is the fourth entry but the fifth tag, because the repeated b.gif counts too.
  EXPECT_EQ(ImageItemText(images[3]), "Image #5 --- http://x/");

  // Both results come from the address alone. The extension is in capitals and empty where the
  // type is not accepted, and then the name is empty too. In "..%2F..%2Fetc%2Fcron.png" each
  // percent sign becomes an underscore and the leading dots go, which leaves one plain name that
  // cannot climb out of a folder.
  struct Case {
    const char *src, *extension, *name;
  } cases[] = {
      {"http://x/a/b.gif", "GIF", "b.gif"},
      {"http://x/p.JPEG?size=2#top", "JPEG", "p.JPEG"},
      {"http://x/shape.svg", "", ""},
      {"http://x/..%2F..%2Fetc%2Fcron.png", "PNG", "_2F.._2Fetc_2Fcron.png"},
      {"http://x/a\\..\\..\\evil.png", "PNG", "evil.png"},
      {"http://x/.hidden.png", "PNG", "hidden.png"},
      {"http://x/sp ace$.bmp", "BMP", "sp_ace_.bmp"},
      {"http://x/", "", ""},
      // A long name of dots keeps its last 100 characters, and no leading dot after the cut.
      {"http://x/a..................................................................................................."
       "...........x.png",
       "PNG", "x.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DownloadExtension(c.src), c.extension) << c.src;
    EXPECT_EQ(SafeImageFileName(c.src), std::string(c.name).empty() ? "" : c.name) << c.src;
  }
}

class ImageDownloadFormTest : public testing::TElWindFormFixture {
 protected:
  // An element of one HTML component showing the page; its file.
  int32_t PageElement(const std::string& html, std::string& file) {
    auto* texts = dynamic_cast<TTextRegistry*>(Db().GetRegistry(rkText));
    const int32_t member = texts->AddHTMLMember(html);
    int32_t p = member;
    std::string name;
    texts->GetMemberName(p, name);
    // Component 1 refers to the registry member made above, so the page's text is that member's
    // and GetComponentFile below names the file the tests read back.
    const int32_t e = MakeElement({{ctHTML, "", {10, 10, 500, 300}}}, etTopic, "Page",
                                  [&](TComponentData& d) { d.SetComponentText(1, member, false); });
    W().GoToElement(e);
    ProcessEvents();
    // The page is made the current component before the tests press Ctrl+F8.
    W().SetCurrentComponent(1);
    file = W().GetComponentFile(1, false);
    return e;
  }
  // Runs the dialog opened by Ctrl+F8, acting on it while it is up.
  void WithDialog(const std::function<void(TImageDownloadDialog&)>& act) {
    bool ran = false;
    // Queued before the key press, because the modal dialog runs its own event loop inside
    // keyClick and nothing after that call is reached until it closes. The timer fires in that
    // inner loop.
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<TImageDownloadDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      ran = true;
      act(*dialog);
      // A dialog left open would keep keyClick from returning. A failed ASSERT inside act leaves
      // only act, so this line still closes the dialog.
      if (dialog->isVisible()) dialog->reject();
    });
    QTest::keyClick(form_.get(), Qt::Key_F8, Qt::ControlModifier);
    // If no dialog opened, the timer fires here at the latest, while the locals it captured by
    // reference still exist.
    ProcessEvents();
    EXPECT_TRUE(ran) << "no dialog";
  }
  static QPushButton* Button(QDialog& d, const char* name) { return d.findChild<QPushButton*>(name); }
  TLocalWebServer server_;
};

TEST_F(ImageDownloadFormTest, ImagesAreDownloadedAndLocalizedBesideThePage) {
  server_.Pages["/pics/b.png"] = {200, Png(Qt::red)};
  // One byte over the limit, the smallest body that must be refused. "/gone.png" gets no entry and
  // is answered with 404.
  server_.Pages["/big.png"] = {200, QByteArray(MaxDownloadedImageBytes + 1, 'x')};
  const std::string html = "<p>Shore <img src=\"" + server_.Url("/pics/b.png").toStdString() +
                           "\" alt=\"Red\"> <img src=\"" + server_.Url("/gone.png").toStdString() +
                           "\"> <img src=\"" + server_.Url("/big.png").toStdString() + "\"></p>";
  std::string file;
  const int32_t e = PageElement(html, file);
  ASSERT_FALSE(file.empty());
  const std::string before = TTempFolder::Read(file);
  std::string temp;
  Db().GetTempFolder(temp);

  // The missing and the oversized image fail, are reported together once
  // and leave nothing behind; the one downloaded is localized all the same.
  WithDialog([&](TImageDownloadDialog& d) {
    auto* list = d.findChild<QListWidget*>("ListBox1");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text().toStdString(), "Red --- " + server_.Url("/pics/b.png").toStdString());
    // The two buttons follow different rules: Import needs every checked image downloaded,
    // Localize is content with one. After the download one of three has come, so only Localize is
    // enabled.
    QTest::mouseClick(Button(d, "SelectAll"), Qt::LeftButton);
    EXPECT_FALSE(Button(d, "ImportBtn")->isEnabled());
    EXPECT_FALSE(Button(d, "LocalizeBtn")->isEnabled()) << "nothing downloaded yet";
    QTest::mouseClick(Button(d, "DownloadBtn"), Qt::LeftButton);
    EXPECT_FALSE(Button(d, "ImportBtn")->isEnabled()) << "two of three failed";
    EXPECT_TRUE(Button(d, "LocalizeBtn")->isEnabled()) << "one of three came";
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(Button(d, "LocalizeBtn")->isEnabled()) << "only failed ones checked";
    list->item(0)->setCheckState(Qt::Checked);
    testing::Shoot(d, "image_download");
    QTest::mouseClick(Button(d, "LocalizeBtn"), Qt::LeftButton);
  });
  // All messages shown, joined to explain a failed check.
  std::string said;
  for (const std::string& t : Scratch.Box.Texts()) said += t + " | ";
  ASSERT_EQ(Scratch.Box.Errors().size(), 1u) << said;
  for (const char* failed : {"/gone.png", "/big.png"})
    EXPECT_NE(Scratch.Box.Errors()[0].find(server_.Url(failed).toStdString()), std::string::npos) << said;
  EXPECT_EQ(Scratch.Box.Errors()[0].find("/pics/b.png"), std::string::npos) << said;
  EXPECT_TRUE(Scratch.Box.Informations().empty()) << "no OK after a failure: " << said;
  // The temporary name holds the element's number, the image's place in the list counted from 1,
  // and the extension in capitals.
  EXPECT_TRUE(fs::exists(temp + "/ImageDownload-" + std::to_string(e) + "-1.PNG"));
  // Places 2 and 3 failed; the mask leaves the extension open, so a partial file under another one
  // would be found as well.
  for (int k : {2, 3}) {
    EXPECT_TRUE(FindFileByMask(temp + "/ImageDownload-" + std::to_string(e) + "-" + std::to_string(k) + ".*").empty())
        << k;
  }

  // The page now points to its folder, which holds the picture.
  const fs::path page(file);
  // The folder takes the page's name without its extension: for a page "7.htm" the picture would
  // be "7_files/b.png".
  const fs::path local = page.parent_path() / (page.stem().string() + "_files") / "b.png";
  ASSERT_TRUE(fs::exists(local));
  EXPECT_EQ(TTempFolder::Read(local), Png(Qt::red).toStdString());
  const std::string after = TTempFolder::Read(file);
  EXPECT_NE(after, before);
  EXPECT_NE(after.find(page.stem().string() + "_files/b.png"), std::string::npos) << after;
  for (const char* failed : {"/gone.png", "/big.png"})
    EXPECT_NE(after.find(server_.Url(failed).toStdString()), std::string::npos) << "the failed ones stay";
}

// A page shown simplified (too large to be shown whole) lists the pictures
// of the whole page, also those past what is shown.
TEST_F(ImageDownloadFormTest, APageShownSimplifiedListsAllItsPictures) {
  // The repeated text has 11 characters, so MaxShownPage / 11 + 100 copies exceed the limit by at
  // least 1090 even after the division rounds down. The last picture therefore lies past what is
  // shown.
  const std::string html = "<p><img src=\"http://x/first.png\">" + testing::Repeated("some words ", MaxShownPage / 11 + 100) +
                           "<img src=\"http://x/last.png\"></p>";
  std::string file;
  PageElement(html, file);
  // Without this the test would prove nothing: a page shown whole lists both pictures anyway.
  ASSERT_TRUE(dynamic_cast<TWeb*>(W().TextControl(1))->Simplified());
  WithDialog([&](TImageDownloadDialog& d) {
    auto* list = d.findChild<QListWidget*>("ListBox1");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text().toStdString(), "last.png --- http://x/last.png");
  });
}

// Two addresses that end alike and a file the page's folder holds already:
// each picture keeps its own file, and the one already there stays.
TEST_F(ImageDownloadFormTest, LocalizedPicturesNeverShareOrReplaceAFile) {
  server_.Pages["/a/pic.png"] = {200, Png(Qt::red)};
  server_.Pages["/b/pic.png"] = {200, Png(Qt::blue)};
  // Differs from the other two only in case, which must count as the same name.
  server_.Pages["/c/PIC.png"] = {200, Png(Qt::green)};
  const std::string srcs[] = {server_.Url("/a/pic.png").toStdString(), server_.Url("/b/pic.png").toStdString(),
                              server_.Url("/c/PIC.png").toStdString()};
  std::string file;
  PageElement("<p>Coast <img src=\"" + srcs[0] + "\"> <img src=\"" + srcs[1] + "\"> <img src=\"" + srcs[2] +
                  "\"></p>",
              file);
  const fs::path page(file);
  const fs::path folder = page.parent_path() / (page.stem().string() + "_files");
  fs::create_directories(folder);
  // Written before the dialog opens, so "pic.png" is taken when the first picture looks for a
  // name.
  TTempFolder::Write(folder / "pic.png", "kept");
  WithDialog([&](TImageDownloadDialog& d) {
    QTest::mouseClick(Button(d, "SelectAll"), Qt::LeftButton);
    QTest::mouseClick(Button(d, "DownloadBtn"), Qt::LeftButton);
    ASSERT_TRUE(Button(d, "LocalizeBtn")->isEnabled());
    QTest::mouseClick(Button(d, "LocalizeBtn"), Qt::LeftButton);
  });
  EXPECT_EQ(TTempFolder::Read(folder / "pic.png"), "kept");
  // Each image of the page names a file of its own holding its picture.
  const std::string html = TTempFolder::Read(file);
  const QColor colours[] = {Qt::red, Qt::blue, Qt::green};
  std::set<std::string> names;
  const std::string prefix = page.stem().string() + "_files/";
  // Collects the name after each mention of the folder, up to the closing quote. With the prefix
  // at 10, 10 characters long, and the quote at 25, the name has 25 - 10 - 10 = 5 characters.
  for (size_t at = html.find(prefix); at != std::string::npos; at = html.find(prefix, at + 1)) {
    const std::string name = html.substr(at + prefix.size(), html.find('"', at) - at - prefix.size());
    names.insert(name);
  }
  // A set drops repeats, so two images pointing to one file would leave fewer than three names.
  ASSERT_EQ(names.size(), 3u) << html;
  std::set<std::string> pictures, folded;
  for (const std::string& name : names) {
    // Stored paths are found whatever their case: no two may differ only in it.
    EXPECT_TRUE(folded.insert(UpperCaseAscii(name)).second) << name;
    EXPECT_NE(UpperCaseAscii(name), "PIC.PNG");
    pictures.insert(TTempFolder::Read(folder / name));
  }
  std::set<std::string> expected;
  for (const QColor& c : colours) expected.insert(Png(c).toStdString());
  // Compared as sets, since which name each picture got does not matter, only that all three are
  // there unmixed.
  EXPECT_EQ(pictures, expected);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// An address whose file name is mostly dots: the localized copy is a
// visible file of the page's folder (its cut name once began with a dot).
TEST_F(ImageDownloadFormTest, AnImageNamedWithDotsIsLocalizedAsAVisibleFile) {
  // The name has 1 + 120 + 5 = 126 characters. Its last 100 are 95 dots and "x.png", and dropping
  // the leading dots leaves "x.png".
  const std::string path = "/a" + std::string(120, '.') + "x.png";
  server_.Pages[QString::fromStdString(path)] = {200, Png(Qt::blue)};
  std::string file;
  PageElement("<p>Dots <img src=\"" + server_.Url(QString::fromStdString(path)).toStdString() + "\"></p>", file);
  ASSERT_FALSE(file.empty());
  WithDialog([&](TImageDownloadDialog& d) {
    QTest::mouseClick(Button(d, "SelectAll"), Qt::LeftButton);
    QTest::mouseClick(Button(d, "DownloadBtn"), Qt::LeftButton);
    QTest::mouseClick(Button(d, "LocalizeBtn"), Qt::LeftButton);
  });
  const fs::path page(file);
  const fs::path folder = page.parent_path() / (page.stem().string() + "_files");
  std::vector<std::string> names;
  // The whole folder is listed, dot files included, so a hidden copy beside the visible one would
  // fail the comparison.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"x.png"});
  EXPECT_NE(TTempFolder::Read(file).find(page.stem().string() + "_files/x.png"), std::string::npos);
}

// "&Import": the downloads become image components in the right half of
// the element, the page moves to the left half, the temporary files go.
TEST_F(ImageDownloadFormTest, DownloadsAreImportedAsImageComponents) {
  server_.Pages["/a.png"] = {200, Png(Qt::blue)};
  server_.Pages["/b.gif.png"] = {200, Png(Qt::green)};
  std::string file;
  const int32_t e = PageElement("<p>Reef <img src=\"" + server_.Url("/a.png").toStdString() + "\"> and <img src=\"" +
                                    server_.Url("/b.gif.png").toStdString() + "\"></p>",
                                file);
  // Read before the import, which halves it.
  const int pageWidth = W().GetComponentBounds(1).Width;
  WithDialog([&](TImageDownloadDialog& d) {
    QTest::mouseClick(Button(d, "SelectAll"), Qt::LeftButton);
    QTest::mouseClick(Button(d, "DownloadBtn"), Qt::LeftButton);
    ASSERT_TRUE(Button(d, "ImportBtn")->isEnabled());
    // The image registry asks each picture's name.
    Scratch.Box.Input("Blue reef");
    // Both names are queued before the click, because the import asks for them while mouseClick is
    // still running.
    Scratch.Box.Input("Green reef");
    QTest::mouseClick(Button(d, "ImportBtn"), Qt::LeftButton);
  });
  ASSERT_EQ(W().ElementNo, e);
  // The page and its two pictures.
  ASSERT_EQ(W().GetComponentNo(), 3);
  EXPECT_EQ(W().GetComponentBounds(1).Width, pageWidth / 2);
  int width = 0, height = 0;
  form_->GetComponentAreaSize(width, height);
  for (int k : {2, 3}) {
    EXPECT_EQ(W().GetType(k), ctImage);
    EXPECT_NE(W().ComponentData->GetImageMember(k), 0);
    EXPECT_GE(W().GetComponentBounds(k).Left, width / 2) << k;
    // The new images are left in dragging state, not in a display state.
    EXPECT_EQ(W().GetComponentState(k), emDragging);
  }
  std::string temp;
  Db().GetTempFolder(temp);
  // The import has to clear its temporary files itself: the element was not left, so no clean-up
  // question removed them.
  EXPECT_TRUE(FindFileByMask(temp + "/ImageDownload-" + std::to_string(e) + "-*.*").empty());
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

}  // namespace
}  // namespace kv
