// Learning sources: the serving order of outstanding learning, the pending
// queue, the final drill, subset and branch learning and random elements.
#include "collection/learning_queue.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include "collection/collection_view.h"
#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/subset_date.h"
#include "collection/element_sets.h"
#include "collection/file_guard.h"
#include "collection/scheduling_services.h"
#include "foundation/clock.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "foundation/rounding.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"

namespace kv {

// Decides which element is learned next and keeps the queues behind that decision. The main order
// goes through three stages: outstanding work, then the pending queue, then the final drill, with
// the stage itself held by the element window and not here. Subset and branch learning run beside
// it on two queues in the shared SubsetLearning record, filled by splitting a set into due
// repetitions and new elements. A session has to be ended before another is begun, because ending
// it frees those queues and clears the record. The serving calls only look at the head of a queue,
// so an element stays there until it is removed or requeued.
bool RandomizeDrill = true;

namespace {
// A queue that was never created counts as empty, so callers need no separate null test.
bool Empty(const std::unique_ptr<TQueue>& q) { return !q || q->Count() == 0; }
}  // namespace

// ---- the learning order ------------------------------------------------------------------

int32_t TDatabase::GetNextToLearn() {
  IElementWindowServices& w = *ElementWindowSeam;
  // The head of a queue when it has the status the queue serves; anything
  // else there is reported, taken out and the next one is looked at. 0 once
  // the queue is empty.
  auto firstServable = [this](std::unique_ptr<TQueue>& queue, uint8_t served, const char* queueName) -> int32_t {
    while (!Empty(queue)) {
      const int32_t e = queue->PeekFirst();
      // A number outside 1..count is treated as deleted, so no record is read for it.
      const uint8_t status = e > 0 && e <= GetElementCount() ? ReadItemInfo(e).Status : uint8_t{esDeleted};
      if (status == served) return e;
      ReportDamageMet(std::string(status == esDeleted ? "Deleted" : StatusName(status)) + " item in the " + queueName +
                "\r\n" + ElementCaption(e) + "\r\nRun File > Repair collection (Ctrl+F12)");
      // Taking the bad entry out is what lets the loop move on; otherwise the same head would be
      // met again.
      queue->Remove(e);
    }
    return 0;
  };
  if (w.LearningStage() == lsOutstanding && GetOutstandingCount(false) > 0) {
    const int32_t e = GetNextOutstanding();
    if (e > 0) return e;
    // The counts promised work that no chain holds: recount and go on.
    CountOutstanding(OutstandingItems, OutstandingTopics);
  }
  if (!Empty(PendingQueue)) {
    if (w.LearningStage() == lsOutstanding) {
      const int answer = EnterPendingRepetitions();
      if (answer == mrCancel) return 0;
      if (answer == mrYes) w.SetLearningStage(lsPending);
    }
    if (w.LearningStage() == lsPending) {
      if (const int32_t e = firstServable(PendingQueue, esPending, "pending queue")) return e;
    }
  }
  // Mode 3 is subset learning, which draws on its own queue, so the state of the pending queue
  // says nothing there.
  if (w.LearningMode() != 3 && Empty(PendingQueue)) CheckPendingLeftOut();
  if (w.LearningStage() != lsFinalDrill && BeginFinalDrill()) w.SetLearningStage(lsFinalDrill);
  // BeginFinalDrill sets the stage to none before it can refuse, so an empty or declined drill
  // ends here with 0.
  if (w.LearningStage() != lsFinalDrill) return 0;
  return firstServable(FinalDrillQueue, esMemorized, "final drill");
}

// Looks for elements whose status is pending but which the queue does not hold. It marks the
// queued numbers in a bitmap, then reads the element records in blocks and compares. It reports
// the total and the first one found, and changes nothing.
void TDatabase::CheckPendingLeftOut() {
  // The flag is set before the work starts, so a scan that fails is not repeated at each later
  // request for an element.
  if (std::exchange(pendingLeftOutChecked_, true)) return;
  try {
    const int32_t count = GetElementCount();
    std::vector<bool> queued(static_cast<size_t>(count) + 1);
    if (PendingQueue)
      for (int32_t i = 1; i <= PendingQueue->Count(); ++i)
        if (const int32_t e = PendingQueue->GetItem(i); e >= 1 && e <= count) queued[e] = true;
    TElementInfoGuard guard(*this);
    constexpr int32_t Block = 4096;
    std::vector<TItemInfo> records(Block);
    int64_t left = 0;
    int32_t first = 0;
    // The root stands outside the queue.
    for (int32_t from = 2; from <= count; from += Block) {
      // The last block is cut to what remains. With 5000 elements the first block covers 2 to 4097
      // and the second, starting at 4098, has 903 records.
      const int32_t n = std::min(Block, count - from + 1);
      // Records are counted from 0 and elements from 1, so element 2 is read from position 1.
      ElementInfoFile.ReadRange(from - 1, n, records.data());
      for (int32_t i = 0; i < n; ++i)
        if (records[i].Status == esPending && !queued[from + i]) {
          ++left;
          if (first == 0) first = from + i;
        }
    }
    if (left)
      ReportDamageMet(Num(left) + " pending elements are not in the pending queue (info\\intact.dat): they would " +
                      "never be learned\r\nThe first: " + ElementCaption(first) + "\r\n" + RunRepairLine);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot check the pending queue", e);
  }
}

// Counts queue entries without looking at their status, so true does not guarantee an element:
// GetNextToLearn may still drop stale entries and return 0.
bool TDatabase::HasLearningToDo() {
  return GetOutstandingCount(false) > 0 || !Empty(FinalDrillQueue) || !Empty(PendingQueue);
}

// Returns mrNo when there is nothing new to enter and also after an error, so callers see mrCancel
// only when the user chose it. The queue examined is the subset's own in mode 3 and the pending
// queue otherwise.
int TDatabase::EnterPendingRepetitions() {
  try {
    const bool subset = ElementWindowSeam->LearningMode() == 3;
    if (subset ? !SubsetLearning.NewQueue || SubsetLearning.NewQueue->Count() == 0 : Empty(PendingQueue)) return mrNo;
    std::string extra;
    if (subset)
      extra = SubsetLearning.BranchRoot != 0 ? "\r\nBranch: " + GetTitleText(SubsetLearning.BranchRoot)
                                             : "\r\nSubset: " + SubsetLearning.Title;
    // With fewer than 100 memorized elements the new material is entered without a question.
    if (DataRecord.MemorizedElements >= 100) return AskYesNoCancel(ShellSeam->TranslatedText(39) + extra);
    return mrYes;
  } catch (const std::exception&) {
    ShowError("Error on entering pending repetitions");
    return mrNo;
  }
}

bool TDatabase::BeginFinalDrill() {
  // The stage is cleared first, so each refusal below leaves it at none; only success sets it to
  // the final drill.
  ElementWindowSeam->SetLearningStage(lsNone);
  if (Empty(FinalDrillQueue)) return false;
  if (UserLevel != ulBeginner && DataRecord.MemorizedElements > 100 &&
      AskYesNoCancel(ShellSeam->TranslatedText(40)) != mrYes)
    return false;
  ElementWindowSeam->SetLearningStage(lsFinalDrill);
  // The shuffle is done once while the flag stays set; entering the drill again keeps the order
  // already being worked through.
  if (RandomizeDrill && !DrillRandomized) {
    FinalDrillQueue->Shuffle();
    FinalDrillQueue->SaveIfAuto();
    DrillRandomized = true;
  }
  return true;
}

// ---- the pending queue --------------------------------------------------------------------

int32_t TDatabase::GetNextPendingElement(int32_t element) {
  try {
    if (Empty(PendingQueue)) return 0;
    // An element that is not pending, or is pending but not queued, gives position 0, and browsing
    // then starts at the first entry.
    const int32_t position = IsPending(element) ? PendingQueue->IndexOf(element) : 0;
    if (position == 0) return PendingQueue->GetItem(1);
    return PendingQueue->GetItem(position + 1);
  } catch (const std::exception&) {
    ShowError("Cannot get next pending element");
    return 0;
  }
}

int32_t TDatabase::GetPrevPendingElement(int32_t element) {
  try {
    if (Empty(PendingQueue)) return 0;
    // Stepping back from an element outside the queue starts at the last entry, the mirror of
    // GetNextPendingElement. From the first entry the result is 0.
    if (!IsPending(element)) return PendingQueue->GetItem(PendingQueue->Count());
    const int32_t position = PendingQueue->IndexOf(element);
    return position > 1 ? PendingQueue->GetItem(position - 1) : 0;
  } catch (const std::exception&) {
    ShowError("Cannot get next pending element");
    return 0;
  }
}

// Rebuilds the queue in the order of the knowledge tree, walking it from element 1 and collecting
// the pending elements.
void TDatabase::SortPendingQueue(bool ask) {
  if (ask && AskYesNo("Are you sure you want to overwrite the pending queue?") != mrYes) return;
  if (!PendingQueue) return;
  try {
    ShellSeam->CloseBrowsers();
    TProgressBox box(false);
    box.Start("Sorting pending queue by Contents", PendingQueue->Count());
    TContentsGuard contents(*this);
    TElementInfoGuard info(*this);
    const int32_t count = GetElementCount();
    // The new order is built in memory and the queue file replaced once; a
    // failure on the way leaves the old queue as it was.
    std::vector<bool> seen(static_cast<size_t>(count) + 1, false);
    std::vector<int32_t> order;
    for (int32_t e = 1; e > 0 && e <= count; e = GetNextInTree(e)) {
      // Meeting an element twice means the links form a loop, and the walk would not end. What was
      // collected so far is kept, and the pass over the old queue adds the rest.
      if (seen[e]) {
        ShowError("Circular links in the knowledge hierarchy! Use Recover");
        break;
      }
      seen[e] = true;
      if (ReadItemInfo(e).Status == esPending) {
        order.push_back(e);
        box.ShowDone(static_cast<int64_t>(order.size()));
      }
    }
    // Pending elements the walk did not reach keep their old order after the
    // sorted ones, so that none is lost from the queue.
    std::vector<bool> added(static_cast<size_t>(count) + 1, false);
    for (int32_t e : order) added[e] = true;
    for (int32_t i = 1; i <= PendingQueue->Count(); ++i) {
      const int32_t e = PendingQueue->GetItem(i);
      // Also filters the old queue: duplicates, numbers out of range and elements no longer
      // pending are left out. If the queue is 7, 3, 9 and the walk reached only 3 and 9, the new
      // order is 3, 9, 7.
      if (e >= 1 && e <= count && !added[e] && ReadItemInfo(e).Status == esPending) {
        added[e] = true;
        order.push_back(e);
      }
    }
    PendingQueue->Clear();
    for (size_t i = 0; i < order.size(); ++i) PendingQueue->SetItem(static_cast<int32_t>(i + 1), order[i]);
    PendingQueue->SaveIfAuto();
    ShowInformation("Sorting completed");
  } catch (const std::exception&) {
    ShowError("Cannot generate pending queue");
  }
}

// ---- the final drill ----------------------------------------------------------------------

void TDatabase::InspectFinalDrill() {
  if (CollectionAccess == amReadOnly) return;
  try {
    namespace fs = std::filesystem;
    const std::string path = CollectionFile("info\\drill.dat");
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || size == 0) return;
    const std::string first = "Warning! Final drill in " + CollectionName + " is ";
    const std::string second = "Kelvandor will now delete the final drill queue";
    const bool translated = ShellSeam->TranslationInUse();
    // At four bytes an item, 2000 bytes are 500 items. A larger file is cut whatever its age,
    // while one up to this size is cut only when older than 3 days.
    if (size <= 2000) {
      const auto changed = fs::last_write_time(path, ec);
      if (ec) return;
      const double ageDays =
          std::chrono::duration<double>(fs::file_time_type::clock::now() - changed).count() / 86400.0;
      if (ageDays <= 3) return;
      // The condition governs only the message; the drill is cut either way. An age of 3.6 days is
      // shown as 4.
      if (!translated && DataRecord.MemorizedElements > 200)
        ShowInformation(first + Num(RoundHalfEven(ageDays)) + " days old!\r\n" + second);
      CutDrills();
    } else {
      if (!translated && DataRecord.MemorizedElements > 150)
        ShowInformation(first + Num(static_cast<int64_t>(size / 4)) + " items long!\r\n" + second);
      CutDrills();
    }
  } catch (const std::exception&) {
    ShowError("Error inspecting final drill validity");
  }
}

