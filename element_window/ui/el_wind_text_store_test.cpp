// Edited texts of the element window stored where they belong: an edit of a
// page or a rich text never lands in another element's member, an emptied
// text stays empty, a read-only collection keeps its rich texts as they
// are, and a text shown bounded stays whole where it is stored.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QtTest/QTest>

#include "element_window/ui/el_wind_form_fixture.h"
#include "foundation/bounded_html.h"
#include "foundation/collection_access.h"
#include "registries/text_registry.h"
#include "testing/deep_pages.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::ProcessEvents;

class ElWindTextStoreTest : public testing::TElWindFormFixture {
 protected:
  TTextRegistry& Texts() { return *dynamic_cast<TTextRegistry*>(Db().GetRegistry(rkText)); }
  int32_t AddPage(const std::string& name, int32_t slot, const std::string& html) {
    const int32_t page = Texts().AddObjectMember(name, slot);
    Texts().SetMemberFormat(page, 2);
    TTempFolder::Write(slots_ / (std::to_string(slot) + ".HTM"), html);
    return page;
  }
  uint8_t Format(int32_t member) { return Texts().GetMemberFormat(member); }
  std::string Rtf(int32_t member) {
    std::string rtf;
    Texts().GetMemberRtf(member, rtf);
    return rtf;
  }
  // A click into the page edits it in place; the rich edit takes Alt+click.
  QTextEdit* EditPage(int n) {
    QTextEdit* web = Control<QTextEdit>(n);
    QTest::mouseClick(web->viewport(), Qt::LeftButton, Qt::NoModifier, {3, 5});
    ProcessEvents();
    EXPECT_EQ(W().GetComponentState(n), emEditing);
    return web;
  }
  QTextEdit* EditRichText(int n) {
    AltClick(Control<QTextEdit>(n));
    EXPECT_EQ(W().GetComponentState(n), emEditing);
    return Control<QTextEdit>(n);
  }
  void Leave() {
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    ProcessEvents();
  }
};

