// Child browsers: the part of the set that passes a test of a browser kind,
// written to last_child.sub and shown in the subset browser.
#include <array>
#include <filesystem>
#include <unordered_set>

#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/element_state.h"
#include "contents/browser.h"
#include "contents/element_filter.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"

namespace kv {

namespace {

// What a row of element e contributes to a child of the kind; 0 for
// nothing.
int32_t ChildContribution(TDatabase& db, TBrowserKind kind, int32_t element, TRowMark mark, int32_t branchRoot) {
  const TItemInfo info = db.GetItemInfo(element);
  switch (kind) {
    case bkPending: return info.Status == esPending ? element : 0;
    case bkOutstandingDays: return db.IsOutstanding(element) ? element : 0;
    case bkTopics: return info.ElementType == etTopic ? element : 0;
    case bkItems: return info.ElementType == etItem ? element : 0;
    case bkChild6: return db.IsUnlinkedArticle(element) ? element : 0;
    case bkChild7: return db.GetReference(element);
    case bkTasks: return info.ElementType == etTask ? element : 0;
    case bkChild9: return element == branchRoot || db.IsDescendant(element, branchRoot) ? element : 0;
    case bkDismissed: return info.Status == esDismissed ? element : 0;
    case bkMemorized: return info.Status == esMemorized ? element : 0;
    case bkFiltered: return ElementMatchesFilter(info, CurrentFilter, false, db.DataRecord.DefaultForgettingIndex) ? element : 0;
    case bkSubset: return mark == TRowMark::Selected ? element : 0;
    case bkElements:
    case bkFinalDrill:
    case bkLeeches:
    case bkSemiLeeches:
    case bkElementRange:
    case bkHistory:
    case bkNone: return element;
  }
  return 0;
}

// Why a child of the kind could add nothing to a browser of the kind: all
// its elements pass the child's test already, or none can.
struct TChildRefusal {
  TBrowserKind Child;
  const char* All;  // when the browser is of the child's own kind
  std::array<TBrowserKind, 6> NoneIn;  // padded with bkNone
  const char* None;
};

const TChildRefusal kRefusals[] = {
    {bkChild7, "All elements are sources", {bkNone, bkNone, bkNone, bkNone, bkNone, bkNone}, ""},
    {bkChild6, "All elements are articles", {bkItems, bkNone, bkNone, bkNone, bkNone, bkNone},
     "No articles in an item browser"},
    {bkMemorized, "All elements are memorized", {bkPending, bkDismissed, bkNone, bkNone, bkNone, bkNone},
     "No memorized elements"},
    {bkPending,
     "All elements are pending",
     {bkFinalDrill, bkOutstandingDays, bkDismissed, bkMemorized, bkLeeches, bkSemiLeeches},
     "No pending elements"},
    {bkDismissed,
     "All elements are dismissed",
     {bkPending, bkFinalDrill, bkOutstandingDays, bkMemorized, bkLeeches, bkSemiLeeches},
     "No dismissed elements"},
    {bkItems, "All elements are items", {bkTopics, bkTasks, bkNone, bkNone, bkNone, bkNone},
     "No items in non-item browser"},
    {bkTopics, "All elements are topics", {bkItems, bkTasks, bkNone, bkNone, bkNone, bkNone},
     "No topics in non-topic browser"},
    {bkTasks, "All elements are tasks", {bkTopics, bkItems, bkNone, bkNone, bkNone, bkNone},
     "No tasks in non-task browser"},
};

// The refusal of a child that could add nothing; nullptr when it is worth
// generating.
const char* ChildRefusal(TBrowserKind browser, TBrowserKind child) {
  // Every element of these is memorized.
  if (child == bkMemorized && (browser == bkFinalDrill || browser == bkOutstandingDays || browser == bkLeeches ||
                               browser == bkSemiLeeches))
    return "All elements are memorized";
  for (const TChildRefusal& r : kRefusals) {
    if (r.Child != child) continue;
    if (browser == child) return r.All;
    for (const TBrowserKind k : r.NoneIn)
      if (k != bkNone && k == browser) return r.None;
  }
  return nullptr;
}

}  // namespace

bool TBrowser::GenerateChildFile(const std::string& file, TBrowserKind childKind) {
  if (model_.Items() == nullptr) return false;
  try {
    const int32_t count = ElementCount();
    TProgressBox progress(false);
    progress.Start("Generating child browser", count);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    TQueue child("", false);
    std::unordered_set<int32_t> taken;
    const int32_t elements = db_.GetElementCount();
    bool cancelled = false;
    for (int32_t row = 1; row <= count; ++row) {
      if (row % 200 == 0) {
        progress.ShowDone(row);
        progress.SetCounter("Found", child.Count());
        if ((cancelled = progress.Break())) break;
      }
      const int32_t element = ElementAtRow(row);
      if (element < 1 || element > elements || db_.IsDeleted(element)) continue;
      const int32_t contributed = ChildContribution(db_, childKind, element, model_.Mark(row - 1), BranchRoot);
      if (contributed > 0 && taken.insert(contributed).second) child.SetItem(child.Count() + 1, contributed);
    }
    model_.SetAllMarks(TRowMark::Unselected);
    // A cancelled scan still writes what it found. Nothing found leaves no
    // file: one left by an earlier child must not be browsed as this one.
    if (child.Count() == 0) {
      std::error_code ec;
      std::filesystem::remove(file, ec);
      if (!cancelled) ShowInformation("No elements found");
      return false;
    }
    return child.SaveToFile(file);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot generate child file " + file, e);
    return false;
  }
}

void TBrowser::OpenChildBrowser(TBrowserKind childKind) {
  if (model_.Items() == nullptr || view_ == nullptr) return;
  if (const char* refusal = ChildRefusal(Kind, childKind)) {
    ShowInformation(refusal);
    return;
  }
  if (childKind == bkFiltered && !view_->AskFilter()) return;
  const std::string file = SubsetPath("last_child.sub");
  if (GenerateChildFile(file, childKind)) view_->BrowseSubsetFile(file);
}

void TBrowser::ChooseBranchChild() {
  if (model_.Items() == nullptr) return;
  TElementChoice choice;
  choice.Kind = TElementChoiceKind::BranchChild;
  choice.Caller = this;
  ContentsSeam->StartElementChoice(choice);
}

void TBrowser::SelectBranchChild(int32_t element) {
  try {
    BranchRoot = element;
    ContentsSeam->CloseContents();
    OpenChildBrowser(bkChild9);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot select a new branch child", e);
  }
}

void TBrowser::DeleteSubsetFile() {
  const std::string file = BrowseForSubsetFile();
  if (file.empty() || AskYesNo("Delete File?\r\n" + file) != mrYes) return;
  std::error_code ec;
  if (!std::filesystem::remove(file, ec)) ShowError("Cannot delete " + file);
}

}  // namespace kv
