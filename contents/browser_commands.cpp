/*
 * Defines the browser's commands as data and carries them out. A table gives each command its
 * texts, shortcut and placement; a rule turns a snapshot of the browser's situation into enabled,
 * visible and checked flags; Run takes a fresh snapshot, asks the same rule and dispatches only an
 * enabled command. The work then goes to the view, the element window, the exports or other
 * TBrowser methods, some of them defined here. The element set may be absent and view_ may be
 * null, so the steps that need them test first.
 */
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

using BC = TBrowserCommand;
using BP = TBrowserPlacement;

constexpr TBrowserCommandRow kBrowserRows[] = {
    {BC::View, "&View", "Ctrl+Return", "Show the element of the selected row in the element window",
     BP::MenuAndToolbar, "View"},
    {BC::RandomReview, "&Random review", "F11", "Select a random row and show its element", BP::Menu},
    {BC::FindCurrent, "Find current", "", "Find the element shown in the element window", BP::MenuAndToolbar,
     "Find current"},
    {BC::Synch, "Synch", "", "Show the element of each selected row in the element window", BP::Toolbar, "Synch",
     true},
    {BC::StandardLayout, "Return to standard browser layout", "", "Place the browser and the element windows side by side",
     BP::Menu},
    {BC::Close, "Close", "Esc", "Close this window", BP::Menu},
    {BC::CloseWindow, "Inv: Close", "Ctrl+F4", "", BP::Hidden},
    {BC::DeleteElement, "Inv: Delete element", "Del", "Delete the element of the selected row", BP::Hidden},
    {BC::EditAnswer, "Inv: Edit answer", "A", "Edit the first answer of the shown element", BP::Hidden},
    {BC::EditAll, "Inv: Edit texts", "E", "Edit the texts of the shown element", BP::Hidden},
    {BC::EditQuestion, "Inv: Edit question", "Q", "Edit the first question of the shown element", BP::Hidden},
    {BC::Memorize, "Inv: Memorize", "M", "Memorize the shown element", BP::Hidden},
    {BC::CopyQuestionAnswer, "Inv: Copy", "Ctrl+C", "Copy the question and answer of the shown element",
     BP::Hidden},
    {BC::CopyNumbered, "Inv: Copy with number", "Ctrl+Ins",
     "Copy the question and answer of the shown element, headed by its number", BP::Hidden},
    {BC::AddSubset, "&Add subset file", "", "Add the elements of a subset file to the browser", BP::Subset},
    {BC::SubtractSubset, "Sub&tract subset file", "", "Take the elements of a subset file out of the browser",
     BP::Subset},
    {BC::IntersectSubset, "&Intersect subset file", "", "Keep the elements that a subset file also holds",
     BP::Subset},
    {BC::IntersperseSubset, "Intersperse subset", "", "Mix the elements of a subset file into the browser",
     BP::Subset},
    {BC::SortByTitle, "By &title", "", "Sort the browser by titles in alphabetical order", BP::Sort},
    {BC::SortByElementNumber, "By element number", "", "Sort the browser by element numbers, the largest first",
     BP::Sort},
    {BC::SortByOrdinal, "By ordinal number", "", "Sort the browser by ordinals, the largest first", BP::Sort},
    {BC::SortByRepetitions, "By repetitions", "", "Sort the browser by repetition counts, the largest first",
     BP::Sort},
    {BC::SortByLapses, "By forgetting", "", "Sort the browser by the number of lapses, the largest first", BP::Sort},
    {BC::SortByLastRepetition, "By last repetition", "", "Sort the browser by last repetition, the latest first",
     BP::Sort},
    {BC::SortByNextRepetition, "By next repetition", "", "Sort the browser by next repetition, the latest first",
     BP::Sort},
    {BC::SortByDelay, "By delay", "", "Sort the browser by review delay, the largest first", BP::Sort},
    {BC::SortByDifficulty, "By difficulty", "", "Sort the browser by difficulty, the most difficult first",
     BP::Sort},
    {BC::SortByForgettingIndex, "By forgetting index", "", "Sort the browser by forgetting index, the largest first",
     BP::Sort},
    {BC::SortByPostpones, "By postpone count", "", "Sort the browser by postpone count, the largest first", BP::Sort},
    {BC::SortByType, "By type", "", "Sort the browser by element type and status", BP::Sort},
    {BC::SortByAFactor, "By A-Factor", "", "Sort the browser by A-Factor, the largest first", BP::Sort},
    {BC::SortByUFactor, "By U-Factor", "", "Sort the browser by U-Factor, the largest first", BP::Sort},
    {BC::Learn, "&Learn", "Ctrl+Alt+L", "Learn the elements of the browser", BP::Menu},
    {BC::ProcessBrowser, "&Process browser>", "", "Process all elements of the browser", BP::MenuAndToolbar,
     "Process"},
    {BC::Randomize, "&Randomize", "Ctrl+Shift+F11", "Randomize browser", BP::MenuAndToolbar, "Randomize"},
    {BC::SelectElement, "Select element", "Ins", "Select or unselect the current row", BP::Menu},
    {BC::SelectAll, "Select all elements", "", "Select every row", BP::Menu},
    {BC::ClearSelection, "Clear selection", "", "Unselect every row", BP::Menu},
    {BC::InvertSelection, "Invert selection", "", "Select the unselected rows and unselect the selected ones", BP::Menu},
    {BC::SelectBrowserRange, "Select browser range", "", "Select a range of rows", BP::Menu},
    {BC::UnselectBrowserRange, "Unselect browser range", "", "Unselect a range of rows", BP::Menu},
    {BC::SelectElementRange, "Select element range", "", "Select the rows of a range of element numbers", BP::Menu},
    {BC::UnselectElementRange, "Unselect element range", "", "Unselect the rows of a range of element numbers",
     BP::Menu},
    {BC::UnselectSubtract, "Unselect-Subtract", "", "Unselect the rows of the elements of a subset file", BP::Menu},
    {BC::UnselectIntersect, "Unselect-Intersect", "", "Keep selected only the rows of the elements of a subset file",
     BP::Menu},
    {BC::SaveSelection, "&Save selection", "", "Save the elements of the selected rows as a subset file", BP::Menu},
    {BC::SaveAll, "Save all", "", "Save every element of the browser as a subset file", BP::Menu},
    {BC::Find, "&Find", "Ctrl+F", "Find a text in the titles of the browser", BP::MenuAndToolbar, "Find"},
    {BC::FindNext, "Find &next ", "F3", "Find the text again in the titles of the browser", BP::Menu},
    {BC::FindAll, "Find all", "Ctrl+S", "Select every row whose title holds a text", BP::Menu},
    {BC::DeleteSubset, "&Delete", "", "Delete a subset file", BP::Subset},
    {BC::ChildSelected, "&Selected", "", "Browse the selected rows", BP::Child},
    {BC::ChildUnselected, "Unslected", "", "Browse the rows that are not selected", BP::Child},
    {BC::ChildSources, "&Sources", "", "Browse the sources of the elements", BP::Child},
    {BC::ChildArticles, "&Articles", "", "Browse the articles among the elements", BP::Child},
    {BC::ChildOutstanding, "&Outstanding", "", "Browse the outstanding elements", BP::Child},
    {BC::ChildMemorized, "&Memorized", "", "Browse the memorized elements", BP::ChildAndToolbar, "Memorized"},
    {BC::ChildPending, "&Pending", "", "Browse the pending elements", BP::Child},
    {BC::ChildDismissed, "&Dismissed", "", "Browse the dismissed elements", BP::Child},
    {BC::ChildItems, "&Items", "", "Browse the items", BP::ChildAndToolbar, "Items"},
    {BC::ChildTopics, "&Topics", "", "Browse the topics", BP::ChildAndToolbar, "Topics"},
    {BC::ChildTasks, "Tas&ks", "", "Browse the tasks", BP::Child},
    {BC::ChildFilter, "&Filter", "", "Browse the elements that pass the element filter", BP::Child},
    {BC::ChildBranch, "&Branch", "", "Browse the elements of a branch of the knowledge tree", BP::Child},
    {BC::Postpone, "Inv: Postpone", "Ctrl+Alt+P", "Postpone the elements of the browser", BP::HiddenAndToolbar,
     "Postpone"},
    {BC::CountBurden, "Inv: Count Burden", "Ctrl+Shift+B", "Collect learning statistics of the browser",
     BP::Hidden},
    {BC::SavePending, "Save &pending", "", "Make the browser the pending queue", BP::Menu},
    {BC::SaveDrill, "Save &drill", "", "Make the browser the final drill queue", BP::Menu},
    {BC::SaveRepetitions, "Save &repetitions", "", "Schedule the repetitions of the browser for today",
     BP::MenuAndToolbar, "Today"},
    {BC::SwapQuestionAnswer, "Swap Q&&A", "", "Swap questions and answers of all elements", BP::Menu},
    {BC::RandomTest, "Random test", "Ctrl+F11", "A random test over the browser", BP::Menu},
    {BC::RandomLearning, "Random learning", "", "Random learning over the browser", BP::Menu},
    {BC::RepetitionsGraph, "Repetitions &graph", "", "The repetitions graph of the browser", BP::Menu},
    {BC::ExportXML, "Export as &XML", "", "Export the browser as XML", BP::Menu},
    {BC::ExportQAText, "Export &Q&&A text", "", "Export questions and answers of the browser", BP::Menu},
    {BC::ExportAllTexts, "Export all texts", "", "Export all texts of the browser", BP::Menu},
    {BC::ExportText, "&Export as text", "", "Export the browser as element text", BP::Menu},
    {BC::Transfer, "&Transfer", "", "Copy the browser to another collection", BP::Menu},
};

}  // namespace

