/*
 * Exercises the component list of an element: creating, deleting and copying components, their
 * records, and the registry members they refer to. Components live in slots numbered from 1, each
 * with a byte record that tests change through setters or copy in and out with memcpy. The setters
 * also tell the registries of the test host which element uses a member, so many tests check both
 * the record and the user lists. Host, message box and data are built anew for each fixture test,
 * but within a test the steps build on each other, and Modified is cleared just before the calls
 * whose effect on it is checked.
 */
#include "collection/component_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "collection/component_test_host.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// Member order matters: data is given the address of host, so host must be declared first, to be
// constructed before data and destroyed after it. Add appends at ComponentNo + 1 and returns the
// new ComponentNo, which is the position of the added component; a first call gives 1. It uses
// EXPECT rather than ASSERT because the fatal macros need a function returning void.
class ComponentDataTest : public ::testing::Test {
 protected:
  testing::TScriptedMessageBox box;
  TTestComponentHost host;
  TComponentData data{&host};
  int Add(uint8_t type) {
    EXPECT_TRUE(data.AddComponent(data.ComponentNo + 1, type));
    return data.ComponentNo;
  }
};

TEST(ComponentTypes, SizesNamesAndKinds) {
  struct Row {
    uint8_t type;
    uint16_t size;
    const char* name;
    uint8_t kind;
  };
  // The last two rows fix the fallback: ctNone and the unknown type 200 both give size 0, an empty
  // name and kind 0.
  const Row rows[] = {{ctText, 34, "Text", 1},     {ctSpell, 34, "Spell", 1},      {ctImage, 25, "Image", 4},
                      {ctSound, 48, "Sound", 5},   {ctVideo, 31, "Video", 6},      {ctEllipse, 27, "Shape", 0},
                      {ctRect, 27, "Shape", 0},    {ctRRect, 27, "Shape", 0},      {ctDownLine, 24, "DownLine", 0},
                      {ctUpLine, 24, "UpLine", 0}, {ctScript, 63, "Script", 7},    {ctProgram, 63, "Program", 8},
                      {ctRTF, 29, "RTF", 1},       {ctHTML, 25, "HTML", 1},        {ctOLE, 29, "OLE", 14},
                      {ctNone, 0, "", 0},          {200, 0, "", 0}};
  for (const Row& r : rows) {
    // Adds the type number to a failure message, since the rows all fail on the same source lines.
    SCOPED_TRACE(int(r.type));
    EXPECT_EQ(ComponentRecordSize(r.type), r.size);
    EXPECT_EQ(ComponentTypeName(r.type), r.name);
    EXPECT_EQ(ComponentTypeToRegistryKind(r.type), r.kind);
  }
  // The mapping back is not one to one: text, spell, RTF and HTML all have kind 1 in the table,
  // and kind 1 comes back as ctHTML.
  EXPECT_EQ(RegistryKindToComponentType(1), ctHTML);
  EXPECT_EQ(RegistryKindToComponentType(14), ctOLE);
  EXPECT_EQ(RegistryKindToComponentType(2), ctNone);
  // A component can use more than its main kind: sound maps to 5 above, yet also uses 2, while
  // HTML does not.
  EXPECT_TRUE(ComponentUsesRegistryKind(ctSound, 2));
  EXPECT_FALSE(ComponentUsesRegistryKind(ctHTML, 2));
  EXPECT_EQ(RegistryKindName(12), "phonetic transcription");
  EXPECT_EQ(RegistryKindName(17), "wrong name");
  EXPECT_EQ(StrToRegistryKind("ole"), 14);
  EXPECT_EQ(StrToRegistryKind("tasklist"), 16);
  // The lookup is case sensitive: "ole" gives 14, but "OLE" is unknown and gives 0.
  EXPECT_EQ(StrToRegistryKind("OLE"), 0);
}

