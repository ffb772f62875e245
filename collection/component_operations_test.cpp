/*
 * Checks the built-in layouts, the import of a source's content into a template, the recognition
 * of question and answer layouts, and the reading and writing of component texts. The fixtures
 * supply a test host, on which component sets are built in memory and then examined through their
 * getters or raw records. Template tests start from a fixed template and source whose member
 * numbers differ, so each result shows where a component's content came from. The last test also
 * puts a temporary file and a replacing filter behind the texts.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "collection/component_data.h"
#include "collection/component_test_host.h"
#include "foundation/exchange_services.h"
#include "foundation/font_record.h"
#include "foundation/seam.h"
#include "foundation/text_utils.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

class ComponentOperationsTest : public ::testing::Test {
 protected:
  testing::TScriptedMessageBox box;
  TTestComponentHost host;
  // Adds at the end and returns the new component's number, which is the new count.
  int Add(TComponentData& d, uint8_t type) {
    EXPECT_TRUE(d.AddComponent(d.ComponentNo + 1, type));
    return d.ComponentNo;
  }
  // Stored bounds (percent x 100 in a scaled set).
  static std::array<int, 4> Stored(const TComponentData& d, int i) {
    const uint8_t* r = d.GetComponentRecord(i);
    std::array<int, 4> v{};
    // The record begins with left, top, width and height as 16-bit little-endian values; the cast
    // to int16_t keeps the sign.
    for (int k = 0; k < 4; ++k) v[k] = int16_t(r[2 * k] | (r[2 * k + 1] << 8));
    return v;
  }
};

TEST_F(ComponentOperationsTest, PredefinedLayoutsBuildTheirComponents) {
  struct Row {
    int kind;
    std::vector<uint8_t> types;
    int answerOnly;  // component shown only at answer time, 0 none
    TColor elementColor;
  };
  const Row rows[] = {
      {1, {ctRTF, ctRTF}, 2, StoredDefaultColor},
      {2, {ctText, ctText}, 2, 0xFF0000},
      {3, {ctHTML, ctHTML, ctImage}, 2, clWindow},
      {4, {ctHTML, ctHTML, ctImage, ctRRect}, 2, clWindow},
      {5, {ctRTF}, 0, clBtnFace},
      {6, {ctHTML}, 0, clRed},
      {7, {ctText, ctText, ctText, ctText, ctText, ctText}, 0, clBtnShadow},
      {8, {ctSound, ctSound}, 2, StoredDefaultColor},
      {9, {ctText, ctSpell}, 0, StoredDefaultColor},
      {10, {ctText, ctSound}, 2, StoredDefaultColor},
      {11, {ctHTML}, 0, clWindow},
      {12, {ctHTML, ctImage}, 0, clWindow},
      {13, {ctHTML, ctHTML}, 2, clWindow},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    TComponentData d(&host);
    // Cleared beforehand, so that the 1 checked below can only come from the layout.
    d.Parameters.Scaled = 0;
    d.SetPredefinedTemplate(row.kind);
    ASSERT_EQ(d.ComponentNo, row.types.size());
    // Components are numbered from 1, the expected types from 0.
    for (size_t i = 0; i < row.types.size(); ++i) EXPECT_EQ(d.GetComponentType(int(i) + 1), row.types[i]);
    EXPECT_EQ(int64_t{d.Parameters.Scaled}, 1);
    EXPECT_EQ(int64_t{d.Parameters.ElementColor}, row.elementColor);
    if (row.answerOnly) {
      // 215 is the display value that SetAnswerOnly leaves on a component.
      EXPECT_EQ(d.GetDisplayAt(row.answerOnly), 215);
    }
  }
  TComponentData none(&host);
  // Kind 14 is just past the last layout and must add nothing.
  none.SetPredefinedTemplate(14);
  EXPECT_EQ(none.ComponentNo, 0);
}

TEST_F(ComponentOperationsTest, LayoutDetails) {
  TComponentData mc(&host);
  mc.SetPredefinedTemplate(7);
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    // For six boxes the height is (100 - 28) / 6 = 12, so the tops are 4, 20, 36 and so on, stored
    // as 400, 2000, 3600.
    EXPECT_EQ(Stored(mc, i)[1], (4 * i + 12 * (i - 1)) * 100);
    EXPECT_EQ(Stored(mc, i)[3], 1200);
    EXPECT_EQ(mc.GetTestElement(i), i == 1 ? 0 : 1);
    EXPECT_EQ(mc.GetTransparent(i), 0);
  }
  // The last box starts at 8400 and is 1200 high, which leaves the same 4 percent below it as
  // above the first.
  EXPECT_EQ(Stored(mc, 6)[1] + Stored(mc, 6)[3], 9600);

  TComponentData occlusion(&host);
  occlusion.SetPredefinedTemplate(4);
  EXPECT_EQ(occlusion.GetDisplayAt(4), 47);
  EXPECT_EQ(occlusion.GetComponentColor(4), clRed);
  EXPECT_EQ(Stored(occlusion, 4), (std::array<int, 4>{6000, 3000, 2000, 3000}));

  TComponentData sound(&host);
  sound.SetPredefinedTemplate(8);
  EXPECT_EQ(sound.GetPlayAt(1), 44);
  EXPECT_EQ(sound.GetPlayAt(2), 80);
  EXPECT_EQ(sound.GetPanel(2), 4);

  TComponentData three(&host);
  three.SetMultipleChoiceLayout(3);  // height (100 - 20) div 4 = 20
  ASSERT_EQ(three.ComponentNo, 4);
  // The fourth box has four gaps and three boxes above it: 4 * 4 + 3 * 20 = 76 percent.
  EXPECT_EQ(Stored(three, 4), (std::array<int, 4>{200, 7600, 9600, 2000}));
}

TEST_F(ComponentOperationsTest, RecognisesQuestionAndChoiceLayouts) {
  TComponentData mc(&host), classic(&host), spelling(&host), item(&host);
  mc.SetPredefinedTemplate(7);
  classic.SetPredefinedTemplate(2);
  spelling.SetPredefinedTemplate(9);
  item.SetPredefinedTemplate(13);
  int q, c;
  EXPECT_TRUE(mc.IsMCTTemplate(q, c));
  EXPECT_EQ(q, 1);
  EXPECT_EQ(c, 5);
  // Its second text is answer-only, so only one text is shown at question time and no choices are
  // counted.
  EXPECT_FALSE(classic.IsMCTTemplate(q, c));
  int a;
  EXPECT_TRUE(item.IsQATemplate(q, a));
  EXPECT_EQ(q, 1);
  EXPECT_EQ(a, 2);
  int s, im;
  bool spell;
  EXPECT_TRUE(spelling.CheckQATemplate(false, false, q, a, s, im, spell));
  EXPECT_EQ(a, 2);
  EXPECT_TRUE(spell);
  EXPECT_FALSE(spelling.CheckQATemplate(true, false, q, a, s, im, spell));  // no sound
  EXPECT_EQ(item.FindQuestionComponent(), 1);
  EXPECT_EQ(item.FindAnswerComponent(), 2);
  // The choices are neither answer-only nor spell pads or sounds, and this search does not look at
  // the test value.
  EXPECT_EQ(mc.FindAnswerComponent(), 0);
}

// A template of three text components, a source of two Text components and
// one Image component.
class TemplateContentTest : public ComponentOperationsTest {
 protected:
  // The white colour identifies the template's look, while members 4, 5 and 6 identify the
  // source's components. The image has no counterpart in the template, and the third text has none
  // in the source, so both kinds of extra occur.
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const int n = Add(tmpl, ctText);
      tmpl.SetComponentColor(n, clWhite);
    }
    for (int member : {4, 5}) {
      const int n = Add(source, ctText);
      source.SetComponentText(n, member, false);
      source.SetDisplayAt(n, 200);
      source.SetHyperlink(n, 33);
    }
    source.SetImageMember(Add(source, ctImage), 6);
    source.Parameters.Hyperlink = 77;
    source.Parameters.Category = 3;
  }
  // Both sets use the host of the base class, which is built before them and destroyed after them.
  TComponentData tmpl{&host}, source{&host};
};

TEST_F(TemplateContentTest, OptionZeroKeepsTemplateExtrasAndAppendsSourceExtras) {
  tmpl.ImportTemplateContent(source, 0);
  // Three template components and the appended image.
  ASSERT_EQ(tmpl.ComponentNo, 4);
  EXPECT_EQ(tmpl.GetTextMember(1), 4);
  EXPECT_EQ(tmpl.GetTextMember(2), 5);
  EXPECT_EQ(tmpl.GetComponentColor(1), clWhite);  // the look stays the template's
  EXPECT_EQ(tmpl.GetDisplayAt(2), 200);
  EXPECT_EQ(tmpl.GetComponentHyperlink(2), 33);
  EXPECT_TRUE(tmpl.IsTemplateExtra(3));
  EXPECT_FALSE(tmpl.IsTemplateExtra(1));
  EXPECT_EQ(tmpl.GetComponentType(4), ctImage);
  EXPECT_TRUE(tmpl.IsSourceExtra(4));
  // The image was the third component of the source, though it is the fourth here.
  EXPECT_EQ(tmpl.Slots[4].SourceNumber, 3);
  EXPECT_EQ(tmpl.GetImageMember(4), 6);
  EXPECT_EQ(int64_t{tmpl.Parameters.Hyperlink}, 77);  // links copied
  EXPECT_EQ(int64_t{tmpl.Parameters.Category}, 3);
  tmpl.ClearExtraMarks(false);
  EXPECT_FALSE(tmpl.IsTemplateExtra(3));
  EXPECT_FALSE(tmpl.IsSourceExtra(4));
}

TEST_F(TemplateContentTest, OptionThreeDeletesTemplateExtrasAndAppendsNothing) {
  tmpl.ImportTemplateContent(source, 3);
  // The third text received nothing and is deleted, and the image is not appended.
  ASSERT_EQ(tmpl.ComponentNo, 2);
  EXPECT_EQ(tmpl.GetTextMember(2), 5);
  EXPECT_EQ(int64_t{tmpl.Parameters.Hyperlink}, 0);  // links not copied
}

TEST_F(TemplateContentTest, SkipFlagsOfTemplateAndSource) {
  struct Row {
    int option;
    uint8_t sourceFlags, templateFlags;
    int count;
  };
  // Only bit 2 blocks extras, so source flags of 1 still give four components. The template's flag
  // is ignored by option 0 and obeyed by option 1. Options 2 and 4 refuse the image without any
  // flag, and keep the unfilled third text.
  const Row rows[] = {{0, 2, 0, 3}, {0, 1, 0, 4}, {0, 0, 2, 4}, {1, 0, 2, 3}, {2, 0, 0, 3}, {4, 0, 0, 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.option);
    TComponentData t(&host);
    // The import changes its target, so each row works on a fresh copy of the template. The flags
    // are set after the merge, which would otherwise overwrite them.
    t.MergeComponentData(tmpl, true);
    t.Parameters.TemplateFlags = r.templateFlags;
    source.Parameters.TemplateFlags = r.sourceFlags;
    t.ImportTemplateContent(source, r.option);
    EXPECT_EQ(t.ComponentNo, r.count);
  }
}

TEST_F(ComponentOperationsTest, ReceivedContentByTypeAndSourceExtras) {
  TComponentData tmpl(&host), source(&host);
  const int text = Add(tmpl, ctText);
  tmpl.SetComponentColor(text, clRed);
  const int html = Add(tmpl, ctHTML);
  const int s1 = Add(source, ctHTML);
  source.SetComponentText(s1, 3, false);
  source.SetReadOnly(s1, 1);
  const int s2 = Add(source, ctHTML);
  source.SetComponentText(s2, 8, false);
  source.SetReadOnly(s2, 1);
  source.SetHTMLFlag(s2, 0);
  tmpl.ImportTemplateContent(source, 0);
  // The first HTML source goes to the Text component, because the first free text of any kind
  // receives it; the second is left for the HTML component.
  EXPECT_EQ(tmpl.GetTextMember(text), 3);
  EXPECT_EQ(tmpl.GetComponentColor(text), clRed);
  EXPECT_EQ(tmpl.GetFontMember(text), 0);
  // A Text record holds other bytes where an HTML record keeps its flags.
  const uint8_t* r = tmpl.GetComponentRecord(text);
  // Offset 13 is the read-only byte of an HTML record. The source has 1 there, so a 0 shows that
  // it was not copied across types.
  EXPECT_EQ(r[13], 0);
  EXPECT_EQ(tmpl.GetTextMember(html), 8);
  EXPECT_EQ(tmpl.GetReadOnly(html), 1);
  EXPECT_EQ(tmpl.GetHTMLFlag(html), 0);

  // A source extra replaces the receiving component whole.
  TComponentData t2(&host);
  const int image = Add(t2, ctImage);
  t2.SetStretch(image, 0);
  TComponentData src2(&host);
  const int si = Add(src2, ctImage);
  src2.SetStretch(si, 1);
  src2.SetImageMember(si, 2);
  // Set by hand to imitate a source that had itself gained this component in an earlier import.
  src2.Slots[si].SourceExtra = true;
  src2.SetComponentColor(si, 5);
  t2.ImportTemplateContent(src2, 0);
  EXPECT_EQ(t2.GetStretch(image), 1);
  EXPECT_EQ(t2.GetImageMember(image), 2);
}

TEST_F(ComponentOperationsTest, MergeCopiesWholeOrOnlyTheLook) {
  TComponentData source(&host), target(&host);
  source.SetPredefinedTemplate(2);
  source.Parameters.Hyperlink = 9;
  source.Parameters.Category = 4;
  target.Parameters.Hyperlink = 1;
  Add(target, ctImage);
  target.MergeComponentData(source, false);
  // The image added to the target is gone: a merge replaces the components and does not append to
  // them.
  EXPECT_EQ(target.ComponentNo, 2);
  EXPECT_EQ(target.GetComponentType(1), ctText);
  EXPECT_EQ(int64_t{target.Parameters.ElementColor}, 0xFF0000);
  // The colour came over with the look, but the hyperlink is not part of it and keeps the target's
  // value until the whole parameters are merged below.
  EXPECT_EQ(int64_t{target.Parameters.Hyperlink}, 1);
  target.MergeComponentData(source, true);
  EXPECT_EQ(int64_t{target.Parameters.Hyperlink}, 9);
  EXPECT_EQ(int64_t{target.Parameters.Category}, 4);
}

TEST_F(ComponentOperationsTest, QuestionAndAnswerTexts) {
  TComponentData d(&host);
  d.ParentElement = 12;
  d.SetPredefinedTemplate(2);
  d.SetQuestionAnswer("capital of France?", "Paris\r\nthe city");
  EXPECT_EQ(d.GetComponentText(1), "capital of France?");
  std::string q, a;
  d.ExtractQuestionAnswer(q, a);
  EXPECT_EQ(q, "capital of France?");
  EXPECT_EQ(a, "Paris<br>the city");
  std::vector<std::string> list;
  d.GetQuestionAnswerTexts(list, 0, true, false);
  // The element line, the question, an empty separator and the answer.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], "E: 12");
  EXPECT_EQ(list[1], "Q: capital of France?");
  // Only the part before the line break is compared.
  EXPECT_EQ(list[3].substr(0, 8), "A: Paris");
  d.GetQuestionAnswerTexts(list, 1, false, false);
  ASSERT_EQ(list.size(), 1u);
  // In the other mode both texts share one entry, divided by the ruler.
  EXPECT_NE(list[0].find(std::string(30, '_')), std::string::npos);

  // The correct choice of a multiple-choice set is its answer.
  TComponentData mc(&host);
  mc.SetPredefinedTemplate(7);
  // The value 2 makes component 4 the only answer slot, so the answer must land there and not in
  // the first choice.
  mc.SetTestElement(4, 2);
  mc.SetQuestionAnswer("q", "right");
  EXPECT_EQ(mc.GetComponentText(4), "right");

  TComponentData empty(&host);
  empty.SetPredefinedTemplate(2);
  empty.SetQuestionAnswer("only a question", "");
  empty.GetQuestionAnswerTexts(list, 0, true, false);
  // Without an answer there is no pair, and the element number is not listed on its own.
  EXPECT_TRUE(list.empty());
  // "only a question" has 15 characters and the empty answer adds none.
  EXPECT_EQ(empty.GetTextsSize(), 15);
}

TEST_F(ComponentOperationsTest, DownScaleHalvesLeftAndWidth) {
  TComponentData d(&host);
  d.Parameters.Scaled = 0;
  const int n = Add(d, ctRect);
  // The odd left and width show that halving drops the remainder.
  d.SetComponentBounds(n, 101, 20, 51, 30);
  d.DownScaleComponents();
  int l, t, w, h;
  d.GetComponentBounds(n, l, t, w, h);
  EXPECT_EQ(l, 50);
  EXPECT_EQ(t, 20);
  EXPECT_EQ(w, 25);
  EXPECT_EQ(h, 30);
}

// The plain and raw texts of an HTML text kept in a file, and the replace
// filter of the collection applied to them.
class TReplacingExchange final : public TNoExchange {
 public:
  // The guard puts this object into ExchangeSeam, so the calls made by ApplyReplaceFilter arrive
  // here while it exists.
  TReplacingExchange() : guard_(ExchangeSeam, this) {}
  bool FilterStringWithReport(std::string& text, int, int32_t& counter) override {
    ++counter;
    return ReplaceAll(text, "colour", "color") > 0;
  }

 private:
  TSeamGuard<IExchangeServices> guard_;
};

TEST_F(ComponentOperationsTest, PlainAndRawTextsOfFileTexts) {
  TTempFolder folder;
  const std::string file = (folder.Path() / "1.htm").string();
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before it is read.
  std::ofstream(file) << "<p>The colour<KelvandorReference>src</KelvandorReference></p>";
  auto& members = host.stores[rkText];
  members.push_back({"html name", {}, file});
  // Format 2 is what makes PresentHtmlFile look for the member's file.
  members.back().Format = 2;
  // Members are numbered from 1, so the new size is the number of the member just added.
  const int32_t html = static_cast<int32_t>(members.size());
  TComponentData d(&host);
  const int n = Add(d, ctHTML);
  d.SetComponentText(n, html, false);
  const int plain = Add(d, ctText);
  d.SetComponentText(plain, 3, false);
  // The raw text is the file's content, not "html name", and still has its reference block.
  EXPECT_EQ(d.GetComponentRawText(n), "<p>The colour<KelvandorReference>src</KelvandorReference></p>");
  std::string text = d.GetComponentPlainText(n);
  // The conversion may leave blanks or line breaks around the text, which do not matter to this
  // check.
  TrimCharSet(text, MakeCharSet(" \r\n"), true, true);
  EXPECT_EQ(text, "The colour");
  EXPECT_EQ(d.GetComponentPlainText(plain), "member 3");

  // With a replace filter the texts pass through it.
  TReplacingExchange exchange;
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  // The path only has to be non-empty for the filter to run; the replacing exchange never opens
  // such a file.
  s.Db.Settings.ReplaceFilterPath = "filter.flt";
  text = d.GetComponentPlainText(n);
  TrimCharSet(text, MakeCharSet(" \r\n"), true, true);
  EXPECT_EQ(text, "The color");
  std::string q, a;
  // The question bit makes component n fit the question slot, and as the first fitting one with a
  // text it is the one chosen.
  d.SetDisplayAt(n, 1 << emQuestion);
  d.ExtractQuestionAnswer(q, a);
  EXPECT_EQ(q, "<p>The colour</p>") << "the raw text is the file's, references removed";
}

}  // namespace
}  // namespace kv
