// What the element window hands to the desktop, with its real widgets and
// the real desktop shell over a desktop of the test's own: an OLE object is
// opened as a document and never run, a program component starts its
// program only after the question, the links of a page open web and mail
// addresses and refuse any other, and a page's source goes to an editor,
// never to the browser.
#include <QApplication>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest/QTest>
#include <filesystem>

#include "element_window/el_wind_fixture.h"
#include "element_window/ui/el_wind_form.h"
#include "foundation/ui/qt_message_bus.h"
#include "registries/object_registry.h"
#include "registries/text_registry.h"
#include "testing/test_desktop.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TTestDesktop;

using testing::ProcessEvents;

class ElWindLaunchTest : public testing::TElementsFixture {
 protected:
  ElWindLaunchTest() {
    form_ = std::make_unique<TElWindForm>(Db());
    form_->resize(800, 600);
    form_->show();
    ProcessEvents();
  }
  ~ElWindLaunchTest() override { form_.reset(); }

  TElWind& W() { return form_->Engine(); }
  template <class T>
  T* Control(int n) {
    return dynamic_cast<T*>(form_->ComponentControl(n));
  }
  TRegistry& Registry(uint8_t kind) { return *dynamic_cast<TRegistry*>(Db().GetRegistry(kind)); }
  // A member whose file in a new filespace slot holds the content; a ".LNK"
  // file names a file outside the collection.
  int32_t Member(uint8_t kind, const std::string& name, const std::string& extension, const std::string& content,
                 std::string* file = nullptr) {
    const int32_t slot = CollectionViewSeam->AllocateSlot();
    const std::string path = CollectionViewSeam->GetFilespacePath(slot, extension, 1);
    TTempFolder::Write(path, content);
    if (file) *file = path;
    return Registry(kind).AddObjectMember(name, slot);
  }
  // An element of one component showing a page.
  int32_t PageElement(const std::string& html) {
    const int32_t page = Member(rkText, "Page", "HTM", html, &pageFile_);
    Registry(rkText).SetMemberFormat(page, 2);
    return MakeElement({{ctHTML, "", {10, 10, 500, 200}}}, etTopic, "Page",
                       [&](TComponentData& d) { d.SetComponentText(1, page, false); });
  }
  // Clicks the link whose text is the word, as the person does.
  void ClickLink(QTextEdit* page, const QString& word) {
    QTextCursor at = page->document()->find(word);
    ASSERT_FALSE(at.isNull()) << word.toStdString();
    at.setPosition(at.selectionStart() + 1);
    QTest::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier, page->cursorRect(at).center());
    ProcessEvents();
  }
  // The program the test wrote ran (its arguments) or not (nullopt).
  static std::optional<std::string> Ran(const std::string& out, int wait = 300) {
    return TTestDesktop::WaitForFile(out, wait);
  }

  TTestDesktop desktop_;
  std::string pageFile_;
  TQtMessageBus bus_;
  TSeamGuard<IMessageBus> busGuard_{MessageBusSeam, &bus_};
  std::unique_ptr<TElWindForm> form_;
};

