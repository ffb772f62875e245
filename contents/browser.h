#pragma once
// The element browser's engine (TBrowser): a set of elements of one kind in
// a grid model, its caption, keeping the element window in step with the
// selected row, finding an element's row and saving the set as the last
// browser. The window (contents/ui) is a thin view over it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collection/contents_services.h"
#include "contents/branch_operations.h"
#include "contents/browser_commands.h"
#include "contents/browser_model.h"
#include "contents/browser_sort.h"
#include "registries/registry_window.h"

namespace kv {

class TDatabase;
struct TPostponeData;

enum class TTitleFind : uint8_t { Next, All };

// A text sought in the titles, with the find dialog's options (soDown,
// soMatchCase, soWholeWord). Text is in the collection's code page.
struct TTitleSearch {
  std::string Text;
  uint16_t Options = 1;  // soDown
};

// What the engine asks of its window. Rows are 0-based, as the model's.
class IBrowserView {
 public:
  virtual ~IBrowserView() = default;
  virtual int CurrentRow() = 0;  // -1: none
  virtual void SetCurrentRow(int row) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void FocusGrid() = 0;
  // The line at the foot of the window: what the last command found.
  virtual void SetStatus(const std::string& /*text*/) {}
  // Shows the element in the element window once the current event has
  // finished (ShowBrowserElement).
  virtual void PostShowElement(int32_t element) = 0;
  virtual void StandardLayout() = 0;
  virtual void CloseWindow() = 0;
  // Puts a line before the clipboard's text.
  virtual void PrefixClipboard(const std::string& line) = 0;
  // The subset browser on the file (this window when it is the subset
  // browser).
  virtual void BrowseSubsetFile(const std::string& fileName) = 0;
  // Mercy rescheduling of the elements, modal.
  virtual void ShowMercy(const std::vector<int32_t>& elements) = 0;
  // The find dialog over the titles: Next finds the following match, All
  // selects every match and browses them.
  virtual void OpenFindDialog(TTitleFind, const std::string&) {}
  virtual void CloseFindDialog() {}
  // The current element filter edited; false when cancelled.
  virtual bool AskFilter() { return false; }
  // The knowledge tree's process menu, acting on this browser, at the mouse.
  virtual bool HasProcessMenu() { return false; }
  virtual void PopupProcessMenu() {}
  // The postpone dialog, modal, over the settings.
  virtual void ShowPostpone(const TPostponeData&) {}
  // Opens the registry window of the kind in link mode for the request; the
  // member the user accepts comes back, later, to TBrowser::MemberAccepted.
  virtual bool RequestMember(TRegistryKind, const TLinkRequest&) { return false; }
};

enum class TSubsetOperation : uint8_t { Add, Subtract, Intersect, Intersperse };

// The subset files the browser keeps in the collection's subsets folder.
inline constexpr const char* LastBrowserFile = "last_browser.sub";
inline constexpr const char* PreviousBrowserFile = "prev_browser.sub";

class TBrowser final : public IElementChoiceCaller {
 public:
  TBrowser(TDatabase& db, TBrowserKind kind, const TBrowserColumns& columns);
  // A move of the set still waiting for its target in the tree is withdrawn.
  ~TBrowser();
  TBrowser(const TBrowser&) = delete;
  TBrowser& operator=(const TBrowser&) = delete;

  TBrowserModel& Model() { return model_; }
  TDatabase& Database() { return db_; }
  void SetView(IBrowserView* view) { view_ = view; }

  TBrowserKind Kind;
  TBrowserParameters Parameters;
  bool Filling = false;  // building the set, or showing a row's element
  bool Synch = false;    // the element window follows the selected row
  int32_t BranchRoot = 0;
  // Mouse moves with the left button down since the last button press in
  // the grid: a header click after 5 or more ends a column drag.
  int32_t DragMoves = 0;