// Records are handled as raw bytes, so an inserted, resized or padded field would shift what
// follows it and make stored records read wrongly. The sizes in the test above would miss two
// fields trading places; these offsets catch it for the fields listed.
TEST(ComponentRecords, OffsetsOfTheStoredLayout) {
  EXPECT_EQ(offsetof(TElementParameters, Scaled), 23u);
  EXPECT_EQ(offsetof(TElementParameters, ReadPointLength), 28u);
  EXPECT_EQ(offsetof(TElementParameters, ReadPointScrollTop), 35u);
  EXPECT_EQ(offsetof(TTextComponentRecord, Transparent), 33u);
  EXPECT_EQ(offsetof(TSpellComponentRecord, Color), 23u);
  EXPECT_EQ(offsetof(TSoundComponentRecord, PlayAt), 46u);
  EXPECT_EQ(offsetof(TVideoComponentRecord, StartPosition), 22u);
  EXPECT_EQ(offsetof(TShapeComponentRecord, Style), 22u);
  EXPECT_EQ(offsetof(TScriptComponentRecord, StopButtonText), 38u);
  EXPECT_EQ(offsetof(THTMLComponentRecord, Font), 15u);
  EXPECT_EQ(offsetof(TOLEComponentRecord, ClickPlay), 26u);
}

// Declarators are initialised from left to right, so the components get positions 1 to 9 in the
// order written.
TEST_F(ComponentDataTest, CreationValuesOfEveryType) {
  const int text = Add(ctText), sound = Add(ctSound), video = Add(ctVideo), shape = Add(ctRRect),
            line = Add(ctUpLine), script = Add(ctScript), program = Add(ctProgram), html = Add(ctHTML),
            image = Add(ctImage);
  TTextComponentRecord t;
  // Copying the bytes into a local record avoids any demand on the alignment of the slot's buffer.
  // The int() casts below pass the macros a plain value instead of a reference to a record field.
  std::memcpy(&t, data.GetComponentRecord(text), sizeof t);
  EXPECT_EQ(int(t.DisplayAt), 255);
  EXPECT_EQ(int(t.Color), -1);
  EXPECT_EQ(int(t.Center), 1);  // the collection's default alignment
  TSoundComponentRecord s;
  std::memcpy(&s, data.GetComponentRecord(sound), sizeof s);
  EXPECT_EQ(int(s.PlayAt), 208);
  EXPECT_EQ(int(s.Panel), 4);
  EXPECT_EQ(int(s.Flag30), 1);
  EXPECT_EQ(int(s.Color), -1);
  TVideoComponentRecord v;
  std::memcpy(&v, data.GetComponentRecord(video), sizeof v);
  EXPECT_EQ(int(v.Flag21), 1);
  EXPECT_EQ(int(v.Panel), 4);
  EXPECT_EQ(data.GetComponentColor(shape), clBtnShadow);
  EXPECT_EQ(data.GetComponentColor(line), clWindowText);
  EXPECT_EQ(data.GetLineWidth(line), 4);
  EXPECT_EQ(data.GetPlayButtonText(script), "&Play");
  EXPECT_EQ(data.GetStopButtonText(script), "&Stop");
  EXPECT_EQ(data.GetPlayButtonText(program), "&Run");
  EXPECT_EQ(data.GetStopButtonText(program), "");
  EXPECT_EQ(data.GetHTMLFlag(html), 1);
  EXPECT_EQ(data.GetStretch(image), 2);
  EXPECT_EQ(data.GetComponentState(text), emPresentation);
  // Slots is indexed by the same position numbers that start at 1, and a new component's
  // SourceNumber equals its own position.
  EXPECT_EQ(data.Slots[image].SourceNumber, image);
}

// Getters accept a component whose type lacks the field and return a fixed neutral value, which
// differs by field: -1 for colour, 1 for transparency and line width, 0 for a member.
TEST_F(ComponentDataTest, NeutralValuesForFieldsATypeLacks) {
  const int image = Add(ctImage), shape = Add(ctRect), text = Add(ctText);
  EXPECT_EQ(data.GetComponentColor(image), -1);
  EXPECT_EQ(data.GetTransparent(shape), 1);
  EXPECT_EQ(data.GetLineWidth(text), 1);
  EXPECT_EQ(data.GetTextMember(image), 0);
  // Cleared after the Add calls, so that the final check covers just the two setters below.
  data.Modified = false;
  data.SetStretch(text, 1);  // no such field: nothing happens
  data.SetComponentColor(image, 5);
  EXPECT_FALSE(data.Modified);
}