// The edited text equals the text of another element's page and rich text:
// those keep their own formatting, and this element's edit is its own.
TEST_F(ElWindTextStoreTest, AnEditNeverOverwritesAMemberOfTheSameText) {
  const std::string sharedPage = "<html><body><p>Shared <b>words</b></p></body></html>";
  const int32_t page = AddPage("Shared words", 21, sharedPage);
  const int32_t rich = Texts().AddRtf("{\\rtf1\\ansi Rich {\\b words}" + std::string(100, ' ') + "}");
  const int32_t other = MakeElement({{ctHTML, "", {10, 10, 300, 80}}, {ctRTF, "", {10, 100, 300, 80}}}, etTopic,
                                    "Other", [&](TComponentData& d) {
                                      d.SetComponentText(1, page, false);
                                      d.SetComponentText(2, rich, false);
                                    });
  const int32_t ownPage = AddPage("Own page", 22, "<html><body><p>Own <i>page</i></p></body></html>");
  const int32_t ownRich = Texts().AddRtf("{\\rtf1\\ansi Own {\\i rich}" + std::string(100, ' ') + "}");
  const int32_t e = MakeElement({{ctHTML, "", {10, 10, 300, 80}}, {ctRTF, "", {10, 100, 300, 80}}}, etTopic, "Edited",
                                [&](TComponentData& d) {
                                  d.SetComponentText(1, ownPage, false);
                                  d.SetComponentText(2, ownRich, false);
                                });
  const std::string sharedRtf = Rtf(rich);
  W().GoToElement(e);
  ProcessEvents();

  QTextEdit* web = EditPage(1);
  web->selectAll();
  QTest::keyClicks(web, "Shared words");
  Leave();
  QTextEdit* edit = EditRichText(2);
  edit->selectAll();
  QTest::keyClicks(edit, "Rich words");
  Leave();
  W().GoToElement(1);

  EXPECT_EQ(TTempFolder::Read(slots_ / "21.HTM"), sharedPage) << "the other element's page is untouched";
  EXPECT_EQ(Format(page), 2);
  EXPECT_EQ(Rtf(rich), sharedRtf) << "the other element's rich text is untouched";

  Reopen();
  W().GoToElement(e);
  ProcessEvents();
  EXPECT_EQ(Control<QTextEdit>(1)->toPlainText(), "Shared words");
  EXPECT_EQ(Control<QTextEdit>(2)->toPlainText().trimmed(), "Rich words");
  EXPECT_NE(W().ComponentData->GetTextMember(1), page);
  EXPECT_NE(W().ComponentData->GetTextMember(2), rich);
  W().GoToElement(other);
  ProcessEvents();
  EXPECT_EQ(W().ComponentData->GetTextMember(1), page);
  EXPECT_EQ(W().ComponentData->GetTextMember(2), rich);
  EXPECT_TRUE(Control<QTextEdit>(1)->textCursor().document()->toHtml().contains("font-weight:700"));
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(ElWindTextStoreTest, AnEmptiedTextStaysEmpty) {
  const int32_t page = AddPage("Page to empty", 23, "<html><body><p>Page <b>to</b> empty</p></body></html>");
  const int32_t rich = Texts().AddRtf("{\\rtf1\\ansi Rich {\\b to} empty" + std::string(100, ' ') + "}");
  const int32_t e = MakeElement({{ctHTML, "", {10, 10, 300, 80}}, {ctRTF, "", {10, 100, 300, 80}}}, etTopic, "Empty",
                                [&](TComponentData& d) {
                                  d.SetComponentText(1, page, false);
                                  d.SetComponentText(2, rich, false);
                                });
  W().GoToElement(e);
  ProcessEvents();
  for (int n : {1, 2}) {
    QTextEdit* text = n == 1 ? EditPage(n) : EditRichText(n);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Delete);
    EXPECT_TRUE(text->toPlainText().isEmpty()) << n;
    Leave();
  }
  W().GoToElement(1);

  Reopen();
  W().GoToElement(e);
  ProcessEvents();
  for (int n : {1, 2}) {
    EXPECT_EQ(W().ComponentData->GetTextMember(n), 0) << n;
    EXPECT_TRUE(Control<QTextEdit>(n)->toPlainText().trimmed().isEmpty()) << n;
  }
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// Shown in a read-only collection, a rich text in a page component is
// converted for the screen only: the collection's files stay as they are.
TEST_F(ElWindTextStoreTest, AReadOnlyCollectionKeepsItsRichTextAsItIs) {
  const int32_t rich = Texts().AddRtf("{\\rtf1\\ansi Rich {\\b page}" + std::string(100, ' ') + "}");
  const int32_t e = MakeElement({{ctHTML, "", {10, 10, 300, 80}}}, etTopic, "Rich",
                                [&](TComponentData& d) { d.SetComponentText(1, rich, false); });
  const auto files = [&] {
    std::vector<std::string> names;
    for (const auto& f : fs::recursive_directory_iterator(slots_)) names.push_back(f.path().filename().string());
    return names;
  };
  const std::vector<std::string> before = files();
  {
    TAccessModeGuard readOnly(amReadOnly);
    W().GoToElement(e);
    ProcessEvents();
    EXPECT_EQ(Control<QTextEdit>(1)->toPlainText().trimmed(), "Rich page") << "shown, though not stored";
    W().GoToElement(1);
  }
  EXPECT_EQ(files(), before);
  EXPECT_EQ(Format(rich), 1);
  EXPECT_EQ(Stored(e)->GetTextMember(1), rich);
}

// Texts of one long word in every text component: what Qt lays out is
// bounded (a run reaches the layout in pieces), the person who would edit
// one is told it cannot be edited here and it takes no typing, and the
// stored texts survive the show and the save untouched: the page's file,
// the rich text, the plain text, and a rich text in a page component, which
// is not converted to a page from what was shown.
TEST_F(ElWindTextStoreTest, TextsShownBoundedStayWholeWhereStored) {
  const std::string page = "<html><body><p>" + std::string(200000, 'a') + "</p></body></html>";
  const int32_t html = AddPage("long page", 31, page);
  const std::string word(100000, 'b');
  const int32_t rich = Texts().AddRtf("{\\rtf1\\ansi " + std::string(100000, 'c') + "}");
  const int32_t richPage = Texts().AddRtf("{\\rtf1\\ansi " + std::string(100000, 'd') + "}");
  const int32_t e = MakeElement({{ctHTML, "", {10, 10, 300, 80}},
                                 {ctText, word, {10, 100, 300, 40}},
                                 {ctRTF, "", {10, 150, 300, 80}},
                                 {ctHTML, "", {10, 240, 300, 80}}},
                                etTopic, "Long words", [&](TComponentData& d) {
                                  d.SetComponentText(1, html, false);
                                  d.SetComponentText(3, rich, false);
                                  d.SetComponentText(4, richPage, false);
                                });
  const std::string storedRich = Rtf(rich), storedRichPage = Rtf(richPage);
  W().GoToElement(e);
  ProcessEvents();
  for (int n : {1, 3, 4}) EXPECT_LE(size_t(testing::LongestRun(*Control<QTextEdit>(n)->document())), MaxUnbrokenRun) << n;
  QTextDocument label;
  label.setPlainText(Control<QLabel>(2)->text());
  EXPECT_LE(size_t(testing::LongestRun(label)), MaxUnbrokenRun);
  EXPECT_EQ(Format(richPage), 1) << "not converted from what was shown";

  // Entering editing, the person is told once for each; none takes typing.
  EXPECT_TRUE(EditPage(1)->isReadOnly());
  Leave();
  AltClick(Control<QLabel>(2));
  QPlainTextEdit* memo = Frame(2)->Memo();
  ASSERT_NE(memo, nullptr);
  EXPECT_LE(size_t(testing::LongestRun(*memo->document())), MaxUnbrokenRun);
  EXPECT_TRUE(memo->isReadOnly());
  Leave();
  EXPECT_TRUE(EditRichText(3)->isReadOnly());
  Leave();
  const std::vector<std::string> told = Scratch.Box.Informations();
  EXPECT_EQ(std::count(told.begin(), told.end(), std::string(kSimplifiedPageNotEditable)), 3)
      << testing::JoinedLines(told);
  W().GoToElement(1);
  ProcessEvents();

  EXPECT_TRUE(TTempFolder::Read(slots_ / "31.HTM") == page) << "the page's file is untouched";
  EXPECT_TRUE(Rtf(rich) == storedRich);
  EXPECT_TRUE(Rtf(richPage) == storedRichPage);
  EXPECT_EQ(Format(richPage), 1);
  Reopen();
  const auto stored = Stored(e);
  EXPECT_EQ(stored->GetTextMember(1), html);
  EXPECT_EQ(stored->GetTextMember(3), rich);
  EXPECT_EQ(stored->GetTextMember(4), richPage);
  W().GoToElement(e);
  ProcessEvents();
  EXPECT_TRUE(W().ComponentData->GetComponentText(2) == word) << "the plain text is untouched";
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

}  // namespace
}  // namespace kv