void TDatabase::CutDrills() {
  if (!FinalDrillQueue) {
    ReportBug("Drill=nil at CutDrills");
    return;
  }
  try {
    const std::string path = CollectionFile("info\\drill.dat");
    // The old queue object is released before its file is removed, and a new one is then opened on
    // the same path.
    FinalDrillQueue.reset();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    FinalDrillQueue = std::make_unique<TQueue>(path, true);
    SchedulingServicesSeam->UpdateStatistics();
  } catch (const std::exception&) {
    ShowError("Cannot delete drill file");
  }
}

// ---- subset and branch learning --------------------------------------------------------------

bool TDatabase::IsSubsetLearning() const {
  return SubsetLearning.RepetitionQueue != nullptr && SubsetLearning.NewQueue != nullptr;
}

// Sorts the elements of a set into new and due ones; those that are neither are skipped. The due
// ones are also counted by type, and LeaveRepetitionQueue later lowers the same counters.
void TDatabase::SplitSubsetForLearning(TQueue& set, TQueue& fresh, TQueue& keys, TQueue& repetitions) {
  TElementInfoGuard info(*this);
  const uint8_t mode = SubsetLearning.LearningMode;
  const int32_t today = GetToday();
  const int32_t count = GetElementCount();
  for (int32_t i = 1; i <= set.Count(); ++i) {
    const int32_t e = set.GetItem(i);
    if (e < 1 || e > count) continue;
    const TItemInfo r = ReadItemInfo(e);
    if (r.Status == esPending) {
      fresh.Add(e, true);
      // One key is added for each new element, so both queues stay the same length. Positions 2
      // and 5 become -2 and -5, which gives the element nearer the front of the pending queue the
      // larger key.
      keys.Add(PendingQueue ? -PendingQueue->IndexOf(e) : 0, true);
    } else if (r.Status == esMemorized) {
      bool due;
      // Modes 4 and 5 review ahead of schedule: whatever was not repeated today is due. Otherwise
      // the interval must have run out, so a last repetition on day 100 with interval 7 is due
      // from day 107.
      if (mode == 4 || mode == 5)
        due = r.LastRepetition != today;
      else
        due = int32_t{r.LastRepetition} + r.Interval <= today;
      // Mode 5 leaves items out of the repetitions, but pending items still enter as new elements.
      if (mode == 5 && r.ElementType == etItem) due = false;
      if (due) {
        repetitions.Add(e, true);
        if (r.ElementType == etItem)
          ++SubsetLearning.RepItemCounter;
        else
          ++SubsetLearning.RepOtherCounter;
      }
    }
  }
  if (fresh.Count() > 1) fresh.SortQueue(keys);
}