TEST_F(ComponentDataTest, HundredComponentsAtMost) {
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(data.AddComponent(data.ComponentNo + 1, ctRect));
  // The refusal is told by the return value alone: the count stays at 100 and no message box
  // appears.
  EXPECT_FALSE(data.AddComponent(101, ctRect));
  EXPECT_EQ(data.ComponentNo, 100);
  EXPECT_TRUE(box.Texts().empty());
}

TEST_F(ComponentDataTest, DeletingCompactsTheList) {
  const int a = Add(ctText), b = Add(ctImage), c = Add(ctVideo);
  data.SetHyperlink(a, 11);
  data.SetImageMember(b, 3);
  data.SetPlayRange(c, 100, 200);
  // Removing position 2 moves the video from 3 to 2 along with its play range, so the number held
  // in c is stale afterwards.
  data.DeleteComponent(b);
  ASSERT_EQ(data.ComponentNo, 2);
  EXPECT_EQ(data.GetComponentType(1), ctText);
  EXPECT_EQ(data.GetComponentHyperlink(1), 11);
  EXPECT_EQ(data.GetComponentType(2), ctVideo);
  int32_t start, end;
  data.GetPlayRange(2, start, end);
  EXPECT_EQ(start, 100);
  EXPECT_EQ(end, 200);
  EXPECT_EQ(data.GetComponentType(3), ctNone);
  // A position past the end has no record, so callers must expect a null pointer here, with type
  // ctNone.
  EXPECT_EQ(data.GetComponentRecord(3), nullptr);
  data.DisposeComponents();
  EXPECT_EQ(data.ComponentNo, 0);
}

// DisplayAt is a set of bits, one for each state, with bit 1 << state meaning shown in that state.
TEST_F(ComponentDataTest, DisplaySets) {
  const int c = Add(ctText);
  data.SetAnswerOnly(c);
  // Starting from 255, bits 3 and 5 are cleared and the rest stay: 255 - 8 - 32 = 215. Bits 0 to 2
  // are left as they were, which is why the empty set below gives 208, just bits 4, 6 and 7.
  EXPECT_EQ(data.GetDisplayAt(c), 215);
  data.SetDisplayAt(c, 0);
  data.SetAnswerOnly(c);
  EXPECT_EQ(data.GetDisplayAt(c), 208);
  EXPECT_TRUE(TComponentData::IsAnswerComponent(208));
  // An answer component must lack some of the other bits: the full set 255 contains the answer
  // bits too, yet does not count.
  EXPECT_FALSE(TComponentData::IsAnswerComponent(255));
  EXPECT_TRUE(TComponentData::IsQuestionComponent(1 << emQuestion));
  data.SetDisplayAt(c, 1 << emAnswer);
  data.SetComponentState(c, emAnswer);
  EXPECT_TRUE(data.IsComponentVisible(c));
  data.SetComponentState(c, emQuestion);
  EXPECT_FALSE(data.IsComponentVisible(c));
  // State 9 has no bit in the set, and the component then counts as hidden.
  data.SetComponentState(c, 9);
  EXPECT_FALSE(data.IsComponentVisible(c));
  data.SetShownWhileLearning(c);
  // 248 is bits 3 to 7.
  EXPECT_EQ(data.GetDisplayAt(c), 248);
}