  // Builds the set of the browser's kind from the parameters; any old set
  // goes.
  void FillOut(const TBrowserParameters& parameters);
  // Builds the set and shows it: caption, the element window's element
  // found in it, the set saved as the last browser, the grid refreshed; the
  // element window follows the selection from now on.
  void Open(const TBrowserParameters& parameters);
  std::string Title();
  void UpdateCaption();
  int32_t ElementCount() const { return model_.ElementCount(); }
  // 1-based rows; 0 beyond the set.
  int32_t ElementAtRow(int32_t row) const { return model_.ElementAtRow(row); }

  // Forgets every row read; shows the current row's element when the
  // element window shows another.
  void RefreshGrid();
  // Selects the element's row; false when the set lacks it (reported with
  // report).
  bool LocateElement(int32_t element, bool report);
  bool LocateShownElement(bool report);
  // A row was selected (0-based).
  void RowSelected(int row);
  void ShowRowElement(int row, bool force);
  // The element window shows the element (posted by ShowRowElement).
  void ShowBrowserElement(int32_t element);
  // "&View": the current row's element in the element window, brought up.
  void GoToSelected();
  // "&Random review": another row whose element is not deleted.
  void RandomReview();
  // The set as last_browser.sub (the one before as prev_browser.sub), and as
  // the file of its kind where there is one.
  void SaveLastBrowser();

  TBrowserCommandContext CommandContext() const;
  // Carries out a command of the window's table (menu, tool bar, grid key);
  // one that is not available now does nothing.
  void Run(TBrowserCommand command);
  // Del: the current row's element, unless deleted already, is deleted
  // through the element window and its row read again.
  void DeleteSelected();
  // The set, saved as the operation's first operand, combined with a
  // subset file the user picks into "results.sub", which is then browsed.
  void CombineWithSubsetFile(TSubsetOperation operation);
  // The set to mercy rescheduling.
  void Spread();
  // A command of the process menu over the set (browser_operations.cpp).
  void RunProcessCommand(TContentsCommand command);
  // The operation over the whole set, after its parameters and the
  // confirmation; full access only.
  void ProcessBrowserElements(TContentsCommand command, TBranchOperation operation);
  // The set moved under the target (each element its last child), given
  // the category when it is not 0; the tree then selects the target.
  void MoveBrowserElements(int32_t target, int32_t category);
  // A member the browser asked a registry window for: a template runs the
  // template operation waiting for it over the set, a category takes the
  // set into its branch.
  void MemberAccepted(TRegistryKind kind, const TLinkRequest& request, int32_t member);
  // "To a &branch" and "&Branch": the element is chosen in the knowledge
  // tree.
  void ElementChosen(const TElementChoice& choice, int32_t element) override;

  // Sorts the set by the key, largest first. Column 0 is a menu command;
  // any other is the grid column position whose header was clicked, and
  // its direction flag in BrowserColumns lists the smallest first every
  // second click. Every row is unselected and row 1 selected.
  void SortBy(int column, TBrowserSortKey key);
  // A click on the header of the grid column position: sorts by the key its
  // header names; column 0 and headers without a key do not sort.
  void SortByColumn(int column, const std::string& header);
  // Shuffles the set; row 1 is selected. The marks stay on their rows.
  void Randomize();

  // --- Selection marks (browser_selection.cpp); rows are 1-based ---
  // "-" and "+" swap, other marks stay; with advance the next row becomes
  // current.
  void ToggleRow(int32_t row, bool advance);
  void SelectAll(bool selected);
  void InvertSelection();
  // Rows first..last ("Select browser range") or the rows whose element
  // lies in first..last ("Select element range") get the mark.
  void MarkRows(int32_t first, int32_t last, bool selected);
  void MarkElements(int32_t first, int32_t last, bool selected);
  // Asks the range, then marks; Cancel changes nothing.
  void AskMarkRows(bool selected);
  void AskMarkElements(bool selected);
  // The rows of the elements of a subset file: unselected (Subtract), or
  // the only ones left selected (Intersect). False on a failure (reported).
  bool UnselectWithSubsetFile(const std::string& file, bool intersect);
  // Asks for the file in the subsets folder, then UnselectWithSubsetFile.
  void AskUnselectWithSubsetFile(bool intersect);
  // The elements of the rows marked "+", in row order.
  std::vector<int32_t> SelectedElements() const;
  // Writes the selected rows' elements, or the whole set, to the file
  // (replaced whole); false on a failure (reported).
  bool SaveSelection(const std::string& file, bool all);
  // Asks for the file name (and to overwrite), then SaveSelection.
  void AskSaveSelection(bool all);

