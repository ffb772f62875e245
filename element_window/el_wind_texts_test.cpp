// Plain, spell-pad and RTF components in the element window's engine.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "element_window/el_wind_commands.h"
#include "element_window/el_wind_fixture.h"
#include "foundation/collection_access.h"
#include "foundation/document_text.h"
#include "foundation/rtf_reader.h"
#include "foundation/shell_open.h"
#include "registries/text_registry.h"

namespace kv {
namespace {

namespace fs = std::filesystem;


// Drives text components through the element window and checks each edit in two places: what the
// window or viewer shows, and which registry member the component names. Each test builds its
// elements with MakeElement and shows one with GoToElement, after which W(), Frame, Viewer, Rich
// and Pad address its components by number from 1. Member and Name translate between a text and
// its member number, so a test can tell a renamed member from a newly linked one. Database,
// registry, window and recorded messages come from the fixture and are shared by all steps of a
// test, so later checks often build on the state earlier ones left.
class ElWindTextsTest : public testing::TElWindFixture {
 protected:
  TTextRegistry& Texts() { return *dynamic_cast<TTextRegistry*>(Db().GetRegistry(rkText)); }
  // Returns 0 when no member has this text. A component without a text also reports member 0, so a
  // test needs a positive number before it can use the result as proof that a text exists.
  int32_t Member(const std::string& text) {
    int32_t m = 0;
    return Texts().FindMember(text, m) ? m : 0;
  }
  std::string Name(int32_t member) {
    std::string name;
    Texts().GetMemberName(member, name);
    return name;
  }
  // Only for components whose viewer holds a TRichEdit, such as the RTF ones. For any other
  // document the cast gives null, and the dereference would fail.
  TRichEdit& Rich(int n) { return *dynamic_cast<TRichEdit*>(Viewer(n)->Document.get()); }
  TTextDocument& Pad(int n) { return *Viewer(n)->Document; }

