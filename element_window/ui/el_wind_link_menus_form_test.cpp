// The "Lin&ks" and "Insert HTML link" submenus of the component menu, with
// the real window offscreen, clicked through as a person clicks them: a
// hyperlink typed by number and deleted, the component played on click,
// a registry member unlinked, and links wrapped around the selection of an
// HTML text (web and mail addresses only, an element by number, a file).
#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <filesystem>

#include "collection/database.h"
#include "element_window/el_wind_commands.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "element_window/web.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using C = TElementCommand;
using G = TCommandGroup;
using testing::ProcessEvents;

class ElWindLinkMenusTest : public testing::TElWindFormFixture {
 protected:
  // Opens the pop-up menu that holds the group, each submenu down to it,
  // and clicks the command's item.
  void Click(G group, C command) {
    std::vector<QMenu*> chain;
    for (G g = group; g != G::None; g = GroupRow(g).Parent) chain.insert(chain.begin(), form_->Menu(g));
    ASSERT_FALSE(chain.empty());
    chain.front()->popup(form_->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chain.front()->isVisible(); }));
    for (size_t i = 1; i < chain.size(); ++i) {
      QMenu* parent = chain[i - 1];
      QAction* entry = chain[i]->menuAction();
      ASSERT_TRUE(entry->isVisible() && entry->isEnabled()) << entry->text().toStdString();
      const QPoint at = parent->actionGeometry(entry).center();
      QTest::mouseMove(parent, at);
      QTest::mouseClick(parent, Qt::LeftButton, {}, at);
      ASSERT_TRUE(QTest::qWaitFor([&] { return chain[i]->isVisible(); })) << entry->text().toStdString();
    }
    QAction* action = nullptr;
    for (QAction* a : chain.back()->actions())
      if (a == form_->CommandAction(command) || (a->objectName() == QString::fromLatin1(CommandRow(command).Name)))
        action = a;
    ASSERT_NE(action, nullptr) << CommandRow(command).Caption;
    ASSERT_TRUE(action->isVisible() && action->isEnabled()) << action->text().toStdString();
    if (const char* shots = std::getenv("KV_SCREENSHOTS")) {
      // The menus are windows of their own: each is shot as it stands.
      for (size_t i = 0; i < chain.size(); ++i)
        chain[i]->grab().save(QString(shots) + "/link-menu-" + QString::number(i) + ".png");
    }
    const QPoint at = chain.back()->actionGeometry(action).center();
    QTest::mouseMove(chain.back(), at);
    QTest::mouseClick(chain.back(), Qt::LeftButton, {}, at);
    ProcessEvents();
  }
  void Show(int32_t element, int current, uint8_t state = emEditing) {
    W().GoToElement(element);
    ProcessEvents();
    W().SetCurrentComponent(current);
    W().SetComponentState(current, state);
    ProcessEvents();
  }
  // The page of an HTML element in editing with the word selected.
  TWeb& PageWithSelection(const std::string& html, const std::string& word) {
    TWeb* web = W().WebOf(1);
    EXPECT_NE(web, nullptr);
    web->SetHTML(html);
    EXPECT_TRUE(web->Find(word, true, false, false)) << word;
    return *web;
  }
  // The address the word links to in the page ("" none).
  static std::string HrefOf(TWeb& web, const QString& word) {
    QTextCursor at = web.Document().find(word);
    if (at.isNull()) return "<missing " + word.toStdString() + ">";
    at.setPosition(at.selectionStart() + 1);
    return at.charFormat().anchorHref().toStdString();
  }
  int32_t Hyperlink(int32_t element, int k) { return Stored(element)->GetComponentHyperlink(k); }
  // The informations shown, without the prompts of the input boxes (all
  // of them "Input ...").
  std::vector<std::string> Told() {
    std::vector<std::string> told;
    for (const std::string& text : Scratch.Box.Informations())
      if (text.rfind("Input", 0) != 0) told.push_back(text);
    return told;
  }
};

