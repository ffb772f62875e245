// Fonts of components, the font commands and the processed-text styles.
#include <gtest/gtest.h>

#include <cstring>

#include "element_window/el_wind_fixture.h"
#include "element_window/processed_styles.h"
#include "foundation/conversions.h"
#include "foundation/rtf_reader.h"
#include "registries/font_registry.h"
#include "registries/text_registry.h"

namespace kv {
namespace {

// Checks which font a component of an element ends up with, and what the font commands write back
// to the font registry, the collection's fonts and the stored texts. A component either names a
// font member of the registry or holds 0, in which case the collection's question or answer font
// stands in. The tests build elements with MakeElement, show them through the window and compare
// the window's answers with the viewers, the registry and the component data. Dialogs and message
// boxes are played from answers queued beforehand, so queueing has to come before the command that
// asks.
constexpr TColor kBlue = 0xFF0000;

TFont Font(const std::string& name, int points, TFontStyles style = 0, TColor color = clBlack) {
  TFont f;
  f.Name = name;
  f.SetSize(points);
  f.Style = style;
  f.Color = color;
  return f;
}

// The two collection fonts differ in both name and size, so a component that falls back to the
// wrong one fails on either check. The flag given to CollectionFont is false for the question's
// font and true for the answer's.
class ElWindFontsTest : public testing::TElWindFixture {
 protected:
  ElWindFontsTest() {
    W().CollectionFont(false) = Font("Question Sans", 12);
    W().CollectionFont(true) = Font("Answer Serif", 14);
  }
  TFontRegistry& Fonts() { return *dynamic_cast<TFontRegistry*>(Db().GetRegistry(rkFont)); }
  // Returns the member number, the value a component's font slot holds; 0 in such a slot means no
  // font of its own.
  int32_t AddFont(const TFont& font) {
    TFontRecord r{};
    FontToFontRecord(font, r);
    return Fonts().AddFont(r, font.Name, false);
  }
  // The cast result is dereferenced unchecked, so n has to be an HTML component here, and a rich
  // text one in Rich.
  TWeb& Web(int n) { return *dynamic_cast<TWeb*>(Viewer(n)->Document.get()); }
  TRichEdit& Rich(int n) { return *dynamic_cast<TRichEdit*>(Viewer(n)->Document.get()); }
};

TEST_F(ElWindFontsTest, TextFontsComeFromTheMemberOrTheCollection) {
  const int32_t courier = AddFont(Font("Courier New", 20, fsBold, clRed));
  // Components count from 1. The second is displayed with the answer only, which makes it an
  // answer component, and the third alone names a registry font.
  const int32_t e = MakeElement({{ctText, "Question"}, {ctText, "Answer", {}, testing::AnswerOnlyDisplay}, {ctText, "Styled"},
                                 {ctSpell, "Pad"}, {ctImage, ""}},
                                etItem, "", [&](TComponentData& d) { d.SetComponentFont(3, courier); });
  W().GoToElement(e);
  const struct {
    int component;
    const char* name;
    int size;
  } cases[] = {{1, "Question Sans", 12}, {2, "Answer Serif", 14}, {3, "Courier New", 20}, {4, "Question Sans", 12},
               {5, "Question Sans", 12}};
  for (const auto& c : cases) {
    TFont f;
    W().GetComponentFont(c.component, f);
    EXPECT_EQ(f.Name, c.name) << c.component;
    EXPECT_EQ(f.Size(), c.size) << c.component;
  }
  EXPECT_EQ(Viewer(3)->Font.Name, "Courier New") << "the label shows its font";

  // A member's font is shared: changing it changes every component using it.
  const int32_t other = MakeElement({{ctText, "Same font"}, {ctText, "Also"}}, etItem, "",
                                    [&](TComponentData& d) {
                                      d.SetComponentFont(1, courier);
                                      d.SetComponentFont(2, courier);
                                    });
  W().GoToElement(other);
  // With fpColor the name and size passed here must be dropped: the member stays Courier New and
  // only its colour turns blue.
  W().AssociateFontPart(1, Font("Ignored", 8, 0, kBlue), fpColor);
  TFont shown;
  int32_t member = courier;
  Fonts().AssignToFont(member, shown);
  EXPECT_EQ(shown.Color, kBlue);
  EXPECT_EQ(shown.Name, "Courier New") << "only the colour part changed";
  EXPECT_EQ(Viewer(2)->Font.Color, kBlue) << "the other component shows the change";

  // Without a member the collection's font changes.
  W().GoToElement(e);
  // Component 2 of this element holds no member and belongs to the answer, so the change lands in
  // the answer's collection font and the question's stays as it was.
  W().AssociateFont(2, Font("New Answer", 16));
  EXPECT_EQ(W().CollectionFont(true).Name, "New Answer");
  EXPECT_EQ(W().CollectionFont(false).Name, "Question Sans");
  EXPECT_EQ(Viewer(2)->Font.Name, "New Answer");
}

// Components naming fonts the registry does not have (damaged records, one
// beyond its members, one deleted): the element shows with the collection's
// fonts, the question's and the answer's, and no box comes from the font,
// which the command refresh asks again and again. The repair sets the
// records right.
TEST_F(ElWindFontsTest, AFontTheRegistryDoesNotHaveShowsAsTheCollectionsFont) {
  const int32_t gone = AddFont(Font("Gone Mono", 30));
  Fonts().DeleteMember(gone, false);
  ASSERT_TRUE(Fonts().IsMemberDeleted(gone));
  // Forty past the number of records, so no member can carry this number, unlike the deleted one,
  // whose record still exists.
  const int32_t beyond = Fonts().CountMemberRecords() + 40;
  const int32_t e = MakeElement({{ctText, "Question"}, {ctText, "Answer", {}, testing::AnswerOnlyDisplay},
                                 {ctHTML, "A page"}},
                                etItem, "", [&](TComponentData& d) {
                                  // The records written as damage leaves them: no use is counted.
                                  constexpr size_t textFont = 26;
                                  // Byte 26 is not a multiple of four, so the number is copied
                                  // bytewise instead of written through an int32_t pointer.
                                  std::memcpy(d.Slots[1].Record.data() + textFont, &beyond, sizeof beyond);
                                  std::memcpy(d.Slots[2].Record.data() + textFont, &gone, sizeof gone);
                                  // An HTML component's font counts no use either.
                                  d.SetComponentFont(3, beyond);
                                });
  // SetEditingFont turns a font the registry lacks into 0, and for 0 it assigns the collection's
  // font only while this setting is on.
  Db().Settings.UseHTMLFont = true;
  Scratch.Box.Clear();
  W().GoToElement(e);
  // Showing the element leaves the bad number in the stored record; only the display falls back.
  ASSERT_EQ(Stored(e)->GetFontMember(3), beyond);
  const std::optional<TFont>& pageFont = dynamic_cast<TWeb&>(*Viewer(3)->Document).EditingFont;
  ASSERT_TRUE(pageFont.has_value());
  EXPECT_EQ(pageFont->Name, "Question Sans");
  EXPECT_EQ(Viewer(1)->Font.Name, "Question Sans");
  EXPECT_EQ(Viewer(2)->Font.Name, "Answer Serif");
  for (int k = 1; k <= 2; ++k) {
    TFont f;
    W().GetComponentFont(k, f);
    EXPECT_EQ(f.Name, k == 1 ? "Question Sans" : "Answer Serif") << k;
  }
  // The streamed front() is evaluated only when the expectation fails, that is when there is at
  // least one text, so an empty list is no problem.
  EXPECT_TRUE(Scratch.Box.Texts().empty()) << Scratch.Box.Texts().front();
}

// A new text component drawn on the window takes the default text font, but
// not one the registry does not have (a damaged setting, which the opening
// tells): that one leaves it in the collection's font, without a box.
TEST_F(ElWindFontsTest, ANewTextTakesTheDefaultTextFontOnlyWhereTheRegistryHasIt) {
  const int32_t live = AddFont(Font("Default Mono", 14));
  const int32_t e = MakeElement({{ctText, "Question"}});
  W().GoToElement(e);
  // The element starts with one component, so the live font goes to new component 2 and the
  // missing one to component 3, which must hold 0 and show the question's font.
  for (const int32_t font : {live, Fonts().CountMemberRecords() + 40}) {
    SCOPED_TRACE(font);
    Db().Settings.TextFont = font;
    Scratch.Box.Clear();
    const int before = W().GetComponentNo();
    W().StartCreation(ctText, 10, 10);
    W().CreateComponentFromDrag(200, 80);
    ASSERT_EQ(W().GetComponentNo(), before + 1);
    EXPECT_EQ(W().ComponentData->GetFontMember(before + 1), font == live ? live : 0);
    TFont shown;
    W().GetComponentFont(before + 1, shown);
    EXPECT_EQ(shown.Name, font == live ? "Default Mono" : "Question Sans");
    EXPECT_TRUE(Scratch.Box.Texts().empty()) << Scratch.Box.Texts().front();
  }
}

TEST_F(ElWindFontsTest, FontCommandsOnRichTexts) {
  auto* texts = dynamic_cast<TTextRegistry*>(Db().GetRegistry(rkText));
  // The text starts without bold, at 10 points (\fs counts half points), so bold found later can
  // only come from the command.
  const int32_t rtf = texts->AddRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 All of it" + std::string(100, ' ') + "}");
  const int32_t e = MakeElement({{ctRTF, ""}, {ctHTML, "Web words"}}, etTopic, "",
                                [&](TComponentData& d) { d.SetComponentText(1, rtf, false); });
  W().GoToElement(e);

