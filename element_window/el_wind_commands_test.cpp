// The element window's command table: every command has a row, and what the
// access mode, the shown element and the current component make of each.
#include "element_window/component_tests.h"
#include "element_window/el_wind_commands.h"

#include <gtest/gtest.h>

#include <set>

#include "collection/component_data.h"

namespace kv {
namespace {

using C = TElementCommand;
using G = TCommandGroup;

// Base context the tests vary: an open collection and an element with two components, whose
// component is a text in its editing frame. Whatever is not set here keeps the struct's default,
// so a test that needs a template, clipboard text or font members has to set them itself.
TCommandContext ShownText(TAccessMode access = amFullAccess) {
  TCommandContext c;
  c.Access = access;
  c.CollectionOpen = true;
  c.ElementShown = true;
  c.ComponentCount = 2;
  c.Type = ctText;
  c.State = emEditing;
  return c;
}

// Walks the enum by number, so it needs the commands numbered without gaps. A command added after
// FollowHyperlink is not reached until the loop's bound moves with it.
TEST(ElementCommands, EveryCommandHasOneRowAndEveryGroupItsParent) {
  // FollowHyperlink is the enum's last command.
  for (int n = 0; n <= static_cast<int>(C::FollowHyperlink); ++n) {
    // A missing row is expected to show as an exception from CommandRow, which is why the lookup
    // is wrapped and its result dropped.
    const auto command = static_cast<C>(n);
    EXPECT_NO_THROW(CommandRow(command)) << "command " << n << " has no row";
  }
  // Filled in table order while the loop runs, so the parent check below tests order as well as
  // presence: a submenu listed above its parent fails although both rows exist.
  std::set<G> groups;
  for (const TCommandGroupRow& row : CommandGroupTable()) {
    EXPECT_TRUE(groups.insert(row.Id).second) << row.Name << " twice";
    if (row.Parent != G::None) {
      EXPECT_TRUE(groups.contains(row.Parent)) << row.Name << " before its menu";
    }
  }
  // A shortcut that fires must not be taken twice within the window.
  std::set<std::string> keys;
  for (const TElementCommandRow& row : ElementCommandTable()) {
    // Left out are rows without a shortcut, those flagged cfShortcutShown, the navigation bar, and
    // the groups from DisplayPage to NextRepetitionPage. That last test compares enum positions,
    // so a group inserted between the two is left out as well.
    if (row.Shortcut && !(row.Flags & cfShortcutShown) && row.Group != G::NavigationBar &&
        (row.Group < G::DisplayPage || row.Group > G::NextRepetitionPage)) {
      // The insert runs before the group is looked at, so GoTo and Hidden rows record their keys
      // too. A repeat is forgiven when the later row is in one of those groups; an ordinary row
      // that repeats a key of an earlier GoTo row still fails.
      EXPECT_TRUE(keys.insert(row.Shortcut).second || row.Group == G::GoTo || row.Group == G::Hidden)
          << row.Shortcut << " of " << row.Caption;
    }
  }
}

// Commands that change the collection are never enabled in a read-only one,
// nor (beyond learning) in a learn-only one.
TEST(ElementCommands, AccessGuardsEveryWrite) {
  // Each command is paired with a component type on which full access enables it, because the last
  // loop of this test expects exactly that. ViewFile stands twice to cover a script and a rich
  // text.
  const std::pair<C, uint8_t> writes[] = {
      {C::DeleteElement, ctText},   {C::Duplicate, ctText},       {C::EditTitle, ctText},
      {C::DeleteComponent, ctText}, {C::DeleteAllComponents, ctText}, {C::Paste, ctText},
      {C::Cut, ctText},             {C::BoldFont, ctText},        {C::Transparent, ctText},
      {C::AutoPlay, ctText},        {C::Scaled, ctText},          {C::MCTCorrect, ctText},
      {C::AnswerComponent, ctText}, {C::MoveToClipBox, ctText},   {C::DragUp, ctText},
      {C::Undo, ctText},            {C::Capitalize, ctText},      {C::EditingMode, ctText},
      {C::SetTopic, ctText},        {C::ImposeTemplate, ctText},  {C::IncreaseVisibleFonts, ctText},
      {C::DefaultRTL, ctText},      {C::ReadOnly, ctHTML},        {C::PlainText, ctRTF},
      {C::FullHTML, ctHTML},        {C::DeHTMLize, ctHTML},       {C::SwapLTRRTL, ctHTML},
      {C::Subscript, ctHTML},       {C::CaseSensitive, ctSpell},  {C::FilterRTF, ctRTF},
      {C::HyperlinkNumber, ctImage}, {C::PlayOnClick, ctRect},    {C::DeleteRegistryLink, ctSound},
      {C::HTMLLinkWeb, ctHTML},     {C::HTMLLinkImage, ctHTML},   {C::SelectionFonts, ctText},
      {C::EditFile, ctScript},      {C::ViewFile, ctScript},      {C::ViewFile, ctRTF},
      {C::AddPronunciation, ctText},
  };
  // Switches on the other conditions these commands may wait for, such as a template, clipboard
  // text or dragging. What is left to disable a command is then the access mode, or later the
  // missing element.
  auto context = [](TAccessMode access, uint8_t type) {
    TCommandContext c = ShownText(access);
    c.Type = type;
    c.Dragging = c.HasTemplate = c.ClipboardText = c.HasPhonetics = true;
    return c;
  };
  // Both restricted modes must refuse every pair. The two learning commands tell the modes apart:
  // the expected value is the comparison itself, false for amReadOnly and true for amLearnOnly.
  for (TAccessMode access : {amReadOnly, amLearnOnly}) {
    for (const auto& [command, type] : writes)
      EXPECT_FALSE(CommandAvailability(command, context(access, type)).Enabled)
          << CommandRow(command).Caption << " at " << int(access);
    // Learning data may change in a collection opened for learning.
    for (C learning : {C::Memorize, C::ElementParameters})
      EXPECT_EQ(CommandAvailability(learning, context(access, ctText)).Enabled, access == amLearnOnly)
          << CommandRow(learning).Caption << " at " << int(access);
    EXPECT_TRUE(CommandAvailability(C::Copy, context(access, ctText)).Enabled) << "copying writes nothing";
  }
  // The counterpart with full access. Without it the loop above would also pass for a command that
  // is disabled for some unrelated reason, such as a wrong type in the table.
  for (const auto& [command, type] : writes) {
    TCommandContext c = context(amFullAccess, type);
    EXPECT_TRUE(CommandAvailability(command, c).Enabled) << CommandRow(command).Caption;
    // Nothing that acts on the element works without one.
    c.ElementShown = false;
    // DefaultRTL is left out because it is not tied to the shown element; nothing is asserted
    // about it here.
    if (command != C::DefaultRTL) {
      EXPECT_FALSE(CommandAvailability(command, c).Enabled) << CommandRow(command).Caption;
    }
  }
}

TEST(ElementCommands, ComponentMenuByType) {
  // Full access and the editing state stay fixed, so a difference between two results comes from
  // the component type alone.
  auto state = [](C command, uint8_t type) {
    TCommandContext c = ShownText();
    c.Type = type;
    return CommandAvailability(command, c);
  };
  // The cases compare visibility only. A command may be visible and still disabled, which the
  // checks on groups further down look at.
  struct TCase {
    C Command;
    uint8_t Type;
    bool Visible;
  } cases[] = {
      {C::ComponentColor, ctImage, false}, {C::ComponentColor, ctEllipse, true}, {C::ComponentColor, ctRTF, true},
      {C::PlayOnClick, ctSound, false},    {C::PlayOnClick, ctEllipse, true},    {C::BrushCross, ctRRect, true},
      {C::BrushSolid, ctUpLine, false},    {C::LineWidth25, ctUpLine, true},    {C::LineDot, ctDownLine, true},
      {C::LineDash, ctRect, false},        {C::PlayButtonText, ctProgram, true}, {C::StopButtonText, ctProgram, false},
      {C::StopButtonText, ctScript, true}, {C::ScriptMenu, ctProgram, false},    {C::EditHitArea, ctImage, true},
      {C::EditHitArea, ctText, false},     {C::InsertOLEObject, ctOLE, true},   {C::ShowCitation, ctImage, false},
      {C::CaseSensitive, ctSpell, true},   {C::CaseSensitive, ctText, false},   {C::FullHTML, ctHTML, true},
      {C::FullHTML, ctRTF, false},         {C::DeHTMLize, ctHTML, true},        {C::DeHTMLize, ctRTF, false},
      {C::PlainText, ctRTF, true},         {C::PlainText, ctText, false},       {C::ViewFile, ctImage, true},
      {C::ViewFile, ctEllipse, false},
  };
  for (const TCase& k : cases)
    EXPECT_EQ(state(k.Command, k.Type).Visible, k.Visible) << CommandRow(k.Command).Caption << " type " << int(k.Type);
  // One context is carried through the following checks and changed step by step, so despite its
  // name it also stands for a picture, a line and a rich text. The order matters: once State
  // becomes emPresentation it stays so for the checks after it.
  TCommandContext html = ShownText();
  html.Type = ctHTML;
  EXPECT_FALSE(GroupAvailability(G::ComponentMCT, html).Visible);
  html.Type = ctImage;
  EXPECT_TRUE(GroupAvailability(G::ComponentMCT, html).Visible);
  EXPECT_FALSE(GroupAvailability(G::ComponentText, html).Visible) << "a picture has no text";
  EXPECT_TRUE(GroupAvailability(G::ComponentLinks, html).Visible);
  html.Type = ctUpLine;
  EXPECT_FALSE(GroupAvailability(G::ComponentLinks, html).Visible) << "a line links nothing";
  // Links go into the HTML text being edited only.
  html.Type = ctHTML;
  EXPECT_TRUE(GroupAvailability(G::ComponentHTMLLink, html).Enabled);
  html.State = emPresentation;
  // Leaving the editing state greys the link menu but keeps it in place. A change of type, as to
  // ctRTF below, hides it.
  EXPECT_EQ(GroupAvailability(G::ComponentHTMLLink, html), (TElementCommandState{true, false, false}));
  EXPECT_FALSE(CommandAvailability(C::HTMLLinkElement, html).Enabled);
  html.Type = ctRTF;
  EXPECT_FALSE(GroupAvailability(G::ComponentHTMLLink, html).Visible);
  // Only a link there is can be deleted.
  TCommandContext linked = ShownText();
  EXPECT_FALSE(CommandAvailability(C::DeleteHyperlink, linked).Enabled);
  linked.HasHyperlink = true;
  EXPECT_TRUE(CommandAvailability(C::DeleteHyperlink, linked).Enabled);
  EXPECT_EQ(SoundAndVideoCaption(ctVideo), "&Video");
  EXPECT_EQ(SoundAndVideoCaption(ctSound), "&Sound");
  // The argument is the test role: 0 none, 1 wrong, 2 correct. The next test uses the same
  // numbers, where TestRole 2 checks MCTCorrect.
  EXPECT_EQ(MCTMenuCaption(0), "MC&T (None)");
  EXPECT_EQ(MCTMenuCaption(1), "MC&T (Wrong)");
  EXPECT_EQ(MCTMenuCaption(2), "MC&T (Correct)");
  EXPECT_EQ(state(C::BrowserMenu, ctHTML), (TElementCommandState{true, true, false}));
  EXPECT_FALSE(state(C::BrowserMenu, ctRTF).Visible);
  // Dashes and dots exist for one-pixel lines only.
  TCommandContext line = ShownText();
  line.Type = ctDownLine;
  // Passes with the default LineWidth. At width 2 the style menu turns grey while the width menu
  // stays enabled, so the user can go back to a thin line.
  EXPECT_TRUE(GroupAvailability(G::ShapeLineStyle, line).Enabled);
  line.LineWidth = 2;
  EXPECT_EQ(GroupAvailability(G::ShapeLineStyle, line), (TElementCommandState{true, false, false}));
  EXPECT_TRUE(GroupAvailability(G::ShapeLineWidth, line).Enabled);
  EXPECT_FALSE(GroupAvailability(G::ShapeBrush, line).Visible);
}

// The context gathers settings as the test goes on, so each check also sees what was set before
// it.
TEST(ElementCommands, ChecksFollowTheComponentAndTheElement) {
  TCommandContext c = ShownText();
  EXPECT_FALSE(CommandAvailability(C::EditFont, c).Enabled) << "no font members";
  c.FontRegistryHasMembers = true;
  EXPECT_TRUE(CommandAvailability(C::EditFont, c).Enabled);
  c.Alignment = 2;
  c.AnswerComponent = true;
  c.TestRole = 2;
  c.Scaled = true;
  c.TagsShown = true;
  c.Transparent = true;
  // ComponentEditing is checked through the emEditing state from ShownText; the other commands
  // here each follow a field set just above.
  for (C command : {C::AlignRight, C::AnswerComponent, C::MCTCorrect, C::Scaled, C::NumberTags, C::Transparent,
                    C::ComponentEditing})
    EXPECT_TRUE(CommandAvailability(command, c).Checked) << CommandRow(command).Caption;
  // The other choices of the same sets must stay unchecked: with Alignment 2 the left entry, with
  // TestRole 2 the none and wrong entries.
  for (C command : {C::AlignLeft, C::MCTNone, C::MCTWrong, C::AutoPlay, C::ComponentDragging})
    EXPECT_FALSE(CommandAvailability(command, c).Checked) << CommandRow(command).Caption;
  // Read only and case sensitive belong to the kinds that store them.
  c.ReadOnly = c.CaseSensitive = true;
  // The component is still a text here, so the flag is set but the entry stays unchecked. Changing
  // the type to ctHTML is all it takes to show the check.
  EXPECT_FALSE(CommandAvailability(C::ReadOnly, c).Checked);
  c.Type = ctHTML;
  EXPECT_TRUE(CommandAvailability(C::ReadOnly, c).Checked);
  c.Type = ctSpell;
  EXPECT_TRUE(CommandAvailability(C::CaseSensitive, c).Checked);
  // Ctrl+C copies question and answer when both are there, else the
  // component.
  EXPECT_EQ(CopyShortcutCommand(c), C::CopyComponent);
  c.HasQuestionAndAnswer = true;
  EXPECT_EQ(CopyShortcutCommand(c), C::CopyQuestionAnswer);
}

TEST(ElementCommands, ElementMenuByAccessAndLevel) {
  // ctNone stands for no current component, which hides the component menu although the element
  // still has two components.
  TCommandContext c = ShownText(amLearnOnly);
  c.Type = ctNone;
  EXPECT_TRUE(GroupAvailability(G::ElementLearning, c).Enabled);
  EXPECT_FALSE(CommandAvailability(C::DeleteAllComponents, c).Visible) << "learn-only";
  EXPECT_FALSE(GroupAvailability(G::ComponentMenu, c).Visible) << "no current component";
  c.Access = amFullAccess;
  // With full access an element without components disables the entry, where learn-only access hid
  // it.
  c.ComponentCount = 0;
  EXPECT_FALSE(CommandAvailability(C::DeleteAllComponents, c).Enabled) << "nothing to delete";
  c.ComponentCount = 2;
  EXPECT_TRUE(CommandAvailability(C::DeleteAllComponents, c).Enabled);
  // Access and components are back in order at this point, so the beginner level is what hides the
  // element menu and Remember.
  c.Level = ulBeginner;
  EXPECT_FALSE(GroupAvailability(G::ElementMenu, c).Visible) << "no element menu for beginners";
  EXPECT_FALSE(CommandAvailability(C::Remember, c).Visible);
  c.ElementShown = false;
  EXPECT_FALSE(GroupAvailability(G::ElementLearning, c).Enabled);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The pop-up menus show an entry as the main window's menus show the entry
// that hands over to it; one no entry hands over to follows the entry that
// opens its pop-up menu. The buttons and hidden keys never follow them.
TEST(ElementCommands, PopupEntriesFollowTheMainMenus) {
  using O = TMenuOffer;
  TCommandContext c;
  EXPECT_TRUE(ShownAtLevel(C::Scaled, c)) << "without a main window every entry shows";
  // One offer for each command, indexed by the command's enum value. Starting from Unlisted means
  // that a command not set below has no menu entry of its own and falls back to its opener.
  std::vector<O> offers(ElementCommandCount, O::Unlisted);
  const auto set = [&offers](C command, O offer) { offers[static_cast<size_t>(command)] = offer; };
  c.MenuOffers = offers;
  EXPECT_TRUE(ShownAtLevel(C::Scaled, c)) << "an opener no menu lists leaves its pop-up alone";
  set(C::ElementMenu, O::Hidden);
  set(C::ComponentMenu, O::Shown);
  set(C::DeleteElement, O::Shown);
  set(C::ComponentColor, O::Hidden);
  set(C::Learn, O::Hidden);
  // Assigned again after the changes, so the checks below see them whether the context copies the
  // offers or refers to them.
  c.MenuOffers = offers;
  // Scaled has no offer of its own, so its opener ElementMenu decides, and that one is Hidden.
  // ComponentColor below is the reverse: its own Hidden wins over the Shown of ComponentMenu.
  EXPECT_FALSE(ShownAtLevel(C::Scaled, c)) << "follows Edit > Menus > Element>";
  EXPECT_TRUE(ShownAtLevel(C::DeleteElement, c)) << "its own entry shows";
  EXPECT_FALSE(ShownAtLevel(C::ComponentColor, c)) << "its own entry is hidden, whatever the opener";
  EXPECT_TRUE(ShownAtLevel(C::Hyperlink, c)) << "follows Edit > Menus > Component>";
  EXPECT_TRUE(ShownAtLevel(C::Learn, c)) << "a button is no pop-up entry";
}

}  // namespace
}  // namespace kv
