#include "contents/browser_commands.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "collection/database.h"
#include "collection/element_state.h"
#include "contents/browser.h"
#include "foundation/element_window_services.h"
#include "foundation/cursor.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "scheduling/subset_algebra.h"

// A command without a handler must not build.
#pragma GCC diagnostic error "-Wswitch"

namespace kv {

namespace {

using C = TBrowserCommand;
using P = TBrowserPlacement;

constexpr TBrowserCommandRow kRows[] = {
    {C::View, "&View", "Ctrl+Return", "Show the element of the selected row in the element window",
     P::MenuAndToolbar, "View"},
    {C::RandomReview, "&Random review", "F11", "Select a random row and show its element", P::Menu},
    {C::FindCurrent, "Find current", "", "Find the element shown in the element window", P::MenuAndToolbar,
     "Find current"},
    {C::Synch, "Synch", "", "Show the element of each selected row in the element window", P::Toolbar, "Synch",
     true},
    {C::StandardLayout, "Return to standard browser layout", "", "Place the browser and the element windows side by side",
     P::Menu},
    {C::Close, "Close", "Esc", "Close this window", P::Menu},
    {C::CloseWindow, "Inv: Close", "Ctrl+F4", "", P::Hidden},
    {C::DeleteElement, "Inv: Delete element", "Del", "Delete the element of the selected row", P::Hidden},
    {C::EditAnswer, "Inv: Edit answer", "A", "Edit the first answer of the shown element", P::Hidden},
    {C::EditAll, "Inv: Edit texts", "E", "Edit the texts of the shown element", P::Hidden},
    {C::EditQuestion, "Inv: Edit question", "Q", "Edit the first question of the shown element", P::Hidden},
    {C::Memorize, "Inv: Memorize", "M", "Memorize the shown element", P::Hidden},
    {C::CopyQuestionAnswer, "Inv: Copy", "Ctrl+C", "Copy the question and answer of the shown element",
     P::Hidden},
    {C::CopyNumbered, "Inv: Copy with number", "Ctrl+Ins",
     "Copy the question and answer of the shown element, headed by its number", P::Hidden},
    {C::AddSubset, "&Add subset file", "", "Add the elements of a subset file to the browser", P::Subset},
    {C::SubtractSubset, "Sub&tract subset file", "", "Take the elements of a subset file out of the browser",
     P::Subset},
    {C::IntersectSubset, "&Intersect subset file", "", "Keep the elements that a subset file also holds",
     P::Subset},
    {C::IntersperseSubset, "Intersperse subset", "", "Mix the elements of a subset file into the browser",
     P::Subset},
    {C::SortByTitle, "By &title", "", "Sort the browser by titles in alphabetical order", P::Sort},
    {C::SortByElementNumber, "By element number", "", "Sort the browser by element numbers, the largest first",
     P::Sort},
    {C::SortByOrdinal, "By ordinal number", "", "Sort the browser by ordinals, the largest first", P::Sort},
    {C::SortByRepetitions, "By repetitions", "", "Sort the browser by repetition counts, the largest first",
     P::Sort},
    {C::SortByLapses, "By forgetting", "", "Sort the browser by the number of lapses, the largest first", P::Sort},
    {C::SortByLastRepetition, "By last repetition", "", "Sort the browser by last repetition, the latest first",
     P::Sort},
    {C::SortByNextRepetition, "By next repetition", "", "Sort the browser by next repetition, the latest first",
     P::Sort},
    {C::SortByDelay, "By delay", "", "Sort the browser by review delay, the largest first", P::Sort},
    {C::SortByDifficulty, "By difficulty", "", "Sort the browser by difficulty, the most difficult first",
     P::Sort},
    {C::SortByForgettingIndex, "By forgetting index", "", "Sort the browser by forgetting index, the largest first",
     P::Sort},
    {C::SortByPostpones, "By postpone count", "", "Sort the browser by postpone count, the largest first", P::Sort},
    {C::SortByType, "By type", "", "Sort the browser by element type and status", P::Sort},
    {C::SortByAFactor, "By A-Factor", "", "Sort the browser by A-Factor, the largest first", P::Sort},
    {C::SortByUFactor, "By U-Factor", "", "Sort the browser by U-Factor, the largest first", P::Sort},
    {C::Randomize, "&Randomize", "Ctrl+Shift+F11", "Randomize browser", P::MenuAndToolbar, "Randomize"},
    {C::SelectElement, "Select element", "Ins", "Select or unselect the current row", P::Menu},
    {C::SelectAll, "Select all elements", "", "Select every row", P::Menu},
    {C::ClearSelection, "Clear selection", "", "Unselect every row", P::Menu},
    {C::InvertSelection, "Invert selection", "", "Select the unselected rows and unselect the selected ones", P::Menu},
    {C::SelectBrowserRange, "Select browser range", "", "Select a range of rows", P::Menu},
    {C::UnselectBrowserRange, "Unselect browser range", "", "Unselect a range of rows", P::Menu},
    {C::SelectElementRange, "Select element range", "", "Select the rows of a range of element numbers", P::Menu},
    {C::UnselectElementRange, "Unselect element range", "", "Unselect the rows of a range of element numbers",
     P::Menu},
    {C::UnselectSubtract, "Unselect-Subtract", "", "Unselect the rows of the elements of a subset file", P::Menu},
    {C::UnselectIntersect, "Unselect-Intersect", "", "Keep selected only the rows of the elements of a subset file",
     P::Menu},
    {C::SaveSelection, "&Save selection", "", "Save the elements of the selected rows as a subset file", P::Menu},
    {C::SaveAll, "Save all", "", "Save every element of the browser as a subset file", P::Menu},
    {C::Find, "&Find", "Ctrl+F", "Find a text in the titles of the browser", P::Menu},
    {C::FindNext, "Find &next ", "F3", "Find the text again in the titles of the browser", P::Menu},
    {C::FindAll, "Find all", "Ctrl+S", "Select every row whose title holds a text", P::Menu},
};

}  // namespace

std::span<const TBrowserCommandRow> BrowserCommands() { return kRows; }

const TBrowserCommandRow& BrowserCommandRow(TBrowserCommand id) {
  for (const TBrowserCommandRow& row : kRows)
    if (row.Id == id) return row;
  throw std::logic_error("Browser command without a row");
}

TBrowserCommandState BrowserCommandState(TBrowserCommand id, const TBrowserCommandContext& c) {
  TBrowserCommandState s;
  switch (id) {
    case C::StandardLayout:
    case C::Close:
    case C::CloseWindow:
      break;
    case C::View:
    case C::RandomReview:
    case C::FindCurrent:
    case C::CopyQuestionAnswer:
    case C::CopyNumbered:
      s.Enabled = c.HasSet;
      break;
    case C::Synch:
      // The tool bar is gone for beginners; the element window follows them.
      s.Visible = c.Level > ulBasic;
      s.Checked = c.Synch;
      break;
    case C::DeleteElement:
    case C::EditAnswer:
    case C::EditAll:
    case C::EditQuestion:
      s.Enabled = c.HasSet && c.Access == amFullAccess;
      break;
    case C::AddSubset:
    case C::SubtractSubset:
    case C::IntersectSubset:
    case C::IntersperseSubset:
      // The operands and the result are written to the subsets folder.
      s.Enabled = c.HasSet && c.Access != amReadOnly;
      break;
    case C::SortByTitle:
    case C::SortByElementNumber:
    case C::SortByOrdinal:
    case C::SortByRepetitions:
    case C::SortByLapses:
    case C::SortByLastRepetition:
    case C::SortByNextRepetition:
    case C::SortByDelay:
    case C::SortByDifficulty:
    case C::SortByForgettingIndex:
    case C::SortByPostpones:
    case C::SortByType:
    case C::SortByAFactor:
    case C::SortByUFactor:
    case C::Randomize:
      // The order lives in the window only: a read-only collection may be
      // sorted too.
      s.Enabled = c.HasSet;
      break;
    case C::SelectElement:
    case C::SelectAll:
    case C::ClearSelection:
    case C::InvertSelection:
    case C::SelectBrowserRange:
    case C::UnselectBrowserRange:
    case C::SelectElementRange:
    case C::UnselectElementRange:
    case C::UnselectSubtract:
    case C::UnselectIntersect:
    case C::SaveSelection:
    case C::SaveAll:
    case C::Find:
    case C::FindNext:
    case C::FindAll:
      // The rows carry no selection marks yet, the subset-file save dialog
      // and the browser's search dialog are still to come.
      s.Enabled = false;
      break;
    case C::Memorize:
      // Memorizing is learning: a learn-only collection allows it.
      s.Enabled = c.HasSet && c.Access != amReadOnly;
      break;
  }
  return s;
}

TBrowserCommandContext TBrowser::CommandContext() const {
  TBrowserCommandContext c;
  c.Access = CollectionAccess;
  c.Level = UserLevel;
  c.HasSet = model_.Items() != nullptr;
  c.Synch = Synch;
  return c;
}

void TBrowser::Run(TBrowserCommand command) {
  // Shortcuts reach here even when the availability rule has disabled them
  // after the window last refreshed its actions.
  if (!BrowserCommandState(command, CommandContext()).Enabled) return;
  IElementWindowServices& window = *ElementWindowSeam;
  switch (command) {
    case C::View: GoToSelected(); return;
    case C::RandomReview: RandomReview(); return;
    case C::FindCurrent: LocateShownElement(true); return;
    case C::Synch:
      Synch = !Synch;
      if (Synch && view_ != nullptr) RowSelected(view_->CurrentRow());
      return;
    case C::StandardLayout:
      if (view_ != nullptr) view_->StandardLayout();
      return;
    case C::Close:
    case C::CloseWindow:
      if (view_ != nullptr) view_->CloseWindow();
      return;
    case C::DeleteElement: DeleteSelected(); break;
    case C::EditAnswer: EditKey('A'); return;
    case C::EditAll: EditKey('E'); return;
    case C::EditQuestion: EditKey('Q'); return;
    case C::Memorize: window.RunCommand(TElementCommand::Memorize); break;
    case C::CopyQuestionAnswer: window.RunCommand(TElementCommand::CopyQuestionAnswer); break;
    case C::AddSubset: CombineWithSubsetFile(TSubsetOperation::Add); return;
    case C::SubtractSubset: CombineWithSubsetFile(TSubsetOperation::Subtract); return;
    case C::IntersectSubset: CombineWithSubsetFile(TSubsetOperation::Intersect); return;
    case C::IntersperseSubset: CombineWithSubsetFile(TSubsetOperation::Intersperse); return;
    case C::SortByTitle: SortBy(0, TBrowserSortKey::Title); return;
    case C::SortByElementNumber: SortBy(0, TBrowserSortKey::ElementNumber); return;
    case C::SortByOrdinal: SortBy(0, TBrowserSortKey::Ordinal); return;
    case C::SortByRepetitions: SortBy(0, TBrowserSortKey::Repetitions); return;
    case C::SortByLapses: SortBy(0, TBrowserSortKey::Lapses); return;
    case C::SortByLastRepetition: SortBy(0, TBrowserSortKey::LastRepetition); return;
    case C::SortByNextRepetition: SortBy(0, TBrowserSortKey::NextRepetition); return;
    case C::SortByDelay: SortBy(0, TBrowserSortKey::Delay); return;
    case C::SortByDifficulty: SortBy(0, TBrowserSortKey::Difficulty); return;
    case C::SortByForgettingIndex: SortBy(0, TBrowserSortKey::ForgettingIndex); return;
    case C::SortByPostpones: SortBy(0, TBrowserSortKey::Postpones); return;
    case C::SortByType: SortBy(0, TBrowserSortKey::Type); return;
    case C::SortByAFactor: SortBy(0, TBrowserSortKey::AFactor); return;
    case C::SortByUFactor: SortBy(0, TBrowserSortKey::UFactor); return;
    case C::Randomize: Randomize(); return;
    case C::SelectElement:
    case C::SelectAll:
    case C::ClearSelection:
    case C::InvertSelection:
    case C::SelectBrowserRange:
    case C::UnselectBrowserRange:
    case C::SelectElementRange:
    case C::UnselectElementRange:
    case C::UnselectSubtract:
    case C::UnselectIntersect:
    case C::SaveSelection:
    case C::SaveAll:
    case C::Find:
    case C::FindNext:
    case C::FindAll:
      return;  // not reached: disabled until selection marks and title search are built
    case C::CopyNumbered: {
      const int32_t element = window.ElementNo();
      if (element == 0) break;
      window.RunCommand(TElementCommand::CopyQuestionAnswer);
      if (view_ != nullptr) view_->PrefixClipboard("#" + std::to_string(element));
      break;
    }
  }
  // Keys that leave the element window alone give the grid back its focus.
  if (view_ != nullptr) view_->FocusGrid();
}

void TBrowser::DeleteSelected() {
  if (view_ == nullptr) return;
  const int row = view_->CurrentRow();
  const int32_t element = ElementAtRow(row + 1);
  if (element < 1 || element > db_.GetElementCount() || db_.IsDeleted(element)) return;
  try {
    // The element window deletes what it shows: the row's element first.
    ShowBrowserElement(element);
    ElementWindowSeam->RunCommand(TElementCommand::DeleteElement);
    model_.RefreshRow(row);
    model_.FillRow(row);
  } catch (const std::exception& e) {
    ShowExceptionError("Error deleting element", e);
  }
}

void TBrowser::CombineWithSubsetFile(TSubsetOperation operation) {
  if (model_.Items() == nullptr || view_ == nullptr) return;
  const std::string other = BrowseForSubsetFile();
  if (other.empty()) return;
  double ratio = 1.0;
  if (operation == TSubsetOperation::Intersperse &&
      !GetValue("Ratio of frequencies: [browser subset]/[inserted subset]", ratio, 2, 0, 1000))
    return;
  std::string folder;
  try {
    TWaitCursor wait;
    db_.GetSubsetsFolder(folder);
    const std::filesystem::path dir(folder);
    std::filesystem::create_directories(dir);
    const char* name = nullptr;
    switch (operation) {
      case TSubsetOperation::Add: name = "ADD.SUB"; break;
      case TSubsetOperation::Subtract: name = "SUBTRACT.SUB"; break;
      case TSubsetOperation::Intersect: name = "INTRSECT.SUB"; break;
      case TSubsetOperation::Intersperse: name = "INTERSPERSE.SUB"; break;
    }
    const std::string mine = (dir / name).string(), result = (dir / "results.sub").string();
    if (!model_.Items()->Elements.SaveToFile(mine)) return;
    switch (operation) {
      case TSubsetOperation::Add: AddSubsets(mine, other, result); break;
      case TSubsetOperation::Subtract: SubtractSubsets(mine, other, result); break;
      case TSubsetOperation::Intersect: IntersectSubsets(mine, other, result); break;
      case TSubsetOperation::Intersperse: IntersperseSubsets(mine, other, result, ratio); break;
    }
    // The subset browser shows the result: this window itself when it is
    // the subset browser.
    view_->BrowseSubsetFile(result);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot combine the browser with a subset file", e);
  }
}

void TBrowser::Spread() {
  if (model_.Items() == nullptr || view_ == nullptr) return;
  TQueue& set = model_.Items()->Elements;
  if (set.Count() == 0) {
    ShowInformation("There are no elements to process");
    return;
  }
  std::vector<int32_t> elements;
  elements.reserve(static_cast<size_t>(set.Count()));
  for (int32_t i = 1; i <= set.Count(); ++i) elements.push_back(set.GetItem(i));
  view_->ShowMercy(elements);
  RefreshGrid();
}

void TBrowser::EditKey(char key) {
  IElementWindowServices& window = *ElementWindowSeam;
  window.ShowElementWindow();
  window.EditFirst(key);
}

}  // namespace kv