TEST_F(ComponentDataTest, ScaledBoundsInTenThousandthsOfTheArea) {
  const int c = Add(ctRect);
  data.Modified = false;
  // The test area is 500 by 400 pixels, and a scaled value is pixels * 10000 / area size. For the
  // width, 2000 * 10000 / 500 = 40000, above the limit of 30000.
  EXPECT_TRUE(data.SetComponentBounds(c, 100, 100, 2000, 250));
  TShapeComponentRecord r;
  std::memcpy(&r, data.GetComponentRecord(c), sizeof r);
  EXPECT_EQ(int(r.Left), 2000);     // 100 of 500 pixels
  EXPECT_EQ(int(r.Top), 2500);      // 100 of 400
  EXPECT_EQ(int(r.Width), 30000);   // 40000 clamped
  EXPECT_EQ(int(r.Height), 6250);
  EXPECT_TRUE(data.Modified);
  // Setting the same bounds again reports no change although 2000 pixels were never stored as
  // such: what counts is the converted and clamped value.
  EXPECT_FALSE(data.SetComponentBounds(c, 100, 100, 2000, 250));
  int l, t, w, h;
  data.GetComponentBounds(c, l, t, w, h);
  EXPECT_EQ(l, 100);
  // The clamp shows on the way back: 30000 * 500 / 10000 = 1500 pixels, not the 2000 asked for.
  EXPECT_EQ(w, 1500);
  EXPECT_EQ(h, 250);
  // Halves go to the even neighbour: 1 pixel of 8000 is 1.25 -> 1, 3 px is 3.75 -> 4.
  host.area.width = 8000;
  // The new area width takes effect at once, so the area is read at conversion time and not kept
  // from earlier calls.
  data.SetComponentBounds(c, 1, 0, 3, 0);
  std::memcpy(&r, data.GetComponentRecord(c), sizeof r);
  EXPECT_EQ(int(r.Left), 1);
  EXPECT_EQ(int(r.Width), 4);
  data.Parameters.Scaled = 0;
  // With Scaled at 0 the pixel values are stored and returned as they are.
  data.SetComponentBounds(c, 7, 8, 9, 10);
  EXPECT_EQ(data.GetLeft(c), 7);
  EXPECT_EQ(data.GetHeight(c), 10);
  // Percentages become ten-thousandths, 50 * 100 = 5000, even though Scaled was 0 before the call.
  data.SetBoundsPercent(c, 50, 0, 100, 25);
  std::memcpy(&r, data.GetComponentRecord(c), sizeof r);
  EXPECT_EQ(int(r.Left), 5000);
  EXPECT_EQ(int(r.Width), 10000);
}

TEST_F(ComponentDataTest, MemberSettersMoveUsers) {
  // ParentElement is the number entered in the members' user lists, so it must be set before any
  // setter that registers a use.
  data.ParentElement = 42;
  const int image = Add(ctImage), sound = Add(ctSound);
  EXPECT_TRUE(data.SetImageMember(image, 3));
  EXPECT_FALSE(data.SetImageMember(image, 3));
  // Replacing a member moves the use: 42 leaves the list of image 3 and enters that of image 4.
  // Without the first half the old image would still look used.
  EXPECT_TRUE(data.SetImageMember(image, 4));
  EXPECT_TRUE(host.Users(rkImage, 3).empty());
  EXPECT_EQ(host.Users(rkImage, 4), std::vector<int32_t>{42});
  EXPECT_FALSE(data.SetImageMember(sound, 5));  // not an image component
  EXPECT_TRUE(data.SetComponentMember(sound, 6, rkSound));
  EXPECT_EQ(data.GetComponentMember(sound, rkSound), 6);
  EXPECT_EQ(host.Users(rkSound, 6), std::vector<int32_t>{42});
}

TEST_F(ComponentDataTest, TextAndFontMembers) {
  data.ParentElement = 9;
  const int text = Add(ctText), html = Add(ctHTML);
  EXPECT_TRUE(data.SetComponentText(text, 2, false));
  EXPECT_FALSE(data.SetComponentText(text, 2, false));
  EXPECT_EQ(host.Users(rkText, 2), std::vector<int32_t>{9});
  EXPECT_TRUE(data.SetComponentFont(text, 5));
  EXPECT_EQ(host.Users(rkFont, 5), std::vector<int32_t>{9});
  // Giving a text component a font also links its current text, number 2, to that font in the text
  // registry, which is why the text is set first.
  const auto& fontLinks = host.registries[rkText]->FontLinks;
  ASSERT_EQ(fontLinks.size(), 1u);
  EXPECT_EQ(fontLinks[0].Text, 2);
  EXPECT_TRUE(fontLinks[0].Ask && fontLinks[0].Force);
  // The HTML font is never registered and only 16-bit positions are stored.
  data.Modified = false;
  EXPECT_TRUE(data.SetComponentFont(html, 3));
  // 70000 does not fit in 16 bits: the call still returns true, but the stored font stays 3.
  EXPECT_TRUE(data.SetComponentFont(html, 70000));
  EXPECT_TRUE(data.Modified);
  EXPECT_EQ(data.GetFontMember(html), 3);
  EXPECT_TRUE(host.Users(rkFont, 3).empty());
  // The HTML font is readable through GetFontMember but is not reported as a registry member, in
  // line with its not being registered.
  EXPECT_EQ(data.GetComponentMember(html, rkFont), 0);
  data.SetComponentText(html, 4, false);
  data.SwapTexts(text, html);
  EXPECT_EQ(data.GetTextMember(text), 4);
  EXPECT_EQ(data.GetTextMember(html), 2);
  EXPECT_EQ(data.GetRegisteredName(text, true), "member 4");
}

