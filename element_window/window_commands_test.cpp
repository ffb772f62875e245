// The key table, the two pop-up menus and the buttons as functions of the
// page, the component type, the access mode and the user level.
#include "element_window/window_commands.h"

#include <gtest/gtest.h>

#include "collection/component_data.h"
#include "collection/item_info.h"

namespace kv {
namespace {

using A = TKeyAction;

TEST(WindowCommands, KeyTable) {
  struct TCase {
    int Key;
    bool Shift, Ctrl, Alt;
    TBottomPage Page;
    TKeyCommand Command;
  } cases[] = {
      {'4', false, false, false, bpGrade, {A::Grade, 0, 4}},
      {'0', false, false, false, bpGrade, {A::Grade, 0, 0}},
      {'6', false, false, false, bpGrade, {}},
      {'4', false, false, false, bpShowAnswer, {}},  // digits grade only on the Grade page
      {'4', false, false, true, bpGrade, {}},        // nothing with Alt
      {'M', false, false, true, bpDisplay, {}},
      {'A', false, false, false, bpDisplay, {A::EditFirst, 'A'}},
      {'Q', false, true, false, bpDisplay, {A::EditFirst, 'Q'}},
      {'E', false, false, false, bpShowAnswer, {A::EditFirst, 'E'}},
      {'M', false, false, false, bpDisplay, {A::Memorize}},
      {'R', false, true, false, bpDisplay, {A::Forget}},
      {'C', false, false, false, bpDisplay, {}},
      {'C', false, true, false, bpDisplay, {A::Copy}},
      {'V', false, true, false, bpDisplay, {A::Paste}},
      {wkInsert, false, false, false, bpDisplay, {}},
      {wkInsert, true, false, false, bpDisplay, {A::Paste}},
      {wkInsert, false, true, false, bpDisplay, {A::Copy}},
      {wkInsert, true, true, false, bpDisplay, {A::PasteAndCopy}},
      {wkDelete, false, false, false, bpDisplay, {A::DeleteElement}},
      {wkPageUp, false, false, false, bpDisplay, {A::PreviousByNextMode}},
      {wkPageUp, false, true, false, bpDisplay, {A::PreviousElement}},
      {wkPageDown, false, false, false, bpDisplay, {A::Next}},
      {wkPageDown, false, true, false, bpDisplay, {A::NextElement}},
      {wkHome, false, true, false, bpDisplay, {A::First}},
      {wkEnd, false, false, false, bpDisplay, {A::Last}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DecideKey(c.Key, c.Shift, c.Ctrl, c.Alt, c.Page), c.Command)
        << c.Key << " shift " << c.Shift << " ctrl " << c.Ctrl << " alt " << c.Alt << " page " << int(c.Page);
}

TEST(WindowCommands, ComponentMenuByType) {
  using I = TComponentMenuItem;
  auto state = [](I item, uint8_t type) {
    TComponentMenuContext c;
    c.Type = type;
    c.ElementShown = true;
    return ComponentMenuItemState(item, c);
  };
  // The image menu shows neither colour item.
  EXPECT_FALSE(state(I::Color, ctImage).Visible);
  EXPECT_FALSE(state(I::DefaultColor, ctImage).Visible);
  for (uint8_t type : {ctText, ctSpell, ctSound, ctEllipse, ctUpLine, ctRTF})
    EXPECT_TRUE(state(I::Color, type).Enabled) << int(type);
  EXPECT_FALSE(state(I::Links, ctDownLine).Visible);
  EXPECT_TRUE(state(I::Links, ctEllipse).Visible);
  EXPECT_TRUE(state(I::BrushStyle, ctRRect).Enabled);
  EXPECT_FALSE(state(I::BrushStyle, ctUpLine).Visible);
  EXPECT_TRUE(state(I::LineThickness, ctUpLine).Enabled);
  EXPECT_TRUE(state(I::Shape, ctDownLine).Visible);
  EXPECT_TRUE(state(I::ButtonStop, ctScript).Visible);
  EXPECT_FALSE(state(I::ButtonStop, ctProgram).Visible);
  EXPECT_TRUE(state(I::ButtonText, ctProgram).Visible);
  EXPECT_FALSE(state(I::MCT, ctHTML).Visible);
  EXPECT_TRUE(state(I::MCT, ctImage).Visible);
  EXPECT_TRUE(state(I::InsertOle, ctOLE).Enabled);
  EXPECT_FALSE(state(I::Reading, ctImage).Visible);
  EXPECT_EQ(SoundAndVideoCaption(ctVideo), "&Video");
  EXPECT_EQ(SoundAndVideoCaption(ctSound), "&Sound");

  // States of the component and the collection.
  TComponentMenuContext c;
  c.Type = ctText;
  c.ElementShown = true;
  EXPECT_FALSE(ComponentMenuItemState(I::Font, c).Enabled) << "no font members";
  c.FontRegistryHasMembers = true;
  EXPECT_TRUE(ComponentMenuItemState(I::Font, c).Enabled);
  c.ColorFollowsElement = true;
  EXPECT_TRUE(ComponentMenuItemState(I::DefaultColor, c).Checked);
  c.AnswerComponent = true;
  EXPECT_TRUE(ComponentMenuItemState(I::Answer, c).Checked);
  c.Type = ctHTML;
  EXPECT_FALSE(ComponentMenuItemState(I::InsertHTMLLink, c).Enabled);
  c.Editing = true;
  EXPECT_TRUE(ComponentMenuItemState(I::InsertHTMLLink, c).Enabled);
  c.Type = ctSound;
  EXPECT_FALSE(ComponentMenuItemState(I::ExtractSection, c).Enabled);
  c.PlayerOpen = true;
  EXPECT_TRUE(ComponentMenuItemState(I::ExtractSection, c).Enabled);
}

TEST(WindowCommands, ElementMenuByAccess) {
  using I = TElementMenuItem;
  TElementMenuContext c;
  EXPECT_FALSE(ElementMenuItemState(I::Learning, c).Enabled) << "no element shown";
  c.ElementShown = true;
  c.Access = amLearnOnly;
  EXPECT_TRUE(ElementMenuItemState(I::Learning, c).Enabled);
  EXPECT_FALSE(ElementMenuItemState(I::Background, c).Enabled);
  EXPECT_FALSE(ElementMenuItemState(I::DeleteComponents, c).Visible);
  EXPECT_FALSE(ElementMenuItemState(I::Title, c).Visible);
  c.Access = amFullAccess;
  EXPECT_FALSE(ElementMenuItemState(I::DeleteComponents, c).Enabled) << "nothing to delete";
  c.ComponentCount = 2;
  c.Scaled = true;
  EXPECT_TRUE(ElementMenuItemState(I::DeleteComponents, c).Enabled);
  EXPECT_TRUE(ElementMenuItemState(I::Scaled, c).Checked);
  EXPECT_TRUE(ElementMenuItemState(I::Background, c).Enabled);
}

TEST(WindowCommands, AccessAndLevel) {
  const TAccessLayout readOnly = AccessLayout(amReadOnly, ulProfessional);
  EXPECT_FALSE(readOnly.BottomNotebookVisible);
  EXPECT_FALSE(readOnly.LearnEnabled);
  EXPECT_TRUE(readOnly.AddNewVisible) << "above the beginner's level";
  EXPECT_FALSE(readOnly.AddNewEnabled);

  const TAccessLayout beginner = AccessLayout(amLearnOnly, ulBeginner);
  EXPECT_TRUE(beginner.BottomNotebookVisible);
  EXPECT_FALSE(beginner.TopicStatusVisible);
  EXPECT_FALSE(beginner.StatusButtonsVisible);
  EXPECT_FALSE(beginner.AddNewVisible);
  EXPECT_FALSE(beginner.ElementMenuPopup);

  const TAccessLayout middle = AccessLayout(amFullAccess, ulMiddle);
  EXPECT_TRUE(middle.ElementMenuPopup);
  EXPECT_TRUE(middle.StatusButtonsVisible);
  EXPECT_FALSE(middle.DropDownButtons);
  EXPECT_TRUE(AccessLayout(amFullAccess, ulProfessional).DropDownButtons);
}

TEST(WindowCommands, DisplayButtonsByStatus) {
  struct TCase {
    TAccessMode Access;
    int32_t Element;
    uint8_t Status, Type;
    TDisplayButtons Buttons;
  } cases[] = {
      {amFullAccess, 5, esPending, etItem, {true, true, false, true, false}},
      {amFullAccess, 5, esMemorized, etItem, {true, false, true, true, false}},
      {amFullAccess, 5, esDismissed, etTopic, {true, true, false, false, false}},
      {amFullAccess, 5, esDismissed, etTask, {true, true, false, true, false}},
      {amFullAccess, 1, esDismissed, etTopic, {true, false, false, false, false}},  // the root
      {amReadOnly, 5, esPending, etItem, {false, false, false, false, false}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DisplayButtons(c.Access, c.Element, c.Status, c.Type, false), c.Buttons)
        << int(c.Access) << " " << c.Element << " " << int(c.Status) << " " << int(c.Type);
  EXPECT_TRUE(DisplayButtons(amFullAccess, 5, esPending, etItem, true).Hyperlink);
}

TEST(WindowCommands, DefaultButtonOfEachPage) {
  EXPECT_EQ(DefaultButtonOf(bpNextRepetition, true, true), "NextRepetition");
  EXPECT_EQ(DefaultButtonOf(bpShowAnswer, true, true), "ShowAnswer");
  EXPECT_EQ(DefaultButtonOf(bpGrade, true, true), "Pass");
  EXPECT_EQ(DefaultButtonOf(bpGrade, false, true), "CancelAtGrade");
  EXPECT_EQ(DefaultButtonOf(bpDisplay, true, true), "Learn");
  EXPECT_EQ(DefaultButtonOf(bpDisplay, true, false), "AddNew");
}

}  // namespace
}  // namespace kv