namespace {
// Splits a set into new queues of SubsetLearning; false when nothing is due.
bool StartFromSet(TDatabase& db, TQueue& set) {
  // SubsetLearning owns these through plain pointers that only EndSubsetLearning deletes, so the
  // previous session must be ended before this point.
  SubsetLearning.RepetitionQueue = new TQueue("", false);
  SubsetLearning.NewQueue = new TQueue("", false);
  TQueue keys("", false);
  db.SplitSubsetForLearning(set, *SubsetLearning.NewQueue, keys, *SubsetLearning.RepetitionQueue);
  if (SubsetLearning.RepetitionQueue->Count() + SubsetLearning.NewQueue->Count() == 0) {
    ElementWindowSeam->ReportNothingToLearn();
    // Ending the session here removes the two empty queues, so IsSubsetLearning does not report a
    // session with no work.
    db.EndSubsetLearning();
    return false;
  }
  SchedulingServicesSeam->UpdateStatistics();
  return true;
}
}  // namespace

bool TDatabase::BeginSubsetLearning(uint8_t mode, const std::string& title, const std::string& subsetFile) {
  try {
    // Must come before the fields are filled, since ending a session clears most of them.
    EndSubsetLearning();
    SubsetLearning.LearningMode = mode;
    SubsetLearning.SubsetFileName = subsetFile;
    SubsetLearning.Title = title;
    SubsetLearning.Date = SubsetDateText(DayToDate(GetToday()));
    SubsetLearning.BranchRoot = 0;
    // Read once; the subset file itself is not rewritten.
    TQueue set(subsetFile, false);
    return StartFromSet(*this, set);
  } catch (const std::exception&) {
    ShowError("Error collecting subset elements");
    return false;
  }
}

