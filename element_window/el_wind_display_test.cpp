// Display controls: places, the shadow, new slot members, display sets,
// the play-on-click item, the HTML filter choice and the keys of HTML
// components.
#include <gtest/gtest.h>

#include "element_window/el_wind_fixture.h"
#include "element_window/web_keys.h"
#include "foundation/text_filters.h"
#include "foundation/conversions.h"
#include "registries/font_registry.h"
#include "registries/registry.h"
#include "testing/collection_view_stand_in.h"

namespace kv {
namespace {

// Checks what the display controls show after scrolling, editing, new slots and changed members,
// and which action a key gets in an HTML component. SlotCounter hands out slot numbers counting up
// from 41, so a test can tell which slot a new member received. The window cases store an element,
// go to it, change its data or a shared member, and then compare the viewer and the frame with it.
// The key cases need no window: they fill a TWebKey and ask DecideWebKey.
class SlotCounter final : public testing::TCollectionViewStandIn {
 public:
  int32_t AllocateSlot() override { return ++Last; }
  int32_t Last = 40;
};

class ElWindDisplayTest : public testing::TElWindFixture {};

TEST_F(ElWindDisplayTest, FramesAndShadowsSurroundTheComponentWhenScrolled) {
  const int32_t e = MakeElement({{ctEllipse, "", {100, 80, 60, 40}}});
  W().GoToElement(e);
  View.ScrollX = 30;
  View.ScrollY = 20;
  // The scroll changed after GoToElement, so the first call moves the viewer from 100, 80 to 70,
  // 60 and the second finds it in place.
  EXPECT_TRUE(W().PlaceViewer(1));
  EXPECT_EQ(Viewer(1)->Rect, (TRect{70, 60, 60, 40}));
  EXPECT_FALSE(W().PlaceViewer(1)) << "nothing moved";
  EXPECT_EQ(W().ShadowBounds(1), (TRect{77, 67, 60, 40}));

  W().SetComponentState(1, emDragging);
  EXPECT_TRUE(W().SetComponentBounds(1, 110, 90, 50, 30));
  // The frame stands 3 pixels out on the left and right and 2 at the top and bottom, less the
  // scroll: 77, 68, 56 by 34.
  EXPECT_EQ(Frame(1)->Rect, (TRect{110 - 3 - 30, 90 - 2 - 20, 50 + 6, 30 + 4}));
  EXPECT_FALSE(W().SetComponentBounds(1, 110, 90, 50, 30));
}

TEST_F(ElWindDisplayTest, NewSlotMembersAreNamedAfterTheElement) {
  SlotCounter counter;
  const int32_t titled = MakeElement({{ctScript, ""}, {ctScript, ""}}, etTopic,
                                     "A title much longer than twenty-five characters");
  W().GoToElement(titled);
  W().SetCurrentComponent(2);
  int32_t member = 0;
  ASSERT_TRUE(W().AddNewSlot(rkScript, member));
  std::string name;
  int32_t m = member;
  Db().GetRegistry(rkScript)->GetMemberName(m, name);
  // The 25th character is the space after "than", which is why a space stands before the colon.
  EXPECT_EQ(name, "A title much longer than : " + std::to_string(titled) + ".2");
  EXPECT_EQ(Db().GetRegistry(rkScript)->GetMemberSlot(member), 41);

  // member now holds the number just made, and a value other than 0 is refused.
  EXPECT_FALSE(W().AddNewSlot(rkScript, member));
  EXPECT_EQ(Scratch.Box.Errors().back(), "AddNewSlot called with Posit<>0");

  const int32_t untitled = MakeElement({{ctOLE, ""}}, etTopic, "");
  W().GoToElement(untitled);
  int32_t ole = 0;
  ASSERT_TRUE(W().AddNewSlot(rkOLE, ole));
  m = ole;
  Db().GetRegistry(rkOLE)->GetMemberName(m, name);
  EXPECT_EQ(name, "OLE Object: " + std::to_string(untitled) + ".1");
}

TEST_F(ElWindDisplayTest, DisplaySetsClickPlayAndHtmlFilters) {
  const int32_t e = MakeElement({{ctText, "Shown"}, {ctScript, ""}, {ctImage, ""}});
  W().GoToElement(e);
  W().SetDisplayAt(1, 0x03);  // editing and dragging only
  EXPECT_FALSE(Viewer(1)->Visible);
  EXPECT_EQ(W().ComponentData->GetDisplayAt(1), 0x03);
  W().SetDisplayAt(1, 0xFF);
  EXPECT_TRUE(Viewer(1)->Visible);

  EXPECT_TRUE(W().ClickPlayMenuVisible(1));
  EXPECT_FALSE(W().ClickPlayMenuVisible(2));
  EXPECT_TRUE(W().ClickPlayMenuVisible(3));
  EXPECT_EQ(W().ClickPlayCaption(1), "P&lay None On Click");
  W().ComponentData->SetClickPlay(1, 2);
  EXPECT_EQ(W().ClickPlayCaption(1), "P&lay 2 On Click");

  Scratch.Box.Choose("sbyIPCTOF");
  EXPECT_TRUE(W().SelectHTMLFilters());
  ASSERT_FALSE(Scratch.Box.Choices().empty());
  EXPECT_EQ(Scratch.Box.Choices().back().Message, "Select HTML codes to be filtered:");
  EXPECT_EQ(HtmlFilterOptions, "sbyIPCTOF");
  // An empty reply is a cancel. The choice just made must not last through it, because
  // SelectHTMLFilters goes back to the defaults before it asks.
  Scratch.Box.Choose("");
  EXPECT_FALSE(W().SelectHTMLFilters());
  EXPECT_EQ(HtmlFilterOptions, "SBYIPCtof") << "cancelled: the starting letters";
}

// A member changed elsewhere is shown again by every component that uses it,
// in its frame as well as in its display control.
TEST_F(ElWindDisplayTest, ChangedMembersReachFramesAndDisplayControls) {
  auto& fonts = *dynamic_cast<TFontRegistry*>(Db().GetRegistry(rkFont));
  TFont small;
  small.Name = "Small Sans";
  small.SetSize(9);
  TFontRecord record{};
  FontToFontRecord(small, record);
  const int32_t font = fonts.AddFont(record, "Small", false);
  const int32_t e = MakeElement({{ctText, "Shared words"}, {ctText, "Shared words"}, {ctSpell, "Pad"}}, etTopic, "",
                                [&](TComponentData& d) {
                                  // One font member serves all three components, so a single
                                  // change has to reach each of them.
                                  for (int k = 1; k <= 3; ++k) d.SetComponentFont(k, font);
                                });
  W().GoToElement(e);
  // Component 2 gets a frame while 3 stays in its display control, so both ways of reloading are
  // tried.
  W().SetComponentState(2, emEditing);
  ASSERT_EQ(Frame(2)->Font.Name, "Small Sans");

  TFont big = small;
  big.Name = "Big Serif";
  // The member keeps its number and only its content changes, so the controls are compared after
  // the reload that follows.
  fonts.StoreFont(font, big, fpName);
  W().ReloadMemberEverywhere(1, rkFont);
  EXPECT_EQ(Frame(2)->Font.Name, "Big Serif") << "the frame being edited";
  EXPECT_EQ(Viewer(3)->Font.Name, "Big Serif") << "the pad's display control";

  // A renamed text reaches the frame's memo and the other label.
  auto& texts = *dynamic_cast<TRegistry*>(Db().GetRegistry(rkText));
  // Components 1 and 2 hold the same text and share one member: naming component 1 must refresh
  // the frame of 2.
  texts.RenameMember(W().ComponentData->GetTextMember(1), "Renamed words", false);
  W().ReloadMemberEverywhere(1, rkText);
  EXPECT_EQ(Frame(2)->MemoText(), "Renamed words");
  // Refilling the memo must not cost it the font, which ReloadEditor applies again after the text.
  EXPECT_EQ(Frame(2)->Font.Name, "Big Serif");
}

TEST(WebKeys, ShortcutsWhileEditingAnHtmlComponent) {
  using A = TWebKeyAction;
  auto key = [](int code, bool ctrl = false, bool shift = false, bool alt = false) {
    TWebKey k;
    k.Key = code;
    k.Ctrl = ctrl;
    k.Shift = shift;
    k.Alt = alt;
    k.Editing = true;
    return k;
  };
  // These keys set one more field to show what it decides: Return types, but with 3 characters
  // selected it leaves editing, and Ctrl+Alt+A adds a task unless TrimShortcuts is on.
  TWebKey enterWithSelection = key(vkReturn);
  enterWithSelection.SelectionLength = 3;
  TWebKey pasteBitmap = key('V', true);
  pasteBitmap.ClipboardBitmapOnly = true;
  TWebKey trimmed = key('A', true, false, true);
  trimmed.TrimShortcuts = true;
  TWebKey notEditing = key('X');
  notEditing.Editing = false;
  TWebKey notHosted = key(vkF3);
  notHosted.Hosted = false;
  const struct {
    TWebKey key;
    A action;
  } cases[] = {
      {key(vkReturn), A::Type},
      {enterWithSelection, A::LeaveEditing},
      {key(vkDelete, true), A::DeleteComponent},
      {key(vkDelete), A::Type},
      {key(vkUp, true), A::ParentElement},
      {key(vkLeft, false, false, true), A::Back},
      {key(vkRight, false, false, true), A::Forward},
      {key(vkDown), A::Ignore},
      {key(vkEscape), A::Ignore},
      {key(vkF3), A::SearchText},
      {key(vkF3, true, true), A::ShowCitation},
      {key(vkF5), A::ClassicLayout},
      {key(vkF5, true), A::DefaultLayout},
      {key(vkF5, true, true), A::SaveLayoutAs},
      {key(vkF6), A::Filter},
      {key(vkF6, true, true), A::ViewSource},
      {key('A', true, false, true), A::AddTask},
      {trimmed, A::Type},
      {key('D', true), A::Dismiss},
      {key('D', true, false, true), A::Duplicate},
      {key('N', false, false, true), A::NextRepetition},
      {key('R', true, true), A::ExecuteRepetition},
      {key('V', true), A::Type},
      {pasteBitmap, A::PasteBitmap},
      {key(vkCloseBracket, true), A::FontUp},
      {key(vkOpenBracket, true), A::FontDown},
      {key('P', true), A::Type},
      {notEditing, A::ToWindow},
      {notHosted, A::Type},
  };
  // All cases fail at the same line, so the message carries the key and its modifiers to tell them
  // apart.
  for (const auto& c : cases)
    EXPECT_EQ(DecideWebKey(c.key), c.action)
        << c.key.Key << " ctrl " << c.key.Ctrl << " shift " << c.key.Shift << " alt " << c.key.Alt;
}

}  // namespace
}  // namespace kv