// A text whose damaged record links a font the font registry does not have
// (beyond its members, or deleted) passes no font on to the component that
// takes it: the component keeps its font, no use is counted for it, and the
// damage is told with the repair. A live font is passed on.
TEST_F(ComponentDataTest, ATextLinkedToAFontTheRegistryLacksPassesNoFontOn) {
  data.ParentElement = 9;
  // Member numbers start at 1 while the stores are indexed from 0, so index 3 is font #4. Slot of
  // a text holds the number of its linked font.
  host.stores[rkFont][3].Deleted = true;  // font #4
  host.stores[rkText][1].Slot = 77;       // text #2: beyond the ten fonts
  host.stores[rkText][2].Slot = 4;        // text #3: the deleted font
  host.stores[rkText][4].Slot = 6;        // text #5: a live font
  const int beyond = Add(ctText), deleted = Add(ctText), live = Add(ctText);
  // The last argument true asks for the text's linked font to be taken over as well. The call
  // succeeds even when that link is broken, because the text itself is still assigned.
  EXPECT_TRUE(data.SetComponentText(beyond, 2, true));
  EXPECT_TRUE(data.SetComponentText(deleted, 3, true));
  EXPECT_TRUE(data.SetComponentText(live, 5, true));
  EXPECT_EQ(data.GetFontMember(beyond), 0);
  EXPECT_EQ(data.GetFontMember(deleted), 0);
  EXPECT_EQ(data.GetFontMember(live), 6);
  EXPECT_TRUE(host.Users(rkFont, 4).empty());
  EXPECT_EQ(host.Users(rkFont, 6), std::vector<int32_t>{9});
  const std::vector<std::string> told = box.Errors();
  // Two messages for three texts: the live link is silent. The check is fatal because the entries
  // are indexed next.
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0], "Text #2 is linked to font #77, which the font registry does not have\r\n"
                     "Run File > Repair collection (Ctrl+F12)");
  // rfind with position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(told[1].rfind("Text #3 is linked to font #4,", 0), 0u) << told[1];
}

TEST_F(ComponentDataTest, RegisteringAndClearingMembers) {
  data.ParentElement = 5;
  const int text = Add(ctText), sound = Add(ctSound), script = Add(ctScript);
  data.Parameters.BackgroundImage = 1;
  data.Parameters.Category = 2;
  data.Parameters.Tasklist = 3;
  data.Parameters.Task = 4;  // description text 4 in the fake
  TTextComponentRecord t;
  std::memcpy(&t, data.GetComponentRecord(text), sizeof t);
  t.Text = 1;
  t.Font = 1;
  // Writing straight into the record bypasses the setters, so no use is counted yet and the lists
  // checked below are the work of RegisterMembers.
  std::memcpy(data.Slots[text].Record.data(), &t, sizeof t);
  TSoundComponentRecord s;
  std::memcpy(&s, data.GetComponentRecord(sound), sizeof s);
  s.Sound = 2;
  s.Text = 3;
  std::memcpy(data.Slots[sound].Record.data(), &s, sizeof s);
  // Copies the four bytes of s.Sound, which hold 2, into the script's member field; hence script 2
  // is expected below.
  std::memcpy(data.Slots[script].Record.data() + offsetof(TScriptComponentRecord, Script), &s.Sound, 4);
  data.RegisterMembers();
  const std::vector<int32_t> one{5};
  EXPECT_EQ(host.Users(rkImage, 1), one);
  EXPECT_EQ(host.Users(rkCategory, 2), one);
  EXPECT_EQ(host.Users(rkTasklist, 3), one);
  EXPECT_EQ(host.Users(rkText, 4), one);
  EXPECT_EQ(host.Users(rkText, 1), one);
  EXPECT_EQ(host.Users(rkFont, 1), one);
  EXPECT_EQ(host.Users(rkSound, 2), one);
  EXPECT_EQ(host.Users(rkText, 3), one);
  EXPECT_EQ(host.Users(rkScript, 2), one);
  // Must undo each registration made above, so no member of any kind keeps a user. It runs while
  // the records still hold the member numbers.
  data.UnregisterMembers();
  for (auto& [kind, members] : host.stores)
    for (auto& m : members) EXPECT_TRUE(m.Users.empty()) << kind;
  data.ClearRegistryMembers();
  EXPECT_EQ(data.GetTextMember(text), 0);
  EXPECT_EQ(data.GetFontMember(text), 1);  // fonts stay
  EXPECT_EQ(data.GetSoundMember(sound), 0);
  EXPECT_EQ(data.GetTextMember(sound), 0);
  EXPECT_EQ(data.GetScriptMember(script), 0);
}