  // Bold on a rich text without a selection takes the whole text.
  W().SetCurrentComponent(1);
  W().ToggleFontStyle(fsBold);
  EXPECT_EQ(W().GetComponentState(1), emEditing);
  EXPECT_EQ(Rich(1).SelLength(), Rich(1).CharacterCount());
  // Leaving the editing state stores the edit, so the registry is read after this. The member is
  // asked from the component again instead of reusing rtf.
  W().SetComponentState(1, emPresentation);
  std::string stored;
  ASSERT_TRUE(texts->GetMemberRtf(W().ComponentData->GetTextMember(1), stored));
  const TRtfDocument bold = ReadRtf(stored);
  for (const TRtfRun& run : bold.Paragraphs[0].Runs) EXPECT_TRUE(run.Format.Bold) << run.Text;

  // HTML sizes move in steps of three points.
  W().SetCurrentComponent(2);
  TFont nine = Font("Arial", 9);
  // Three characters are selected and set to 9 points; one step up gives 12, two steps down give 9
  // and then 6.
  W().SetSelection(2, 0, false, 3);
  W().AssociateFontPart(2, nine, fpSize);
  W().SetFontSize(1);
  EXPECT_EQ(Web(2).GetFont().Size(), 12);
  W().SetFontSize(-1);
  W().SetFontSize(-1);
  EXPECT_EQ(Web(2).GetFont().Size(), 6);