bool TDatabase::BeginBranchLearning(int32_t root) {
  try {
    // The mode of the review stays with the branch, so that a suspended
    // review can be resumed in it.
    const uint8_t mode = SubsetLearning.LearningMode != 0 ? SubsetLearning.LearningMode : 3;
    EndSubsetLearning();
    SubsetLearning.LearningMode = mode;
    SubsetLearning.BranchRoot = root;
    SubsetLearning.Title = GetTitleText(root).substr(0, 60);
    SubsetLearning.Date = SubsetDateText(DayToDate(GetToday()));
    // EndSubsetLearning does not touch the file name, so a name left from an earlier subset has to
    // be cleared here.
    SubsetLearning.SubsetFileName.clear();
    TQueue set("", false);
    CollectDescendants(root, set);
    return StartFromSet(*this, set);
  } catch (const std::exception&) {
    ShowError("Error collecting branch elements");
    return false;
  }
}

int32_t TDatabase::GetNextSubsetRepetition() {
  try {
    // Without queues the session is started again from what the record still holds; a nonzero
    // BranchRoot selects a branch, zero a subset file.
    if (!IsSubsetLearning()) {
      const bool ok =
          SubsetLearning.BranchRoot != 0
              ? BeginBranchLearning(SubsetLearning.BranchRoot)
              : BeginSubsetLearning(SubsetLearning.LearningMode, SubsetLearning.Title, SubsetLearning.SubsetFileName);
      if (!ok) return 0;
    }
    if (SubsetLearning.RepetitionQueue->Count() > 0) return SubsetLearning.RepetitionQueue->PeekFirst();
    IElementWindowServices& w = *ElementWindowSeam;
    if (SubsetLearning.NewQueue->Count() > 0 && w.LearningStage() == lsOutstanding) {
      const int answer = EnterPendingRepetitions();
      // No and Cancel both stop here, because a subset has no later stage to go on to. The session
      // is kept, so the question can come up again.
      if (answer != mrYes) return 0;
      w.SetLearningStage(lsPending);
    }
    if (SubsetLearning.NewQueue->Count() > 0 && w.LearningStage() == lsPending)
      return SubsetLearning.NewQueue->PeekFirst();
    ShowInformation("No more repetitions in the subset\r\nSubset: " + SubsetLearning.Title);
    // Comes after the message, which still needs the title that this call clears.
    EndSubsetLearning();
    return 0;
  } catch (const std::exception&) {
    ShowError("Error getting next subset repetition");
    return 0;
  }
}