TEST_F(ElWindLinkMenusTest, HyperlinkNumberIsPresetByTheSelectionAndRefusesDeletedElements) {
  const int32_t target = MakeElement({{ctText, "Osmosis"}}, etTopic, "Osmosis");
  const int32_t gone = MakeElement({{ctText, "Old"}});
  ASSERT_TRUE(W().DeleteElementByNumber(gone, false));
  const int32_t e = MakeElement({{ctText, "See #" + std::to_string(target) + " on water"}});
  Show(e, 1);
  TTextDocument* text = W().TextControl(1);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(text->Find("#" + std::to_string(target) + " ", true, false, false));

  Scratch.Box.Input(std::to_string(gone));
  Scratch.Box.Input(std::to_string(target));
  Click(G::ComponentLinks, C::HyperlinkNumber);
  ASSERT_EQ(Scratch.Box.InputPresets().size(), 2u);
  EXPECT_EQ(Scratch.Box.InputPresets()[0], std::to_string(target)) << "the selected number, without # and blank";
  EXPECT_EQ(Told(),
            std::vector<std::string>{"Element #" + std::to_string(gone) + " has been deleted"});
  EXPECT_EQ(Hyperlink(e, 1), target);
  EXPECT_EQ(W().GetComponentState(1), emPresentation) << "a click now follows the link";

  // Without a selection the present link is offered; Cancel changes nothing.
  W().SetComponentState(1, emEditing);
  Scratch.Box.Clear();
  Scratch.Box.Input("", false);
  Click(G::ComponentLinks, C::HyperlinkNumber);
  EXPECT_EQ(Scratch.Box.InputPresets(), std::vector<std::string>{std::to_string(target)});
  EXPECT_EQ(Hyperlink(e, 1), target);

  // Deleting asks, naming the component and the linked element's title.
  const std::string question =
      "Delete hyperlink?\r\nComponent: " + W().DescribeComponent(1) + "\r\nHyperlink: Osmosis";
  Scratch.Box.Answer(mrNo, question);
  Click(G::ComponentLinks, C::DeleteHyperlink);
  EXPECT_EQ(Hyperlink(e, 1), target);
  Scratch.Box.Answer(mrYes, question);
  W().SetComponentState(1, emEditing);
  Click(G::ComponentLinks, C::DeleteHyperlink);
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
  EXPECT_EQ(Hyperlink(e, 1), 0);
  form_->RefreshCommands();
  EXPECT_FALSE(form_->CommandAction(C::DeleteHyperlink)->isEnabled()) << "no link left to delete";
  EXPECT_TRUE(Scratch.Box.Errors().empty());
}

TEST_F(ElWindLinkMenusTest, PlayOnClickTakesOnlyAComponentThatPlays) {
  const int32_t e = MakeElement({{ctRect, "", {10, 10, 60, 40}}, {ctText, "Word"}, {ctSound, "Word"}});
  Show(e, 1);
  auto playOnClick = [&] { return Stored(e)->GetClickPlay(1); };

  // Not a number, beyond the components: asked again; a text does not play.
  for (const char* typed : {"x", "-1", "4", "2"}) Scratch.Box.Input(typed);
  Click(G::ComponentLinks, C::PlayOnClick);
  EXPECT_EQ(Scratch.Box.InputPresets(), (std::vector<std::string>{"0", "x", "-1", "4"}));
  EXPECT_EQ(Told(), std::vector<std::string>{"Component 2 cannot be played"});
  EXPECT_EQ(playOnClick(), 0);

  Scratch.Box.Input("3");
  Click(G::ComponentLinks, C::PlayOnClick);
  EXPECT_EQ(playOnClick(), 3);
  form_->RefreshCommands();
  EXPECT_EQ(form_->CommandAction(C::PlayOnClick)->text(), QStringLiteral("P&lay 3 On Click"));

  Scratch.Box.Input("0");
  Click(G::ComponentLinks, C::PlayOnClick);
  EXPECT_EQ(playOnClick(), 0) << "0 removes it";
  EXPECT_TRUE(Scratch.Box.Errors().empty());
}

TEST_F(ElWindLinkMenusTest, DeleteRegistryLinkNamesTheMemberAndItsFileFirst) {
  const int32_t picture = AddPicture();
  const int32_t e = MakeElement({{ctImage, "", {10, 10, 100, 100}}}, etItem, "Map",
                                [&](TComponentData& d) { d.SetImageMember(1, picture); });
  Show(e, 1);
  std::string file;
  TMemberFileStatus status = mfsNone;
  int32_t position = picture;
  Db().GetRegistry(rkImage)->GetMemberFile(position, 0, file, false, status);
  ASSERT_EQ(status, mfsPresent);
  const std::string question = "Delete registry link?\r\nMember: \"Red square\"\r\nFile: " + file;

  Scratch.Box.Answer(mrNo, question);
  Click(G::ComponentLinks, C::DeleteRegistryLink);
  EXPECT_EQ(Stored(e)->GetImageMember(1), picture) << "No keeps it";
  Scratch.Box.Answer(mrYes, question);
  Scratch.Box.Answer(mrNo, "Remove unused member from image registry?");
  Click(G::ComponentLinks, C::DeleteRegistryLink);
  EXPECT_EQ(Scratch.Box.PendingAnswers(), 0u);
  EXPECT_EQ(Stored(e)->GetImageMember(1), 0);
  EXPECT_TRUE(std::filesystem::exists(file)) << "the member and its file stay";

  Click(G::ComponentLinks, C::DeleteRegistryLink);
  EXPECT_EQ(Told(), std::vector<std::string>{"No link found"});
  EXPECT_TRUE(Scratch.Box.Errors().empty());
}