  // The colour dialog's answer, or nothing when it is cancelled.
  View.ColorAnswers = {std::nullopt, clRed};
  // The first queued answer is the cancel, so the colour must not be red yet; the second call
  // takes clRed.
  W().SetFontColour();
  EXPECT_NE(Web(2).GetFont().Color, clRed);
  W().SetFontColour();
  EXPECT_EQ(Web(2).GetFont().Color, clRed);
}

TEST_F(ElWindFontsTest, NewFontsAreRegisteredOnlyWhenConfirmed) {
  const int32_t e = MakeElement({{ctText, "Fonted"}});
  W().GoToElement(e);
  W().SetCurrentComponent(1);
  const int32_t before = Fonts().IndexCount();
  View.FontAnswers = {std::nullopt};
  W().MINewFontClick();
  EXPECT_EQ(Fonts().IndexCount(), before) << "a cancelled dialog registers nothing";
  EXPECT_EQ(W().ComponentData->GetFontMember(1), 0);

  // The new member needs a name as well as a font, so both answers are queued before the click.
  Scratch.Box.Input("Big Georgia");
  View.FontAnswers = {Font("Georgia", 24, fsItalic)};
  W().MINewFontClick();
  const int32_t member = W().ComponentData->GetFontMember(1);
  ASSERT_NE(member, 0);
  EXPECT_EQ(Fonts().IndexCount(), before + 1);
  EXPECT_EQ(Viewer(1)->Font.Name, "Georgia");
  // Masked, because other modification bits may be set too.
  EXPECT_EQ(W().ModifyStatus & mbElement, mbElement);

  W().MIDefaultFontClick();
  EXPECT_EQ(W().ComponentData->GetFontMember(1), 0);
  EXPECT_EQ(Viewer(1)->Font.Name, "Question Sans");
  // The font loses its user once the element is saved without it: the
  // question comes then.
  EXPECT_EQ(Fonts().GetUseCount(member), 1);
  // Queued before the save, since SaveComponents is what drops the use count from 1 to 0 and
  // raises the question.
  Scratch.Box.Answer(mrNo, "Remove unused member from font registry?");
  W().SaveComponents();
  EXPECT_EQ(Fonts().GetUseCount(member), 0);
  EXPECT_FALSE(Fonts().IsMemberDeleted(member)) << "kept, as answered";
}

TEST_F(ElWindFontsTest, ProcessedStylesMarkTheSelection) {
  const struct {
    uint8_t style;
    const char* name;
    int size;
    TFontStyles styles;
    TColor color;
    TColor back;
  } cases[] = {
      {1, "Arial", 10, fsItalic, 0x808000, 14803323}, {2, "Arial", 14, fsItalic, 0x000080, 12434911},
      {3, "Arial", 5, fsStrikeOut, 0x808080, 11977933}, {4, "Arial", 12, fsBold, 0x0000FF, 0x00FFFF},
      {5, "Arial", 10, fsUnderline, 0x800080, 0xFFFF91}, {6, "Times New Roman", 10, 0, 0xFF0000, 16759671},
      {7, "Times New Roman", 10, fsBold, 0x0000FF, 12698111}, {8, "Arial", 10, fsItalic, 0x123456, 0xFFFFDD},
  };
  for (const auto& c : cases) {
    // The font passed in differs from the expected ones in name and size, which shows that the
    // style sets both. Its colour survives only in style 8, where 0x123456 comes back; styles 1 to
    // 7 bring their own.
    const TFont f = ProcessedStyleFont(c.style, Font("Other", 30, fsBold, 0x123456));
    EXPECT_EQ(f.Name, c.name) << int(c.style);
    EXPECT_EQ(f.Size(), c.size) << int(c.style);
    EXPECT_EQ(f.Style, c.styles) << int(c.style);
    EXPECT_EQ(f.Color, c.color) << int(c.style);
    EXPECT_EQ(ProcessedStyleBackColor(c.style), c.back) << int(c.style);
  }
  // Style 9 lies past the table and gets the plain window background.
  EXPECT_EQ(ProcessedStyleBackColor(9), clWindow);

  const int32_t e = MakeElement({{ctHTML, "Marked words here"}, {ctText, "Plain"}});
  W().GoToElement(e);
  // Start 0 and length 6 cover "Marked"; start 7 and length 5 below cover "words", which must have
  // stayed unmarked.
  W().SetSelection(1, 0, false, 6);
  W().SetProcessedStyle(1, ptsExtracted);
  EXPECT_EQ(Web(1).GetBackColor(), 14803323);
  EXPECT_EQ(Web(1).GetFont().Color, 0x808000);
  EXPECT_TRUE(Web(1).GetFont().Style & fsItalic);
  W().SetSelection(1, 7, false, 5);
  EXPECT_EQ(Web(1).GetBackColor(), clWindow) << "only the selection is marked";
  // Component 2 has no font member, so a style applied to it like an ordinary font would have
  // changed the question's collection font.
  W().SetProcessedStyle(2, ptsExtracted);
  EXPECT_EQ(W().CollectionFont(false).Name, "Question Sans") << "plain texts take no processed style";
}

}  // namespace
}  // namespace kv