TEST_F(ElWindLaunchTest, AnOleObjectOpensAsADocumentAndNeverRunsAsAProgram) {
  const std::string out = desktop_.Path("ran");
  const std::string tool = desktop_.Recorder("tool", out);
  fs::create_symlink(tool, desktop_.Path("shortcut"));
  const std::string entry =
      desktop_.Put("tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=\"" + tool + "\" %f\n");
  // Copied into the filespace (execute bit kept), or kept outside through a link file.
  std::string copy;
  const std::vector<int32_t> runnable = {Member(rkOLE, "Copied tool", "OLE", TTempFolder::Read(tool), &copy),
                                         Member(rkOLE, "Linked tool", "LNK", tool + "\r\n"),
                                         Member(rkOLE, "Shortcut", "LNK", desktop_.Path("shortcut") + "\r\n"),
                                         Member(rkOLE, "Entry", "LNK", entry + "\r\n")};
  fs::permissions(copy, fs::perms::owner_exec, fs::perm_options::add);
  const std::string sheet = desktop_.Put("sheet.ods", "PK\3\4 a sheet");
  const int32_t document = Member(rkOLE, "Sheet", "LNK", sheet + "\r\n");
  std::vector<testing::TPart> parts;
  for (int n = 0; n < 5; ++n) parts.push_back({ctOLE, "", {10, 10 + 40 * n, 150, 30}});
  const int32_t e = MakeElement(parts, etTopic, "Objects", [&](TComponentData& d) {
    for (int n = 0; n < 4; ++n) d.SetOLEMember(n + 1, runnable[n]);
    d.SetOLEMember(5, document);
  });
  W().GoToElement(e);
  ProcessEvents();

  for (int n = 1; n <= 4; ++n) {
    Scratch.Box.Clear();
    QTest::mouseClick(Control<QToolButton>(n), Qt::LeftButton);
    ProcessEvents();
    ASSERT_EQ(Scratch.Box.Errors().size(), 1u) << n;
    EXPECT_EQ(Scratch.Box.Errors()[0].rfind("Access denied: ", 0), 0u) << Scratch.Box.Errors()[0];
  }
  EXPECT_TRUE(desktop_.Opened.empty());
  EXPECT_FALSE(Ran(out)) << "the program ran: " << *Ran(out);

  QTest::mouseClick(Control<QToolButton>(5), Qt::LeftButton);
  ProcessEvents();
  ASSERT_EQ(desktop_.Opened.size(), 1u);
  EXPECT_EQ(desktop_.Opened[0], QUrl::fromLocalFile(QString::fromStdString(sheet)));
}

TEST_F(ElWindLaunchTest, AProgramComponentRunsItsProgramOnlyAfterTheQuestion) {
  const std::string out = desktop_.Path("ran");
  const std::string tool = desktop_.Recorder("tool", out);
  const int32_t program = Member(rkProgram, "Tool", "LNK", tool + "\r\n");
  const int32_t e = MakeElement({{ctProgram, "", {10, 10, 100, 30}}}, etTopic, "Program",
                                [&](TComponentData& d) { d.SetProgramMember(1, program); });
  W().GoToElement(e);
  ProcessEvents();
  auto* button = Control<QPushButton>(1);
  ASSERT_NE(button, nullptr);

  Scratch.Box.Answer(mrNo, "This binary file has not been verified as secure:");
  QTest::mouseClick(button, Qt::LeftButton);
  ProcessEvents();
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u) << "asked";
  EXPECT_FALSE(Ran(out)) << "declined, yet it ran";

  Scratch.Box.Answer(mrYes, "File: " + tool);
  QTest::mouseClick(button, Qt::LeftButton);
  ProcessEvents();
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
  EXPECT_EQ(Ran(out, 5000), "") << "started, with no arguments";
  EXPECT_TRUE(desktop_.Opened.empty());
  EXPECT_TRUE(Scratch.Box.Errors().empty());
}