TEST_F(ComponentDataTest, ElementParametersAndTasks) {
  data.ParentElement = 8;
  data.Parameters.TemplateFlags = 3;
  data.Parameters.Category = 2;
  data.Parameters.ReadPointStart = 77;
  // With false, the template flags and the category survive while the other values checked return
  // to their defaults; with true, further down, the category is cleared too.
  data.ResetElementParameters(false);
  EXPECT_EQ(int(data.Parameters.TemplateFlags), 3);
  EXPECT_EQ(int(data.Parameters.Category), 2);
  EXPECT_EQ(int(data.Parameters.ReadPointStart), 0);
  EXPECT_EQ(int(data.Parameters.ElementColor), -1);
  EXPECT_EQ(int(data.Parameters.Scaled), 1);
  EXPECT_EQ(data.GetAutoPlay(), 1);
  data.ResetElementParameters(true);
  EXPECT_EQ(int(data.Parameters.Category), 0);
  // The new task's number is returned and stored in Parameters.Task, and the element becomes a
  // user of tasklist 3. ClearTask(true) below reverses this and also has the host remove the task.
  EXPECT_EQ(data.AddNewTask(3, true), 7);
  EXPECT_EQ(int(data.Parameters.Task), 7);
  EXPECT_EQ(host.Users(rkTasklist, 3), std::vector<int32_t>{8});
  data.ClearTask(true);
  EXPECT_EQ(host.removedTasks.size(), 1u);
  EXPECT_EQ(int(data.Parameters.Tasklist), 0);
  EXPECT_TRUE(host.Users(rkTasklist, 3).empty());
  data.SetCategory(4, true);
  data.SetCategory(5, true);
  EXPECT_TRUE(host.Users(rkCategory, 4).empty());
  EXPECT_EQ(host.Users(rkCategory, 5), std::vector<int32_t>{8});
}

TEST_F(ComponentDataTest, CopyingConvertsBoundsBetweenScaledAndPixels) {
  TComponentData source(&host);
  source.AddComponent(1, ctText);
  source.SetHyperlink(1, 99);
  // The source keeps pixels while the target is scaled, so appending has to convert: 250 of 500
  // and 200 of 400 both become 5000. A plain byte copy would leave 250 and 200, to be read as
  // ten-thousandths.
  source.Parameters.Scaled = 0;
  source.SetComponentBounds(1, 250, 200, 50, 40);
  const int own = Add(ctRect);
  data.AppendComponentData(source);
  ASSERT_EQ(data.ComponentNo, 2);
  EXPECT_EQ(data.GetComponentType(own + 1), ctText);
  EXPECT_EQ(data.GetComponentHyperlink(own + 1), 99);
  TTextComponentRecord r;
  std::memcpy(&r, data.GetComponentRecord(own + 1), sizeof r);
  EXPECT_EQ(int(r.Left), 5000);
  EXPECT_EQ(int(r.Top), 5000);
  data.CopyComponent(source, 1, 1);  // over an existing slot: the count stays
  EXPECT_EQ(data.ComponentNo, 2);
  EXPECT_EQ(data.GetComponentType(1), ctText);
  // The second argument is the position in the source, which has just one component, so 2 is not
  // found and a message is shown.
  data.CopyComponent(source, 2, 1);
  EXPECT_EQ(box.Texts().back(), "Cannot find component to copy");
}

}  // namespace
}  // namespace kv