// What a typed address becomes: a web address without a scheme gets
// "http://"; only web and mail addresses are linked, and whatever is typed
// stays an attribute of the link.
TEST_F(ElWindLinkMenusTest, WebAddressLinksOnlyWebAndMailAddresses) {
  const int32_t e = MakeElement({{ctHTML, "Page", {10, 10, 400, 150}}});
  Show(e, 1);
  struct TCase {
    std::string Typed;
    std::string Href;  // "": refused, the text stays unlinked
  } cases[] = {
      {"example.org/a", "http://example.org/a"},
      {"  HTTP://Example.org/b ", "HTTP://Example.org/b"},
      {"https://example.org/c", "https://example.org/c"},
      {"mailto:ann@example.org", "mailto:ann@example.org"},
      {"localhost:8080/d", "http://localhost:8080/d"},
      {"example.org/\"><script>x</script>", "http://example.org/\"><script>x</script>"},
      {"javascript:alert(1)", ""},
      {"file:///etc/passwd", ""},
      {"ftp://example.org/e", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    Scratch.Box.Clear();
    TWeb& web = PageWithSelection("<p>Read more here</p>", "more");
    Scratch.Box.Input(c.Typed);
    Click(G::ComponentHTMLLink, C::HTMLLinkWeb);
    EXPECT_EQ(Scratch.Box.InputPresets().size(), 1u);
    EXPECT_EQ(HrefOf(web, "more"), c.Href);
    EXPECT_EQ(web.PlainText(), "Read more here") << "the typed text never becomes page content";
    EXPECT_EQ(Scratch.Box.Errors().size(), c.Href.empty() ? 1u : 0u);
  }
  // Cancel links nothing.
  TWeb& web = PageWithSelection("<p>Read more here</p>", "more");
  Scratch.Box.Input("example.org", false);
  Click(G::ComponentHTMLLink, C::HTMLLinkWeb);
  EXPECT_EQ(HrefOf(web, "more"), "");
}

TEST_F(ElWindLinkMenusTest, ElementNumberLinkTakesTheSelectedOrCopiedNumber) {
  const int32_t target = MakeElement({{ctText, "Target"}});
  const int32_t gone = MakeElement({{ctText, "Old"}});
  ASSERT_TRUE(W().DeleteElementByNumber(gone, false));
  const int32_t e = MakeElement({{ctHTML, "Page", {10, 10, 400, 150}}});
  Show(e, 1);
  const std::string number = std::to_string(target);

  TWeb& web = PageWithSelection("<p>See #" + number + " and more</p>", "#" + number);
  Scratch.Box.Input(number);
  Click(G::ComponentHTMLLink, C::HTMLLinkElementNumber);
  EXPECT_EQ(Scratch.Box.InputPresets(), std::vector<std::string>{number});
  EXPECT_EQ(HrefOf(web, "#" + QString::fromStdString(number)), "KelvandorElementNo=(" + number + ")");

  // A selection that is no number: the clipboard's; a deleted element is
  // refused.
  Scratch.Box.Clear();
  PageWithSelection("<p>See #" + number + " and more</p>", "more");
  QGuiApplication::clipboard()->setText(QString::number(gone));
  Scratch.Box.Input(std::to_string(gone));
  Click(G::ComponentHTMLLink, C::HTMLLinkElementNumber);
  EXPECT_EQ(Scratch.Box.InputPresets(), std::vector<std::string>{std::to_string(gone)});
  EXPECT_EQ(Told(),
            std::vector<std::string>{"Element #" + std::to_string(gone) + " has been deleted"});
  EXPECT_EQ(HrefOf(web, "more"), "");
  QGuiApplication::clipboard()->clear();
}

TEST_F(ElWindLinkMenusTest, HtmlFileLinkIsTheChosenFile) {
  TTempFolder outside;
  const std::string file = (outside.Path() / "notes.htm").string();
  TTempFolder::Write(file, "<p>Notes</p>");
  const int32_t e = MakeElement({{ctHTML, "Page", {10, 10, 400, 150}}});
  Show(e, 1);
  TWeb& web = PageWithSelection("<p>Read more here</p>", "more");
  testing::TScriptedFileDialogs files;
  files.CancelBrowser();
  Click(G::ComponentHTMLLink, C::HTMLLinkFile);
  EXPECT_EQ(HrefOf(web, "more"), "") << "cancelled";
  files.Accept(file);
  Click(G::ComponentHTMLLink, C::HTMLLinkFile);
  EXPECT_EQ(HrefOf(web, "more"), file);
  EXPECT_TRUE(Scratch.Box.Errors().empty());
}

}  // namespace
}  // namespace kv