// A click on a link of a page follows web and mail addresses, the
// program's own links to elements and registry members, and opens existing
// documents; every other address and every program or script is refused.
TEST_F(ElWindLaunchTest, LinksOfAPageFollowWebMailElementsAndDocumentsOnly) {
  const std::string out = desktop_.Path("ran");
  const std::string tool = desktop_.Recorder("tool", out);
  const std::string sheet = desktop_.Put("sheet.ods", "PK\3\4 a sheet");
  const int32_t note = Registry(rkText).AddMember("A note\r\nof two lines");
  const int32_t target = MakeElement({{ctText, "Target"}});
  const int32_t e = PageElement(
      "<p><a href=\"https://example.com/x\">web</a> <a href=\"mailto:someone@example.com\">mail</a> "
      "<a href=\"ftp://files.example.com/notes.txt\">files</a> <a href=\"steam://run/10\">game</a> "
      "<a href=\"javascript:alert(1)\">script</a> <a href=\"file://" + tool + "\">tool</a> "
      "<a href=\"file://" + sheet + "\">sheet</a> <a href=\"file:///nowhere/gone.pdf\">gone</a> "
      "<a href=\"KelvandorRegistryMember=(" + std::to_string(note) + ",text)\">member</a> "
      "<a href=\"KelvandorElementNo=(" + std::to_string(target) + ")\">element</a></p>");
  W().GoToElement(e);
  ProcessEvents();
  QTextEdit* page = Control<QTextEdit>(1);
  ASSERT_NE(page, nullptr);

  ClickLink(page, "web");
  ClickLink(page, "mail");
  EXPECT_TRUE(Scratch.Box.Texts().empty()) << "no question for web and mail";
  EXPECT_EQ(desktop_.Opened, (std::vector<QUrl>{QUrl("https://example.com/x"), QUrl("mailto:someone@example.com")}));

  desktop_.Opened.clear();
  struct Refused {
    const char* word;
    std::string error;
  } refused[] = {
      {"files", "Cannot follow the link\r\nftp://files.example.com/notes.txt"},
      {"game", "Cannot follow the link\r\nsteam://run/10"},
      {"script", "Cannot follow the link\r\njavascript:alert(1)"},
      {"tool", "Cannot open a program or script from a link\r\n" + tool},
      {"gone", "Cannot find file\r\n/nowhere/gone.pdf"},
  };
  for (const Refused& r : refused) {
    Scratch.Box.Clear();
    ClickLink(page, r.word);
    ASSERT_EQ(Scratch.Box.Errors().size(), 1u) << r.word;
    EXPECT_EQ(Scratch.Box.Errors()[0].rfind(r.error, 0), 0u) << Scratch.Box.Errors()[0];
  }
  EXPECT_TRUE(desktop_.Opened.empty());
  EXPECT_FALSE(Ran(out)) << "the program ran";

  Scratch.Box.Clear();
  ClickLink(page, "sheet");
  EXPECT_EQ(desktop_.Opened, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(sheet))});
  ClickLink(page, "member");
  EXPECT_EQ(Scratch.Box.Informations(), std::vector<std::string>{"Registry reference:\r\n\"A note of two lines\""});
  ClickLink(page, "element");
  EXPECT_EQ(W().ElementNo, target);
  EXPECT_TRUE(Scratch.Box.Errors().empty());
}

TEST_F(ElWindLaunchTest, ViewSourceGoesToAnEditorNeverToTheBrowser) {
  const std::string html = "<html><body><p>Source words</p></body></html>";
  const int32_t e = PageElement(html);
  const std::string out = desktop_.Path("edited");
  desktop_.SetTextApplication("notes.desktop", "\"" + desktop_.Recorder("notes", out) + "\" --new-window %f");
  const std::string& file = pageFile_;
  W().GoToElement(e);
  ProcessEvents();
  QTextEdit* page = Control<QTextEdit>(1);
  ASSERT_NE(page, nullptr);
  const auto viewSource = [&] {
    QTest::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier, {3, 5});  // edits the page
    ProcessEvents();
    ASSERT_EQ(W().GetComponentState(1), emEditing);
    QTest::keyClick(page, Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    ProcessEvents();
  };

  // No $VISUAL, no $EDITOR: the desktop's text application.
  viewSource();
  EXPECT_EQ(Ran(out, 5000), "--new-window\n" + file + "\n");
  EXPECT_TRUE(desktop_.Opened.empty()) << "the page went to the browser";

  // $VISUAL with arguments of its own, split as a shell splits them.
  const std::string visualOut = desktop_.Path("visual");
  testing::TEnvironment visual("VISUAL", "'" + desktop_.Recorder("my editor", visualOut) + "' --wait");
  viewSource();
  EXPECT_EQ(Ran(visualOut, 5000), "--wait\n" + file + "\n");
  EXPECT_TRUE(desktop_.Opened.empty());
  EXPECT_TRUE(Scratch.Box.Errors().empty());
}

}  // namespace
}  // namespace kv
