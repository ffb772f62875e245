#include "contents/browser_commands.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "collection/database.h"
#include "collection/element_state.h"
#include "contents/browser.h"
#include "contents/element_exports.h"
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
    {C::Learn, "&Learn", "Ctrl+Alt+L", "Learn the elements of the browser", P::Menu},
    {C::ProcessBrowser, "&Process browser>", "", "Process all elements of the browser", P::MenuAndToolbar,
     "Process"},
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
    {C::Find, "&Find", "Ctrl+F", "Find a text in the titles of the browser", P::MenuAndToolbar, "Find"},
    {C::FindNext, "Find &next ", "F3", "Find the text again in the titles of the browser", P::Menu},
    {C::FindAll, "Find all", "Ctrl+S", "Select every row whose title holds a text", P::Menu},
    {C::DeleteSubset, "&Delete", "", "Delete a subset file", P::Subset},
    {C::ChildSelected, "&Selected", "", "Browse the selected rows", P::Child},
    {C::ChildUnselected, "Unslected", "", "Browse the rows that are not selected", P::Child},
    {C::ChildSources, "&Sources", "", "Browse the sources of the elements", P::Child},
    {C::ChildArticles, "&Articles", "", "Browse the articles among the elements", P::Child},
    {C::ChildOutstanding, "&Outstanding", "", "Browse the outstanding elements", P::Child},
    {C::ChildMemorized, "&Memorized", "", "Browse the memorized elements", P::ChildAndToolbar, "Memorized"},
    {C::ChildPending, "&Pending", "", "Browse the pending elements", P::Child},
    {C::ChildDismissed, "&Dismissed", "", "Browse the dismissed elements", P::Child},
    {C::ChildItems, "&Items", "", "Browse the items", P::ChildAndToolbar, "Items"},
    {C::ChildTopics, "&Topics", "", "Browse the topics", P::ChildAndToolbar, "Topics"},
    {C::ChildTasks, "Tas&ks", "", "Browse the tasks", P::Child},
    {C::ChildFilter, "&Filter", "", "Browse the elements that pass the element filter", P::Child},
    {C::ChildBranch, "&Branch", "", "Browse the elements of a branch of the knowledge tree", P::Child},
    {C::Postpone, "Inv: Postpone", "Ctrl+Alt+P", "Postpone the elements of the browser", P::HiddenAndToolbar,
     "Postpone"},
    {C::CountBurden, "Inv: Count Burden", "Ctrl+Shift+B", "Collect learning statistics of the browser",
     P::Hidden},
    {C::SavePending, "Save &pending", "", "Make the browser the pending queue", P::Menu},
    {C::SaveDrill, "Save &drill", "", "Make the browser the final drill queue", P::Menu},
    {C::SaveRepetitions, "Save &repetitions", "", "Schedule the repetitions of the browser for today",
     P::MenuAndToolbar, "Today"},
    {C::SwapQuestionAnswer, "Swap Q&&A", "", "Swap questions and answers of all elements", P::Menu},
    {C::RandomTest, "Random test", "Ctrl+F11", "A random test over the browser", P::Menu},
    {C::RandomLearning, "Random learning", "", "Random learning over the browser", P::Menu},
    {C::RepetitionsGraph, "Repetitions &graph", "", "The repetitions graph of the browser", P::Menu},
    {C::ExportXML, "Export as &XML", "", "Export the browser as XML", P::Menu},
    {C::ExportQAText, "Export &Q&&A text", "", "Export questions and answers of the browser", P::Menu},
    {C::ExportAllTexts, "Export all texts", "", "Export all texts of the browser", P::Menu},
    {C::ExportText, "&Export as text", "", "Export the browser as element text", P::Menu},
    {C::Transfer, "&Transfer", "", "Copy the browser to another collection", P::Menu},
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
    case C::Find:
    case C::FindNext:
      // Marks and the current row live in the window only.
      s.Enabled = c.HasSet;
      break;
    case C::UnselectSubtract:
    case C::UnselectIntersect:
    case C::SaveSelection:
    case C::SaveAll:
    case C::DeleteSubset:
      // Files of the subsets folder are read, written or deleted.
      s.Enabled = c.HasSet && c.Access != amReadOnly;
      break;
    case C::FindAll:
    case C::ChildSelected:
    case C::ChildUnselected:
    case C::ChildSources:
    case C::ChildArticles:
    case C::ChildOutstanding:
    case C::ChildMemorized:
    case C::ChildPending:
    case C::ChildDismissed:
    case C::ChildItems:
    case C::ChildTopics:
    case C::ChildTasks:
    case C::ChildFilter:
    case C::ChildBranch:
      // A child is written to last_child.sub.
      s.Visible = c.Access != amReadOnly;
      s.Enabled = c.HasSet && c.Access != amReadOnly;
      break;
    case C::Learn:
    case C::RandomTest:
    case C::SaveDrill:
      s.Enabled = c.HasSet && c.Access != amReadOnly;
      break;
    case C::RandomLearning:
      // Sets of memorized or dismissed elements have none to memorize.
      s.Enabled = c.HasSet && c.Access != amReadOnly &&
                  !(c.Kind == bkFinalDrill || c.Kind == bkOutstandingDays || c.Kind == bkDismissed ||
                    c.Kind == bkMemorized || c.Kind == bkLeeches || c.Kind == bkSemiLeeches);
      break;
    case C::SavePending:
      s.Enabled = c.HasSet && c.Access != amReadOnly && c.Kind == bkPending;
      break;
    case C::ProcessBrowser:
      s.Enabled = c.HasSet && c.ProcessMenu && c.Access == amFullAccess;
      break;
    case C::Postpone:
    case C::CountBurden:
    case C::SaveRepetitions:
    case C::SwapQuestionAnswer:
      s.Enabled = c.HasSet && c.Access == amFullAccess;
      break;
    case C::RepetitionsGraph:
      s.Enabled = c.HasSet;
      break;
    // Exports read the set and write files of their own.
    case C::ExportXML:
    case C::ExportQAText:
    case C::ExportAllTexts:
    case C::ExportText:
      s.Enabled = c.HasSet;
      break;
    // The set goes into another collection, which opens with the same access.
    case C::Transfer:
      s.Enabled = c.HasSet && c.Access != amReadOnly;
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
  c.Kind = Kind;
  c.ProcessMenu = view_ != nullptr && view_->HasProcessMenu();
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
      if (view_ != nullptr) ToggleRow(view_->CurrentRow() + 1, true);
      return;
    case C::SelectAll: SelectAll(true); return;
    case C::ClearSelection: SelectAll(false); return;
    case C::InvertSelection: InvertSelection(); return;
    case C::SelectBrowserRange: AskMarkRows(true); return;
    case C::UnselectBrowserRange: AskMarkRows(false); return;
    case C::SelectElementRange: AskMarkElements(true); return;
    case C::UnselectElementRange: AskMarkElements(false); return;
    case C::UnselectSubtract: AskUnselectWithSubsetFile(false); return;
    case C::UnselectIntersect: AskUnselectWithSubsetFile(true); return;
    case C::SaveSelection: AskSaveSelection(false); return;
    case C::SaveAll: AskSaveSelection(true); return;
    case C::Find:
      if (view_ != nullptr) view_->OpenFindDialog(TTitleFind::Next, CurrentSearch().Text);
      return;
    case C::FindNext: {
      const TTitleSearch search = CurrentSearch();
      if (search.Text.empty()) {
        if (view_ != nullptr) view_->OpenFindDialog(TTitleFind::Next, "");
      } else {
        FindNext(search);
      }
      return;
    }
    case C::FindAll:
      if (view_ != nullptr) view_->OpenFindDialog(TTitleFind::All, CurrentSearch().Text);
      return;
    case C::DeleteSubset: DeleteSubsetFile(); return;
    case C::ChildSelected: OpenChildBrowser(bkSubset); return;
    case C::ChildUnselected:
      InvertSelection();
      OpenChildBrowser(bkSubset);
      return;
    case C::ChildSources: OpenChildBrowser(bkChild7); return;
    case C::ChildArticles: OpenChildBrowser(bkChild6); return;
    case C::ChildOutstanding: OpenChildBrowser(bkOutstandingDays); return;
    case C::ChildMemorized: OpenChildBrowser(bkMemorized); return;
    case C::ChildPending: OpenChildBrowser(bkPending); return;
    case C::ChildDismissed: OpenChildBrowser(bkDismissed); return;
    case C::ChildItems: OpenChildBrowser(bkItems); return;
    case C::ChildTopics: OpenChildBrowser(bkTopics); return;
    case C::ChildTasks: OpenChildBrowser(bkTasks); return;
    case C::ChildFilter: OpenChildBrowser(bkFiltered); return;
    case C::ChildBranch: ChooseBranchChild(); return;
    case C::Learn: LearnBrowserElements(3); return;
    case C::ProcessBrowser:
      if (view_ != nullptr) view_->PopupProcessMenu();
      return;
    case C::Postpone: PostponeBrowserElements(false); return;
    case C::CountBurden: RunProcessCommand(TContentsCommand::Statistics); return;
    case C::SavePending: SavePending(); return;
    case C::SaveDrill: SaveDrill(); return;
    case C::SaveRepetitions: SaveRepetitions(); return;
    case C::SwapQuestionAnswer: SwapQuestionsAndAnswers(); return;
    case C::RandomTest: RandomTest(false); return;
    case C::RandomLearning: RandomTest(true); return;
    case C::RepetitionsGraph: ShowRepetitionsGraph(); return;
    case C::ExportQAText: ElementExportsSeam->ExportQAText(SetElements(), false); return;
    case C::ExportAllTexts: ElementExportsSeam->ExportQAText(SetElements(), true); return;
    case C::ExportText: ElementExportsSeam->ExportElementsText(SetElements()); return;
    case C::ExportXML: ElementExportsSeam->ExportXML(SetElements()); return;
    case C::Transfer: ElementExportsSeam->TransferElements(SetElements()); return;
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