// The span points into the constant table, so it stays valid for the whole run and callers need
// not copy the rows.
std::span<const TBrowserCommandRow> BrowserCommands() { return kBrowserRows; }

// Searches the table from the top and returns a reference into it, which stays valid like the span
// above.
const TBrowserCommandRow& BrowserCommandRow(TBrowserCommand id) {
  for (const TBrowserCommandRow& row : kBrowserRows)
    if (row.Id == id) return row;
  // The compiler does not check that the table is complete, so a command that lacks a row shows up
  // only here, at run time.
  throw std::logic_error("Browser command without a row");
}

// Depends on nothing but its two arguments: the same context gives the same answer wherever it is
// asked, and Run relies on this to repeat the check. Two access tests recur below. "==
// amFullAccess" is the strict one, for commands that change elements or their schedule; "!=
// amReadOnly" also lets a learn-only collection through. Flags that a case does not set keep the
// defaults of TBrowserCommandState.
TBrowserCommandState BrowserCommandState(TBrowserCommand id, const TBrowserCommandContext& c) {
  TBrowserCommandState s;
  switch (id) {
    // These act on windows and not on elements, so they need neither a set nor a certain access
    // and keep the default state.
    case BC::StandardLayout:
    case BC::Close:
    case BC::CloseWindow:
      break;
    case BC::View:
    case BC::RandomReview:
    case BC::FindCurrent:
    case BC::CopyQuestionAnswer:
    case BC::CopyNumbered:
      // Showing or copying an element changes nothing in the collection, so access is not tested.
      // HasSet asks only whether there is a set: one with no elements passes as well.
      s.Enabled = c.HasSet;
      break;
    case BC::Synch:
      // The tool bar is gone for beginners; the element window follows them.
      s.Visible = c.Level > ulBasic;
      s.Checked = c.Synch;
      break;
    case BC::DeleteElement:
    case BC::EditAnswer:
    case BC::EditAll:
    case BC::EditQuestion:
      // Editing and deleting change the element itself, so a learn-only collection refuses them
      // just as a read-only one does.
      s.Enabled = c.HasSet && c.Access == amFullAccess;
      break;
    case BC::AddSubset:
    case BC::SubtractSubset:
    case BC::IntersectSubset:
    case BC::IntersperseSubset:
      // The operands and the result are written to the subsets folder.
      s.Enabled = c.HasSet && c.Access != amReadOnly;
      break;
    case BC::SortByTitle:
    case BC::SortByElementNumber:
    case BC::SortByOrdinal:
    case BC::SortByRepetitions:
    case BC::SortByLapses:
    case BC::SortByLastRepetition:
    case BC::SortByNextRepetition:
    case BC::SortByDelay:
    case BC::SortByDifficulty:
    case BC::SortByForgettingIndex:
    case BC::SortByPostpones:
    case BC::SortByType:
    case BC::SortByAFactor:
    case BC::SortByUFactor:
    case BC::Randomize:
      // The order lives in the window only: a read-only collection may be
      // sorted too.
      s.Enabled = c.HasSet;
      break;
    case BC::SelectElement:
    case BC::SelectAll:
    case BC::ClearSelection:
    case BC::InvertSelection:
    case BC::SelectBrowserRange:
    case BC::UnselectBrowserRange:
    case BC::SelectElementRange:
    case BC::UnselectElementRange:
    case BC::Find:
    case BC::FindNext:
      // Marks and the current row live in the window only.
      s.Enabled = c.HasSet;
      break;
    case BC::UnselectSubtract:
    case BC::UnselectIntersect:
    case BC::SaveSelection:
    case BC::SaveAll:
    case BC::DeleteSubset:
      // Files of the subsets folder are read, written or deleted.
      s.Enabled = c.HasSet && c.Access != amReadOnly;
      break;
    case BC::FindAll:
    case BC::ChildSelected:
    case BC::ChildUnselected:
    case BC::ChildSources:
    case BC::ChildArticles:
    case BC::ChildOutstanding:
    case BC::ChildMemorized:
    case BC::ChildPending:
    case BC::ChildDismissed:
    case BC::ChildItems:
    case BC::ChildTopics:
    case BC::ChildTasks:
    case BC::ChildFilter:
    case BC::ChildBranch:
      // A child is written to last_child.sub.
      s.Visible = c.Access != amReadOnly;
      // Visible and Enabled differ when there is no set: a writable collection then still shows
      // these commands, but disabled, while a read-only one hides them as well.
      s.Enabled = c.HasSet && c.Access != amReadOnly;
      break;
    case BC::Learn:
    case BC::RandomTest:
    case BC::SaveDrill:
      s.Enabled = c.HasSet && c.Access != amReadOnly;
      break;
    case BC::RandomLearning:
      // Sets of memorized or dismissed elements have none to memorize.
      s.Enabled = c.HasSet && c.Access != amReadOnly &&
                  !(c.Kind == bkFinalDrill || c.Kind == bkOutstandingDays || c.Kind == bkDismissed ||
                    c.Kind == bkMemorized || c.Kind == bkLeeches || c.Kind == bkSemiLeeches);
      break;
    case BC::SavePending:
      // The browser becomes the pending queue, so its kind must be bkPending. A browser of any
      // other kind, even one that happens to hold pending elements, has the command disabled.
      s.Enabled = c.HasSet && c.Access != amReadOnly && c.Kind == bkPending;
      break;
    case BC::ProcessBrowser:
      // Three conditions at once: a set, a view that has a process menu, and full access.
      // ProcessMenu is false when the browser has no view, which disables the command too.
      s.Enabled = c.HasSet && c.ProcessMenu && c.Access == amFullAccess;
      break;
    case BC::Postpone:
    case BC::CountBurden:
    case BC::SaveRepetitions:
    case BC::SwapQuestionAnswer:
      // Full access is needed although CountBurden, by its hint, only collects statistics; it
      // shares the rule of the other commands in this group.
      s.Enabled = c.HasSet && c.Access == amFullAccess;
      break;
    case BC::RepetitionsGraph:
      s.Enabled = c.HasSet;
      break;
    // Exports read the set and write files of their own.
    case BC::ExportXML:
    case BC::ExportQAText:
    case BC::ExportAllTexts:
    case BC::ExportText:
      s.Enabled = c.HasSet;
      break;
    // The set goes into another collection, which opens with the same access.
    case BC::Transfer:
      s.Enabled = c.HasSet && c.Access != amReadOnly;
      break;
    case BC::Memorize:
      // Memorizing is learning: a learn-only collection allows it.
      s.Enabled = c.HasSet && c.Access != amReadOnly;
      break;
  }
  return s;
}