  // --- Title search (browser_find.cpp) ---
  // The search run last; its direction stays for F3.
  TTitleSearch LastSearch;
  // The search the commands offer and F3 runs: the program's search text
  // (in the collection's code page) with its case and whole-word options.
  TTitleSearch CurrentSearch() const;
  // The next row whose title holds the text, from the row after (or before)
  // the current one; false when none did (reported).
  bool FindNext(const TTitleSearch& search);
  // Marks every row whose title holds the text and browses the selected
  // rows.
  void FindAll(const TTitleSearch& search);

  // --- Child browsers (browser_child.cpp) ---
  // Writes the child's elements to the file; every mark becomes "-". False
  // when nothing was written: no element fits the child (reported, and an
  // older file of that name is removed) or a failure (reported).
  bool GenerateChildFile(const std::string& file, TBrowserKind childKind);
  // Refuses a child that would add nothing (reported), else generates
  // last_child.sub and browses it.
  void OpenChildBrowser(TBrowserKind childKind);
  // "&Branch": the knowledge tree waits for the branch; accepted, it is
  // the branch root, the tree closes and the child of the set's elements
  // within that branch is browsed.
  void ChooseBranchChild();
  void SelectBranchChild(int32_t element);
  // A subset file of the subsets folder is deleted after a question.
  void DeleteSubsetFile();

  // --- Queues and whole-set commands (browser_set_commands.cpp) ---
  // The set becomes the pending queue (after a question); a failed write
  // leaves the queue as it was.
  void SavePending();
  // The set becomes the final drill queue, kept in this order.
  void SaveDrill();
  // The repetition histories of the set, graphed.
  void ShowRepetitionsGraph();
  // The set's element numbers in its order; empty without a set.
  std::vector<int32_t> SetElements() const;
  // The set is learned (3), reviewed (4) or its topics reviewed (5) in the
  // element window; the browser closes once that started.
  void LearnBrowserElements(uint8_t mode);
  // Questions and answers of every element of the set change places;
  // the number of elements swapped.
  int32_t SwapQuestionsAndAnswers();
  // A random test (or random learning) over a copy of the set.
  void RandomTest(bool learning);
  // The postpone dialog over the set (diluting or not).
  void PostponeBrowserElements(bool dilute);
  void LearnSet() { LearnBrowserElements(3); }
  void ReviewSet() { LearnBrowserElements(4); }
  void ReviewSetTopics() { LearnBrowserElements(5); }
  void PostponeSet() { PostponeBrowserElements(false); }
  void DiluteSet() { PostponeBrowserElements(true); }
  // Topic advancement over the set's topics, after the interval range.
  void AdvanceBrowserTopics();
  // The set's repetitions scheduled for today.
  void SaveRepetitions();
  // The subsets folder (made when missing) + name.
  std::string SubsetPath(const std::string& name) const;

 private:
  // After the set's order changed: every row read again, row 1 selected.
  void ShowFirstRow();
  // A, E, Q: edited in the element window, which is brought up.
  void EditKey(char key);

  // Writes the set to the subsets folder; the path, "" on a failure.
  std::string SaveSetAs(const std::string& name);
  // Writes the set as the queue's file and reopens the queue from it; in the
  // browser of kind showingQueue the queue's changes while it was open are
  // kept (browser_set_commands.cpp). False when the write failed.
  bool SaveSetAsQueue(std::unique_ptr<TQueue>& queue, const char* file, TBrowserKind showingQueue);

  TDatabase& db_;
  TBrowserModel model_;
  IBrowserView* view_ = nullptr;
  // The template command waiting for its template.
  TContentsCommand pendingTemplateCommand_ = TContentsCommand::ApplyTemplate;
};

}  // namespace kv
