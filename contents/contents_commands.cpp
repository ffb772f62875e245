#include "contents/contents_commands.h"

#include <stdexcept>

#include "collection/database.h"
#include "contents/contents.h"
#include "foundation/element_window_services.h"
#include "foundation/message_box.h"
#include "scheduling/postpone_settings.h"

// A command without a handler must not build.
#pragma GCC diagnostic error "-Wswitch"

namespace kv {

namespace {

using C = TContentsCommand;
using P = TContentsPlacement;

constexpr TContentsCommandRow kRows[] = {
    {C::ViewElement, "&Element", "", "View selected element", P::View},
    {C::GoToParent, "&Parent", "Ctrl+Up", "Select the parent of the selected element", P::View},
    {C::FirstChild, "&First child", "Ctrl+Down", "Select the first child of the selected element", P::View},
    {C::Collapse, "&Collapse", "Ctrl+Alt+Return", "Collapse the branch of the selected element", P::View},
    {C::Find, "&Find", "Ctrl+F", "Find a title in the tree", P::Search},
    {C::FindNext, "Find next", "F3", "Find the next title with the same text", P::Search},
    {C::Font, "&Font", "", "Choose the font of the tree", P::Customize},
    {C::AutoScroll, "&Auto-scroll", "", "Scroll the tree when the pointer nears its edge", P::Customize, true},
    {C::Sorted, "&Sorted", "", "Sort the tree alphabetically", P::Customize, true},
    {C::Close, "Close", "Ctrl+F4", "Close this window", P::Menu},
    {C::Escape, "Inv: Escape", "Esc", "", P::Hidden},
    {C::Postpone, "Inv: Postpone", "Ctrl+Alt+P", "Postpone the selected branch", P::Hidden},
    {C::EditFirstQuestion, "Inv: Edit question", "Q", "Edit the first question of the selected element",
     P::Hidden},
    {C::EditAll, "Inv: Edit texts", "E", "Edit the texts of the selected element", P::Hidden},
};

}  // namespace

std::span<const TContentsCommandRow> ContentsCommands() { return kRows; }

const TContentsCommandRow& ContentsCommandRow(TContentsCommand id) {
  for (const TContentsCommandRow& row : kRows)
    if (row.Id == id) return row;
  throw std::logic_error("Contents command without a row");
}

TContentsCommandState ContentsCommandState(TContentsCommand id, const TContentsCommandContext& c) {
  TContentsCommandState s;
  s.Enabled = c.CollectionOpen;
  switch (id) {
    case C::ViewElement:
    case C::GoToParent:
    case C::FirstChild:
    case C::Collapse:
    case C::Find:
    case C::FindNext:
    case C::Font:
    case C::Close:
    case C::Escape:
      break;
    case C::AutoScroll:
      s.Checked = c.AutoScroll;
      break;
    case C::Sorted:
      s.Checked = c.Sorted;
      break;
    case C::Postpone:
      // Postponing rewrites the branch's schedule.
      s.Enabled = s.Enabled && c.Access == amFullAccess;
      break;
    case C::EditFirstQuestion:
    case C::EditAll:
      s.Enabled = s.Enabled && c.Access == amFullAccess;
      break;
  }
  return s;
}

TContentsCommandContext TContents::CommandContext() const {
  TContentsCommandContext c;
  c.Access = CollectionAccess;
  c.Level = UserLevel;
  c.CollectionOpen = db_.CollectionOpen;
  c.AutoScroll = Options.AutoScroll;
  c.Sorted = Options.Sorted;
  return c;
}

void TContents::Run(TContentsCommand command) {
  // Shortcuts reach here even when the availability rule has disabled them
  // after the window last refreshed its actions.
  if (!ContentsCommandState(command, CommandContext()).Enabled) return;
  switch (command) {
    case C::ViewElement: ViewSelected(); return;
    case C::GoToParent: GoToParentClick(); return;
    case C::FirstChild: FirstChildClick(); return;
    case C::Collapse: CollapseClick(); return;
    case C::Find: {
      std::string text = FindText;
      if (!MessageBoxSeam->InputQuery("Find", "Find in the tree:", text) || text.empty()) return;
      FindText = text;
      FindInView(FindText, soDown);
      return;
    }
    case C::FindNext:
      if (!FindText.empty()) FindInView(FindText, soDown);
      return;
    case C::Font:
      if (view_ != nullptr) view_->ChooseFont();
      return;
    case C::AutoScroll: Options.AutoScroll = !Options.AutoScroll; return;
    case C::Sorted: SortedClick(); return;
    case C::Close:
      if (view_ != nullptr) view_->CloseWindow();
      return;
    case C::Escape: EscapeClick(); return;
    case C::Postpone: PostponeBranch(false); return;
    case C::EditFirstQuestion: EditKey('Q'); return;
    case C::EditAll: EditKey('E'); return;
  }
}

void TContents::PostponeBranch(bool dilute) {
  const int32_t element = GetSelectedElement();
  if (element == 0 || view_ == nullptr) return;
  TPostponeData data;
  LoadPostponeSettings(data, element, "Default");
  data.Scope = psBranch;
  data.Dilute = dilute;
  view_->ShowPostponeDialog(data);
}

void TContents::EditKey(char key) {
  if (WizardActive) return;
  const int32_t element = GetSelectedElement();
  if (element == 0) return;
  // The element is shown at once, not through a posted message: the editing
  // must start on the selected element, not on the one shown before.
  IElementWindowServices& window = *ElementWindowSeam;
  window.ShowElementWindow();
  window.GoToElement(element);
  window.EditFirst(key);
}

}  // namespace kv