// Takes the snapshot that the availability rule works on. It is built anew on each call and
// nothing in it is kept, so a change of access, user level, set or kind counts from the next call
// on.
TBrowserCommandContext TBrowser::CommandContext() const {
  TBrowserCommandContext c;
  c.Access = CollectionAccess;
  c.Level = UserLevel;
  c.HasSet = model_.Items() != nullptr;
  c.Synch = Synch;
  c.Kind = Kind;
  // The null test must come first: a browser without a view reports no process menu instead of
  // calling through a null pointer.
  c.ProcessMenu = view_ != nullptr && view_->HasProcessMenu();
  return c;
}

// Carries out one command, whether it comes from a menu, the tool bar or a key. How a case ends
// matters: "return" leaves the focus where the command put it, while "break" goes on to the last
// line, which gives the focus back to the grid. Choose between them with care when adding a case.
void TBrowser::Run(TBrowserCommand command) {
  // Shortcuts reach here even when the availability rule has disabled them
  // after the window last refreshed its actions.
  if (!BrowserCommandState(command, CommandContext()).Enabled) return;
  // Taken before the switch, so ElementWindowSeam must be set for any enabled command, even one
  // like SelectAll that never uses the window.
  IElementWindowServices& window = *ElementWindowSeam;
  switch (command) {
    case BC::View: GoToSelected(); return;
    case BC::RandomReview: RandomReview(); return;
    case BC::FindCurrent: LocateShownElement(true); return;
    case BC::Synch:
      Synch = !Synch;
      // Switching on handles the current row at once, without waiting for the user to move to
      // another one. Switching off only clears the flag.
      if (Synch && view_ != nullptr) RowSelected(view_->CurrentRow());
      return;
    case BC::StandardLayout:
      if (view_ != nullptr) view_->StandardLayout();
      return;
    case BC::Close:
    // Both commands do the same; having two gives the action two shortcuts, Esc and Ctrl+F4.
    case BC::CloseWindow:
      if (view_ != nullptr) view_->CloseWindow();
      return;
    // Ends in break, so the grid regains the focus even when DeleteSelected finds nothing to
    // delete and returns early.
    case BC::DeleteElement: DeleteSelected(); break;
    // EditKey brings up the element window for typing. The return matters here: a break would pull
    // the focus back to the grid.
    case BC::EditAnswer: EditKey('A'); return;
    case BC::EditAll: EditKey('E'); return;
    case BC::EditQuestion: EditKey('Q'); return;
    case BC::Memorize: window.RunCommand(TElementCommand::Memorize); break;
    case BC::CopyQuestionAnswer: window.RunCommand(TElementCommand::CopyQuestionAnswer); break;
    case BC::AddSubset: CombineWithSubsetFile(TSubsetOperation::Add); return;
    case BC::SubtractSubset: CombineWithSubsetFile(TSubsetOperation::Subtract); return;
    case BC::IntersectSubset: CombineWithSubsetFile(TSubsetOperation::Intersect); return;
    case BC::IntersperseSubset: CombineWithSubsetFile(TSubsetOperation::Intersperse); return;
    case BC::SortByTitle: SortBy(0, TBrowserSortKey::Title); return;
    case BC::SortByElementNumber: SortBy(0, TBrowserSortKey::ElementNumber); return;
    case BC::SortByOrdinal: SortBy(0, TBrowserSortKey::Ordinal); return;
    case BC::SortByRepetitions: SortBy(0, TBrowserSortKey::Repetitions); return;
    case BC::SortByLapses: SortBy(0, TBrowserSortKey::Lapses); return;
    case BC::SortByLastRepetition: SortBy(0, TBrowserSortKey::LastRepetition); return;
    case BC::SortByNextRepetition: SortBy(0, TBrowserSortKey::NextRepetition); return;
    case BC::SortByDelay: SortBy(0, TBrowserSortKey::Delay); return;
    case BC::SortByDifficulty: SortBy(0, TBrowserSortKey::Difficulty); return;
    case BC::SortByForgettingIndex: SortBy(0, TBrowserSortKey::ForgettingIndex); return;
    case BC::SortByPostpones: SortBy(0, TBrowserSortKey::Postpones); return;
    case BC::SortByType: SortBy(0, TBrowserSortKey::Type); return;
    case BC::SortByAFactor: SortBy(0, TBrowserSortKey::AFactor); return;
    case BC::SortByUFactor: SortBy(0, TBrowserSortKey::UFactor); return;
    case BC::Randomize: Randomize(); return;
    case BC::SelectElement:
      // CurrentRow counts from 0 and ToggleRow is given a row counted from 1, so grid row 4 is
      // passed as 5.
      if (view_ != nullptr) ToggleRow(view_->CurrentRow() + 1, true);
      return;
    case BC::SelectAll: SelectAll(true); return;
    case BC::ClearSelection: SelectAll(false); return;
    case BC::InvertSelection: InvertSelection(); return;
    case BC::SelectBrowserRange: AskMarkRows(true); return;
    case BC::UnselectBrowserRange: AskMarkRows(false); return;
    case BC::SelectElementRange: AskMarkElements(true); return;
    case BC::UnselectElementRange: AskMarkElements(false); return;
    case BC::UnselectSubtract: AskUnselectWithSubsetFile(false); return;
    case BC::UnselectIntersect: AskUnselectWithSubsetFile(true); return;
    case BC::SaveSelection: AskSaveSelection(false); return;
    case BC::SaveAll: AskSaveSelection(true); return;
    case BC::Find:
      // The dialog opens with the text of the current search, and its mode decides what follows:
      // Next here, All for FindAll below.
      if (view_ != nullptr) view_->OpenFindDialog(TTitleFind::Next, CurrentSearch().Text);
      return;
    case BC::FindNext: {
      const TTitleSearch search = CurrentSearch();
      // With no earlier text there is nothing to repeat, so the command opens the dialog as Find
      // does, with an empty text. Otherwise it searches on without asking.
      if (search.Text.empty()) {
        if (view_ != nullptr) view_->OpenFindDialog(TTitleFind::Next, "");
      } else {
        FindNext(search);
      }
      return;
    }
    case BC::FindAll:
      if (view_ != nullptr) view_->OpenFindDialog(TTitleFind::All, CurrentSearch().Text);
      return;
    case BC::DeleteSubset: DeleteSubsetFile(); return;
    // A bkSubset child takes the rows marked as selected. GenerateChildFile unselects all rows
    // after its scan, so the selection is gone afterwards, even when no elements were found.
    case BC::ChildSelected: OpenChildBrowser(bkSubset); return;
    case BC::ChildUnselected:
      // There is no child kind for unselected rows. Inverting first makes them the selected ones,
      // and the bkSubset child then collects them: with rows 2 and 3 of 5 selected, the child gets
      // rows 1, 4 and 5. The inversion must therefore come before the call.
      InvertSelection();
      OpenChildBrowser(bkSubset);
      return;
    // This kind collects what GetReference returns for each element, not the element itself, and
    // drops repeats. Three elements that share the reference 40 give a child with the single
    // element 40.
    case BC::ChildSources: OpenChildBrowser(bkChild7); return;
    case BC::ChildArticles: OpenChildBrowser(bkChild6); return;
    case BC::ChildOutstanding: OpenChildBrowser(bkOutstandingDays); return;
    case BC::ChildMemorized: OpenChildBrowser(bkMemorized); return;
    case BC::ChildPending: OpenChildBrowser(bkPending); return;
    case BC::ChildDismissed: OpenChildBrowser(bkDismissed); return;
    case BC::ChildItems: OpenChildBrowser(bkItems); return;
    case BC::ChildTopics: OpenChildBrowser(bkTopics); return;
    case BC::ChildTasks: OpenChildBrowser(bkTasks); return;
    // OpenChildBrowser first asks the view for the filter, and nothing is generated when that is
    // declined.
    case BC::ChildFilter: OpenChildBrowser(bkFiltered); return;
    // Only starts the choice of a branch. SelectBranchChild later receives the chosen element,
    // stores it in BranchRoot and opens the child, so no child exists yet when this case returns.
    case BC::ChildBranch: ChooseBranchChild(); return;
    case BC::Learn: LearnBrowserElements(3); return;
    case BC::ProcessBrowser:
      if (view_ != nullptr) view_->PopupProcessMenu();
      return;
    case BC::Postpone: PostponeBrowserElements(false); return;
    case BC::CountBurden: RunProcessCommand(TContentsCommand::Statistics); return;
    case BC::SavePending: SavePending(); return;
    case BC::SaveDrill: SaveDrill(); return;
    case BC::SaveRepetitions: SaveRepetitions(); return;
    case BC::SwapQuestionAnswer: SwapQuestionsAndAnswers(); return;
    case BC::RandomTest: RandomTest(false); return;
    case BC::RandomLearning: RandomTest(true); return;
    case BC::RepetitionsGraph: ShowRepetitionsGraph(); return;
    // The flag separates the two commands that share this export: false for questions and answers,
    // true for all texts.
    case BC::ExportQAText: ElementExportsSeam->ExportQAText(SetElements(), false); return;
    case BC::ExportAllTexts: ElementExportsSeam->ExportQAText(SetElements(), true); return;
    case BC::ExportText: ElementExportsSeam->ExportElementsText(SetElements()); return;
    case BC::ExportXML: ElementExportsSeam->ExportXML(SetElements()); return;
    case BC::Transfer: ElementExportsSeam->TransferElements(SetElements()); return;
    case BC::CopyNumbered: {
      const int32_t element = window.ElementNo();
      // Without a shown element there is no number to put in front, so nothing is copied and the
      // clipboard stays as it was. The grid still gets the focus.
      if (element == 0) break;
      window.RunCommand(TElementCommand::CopyQuestionAnswer);
      // Must follow the copy, since it adds to the text already on the clipboard: element 512 puts
      // "#512" at its head.
      if (view_ != nullptr) view_->PrefixClipboard("#" + std::to_string(element));
      break;
    }
  }
  // Keys that leave the element window alone give the grid back its focus.
  if (view_ != nullptr) view_->FocusGrid();
}