void TDatabase::ClearRandomTest() {
  try {
    LearningSet.reset();
    SchedulingServicesSeam->UpdateStatistics();
  } catch (const std::exception&) {
    ShowError("Cannot clean the random test");
  }
}

// Can be called with no session running, since deleting a null pointer does nothing. The record is
// reset along with the queues, except for the subset file name.
void TDatabase::EndSubsetLearning() {
  try {
    ClearRandomTest();
    const bool hadNew = SubsetLearning.NewQueue != nullptr;
    delete SubsetLearning.RepetitionQueue;
    delete SubsetLearning.NewQueue;
    SubsetLearning.RepetitionQueue = nullptr;
    SubsetLearning.NewQueue = nullptr;
    SubsetLearning.BranchRoot = 0;
    SubsetLearning.Title.clear();
    SubsetLearning.Date.clear();
    SubsetLearning.LearningMode = 0;
    SubsetLearning.RepItemCounter = 0;
    SubsetLearning.RepOtherCounter = 0;
    // ClearRandomTest updated the statistics while the old queues still existed, so a session that
    // had queues needs a second update now that they are gone.
    if (hadNew) SchedulingServicesSeam->UpdateStatistics();
  } catch (const std::exception&) {
    ShowError("Error freeing branch learning memory");
  }
}

