// The key table and the buttons as functions of the page, the access mode
// and the user level.
#include "element_window/window_commands.h"

#include <gtest/gtest.h>

#include "collection/component_data.h"
#include "collection/item_info.h"

namespace kv {
namespace {

using A = TKeyAction;

// Each row is one key press with its modifiers and page, and the command it must give. Commands
// are compared whole, and a field left out of the braces is zero, so {A::Memorize} also demands
// that Letter and Grade stay 0. Empty braces mean no action: '6' lies above the highest grade 5,
// and 'C' or Insert does nothing without a modifier.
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
  // EXPECT, not ASSERT, so a failing row does not stop the rows after it; the streamed text tells
  // which row it was.
  for (const TCase& c : cases)
    EXPECT_EQ(DecideKey(c.Key, c.Shift, c.Ctrl, c.Alt, c.Page), c.Command)
        << c.Key << " shift " << c.Shift << " ctrl " << c.Ctrl << " alt " << c.Alt << " page " << int(c.Page);
}

// Read-only access is paired with the highest level tested here, so what is switched off comes
// from the access and not from the level. AddNew shows the difference: still visible at this
// level, but disabled by the access.
TEST(WindowCommands, AccessAndLevel) {
  const TAccessLayout readOnly = AccessLayout(amReadOnly, ulProfessional);
  EXPECT_FALSE(readOnly.BottomNotebookVisible);
  EXPECT_FALSE(readOnly.LearnEnabled);
  EXPECT_TRUE(readOnly.AddNewVisible) << "above the beginner's level";
  EXPECT_FALSE(readOnly.AddNewEnabled);

  // Learn-only access and the beginner's level come together here, so these lines fix the result
  // of the pair without telling which of the two hides a given part.
  const TAccessLayout beginner = AccessLayout(amLearnOnly, ulBeginner);
  EXPECT_TRUE(beginner.BottomNotebookVisible);
  EXPECT_FALSE(beginner.TopicStatusVisible);
  EXPECT_FALSE(beginner.StatusButtonsVisible);
  EXPECT_FALSE(beginner.AddNewVisible);
  EXPECT_FALSE(beginner.ElementMenuPopup);

  // The access is the same in both calls, so the level alone decides: the menu and the status
  // buttons are there at ulMiddle, the drop-down buttons are not and appear at ulProfessional.
  const TAccessLayout middle = AccessLayout(amFullAccess, ulMiddle);
  EXPECT_TRUE(middle.ElementMenuPopup);
  EXPECT_TRUE(middle.StatusButtonsVisible);
  EXPECT_FALSE(middle.DropDownButtons);
  EXPECT_TRUE(AccessLayout(amFullAccess, ulProfessional).DropDownButtons);
}

// The flags in a row stand in the order Learn, Memorize, Forget, Dismiss, Hyperlink. A pending
// item can be memorized but not forgotten, a memorized one the reverse. A dismissed topic loses
// Dismiss while a dismissed task keeps it, and element 1 cannot be memorized either.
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
  // The table runs without a hyperlink; the check after the loop covers that argument.
  for (const TCase& c : cases)
    EXPECT_EQ(DisplayButtons(c.Access, c.Element, c.Status, c.Type, false), c.Buttons)
        << int(c.Access) << " " << c.Element << " " << int(c.Status) << " " << int(c.Type);
  EXPECT_TRUE(DisplayButtons(amFullAccess, 5, esPending, etItem, true).Hyperlink);
}

// One flag is turned off at a time: without Pass the Grade page falls back to CancelAtGrade, and
// without a focusable Learn the Display page falls back to AddNew.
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