// Deletes the element of the current row by way of the element window, then brings that one row up
// to date. The row itself is not taken out of the grid here.
void TBrowser::DeleteSelected() {
  if (view_ == nullptr) return;
  // CurrentRow, RefreshRow and FillRow count rows from 0, while ElementAtRow counts from 1. For
  // grid row 0 the element is therefore read with 1, but the refresh below uses 0 again.
  const int row = view_->CurrentRow();
  const int32_t element = ElementAtRow(row + 1);
  // A number outside 1 to GetElementCount, or an element that is already deleted, ends the command
  // without a message. This also keeps the window from being asked to show such an element.
  if (element < 1 || element > db_.GetElementCount() || db_.IsDeleted(element)) return;
  try {
    // The element window deletes what it shows: the row's element first.
    ShowBrowserElement(element);
    ElementWindowSeam->RunCommand(TElementCommand::DeleteElement);
    // Both calls come after the deletion so that the row picks up the element's new state; if the
    // deletion throws, they are skipped and the error is shown.
    model_.RefreshRow(row);
    model_.FillRow(row);
  } catch (const std::exception& e) {
    ShowExceptionError("Error deleting element", e);
  }
}

// Works through files: saves the browser's set under a name that depends on the operation,
// combines it with the file the user picks, and shows the result. The set in this window is not
// changed directly. Choosing no file ends the command before anything is written.
void TBrowser::CombineWithSubsetFile(TSubsetOperation operation) {
  if (model_.Items() == nullptr || view_ == nullptr) return;
  const std::string other = BrowseForSubsetFile();
  if (other.empty()) return;
  // Used by Intersperse alone. The other operations skip the question, because the test of the
  // operation comes first in the condition; refusing the question ends the command.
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
    // The four operations share one result name, so a later combination reuses the file of an
    // earlier one. Only the saved operand has a name of its own for each operation.
    const std::string mine = (dir / name).string(), result = (dir / "results.sub").string();
    // Without the saved operand there is nothing to combine, so a failed save stops here and the
    // browser stays as it is.
    if (!model_.Items()->Elements.SaveToFile(mine)) return;
    // The browser's set is passed first and the picked file second. The order matters for
    // Subtract, where the picked file is what gets taken out, and for Intersperse, whose ratio is
    // asked as browser subset to inserted subset.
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

// Passes the elements of the browser, in their present order, to the view's ShowMercy and then
// redraws the grid.
void TBrowser::Spread() {
  if (model_.Items() == nullptr || view_ == nullptr) return;
  TQueue& set = model_.Items()->Elements;
  // A set can exist and still be empty. HasSet does not tell the two apart, so the count is tested
  // here and the user gets a message.
  if (set.Count() == 0) {
    ShowInformation("There are no elements to process");
    return;
  }
  // ShowMercy gets a list of its own and not the browser's queue. The queue counts from 1, so item
  // 1 lands at index 0 of the vector.
  std::vector<int32_t> elements;
  elements.reserve(static_cast<size_t>(set.Count()));
  for (int32_t i = 1; i <= set.Count(); ++i) elements.push_back(set.GetItem(i));
  view_->ShowMercy(elements);
  // Runs whenever ShowMercy returns, since no result is tested that could tell whether anything
  // changed.
  RefreshGrid();
}

// Shows the element window before passing the key on, so that the text to edit is in view. Run
// calls it with 'A' for the answer, 'Q' for the question and 'E' for the texts.
void TBrowser::EditKey(char key) {
  IElementWindowServices& window = *ElementWindowSeam;
  window.ShowElementWindow();
  window.EditFirst(key);
}

}  // namespace kv