bool TDatabase::IsInSubsetLearning(int32_t element) {
  return IsSubsetLearning() &&
         (SubsetLearning.RepetitionQueue->Contains(element) || SubsetLearning.NewQueue->Contains(element));
}

namespace {
// Needs a running session, as the queue is used without a null test. The counter drops only if the
// element was really queued, and the type must be the one it was counted under.
void LeaveRepetitionQueue(int32_t element, uint8_t type) {
  if (!SubsetLearning.RepetitionQueue->Contains(element)) return;
  SubsetLearning.RepetitionQueue->Remove(element);
  int32_t& counter = type == etItem ? SubsetLearning.RepItemCounter : SubsetLearning.RepOtherCounter;
  if (counter > 0) --counter;
}
}  // namespace

// Moves an element of the session to the new queue from whichever queue holds it. It is removed
// from both before being added, so it is not listed twice.
void TDatabase::RequeueInSubset(int32_t element, uint8_t type) {
  if (!IsInSubsetLearning(element)) return;
  LeaveRepetitionQueue(element, type);
  SubsetLearning.NewQueue->Remove(element);
  SubsetLearning.NewQueue->Add(element, false);
}

void TDatabase::RemoveFromSubsetLearning(int32_t element, uint8_t type) {
  if (!IsSubsetLearning()) return;
  try {
    SubsetLearning.NewQueue->Remove(element);
    LeaveRepetitionQueue(element, type);
  } catch (const std::exception& e) {
    StepFailed("Cannot remove element from subset learning\r\n" + ElementCaption(element), e);
  }
}

// ---- random elements and branches -----------------------------------------------------------

int32_t TDatabase::GetRandomElement(int32_t excluded) {
  try {
    TElementInfoGuard info(*this);
    const int32_t count = GetElementCount();
    for (int miss = 0; miss < 200 && count > 0; ++miss) {
      // With 50 elements a draw of 0.5 gives 26. A draw of exactly 1 would give 51, which the
      // range test below rejects.
      const int32_t e = static_cast<int32_t>(RandomReal() * count) + 1;
      if (e != excluded && e <= count && ReadItemInfo(e).Status != esDeleted) return e;
    }
    return 0;
  } catch (const std::exception&) {
    ShowError("Error fetching random element");
    return 0;
  }
}

// Finds where to go on after a reviewed branch, returning to element 1 at the end of the tree or
// on an error.
int32_t TDatabase::GetElementAfterBranch(int32_t element) {
  try {
    TContentsGuard contents(*this);
    int32_t root = element;
    // A leaf stands for its parent's branch. If 1 holds 2 and 5, and 2 holds 3 and 4, then
    // starting at 3 uses branch 2, whose last descendant is 4, and returns 5. Starting at 5 uses
    // branch 1 and wraps round to 1.
    if (root != 1 && !HasChildren(root)) root = GetParent(root);
    if (root == 0) return 1;
    const int32_t next = GetNextInTree(GetLastDescendant(root));
    return next > 0 ? next : 1;
  } catch (const std::exception&) {
    ShowError("Cannot access last review element");
    return 1;
  }
}

}  // namespace kv
