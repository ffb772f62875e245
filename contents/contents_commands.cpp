/*
 * Carries each command of the Contents window from its menu row to its action, with the command's
 * identifier as the link between the steps. A table holds the texts, keys and menu places; a rule
 * decides from a copied context whether a command may run; a dispatcher on the window carries it
 * out. The dispatcher takes a fresh context and applies the rule again before it acts. A new
 * command needs a table row and a case in both the rule and the dispatcher: a forgotten case stops
 * the build, a forgotten row shows only when it is looked up.
 */
#include "contents/contents_commands.h"

#include <stdexcept>

#include "collection/database.h"
#include "contents/branch_html_export.h"
#include "contents/branch_operations.h"
#include "contents/contents.h"
#include "contents/element_exports.h"
#include "contents/branch_folders.h"
#include "foundation/message_box.h"

// A command without a handler must not build.
#pragma GCC diagnostic error "-Wswitch"

namespace kv {

namespace {

using C = TContentsCommand;
using P = TContentsPlacement;

// A row gives the identifier, caption, shortcut, hint and placement; the trailing true stands only
// on AutoScroll and Sorted, the two commands for which ContentsCommandState fills Checked. An
// ampersand in a caption marks the letter after it as the menu key, and an empty shortcut gives
// the row no key. No shortcut appears twice, and a new row must keep it so, or two commands would
// compete for one key. Identifiers must be unique too, since ContentsCommandRow stops at the first
// match.
constexpr TContentsCommandRow kRows[] = {
    {C::NewFolder, "&Folder", "", "Insert a new folder at the selected element", P::New},
    {C::AddItem, "&Item", "", "Add a new item as the last child of the selected element", P::New},
    {C::AddTopic, "Topic", "", "Add a new topic as the last child of the selected element", P::New},
    {C::AddChild, "Child &element", "", "Add a new element as the last child of the selected element", P::New},
    {C::InsertElement, "Insert element", "Ins", "Insert a new element before the selected element", P::New},
    {C::NewCategory, "&Category", "", "Create a new category", P::New},
    {C::NewTasklist, "&Tasklist", "", "Create a new tasklist", P::New},
    {C::ViewElement, "&Element", "", "View selected element", P::View},
    {C::BrowseBranch, "&Branch", "Ctrl+Return", "Browse the elements of the selected branch", P::View},
    {C::BrowseChildren, "&Children", "", "Browse the children of the selected element", P::View},
    {C::GoToParent, "&Parent", "Ctrl+Up", "Select the parent of the selected element", P::View},
    {C::FirstChild, "&First child", "Ctrl+Down", "Select the first child of the selected element", P::View},
    {C::Collapse, "&Collapse", "Ctrl+Alt+Return", "Collapse the branch of the selected element", P::View},
    {C::Delete, "Delete", "Del", "Delete the selected branch", P::Menu},
    {C::Rename, "Rename", "", "Rename the selected element", P::Menu},
    {C::DismissElement, "&Dismiss", "Ctrl+D", "Dismiss the selected element", P::Menu},
    {C::Learn, "&Learn", "Ctrl+Alt+L", "Learn the selected branch", P::Menu},
    {C::Find, "&Find", "", "Find a title in the tree", P::Search},
    {C::FindNext, "Find next", "F3", "Find the next title with the same text", P::Search},
    {C::SearchBranch, "&Search branch", "Ctrl+F", "Search the texts of the selected branch", P::Search},
    {C::CreateCategory, "Create", "", "Create a new category", P::Category},
    {C::ConvertToCategory, "Convert branch", "Ctrl+K", "Make the selected branch a category", P::Category},
    {C::SetCategoryRoot, "Set category root", "", "Make the selected element the root of the current category",
     P::Category},
    {C::SetCategoryHook, "Set category hook", "", "Add new elements of the current category to the selected element",
     P::Category},
    {C::RegroupInFolders, "&Regroup in folders", "", "Group the branch in folders keeping its parents and children",
     P::Tools},
    {C::ArrangeInFolders, "&Arrange in folders", "", "Arrange the elements of the branch in folders", P::Tools},
    {C::TransferBranch, "&Transfer branch", "", "Transfer the selected branch to another collection", P::Tools},
    {C::SaveAsSubset, "Save as subset", "", "Save the elements of the selected branch as a subset", P::Tools},
    {C::ExportHTML, "Export as HTML", "", "Export the selected branch as HTML", P::Tools},
    {C::ExportText, "Export as te&xt", "", "Export the selected branch as text", P::Tools},
    {C::ExportLearning, "&Export learning", "", "Export the learning process of the selected branch", P::Tools},
    {C::RandomTest, "Random test", "F11", "Test the elements of the selected branch in random order", P::Tools},
    {C::MoveEmptyElements, "Move empty elements", "", "Move the elements without a title to the selected element",
     P::Tools},
    {C::Font, "&Font", "", "Choose the font of the tree", P::Customize},
    {C::AutoScroll, "&Auto-scroll", "", "Scroll the tree when the pointer nears its edge", P::Customize, true},
    {C::Sorted, "&Sorted", "", "Sort the tree alphabetically", P::Customize, true},
    // The context menu's "&Learn" holds the key of both.
    {C::LearnBranch, "&Learn", "", "Learn the selected branch", P::ProcessLearning},
    {C::ReviewAll, "&Review all", "", "Review all elements of the selected branch", P::ProcessLearning},
    {C::ReviewTopics, "Review &topics", "", "Review the topics of the selected branch", P::ProcessLearning},
    {C::Postpone, "&Postpone", "Ctrl+Alt+P", "Postpone the selected branch", P::ProcessLearning},
    {C::Advance, "&Advance", "", "Bring forward the review of the topics of the selected branch",
     P::ProcessLearning},
    {C::Dilute, "Dilute", "", "Postpone the selected branch, diluting its repetitions", P::ProcessLearning},
    {C::Spread, "&Spread", "", "Spread the repetitions of the selected branch over days", P::ProcessLearning},
    {C::Remember, "&Remember", "", "Memorize the elements of the selected branch", P::ProcessLearning},
    {C::Forget, "Forget", "", "Forget the elements of the selected branch", P::ProcessLearning},
    {C::DismissBranch, "&Dismiss", "", "Dismiss the elements of the selected branch", P::ProcessLearning},
    {C::Undismiss, "&Undismiss", "", "Stop ignoring the elements of the selected branch", P::ProcessLearning},
    {C::Done, "Done", "", "Execute Done on the elements of the selected branch", P::ProcessLearning},
    {C::AddToDrill, "Add to drill", "", "Add the elements of the selected branch to the final drill",
     P::ProcessLearning},
    {C::ResetHistory, "Reset history", "", "Delete the repetition history of the selected branch",
     P::ProcessLearning},
    {C::SetOrdinal, "Set ordinal", "", "Set the ordinals of the selected branch", P::ProcessOrdinal},
    {C::SetDifficultyOrdinal, "Set difficulty ordinal", "", "Set ordinals by the difficulty of the elements",
     P::ProcessOrdinal},
    {C::SpreadOrdinals, "Spread ordinals", "", "Spread the ordinals of the selected branch over a range",
     P::ProcessOrdinal},
    {C::BlendOrdinals, "Blend ordinals", "", "Blend the ordinals with the order of a subset", P::ProcessOrdinal},
    {C::SetPositionOrdinal, "Set position ordinal", "", "Set ordinals by element number", P::ProcessOrdinal},
    {C::SetPendingOrdinal, "Set pending ordinal", "", "Set ordinals by the position in the pending queue",
     P::ProcessOrdinal},
    {C::ModifyOrdinal, "Modify ordinal", "", "Modify the ordinals of the selected branch", P::ProcessOrdinal},
    {C::SetAFactor, "Set A-Factor", "", "Set the A-Factors of the topics of the selected branch", P::ProcessAFactor},
    {C::ModifyAFactor, "Modify A-Factor", "", "Modify the A-Factors of the topics of the selected branch",
     P::ProcessAFactor},
    {C::SetForgettingIndex, "Set forgetting index", "", "Set the forgetting index of the selected branch",
     P::ProcessForgettingIndex},
    {C::DefaultForgettingIndex, "Default forgetting index", "",
     "Give the selected branch the default forgetting index", P::ProcessForgettingIndex},
    {C::ApplyTemplate, "&Apply template", "", "Apply a template to the selected branch", P::ProcessTemplate},
    {C::ImposeTemplate, "&Impose template", "", "Impose their templates on the elements of the selected branch",
     P::ProcessTemplate},
    {C::ReplaceTemplate, "&Replace template", "", "Merge a template with the elements of the selected branch",
     P::ProcessTemplate},
    {C::AddTemplate, "A&dd template", "", "Add a template to the elements of the selected branch",
     P::ProcessTemplate},
    {C::MoveToBranch, "To a &branch", "", "Move the selected branch to another branch", P::ProcessMove},
    {C::MoveToCategory, "To a &category", "", "Move the selected branch to a category", P::ProcessMove},
    {C::MakeItems, "Make &items", "", "Turn the elements of the selected branch into items", P::ProcessType},
    {C::MakeTopics, "Make &topics", "", "Turn the elements of the selected branch into topics", P::ProcessType},
    {C::SetTitle, "Set t&itle", "", "Give the elements of the selected branch a numbered title", P::Process},
    {C::Statistics, "Statistics", "Ctrl+Shift+B", "Learning statistics of the selected branch", P::Process},
    {C::SaveReport, "Save contents", "", "Save the contents into a text file (as currently expanded)", P::Hidden},
    {C::Accept, "Accept", "", "Accept the selected element", P::Hidden},
    {C::SplitWithContents, "Mirror", "", "Open a second Contents window to move elements far apart in the tree",
     P::Hidden},
    {C::SplitWithElement, "Review", "", "Arrange Contents, the element window and the element data for reviewing",
     P::Hidden},
    {C::Close, "Close", "Ctrl+F4", "Close this window", P::Menu},
    {C::Escape, "Inv: Escape", "Esc", "", P::Hidden},
    // Ctrl+F6 is the main window's program-wide "Next window", which also
    // goes on from this window; a key of this window's own would make both
    // silent.
    {C::Options, "Inv: Options", "Ctrl+P", "Options", P::Hidden},
    {C::EditFirstQuestion, "Inv: Edit question", "Q", "Edit the first question of the selected element",
     P::Hidden},
    {C::EditAll, "Inv: Edit texts", "E", "Edit the texts of the selected element", P::Hidden},
};

}  // namespace

// The span points into kRows, which lives as long as the program, so it may be kept. Rows of one
// placement do not all stand together: Close is P::Menu but comes long after Learn, so whoever
// builds a menu from the span has to select by placement rather than expect one unbroken run.
std::span<const TContentsCommandRow> ContentsCommands() { return kRows; }

// Walks the table from the top and returns a reference to the row itself, not a copy; it stays
// valid for the whole run of the program.
const TContentsCommandRow& ContentsCommandRow(TContentsCommand id) {
  for (const TContentsCommandRow& row : kRows)
    if (row.Id == id) return row;
  // -Wswitch checks the switches but not the table, so a command added without a row is noticed
  // here, at run time.
  throw std::logic_error("Contents command without a row");
}

// Null is a regular answer, for placements that have no submenu of their own, and the caller must
// test for it before using the text. P::ProcessOrdinal gives "&Ordinal", while P::Process gives
// null although InProcessMenu counts both.
const char* ContentsSubmenuCaption(TContentsPlacement placement) {
  switch (placement) {
    case P::New: return "&New";
    case P::View: return "&View";
    case P::Search: return "&Search";
    case P::Category: return "&Category";
    case P::Tools: return "&Tools";
    case P::Customize: return "Customi&ze";
    case P::ProcessLearning: return "&Learning";
    case P::ProcessOrdinal: return "&Ordinal";
    case P::ProcessAFactor: return "A-Factor";
    case P::ProcessForgettingIndex: return "&Forgetting index";
    case P::ProcessTemplate: return "&Template";
    case P::ProcessMove: return "&Move";
    case P::ProcessType: return "Type";
    // Named one by one instead of under a default label: a default would keep -Wswitch from
    // reporting a placement added later.
    case P::Menu:
    case P::Process:
    case P::Hidden: return nullptr;
  }
  // Reached only by a value that is none of the enumerators, such as one made by a cast.
  return nullptr;
}

// True for the submenus of the process menu and for the rows that sit in that menu directly:
// SetOrdinal (P::ProcessOrdinal) and SetTitle (P::Process) both count, Delete (P::Menu) does not.
bool InProcessMenu(TContentsPlacement placement) {
  switch (placement) {
    case P::ProcessLearning:
    case P::ProcessOrdinal:
    case P::ProcessAFactor:
    case P::ProcessForgettingIndex:
    case P::ProcessTemplate:
    case P::ProcessMove:
    case P::ProcessType:
    case P::Process: return true;
    case P::New:
    case P::View:
    case P::Menu:
    case P::Search:
    case P::Category:
    case P::Tools:
    case P::Customize:
    case P::Hidden: return false;
  }
  return false;
}

// Tells which commands can work on a browser's set of elements instead of a branch of the tree.
// ContentsCommandState uses the answer only to switch off the others when BrowserOwner is set.
bool RunsOverBrowserSet(TContentsCommand id) {
  using C = TContentsCommand;
  // These qualify by name, whether or not CommandOperation knows an operation for them. Dropping
  // one from the list leaves it to that lookup alone.
  static constexpr C kOwnRows[] = {C::Spread, C::LearnBranch, C::ReviewAll,    C::ReviewTopics,
                                   C::Postpone, C::Dilute,   C::Advance,     C::MoveToBranch, C::MoveToCategory};
  for (const C row : kOwnRows)
    if (row == id) return true;
  // A command that CommandOperation maps to a branch operation qualifies without being listed
  // above, so a new one of that kind needs no change here.
  return CommandOperation(id).has_value();
}

// Starts from "enabled if a collection is open" and lets the case for the command narrow that.
// Each formula below includes CollectionOpen, directly or through full, so with no collection open
// every command comes out disabled, Close and Escape among them, and Run then does nothing.
TContentsCommandState ContentsCommandState(TContentsCommand id, const TContentsCommandContext& c) {
  TContentsCommandState s;
  s.Enabled = c.CollectionOpen;
  // The strict grade of access. The cases below use either this or the looser test "not
  // amReadOnly", and the two differ for a mode that is neither full nor read-only: there Learn
  // would be enabled and Delete would not.
  const bool full = c.CollectionOpen && c.Access == amFullAccess;
  switch (id) {
    // These keep the starting value, so an open collection is enough, even a read-only one.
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
      // The check mark follows the option as copied into the context; Run flips the option itself,
      // so the mark is right only after the state is asked for again.
      s.Checked = c.AutoScroll;
      break;
    case C::Sorted:
      s.Checked = c.Sorted;
      break;
    // These rewrite the branch's schedule or the element's status and texts.
    case C::Postpone:
    case C::Dilute:
    case C::Advance:
    case C::Spread:
    // ArrangeFolders tests the selection but not the access, so for the two folder commands this
    // rule is what holds them back without full access.
    case C::RegroupInFolders:
    case C::ArrangeInFolders:
    case C::Remember:
    case C::Forget:
    case C::DismissBranch:
    case C::Undismiss:
    case C::Done:
    case C::AddToDrill:
    case C::ResetHistory:
    case C::SetOrdinal:
    case C::SetDifficultyOrdinal:
    case C::SpreadOrdinals:
    case C::BlendOrdinals:
    case C::SetPositionOrdinal:
    case C::SetPendingOrdinal:
    case C::SetAFactor:
    case C::ModifyAFactor:
    case C::SetForgettingIndex:
    case C::DefaultForgettingIndex:
    case C::ImposeTemplate:
    case C::MakeItems:
    case C::MakeTopics:
    case C::SetTitle:
    // Statistics stands with the commands that rewrite, although it changes nothing itself:
    // ProcessBranch leaves at once without full access, whatever the operation.
    case C::Statistics:
    case C::DismissElement:
    case C::EditFirstQuestion:
    case C::EditAll:
      s.Enabled = full;
      break;
    // Learning writes repetitions: not in a read-only collection.
    case C::Learn:
    case C::LearnBranch:
    case C::ReviewAll:
    case C::ReviewTopics:
    // The report is a new file in the collection's folder; the search writes
    // its result subsets there.
    case C::SaveReport:
    case C::SearchBranch:
      s.Enabled = c.CollectionOpen && c.Access != amReadOnly;
      break;
    case C::Accept:
      // Depends on a choice being in progress and not on the access, so it also works in a
      // read-only collection.
      s.Enabled = c.CollectionOpen && c.ChoiceActive;
      break;
    // The site is written from the branch: reading is enough.
    case C::ExportHTML:
      // While the seam holds only its fallback there is no exporter to call, and the row stays
      // disabled.
      s.Enabled = c.CollectionOpen && !BranchHTMLExportSeam.IsFallback();
      break;
    // The mirror arranges nothing: the main window does it for both.
    case C::SplitWithContents:
    case C::SplitWithElement:
      // Since SplitWithContents is what opens a mirror, this also keeps a mirror from opening
      // another one.
      s.Enabled = full && !c.Mirror;
      break;
    case C::ModifyOrdinal:
      // Kept for its place in the menu, hidden; it changes nothing.
      s.Visible = false;
      s.Enabled = full;
      break;
    // They change the tree.
    case C::NewFolder:
    case C::AddItem:
    case C::AddTopic:
    case C::AddChild:
    case C::InsertElement:
    case C::Delete:
    case C::Rename:
    case C::MoveEmptyElements:
    case C::MoveToBranch:
    // The category wizard adds a root element to the tree.
    case C::NewCategory:
    case C::NewTasklist:
    case C::CreateCategory:
      s.Enabled = full;
      break;
    // The branch written to a file the user names, or copied into another
    // collection (which opens with the same access).
    case C::ExportText:
    case C::ExportLearning:
      // Keeps the starting value, so both exports work from a read-only collection, unlike
      // TransferBranch below.
      break;
    case C::TransferBranch:
      s.Enabled = c.CollectionOpen && c.Access != amReadOnly;
      break;
    // The branch written as a subset file into the collection's subsets
    // folder, then browsed or tested.
    case C::BrowseBranch:
    case C::BrowseChildren:
    case C::SaveAsSubset:
    case C::RandomTest:
      s.Enabled = c.CollectionOpen && c.Access != amReadOnly;
      break;
    // The category registry's records, the tree and the elements' templates.
    case C::ConvertToCategory:
    case C::SetCategoryRoot:
    case C::SetCategoryHook:
    case C::MoveToCategory:
    case C::ApplyTemplate:
    case C::ReplaceTemplate:
    case C::AddTemplate:
      s.Enabled = full;
      break;
    case C::Options:
      break;
  }
  // Over a browser's set the menu runs the operations, the learning rows and
  // the move to a branch; the rows that edit within the tree stay the tree's.
  if (c.BrowserOwner && !RunsOverBrowserSet(id)) s.Enabled = false;
  // The browser rule comes after the switch so that it has the last word, and it can only take
  // away. With BrowserOwner set, Postpone stays enabled under full access and stays disabled in a
  // read-only collection.
  return s;
}

// Gathers the window's fields and the program-wide access and level into one value. It is a
// snapshot: a later change of access or options is not seen in it, so it should be taken anew for
// each decision, as Run does.
TContentsCommandContext TContents::CommandContext() const {
  TContentsCommandContext c;
  c.Access = CollectionAccess;
  c.Level = UserLevel;
  c.CollectionOpen = db_.CollectionOpen;
  c.AutoScroll = Options.AutoScroll;
  c.Sorted = Options.Sorted;
  c.ChoiceActive = ChoiceActive;
  c.Mirror = mirror_;
  return c;
}

// The single way from a command to its handler. A disabled command is dropped silently, without a
// message. Several cases also test view_ or the selected element, because the rule looks at
// neither: without a window or a selection those commands do nothing.
void TContents::Run(TContentsCommand command) {
  // Shortcuts reach here even when the availability rule has disabled them
  // after the window last refreshed its actions.
  if (!ContentsCommandState(command, CommandContext()).Enabled) return;
  // Each case returns and there is no default, so a command added to the enumeration without a
  // handler fails to build.
  switch (command) {
    case C::ViewElement: ViewSelected(); return;
    case C::GoToParent: GoToParentClick(); return;
    case C::FirstChild: FirstChildClick(); return;
    case C::Collapse: CollapseClick(); return;
    case C::Find: {
      // Works on a copy that starts with the last text. Cancelling or clearing the box leaves
      // FindText as it was, so Find next still repeats the earlier search.
      std::string text = FindText;
      if (!MessageBoxSeam->InputQuery("Find", "Find in the tree:", text) || text.empty()) return;
      FindText = text;
      FindInView(FindText, soDown);
      return;
    }
    case C::FindNext:
      // Nothing searched yet: the text is asked for first, as Find does.
      if (FindText.empty()) {
        // Goes through Run again and so through the availability check for Find. If the user
        // enters "cat", Find stores it and searches; the next F3 finds FindText filled and
        // searches at once. If the user cancels, FindText stays empty and the next F3 asks again.
        Run(C::Find);
        return;
      }
      FindInView(FindText, soDown);
      return;
    case C::SearchBranch:
      if (view_ != nullptr && GetSelectedElement() != 0) view_->OpenBranchSearch();
      return;
    case C::ExportHTML:
      if (GetSelectedElement() != 0) BranchHTMLExportSeam->ExportBranch(db_, GetSelectedElement());
      return;
    case C::Font:
      if (view_ != nullptr) view_->ChooseFont();
      return;
    case C::AutoScroll:
      // Flipped before the message is chosen, so the text tells the new state. The option changes
      // even when there is no window to show it.
      Options.AutoScroll = !Options.AutoScroll;
      if (view_ != nullptr)
        view_->SetDataText(Options.AutoScroll ? "Auto-scroll on: the tree scrolls while the pointer nears its top or bottom edge"
                                              : "Auto-scroll off");
      return;
    case C::Sorted: SortedClick(); return;
    case C::Close:
      if (view_ != nullptr) view_->CloseWindow();
      return;
    case C::Escape: EscapeClick(); return;
    // Postpone and Dilute share one method; the flag alone asks for the dilution.
    case C::Postpone: PostponeBranch(false); return;
    case C::Dilute: PostponeBranch(true); return;
    case C::Advance: AdvanceTopics(); return;
    case C::Spread: SpreadBranch(); return;
    case C::DismissElement: DismissSelected(); return;
    // The last argument is regroup, the only difference between the two folder commands.
    // ArrangeFolders asks for a folder size between 5 and the children limit and suggests 0.7 of
    // that limit, but at least 5: a limit of 30 suggests 21, a limit of 6 gives 4.2, rounded to 4
    // and raised to 5. A branch with five descendants or fewer only gets a message.
    case C::ArrangeInFolders: ArrangeFolders(*this, db_, false); return;
    case C::RegroupInFolders: ArrangeFolders(*this, db_, true); return;
    case C::EditFirstQuestion: EditKey('Q'); return;
    case C::EditAll: EditKey('E'); return;
    // Two rows, one action: the context menu's row carries the shortcut and the process menu's row
    // has none, so the key serves both.
    case C::Learn:
    case C::LearnBranch: LearnSelected(3); return;
    case C::ReviewAll: LearnSelected(4); return;
    case C::ReviewTopics: LearnSelected(5); return;
    case C::SaveReport: SaveContentsReport(); return;
    case C::Accept: AcceptChoice(); return;
    case C::SplitWithContents:
      if (view_ != nullptr) view_->OpenMirror();
      return;
    case C::SplitWithElement:
      if (view_ != nullptr) view_->ArrangeForReview();
      return;
    // The element is added first and the result goes to AfterAdd together with its type. Both
    // calls must be given the same type; AddItem and AddTopic fix it, while this case and
    // InsertElement use the current NewElementType.
    case C::AddChild: AfterAdd(AddChildElement(-1, GetSelectedElement(), NewElementType), NewElementType); return;
    case C::AddItem: AfterAdd(AddChildElement(-1, GetSelectedElement(), etItem), etItem); return;
    case C::AddTopic: AfterAdd(AddChildElement(-1, GetSelectedElement(), etTopic), etTopic); return;
    case C::InsertElement: AfterAdd(InsertAtSelection(NewElementType), NewElementType); return;
    case C::NewFolder: NewFolder(); return;
    case C::Delete: DeleteSelection(); return;
    case C::Rename:
      // The window is given the node's position in tree_, not its element number.
      if (view_ != nullptr) view_->EditNode(tree_.IndexOf(SelectedNode()));
      return;
    case C::MoveEmptyElements: MoveEmptyElements(); return;
    case C::MoveToBranch: ChooseBranchTarget(); return;
    // The commands of this group differ only in the identifier passed on to RunProcessCommand,
    // which has to tell them apart.
    case C::Remember:
    case C::Forget:
    case C::DismissBranch:
    case C::Undismiss:
    case C::Done:
    case C::AddToDrill:
    case C::ResetHistory:
    case C::SetOrdinal:
    case C::SetDifficultyOrdinal:
    case C::SpreadOrdinals:
    case C::SetPositionOrdinal:
    case C::SetPendingOrdinal:
    case C::SetAFactor:
    case C::ModifyAFactor:
    case C::SetForgettingIndex:
    case C::DefaultForgettingIndex:
    case C::ImposeTemplate:
    case C::MakeItems:
    case C::MakeTopics:
    case C::SetTitle:
    case C::BlendOrdinals:
    case C::ModifyOrdinal:
    case C::Statistics: RunProcessCommand(command); return;
    // Two menu places for the same wizard; the flag is true only for a tasklist.
    case C::NewCategory:
    case C::CreateCategory:
      if (view_ != nullptr) view_->RunCategoryWizard(false);
      return;
    case C::NewTasklist:
      if (view_ != nullptr) view_->RunCategoryWizard(true);
      return;
    case C::ExportText:
      // The selection is read once and kept in root, so the element tested is the one exported.
      // With nothing selected, nothing happens.
      if (const int32_t root = GetSelectedElement(); root > 0) ElementExportsSeam->ExportBranchText(root);
      return;
    case C::ExportLearning:
      if (const int32_t root = GetSelectedElement(); root > 0) ElementExportsSeam->ExportLearningProcess(root);
      return;
    case C::TransferBranch:
      if (const int32_t root = GetSelectedElement(); root > 0) ElementExportsSeam->TransferBranch(root);
      return;
    // One method serves both: true limits the browsing to the children, false takes the whole
    // branch.
    case C::BrowseBranch: BrowseBranch(false); return;
    case C::BrowseChildren: BrowseBranch(true); return;
    case C::SaveAsSubset: SaveAsSubset(); return;
    case C::RandomTest: RandomTestBranch(); return;
    case C::ConvertToCategory:
      // The tree gets the focus back whatever came of the conversion, as no result is tested.
      ConvertToCategory(GetSelectedElement());
      if (view_ != nullptr) view_->FocusTree();
      return;
    case C::SetCategoryRoot: SetCategoryRoot(); return;
    case C::SetCategoryHook: SetCategoryHook(); return;
    case C::MoveToCategory: ChooseCategoryTarget(); return;
    // The three template commands share one chooser and differ in the operation passed.
    // ReplaceTemplate runs boMergeTemplate, in keeping with its hint rather than its name.
    // ImposeTemplate is not among them: it goes through RunProcessCommand above.
    case C::ApplyTemplate: ChooseBranchTemplate(boApplyTemplate); return;
    case C::ReplaceTemplate: ChooseBranchTemplate(boMergeTemplate); return;
    case C::AddTemplate: ChooseBranchTemplate(boAddTemplate); return;
    case C::Options:
      if (view_ != nullptr) view_->OpenOptions();
      return;
  }
}

}  // namespace kv