  // Keeps in Edited the paths that view source hands to the editor. A test can then check the path
  // and play the editor's part itself by writing the file.
  testing::TRecordingDesktop desktop_;
};

TEST_F(ElWindTextsTest, AReplacedTextGoesOnlyOnceTheSavedSlotNoLongerNamesIt) {
  const int32_t e = MakeElement({{ctText, "Old words"}});
  const int32_t old = Member("Old words");
  ASSERT_GT(old, 0);
  W().GoToElement(e);
  W().SetComponentState(1, emEditing);
  // The closing line break is not part of the text: the member stored by SaveEditors is named "New
  // words".
  Frame(1)->TypeIn("New words\r\n");
  W().SaveEditors();
  ASSERT_EQ(Name(W().ComponentData->GetTextMember(1)), "New words");
  // A crash now leaves the stored slot naming the old text: it is there.
  EXPECT_FALSE(Texts().IsMemberDeleted(old));
  EXPECT_EQ(Name(old), "Old words");
  EXPECT_EQ(Texts().GetUseCount(old), 1);
  // The second of two steps. SaveEditors has only changed the component data in memory, while this
  // call stores the slot; only then does the old text lose its last user and get deleted.
  W().SaveComponents();
  EXPECT_TRUE(Texts().IsMemberDeleted(old)) << "its last user saved a slot without it";
  EXPECT_EQ(Texts().GetUseCount(Member("New words")), 2) << "the component and the title that follows it";
}

TEST_F(ElWindTextsTest, EditedTextsAreFoundOrAddedAndNeverChangeASharedMember) {
  const int32_t e = MakeElement({{ctText, "Shared"}, {ctText, "Mine"}}, etItem, "Shared");
  MakeElement({{ctText, "Shared"}});
  const int32_t other = Texts().AddMember("Already there");
  const int32_t shared = Member("Shared");
  W().GoToElement(e);
  ASSERT_EQ(Viewer(1)->Shown, "Shared");

  // A text that names an existing member links the component to it.
  W().SetComponentState(1, emEditing);
  Frame(1)->TypeIn("Already there\r\n");
  const int32_t before = Texts().IndexCount();
  W().SaveEditors();
  EXPECT_EQ(W().ComponentData->GetTextMember(1), other);
  EXPECT_EQ(Texts().IndexCount(), before) << "no member added";
  EXPECT_EQ(Name(shared), "Shared");
  // The two users left are the first element's stored slot and the second element's component. The
  // first element's title no longer counts, as it has moved on to the new text.
  EXPECT_EQ(Texts().GetUseCount(shared), 2) << "the stored slot names it until the element is saved";
  EXPECT_EQ(W().ModifyStatus, mbElement);
  EXPECT_EQ(W().Caption, "Already there") << "the title follows its component";
  EXPECT_FALSE(Frame(1)->Memo.Modified());

  // An unmodified memo is not stored again; an emptied one unlinks the text.
  W().SetComponentText(1, "Already there");
  EXPECT_FALSE(W().SetComponentText(1, "Already there"));
  // Blanks alone count as an empty text, so the component ends with member 0 instead of a member
  // made of spaces.
  Frame(1)->TypeIn("  ");
  W().SaveEditors();
  EXPECT_EQ(W().ComponentData->GetTextMember(1), 0);

  // A component showing a translation is never saved.
  W().SetComponentState(2, emEditing);
  W().ComponentData->SetTranslated(2, true);
  Frame(2)->TypeIn("Translated");
  W().SaveEditors();
  EXPECT_EQ(W().GetComponentText(2), "Mine");
  EXPECT_FALSE(W().SetComponentText(2, "Translated"));
}

TEST_F(ElWindTextsTest, SelectionsOfEachTextKindInOneMeasure) {
  const int32_t rtf = Texts().AddRtf("{\\rtf1 Rich text" + std::string(100, ' ') + "here}");
  // The callback links component 2 to the member AddRtf returned, so the element is complete, with
  // formatted text, before the window shows it.
  const int32_t e = MakeElement({{ctText, "Plain text"}, {ctRTF, ""}, {ctHTML, "Web text"}, {ctImage, ""}}, etTopic, "",
                                [&](TComponentData& d) { d.SetComponentText(2, rtf, false); });
  W().GoToElement(e);
  // Offsets count from 0: in "Plain text", start 2 and length 3 give "ain". In "Web text", which
  // has 8 characters, 100 characters from offset 4 shrink to the 4 that remain. Widening at offset
  // 0 finds no character before it, so that selection stays empty.
  struct Case {
    int component, start, length;
    bool widen;
    int wantStart, wantLength;
    const char* selected;
  } cases[] = {
      {1, 2, 3, false, 2, 3, "ain"},
      {1, 3, 0, true, 2, 1, "a"},  // widened to the character before
      {2, 0, 4, false, 0, 4, "Rich"},
      {3, 4, 100, false, 4, 4, "text"},  // clamped to the text
      {3, 0, 0, true, 0, 0, ""},
  };
  for (const Case& c : cases) {
    // SetSelection itself switches the component to editing. The loop therefore leaves components
    // 1 to 3 in editing, which the search for an edited text further down depends on.
    W().SetSelection(c.component, c.start, c.widen, c.length);
    EXPECT_EQ(W().GetComponentState(c.component), emEditing) << c.component;
    int start = -1, length = -1;
    W().GetSelection(c.component, start, length);
    EXPECT_EQ(start, c.wantStart) << c.component << " " << c.start;
    EXPECT_EQ(length, c.wantLength) << c.component << " " << c.start;
    W().SetCurrentComponent(c.component);
    EXPECT_EQ(W().GetCurrentText(), c.selected) << c.component;
  }
  W().SetSelection(4, 1, false, 1);
  EXPECT_EQ(W().GetComponentState(4), emPresentation) << "pictures have no text";

  // With the picture current, the lookup falls back to the first text component in editing, here
  // 1. Once component 1 returns to presentation, component 2 is the first, and its selection
  // "Rich" becomes the current text.
  W().CurrentComponent = 4;
  EXPECT_EQ(W().LocateEditedText(), 1);
  W().SetSelection(2, 0, false, 4);
  W().SetComponentState(1, emPresentation);
  EXPECT_EQ(W().GetCurrentText(), "Rich") << "the first text in editing when the current one is none";
  EXPECT_TRUE(W().ClearSelections());
  EXPECT_FALSE(W().ClearSelections()) << "a second Esc finds nothing to clear";
}

TEST_F(ElWindTextsTest, SpellPadChecksTheTypedAnswer) {
  const int32_t e = MakeElement({{ctSpell, "ABC", {40, 50, 200, 30}}}, etItem, "", [](TComponentData&) {});
  W().GoToElement(e);
  View.Width = 800;
  // The right answer is "ABC": a match gives grade 4 and a miss grade 2. "abc" passes when case is
  // ignored and fails when it counts, while "  ABC " passes even then because the blanks around it
  // are dropped before comparing.
  struct Case {
    const char* typed;
    bool caseSensitive;
    uint8_t grade;
    const char* kept;  // in the pad afterwards
  } cases[] = {{"abc\r\n", false, 4, "abc"}, {"  ABC ", true, 4, "ABC"}, {"abc", true, 2, "abc"}, {"abd", false, 2, "abd"}};
  for (const Case& c : cases) {
    W().ComponentData->SetCaseSensitive(1, c.caseSensitive);
    // Grade and result are cleared so that what is found below comes from this Enter and not from
    // the preceding case.
    W().Grade = NoGrade;
    View.SpellResult.reset();
    Pad(1).SetPlainText(c.typed);
    W().SpellPadEnter(1);
    ASSERT_TRUE(View.SpellResult) << c.typed;
    EXPECT_EQ(W().Grade, c.grade) << c.typed;
    TFont padFont;
    W().GetComponentFont(1, padFont);
    const TColor padBack = W().GetComponentColor(1);
    // A match is shown in the pad's own colours. A miss swaps them: the letters take the pad's
    // background colour and the background takes its font colour.
    const bool match = c.grade == 4;
    EXPECT_EQ(View.SpellResult->FontColor, match ? padFont.Color : padBack) << c.typed;
    EXPECT_EQ(View.SpellResult->BackColor, match ? padBack : padFont.Color) << c.typed;
    EXPECT_EQ(View.SpellResult->Text, "ABC");
    // Against the pad's 40, 50, 200, 30, the result keeps the size, starts 7 further right and has
    // its top at 81, which is 50 + 30 + 1, just below the pad.
    EXPECT_EQ(View.SpellResult->Bounds, (TRect{47, 81, 200, 30}));
    EXPECT_EQ(Pad(1).PlainText(), c.kept) << "the pad keeps the answer without what surrounds it";
    W().SpellPadEnter(1);
    EXPECT_FALSE(View.SpellResult) << "a second Enter hides the result";
  }
  W().ComponentData->SetCaseSensitive(1, 0);
  W().SetComponentText(1, "Abc");
  Pad(1).SetPlainText("aBC");
  W().SpellPadEnter(1);
  ASSERT_TRUE(View.SpellResult);
  EXPECT_EQ(View.SpellResult->Text, "ABC") << "shown in upper case when not case-sensitive";
  View.SpellResult.reset();
  Pad(1).SetPlainText(" \r\n");
  W().SpellPadEnter(1);
  EXPECT_FALSE(View.SpellResult) << "nothing typed: no check";

  // The line break the Enter typed goes again.
  Pad(1).SetPlainText("\r\nabc");
  W().SpellPadEnterReleased(1);
  EXPECT_EQ(Pad(1).PlainText(), "abc");
  // The caret stands after the three letters left, so further typing continues the answer.
  EXPECT_EQ(Pad(1).SelStart(), 3);
}

TEST_F(ElWindTextsTest, ComponentFilesAndTheirSourceReadBack) {
  const int32_t rtf = Texts().AddRtf("{\\rtf1 Rich " + std::string(100, ' ') + "source}");
  const int32_t e = MakeElement({{ctText, "Own text"}, {ctRTF, ""}, {ctText, "Shared text"}}, etTopic, "",
                                [&](TComponentData& d) { d.SetComponentText(2, rtf, false); });
  MakeElement({{ctText, "Shared text"}});
  W().GoToElement(e);
  std::string temp;
  ASSERT_TRUE(Db().GetTempFolder(temp));
  // Component files are named by element and component number: component 1 of element 12 would be
  // "12-1.txt", and an RTF component gets the extension .rtf.
  const std::string base = (fs::path(temp) / (std::to_string(e) + "-")).string();

  EXPECT_EQ(W().GetComponentFile(1), base + "1.txt");
  EXPECT_EQ(ReadFileToString(base + "1.txt"), "Own text");
  EXPECT_EQ(W().GetComponentFile(2), base + "2.rtf");
  std::string stored;
  ASSERT_TRUE(Texts().GetMemberRtf(rtf, stored));
  EXPECT_EQ(ReadFileToString(base + "2.rtf"), stored);

  // View source: the file goes to the editor; edited, it is read back when
  // the component is reloaded.
  const int32_t own = Member("Own text");
  W().SetCurrentComponent(1);
  W().MIViewSourceClick();
  ASSERT_EQ(desktop_.Edited, std::vector<std::string>{base + "1.txt"});
  EXPECT_TRUE(W().ExternalEditPending);
  // Writing the file takes the place of the user's edit. The reload then takes the text from it
  // and removes it, so a later view source starts from a new copy.
  TTempFolder::Write(base + "1.txt", "Own text, edited");
  W().ReloadComponents(false);
  EXPECT_EQ(Name(own), "Own text, edited") << "a member only this element uses is renamed";
  EXPECT_EQ(Viewer(1)->Shown, "Own text, edited");
  EXPECT_FALSE(fs::exists(base + "1.txt"));

  const int32_t shared = Member("Shared text");
  W().SetCurrentComponent(3);
  W().MIViewSourceClick();
  TTempFolder::Write(base + "3.txt", "Shared text, changed here");
  W().ReloadComponents(false);
  EXPECT_EQ(Name(shared), "Shared text") << "a member other elements use is never renamed";
  EXPECT_EQ(W().GetComponentText(3), "Shared text, changed here");
  EXPECT_NE(W().ComponentData->GetTextMember(3), shared);

  W().SetCurrentComponent(2);
  W().MIViewSourceClick();
  TTempFolder::Write(base + "2.rtf", "{\\rtf1 Rich {\\b bold} source" + std::string(100, ' ') + "}");
  W().ReloadComponents(false);
  // The RTF member keeps its number because no other element uses it. Its name is the text without
  // formatting codes and trailing blanks, whereas the viewer's plain text below still has the 100
  // blanks.
  EXPECT_EQ(Name(rtf), "Rich bold source");
  ASSERT_TRUE(Texts().GetMemberRtf(rtf, stored));
  EXPECT_NE(stored.find("{\\b bold}"), std::string::npos);
  EXPECT_EQ(Rich(2).PlainText(), "Rich bold source" + std::string(100, ' '));
  EXPECT_FALSE(fs::exists(base + "2.rtf"));
}

TEST_F(ElWindTextsTest, RtfIsStoredOnlyWhenEdited) {
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Stored {\\i exactly} as written" +
                          std::string(100, ' ') + "\\par}";
  const int32_t member = Texts().AddRtf(rtf);
  const int32_t e = MakeElement({{ctRTF, ""}}, etTopic, "", [&](TComponentData& d) { d.SetComponentText(1, member, false); });
  // A second user of the same member. Because of it, the edit below has to end in a new member
  // instead of changing this one.
  MakeElement({{ctRTF, ""}}, etTopic, "", [&](TComponentData& d) { d.SetComponentText(1, member, false); });
  W().GoToElement(e);
  // Enters and leaves editing without typing, then moves to another element. The stored RTF must
  // stay identical byte for byte, not merely equivalent after a pass through the editor.
  W().SetMode(emEditing);
  W().SetMode(emPresentation);
  W().GoToElement(1);
  std::string stored;
  ASSERT_TRUE(Texts().GetMemberRtf(member, stored));
  EXPECT_EQ(stored, rtf) << "a member that is not edited keeps its bytes";

  W().GoToElement(e);
  W().SetComponentState(1, emEditing);
  // Replaces the six letters of "Stored". Leaving the editing state afterwards is what stores the
  // change, so the member number is read only after that.
  Rich(1).SetSelection(0, 6);
  Rich(1).InsertText("Changed");
  W().SetComponentState(1, emPresentation);
  const int32_t edited = W().ComponentData->GetTextMember(1);
  EXPECT_NE(edited, member);
  EXPECT_EQ(Name(edited), "Changed exactly as written");
  ASSERT_TRUE(Texts().GetMemberRtf(edited, stored));
  const TRtfDocument d = ReadRtf(stored);
  // Guards the access to Runs[1]. The first run is "Changed " and the second is the italic
  // "exactly".
  ASSERT_GE(d.Paragraphs[0].Runs.size(), 2u);
  EXPECT_TRUE(d.Paragraphs[0].Runs[1].Format.Italic) << "the formatting goes with the text";
  ASSERT_TRUE(Texts().GetMemberRtf(member, stored));
  EXPECT_EQ(stored, rtf) << "the text the other element shows is left as it was";
}

// Nothing is created in a read-only collection: the rich text it shows and
// the component files it copies out go through a folder of the program's own.
TEST_F(ElWindTextsTest, ReadOnlyCollectionShowsRichTextWithoutWritingIntoIt) {
  const int32_t member = Texts().AddRtf("{\\rtf1\\ansi Shown {\\b read only}" + std::string(100, ' ') + "\\par}");
  const int32_t e = MakeElement({{ctRTF, ""}}, etTopic, "", [&](TComponentData& d) { d.SetComponentText(1, member, false); });
  // Leaves the element before the temp folder is deleted, so that showing it again under read-only
  // access has to load the rich text anew. Any temp folder found at the end was then made during
  // that time.
  W().GoToElement(1);
  std::error_code ec;
  fs::remove_all(Db().CollectionFile("temp"), ec);
  {
    TAccessModeGuard readOnly(amReadOnly);
    W().GoToElement(e);
    EXPECT_NE(Rich(1).PlainText().find("Shown read only"), std::string::npos);
    const std::string copied = W().GetComponentFile(1, false);
    ASSERT_FALSE(copied.empty());
    EXPECT_TRUE(fs::exists(copied));
    // A result of 0 would mean the path begins with the collection's path, so anything else places
    // the copy outside the collection.
    EXPECT_NE(copied.find(Db().CollectionPath), 0u) << copied;
  }
  EXPECT_FALSE(fs::exists(Db().CollectionFile("temp"))) << "no temp folder made in the collection";
}

TEST_F(ElWindTextsTest, AlignmentListsAndTheTextMenu) {
  const int32_t rtf = Texts().AddRtf("{\\rtf1 One" + std::string(100, ' ') + "\\par Two}");
  const int32_t e = MakeElement({{ctText, "Aligned"}, {ctRTF, ""}, {ctSpell, "Typed"}, {ctHTML, "Page"}}, etTopic, "",
                                [&](TComponentData& d) { d.SetComponentText(2, rtf, false); });
  W().GoToElement(e);
  W().SetAlignment(1, taRightJustify);
  EXPECT_EQ(W().ComponentData->GetAlignment(1), taRightJustify);
  // The index is 4 * 2 + 1 + 12 = 21. Reading the record directly checks the stored code itself,
  // which GetAlignment would hide behind its own conversion.
  EXPECT_EQ(W().ComponentData->GetComponentRecord(1)[sizeof(int16_t) * 4 + 1 + 12], 2) << "stored as code 2";
  EXPECT_EQ(Db().Settings.TextAlign, 2) << "new text components take the last alignment";
  EXPECT_EQ(Viewer(1)->Alignment, taRightJustify);

  W().ToggleBullets(1);
  ASSERT_FALSE(Scratch.Box.Informations().empty());
  EXPECT_EQ(Scratch.Box.Informations().back(), "This component type does not support bulleted text");
  W().ToggleBullets(2);
  EXPECT_EQ(Rich(2).ListAt(), TListKind::Bullet);
  W().ToggleBullets(2);
  EXPECT_EQ(Rich(2).ListAt(), TListKind::None) << "a second toggle removes the bullet";
  W().SetAlignment(2, taCenter);
  EXPECT_TRUE(Rich(2).Alignment() & Qt::AlignHCenter);

  // The text submenu as the window gathers it for each kind.
  using C = TElementCommand;
  // One row for each component in order, so component n uses expected[n - 1]. AlignRight is
  // checked for the plain text alone because component 1 was right-aligned above and the RTF was
  // centred.
  struct TExpect {
    bool Transparent, ReadOnlyEnabled, ReadOnlyChecked, RightChecked, CaseSensitive, PlainText, DeHtml;
  } expected[] = {
      {true, false, false, true, false, false, false},  // plain text
      {false, true, false, false, false, true, false},  // RTF
      {false, false, false, false, true, false, false},  // spell pad
      {false, true, true, false, false, true, true},     // HTML
  };
  // Needed for the last row, which expects ReadOnly to be checked for the HTML component.
  W().SetReadOnly(4, true);
  for (int n = 1; n <= 4; ++n) {
    // The context is gathered from the window's present state, so the component must be current
    // and in editing first.
    W().SetCurrentComponent(n);
    W().SetComponentState(n, emEditing);
    const TCommandContext c = GatherCommandContext(W());
    // Inside the loop this e hides the element number of the same name.
    const TExpect& e = expected[n - 1];
    EXPECT_TRUE(CommandAvailability(C::NewFont, c).Enabled) << n;
    EXPECT_EQ(CommandAvailability(C::Transparent, c).Enabled, e.Transparent) << n;
    EXPECT_EQ(CommandAvailability(C::ReadOnly, c).Enabled, e.ReadOnlyEnabled) << n;
    EXPECT_EQ(CommandAvailability(C::ReadOnly, c).Checked, e.ReadOnlyChecked) << n;
    EXPECT_EQ(CommandAvailability(C::AlignRight, c).Checked, e.RightChecked) << n;
    EXPECT_EQ(CommandAvailability(C::AlignRight, c).Enabled, n != 3) << n;
    EXPECT_EQ(CommandAvailability(C::CaseSensitive, c).Visible, e.CaseSensitive) << n;
    EXPECT_EQ(CommandAvailability(C::PlainText, c).Visible, e.PlainText) << n;
    EXPECT_EQ(CommandAvailability(C::DeHTMLize, c).Visible, e.DeHtml) << n;
  }
}

TEST_F(ElWindTextsTest, CopyAndTextSearch) {
  const int32_t e = MakeElement({{ctText, "Whole text"}, {ctImage, ""}, {ctRTF, "Rich words to find"}}, etTopic, "Copied");
  W().GoToElement(e);
  QClipboard* clipboard = QGuiApplication::clipboard();
  W().SetCurrentComponent(1);
  W().MICopyClick();
  EXPECT_EQ(clipboard->text(), "Whole text") << "nothing selected: the whole text";
  EXPECT_EQ(W().GetComponentState(1), emPresentation) << "the state before comes back";
  W().SetCurrentComponent(2);
  W().MICopyClick();
  // The clipboard still held "Whole text" from the copy before, so an empty text shows that this
  // click replaced it.
  EXPECT_TRUE(clipboard->text().isEmpty());
  EXPECT_TRUE(clipboard->image().isNull()) << "an image without a member copies nothing";

  W().SetCurrentComponent(3);
  W().MISearchTextClick();
  EXPECT_EQ(View.TextSearches, 1);
  EXPECT_TRUE(W().TextSearchActive);
  EXPECT_TRUE(W().TextSearchFind("words", false, false, false));
  EXPECT_EQ(Rich(3).SelectedText(), "words");
  // A miss returns false and also shows a message with the search string, the component's number,
  // type and text, and the element's caption. The message is therefore checked as the last one
  // shown.
  EXPECT_FALSE(W().TextSearchFind("missing", false, false, false));
  ASSERT_FALSE(Scratch.Box.Informations().empty());
  EXPECT_EQ(Scratch.Box.Informations().back(),
            "Search string not found: \"missing\"\r\n\r\nComponent #3 (RTF): \"Rich words to find\" \r\n" +
                Db().ElementCaption(e));
}

}  // namespace
}  // namespace kv
