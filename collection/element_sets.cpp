/*
 * Fills an in-memory list of element numbers from one of several sources, then draws random
 * members from it or moves its elements to new days. FillOut stores the parameters and picks the
 * filler by Kind. Scans of the element records keep live elements only, while queues and subset
 * files are copied as they stand, so RandomIndex and Reschedule check for deletion themselves. The
 * range and day fillers read Parameters, which must be set before they are called directly. Scans
 * that the user breaks off keep what they have found.
 */
#include "collection/element_sets.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/record_blocks.h"
#include "collection/workload_guard.h"
#include "foundation/clock.h"
#include "collection/contents_services.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "collection/scheduling_services.h"
#include "platform/paths.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
// Whether a live element record belongs to a set of the kind.
bool Admits(TBrowserKind kind, const TItemInfo& r, IContentsServices& contents) {
  switch (kind) {
    case bkElements: return true;
    case bkTopics: return r.ElementType == etTopic;
    case bkItems: return r.ElementType == etItem;
    case bkTasks: return r.ElementType == etTask;
    case bkDismissed: return r.Status == esDismissed;
    case bkMemorized: return r.Status == esMemorized;
    case bkFiltered: {
      const TFilterRecord* filter = contents.CurrentFilter();
      // Without a filter each live record passes, so the set equals that of bkElements.
      return !filter || contents.ElementMatchesFilter(r, *filter, false);
    }
    case bkLeeches:
    case bkSemiLeeches: {
      const TFilterRecord* filter = contents.LeechFilter();
      // Both kinds use the same leech filter; the last argument is all that sets them apart.
      return !filter || contents.ElementMatchesFilter(r, *filter, kind == bkSemiLeeches);
    }
    default: return false;
  }
}
}  // namespace

TItems::TItems(TDatabase& db, TBrowserKind kind) : Kind(kind), Elements("", false), db_(db) {}

void TItems::FillOut(const TBrowserParameters& parameters) {
  try {
    Parameters = parameters;
    switch (Kind) {
      case bkElements:
      case bkTopics:
      case bkItems:
      case bkTasks:
      case bkDismissed:
      case bkMemorized:
      case bkFiltered:
      case bkLeeches:
      case bkSemiLeeches: FillOutByKind(); break;
      case bkPending:
        if (db_.PendingQueue) FillOutFromQueue(*db_.PendingQueue);
        break;
      case bkFinalDrill:
        if (db_.FinalDrillQueue) FillOutFromQueue(*db_.FinalDrillQueue);
        break;
      case bkOutstandingDays: FillOutFromDays(); break;
      case bkSubset: FillOutFromFile(Parameters.SubsetFile); break;
      case bkElementRange: FillOutFromRange(); break;
      case bkHistory: FillOutFromHistory(); break;
      default: break;  // filled by the set's owner, or nothing
    }
  } catch (const std::exception& e) {
    // Reports what the history and day fillers throw. The other fillers catch and report their own
    // failures, so none of those is reported a second time here.
    ShowExceptionError("Error filling out element array", e);
  }
}

void TItems::FillOutByKind() {
  try {
    TElementInfoGuard info(db_);
    const int32_t count = db_.GetElementCount();
    // The whole file in order: large blocks. The set takes its room at once
    // (growing it a step at a time costs more than the scan).
    TItemInfoBlocks records(db_, 4096);
    Elements.Items().EnsureSize(int64_t{Elements.Count()} + count);
    TProgressBox box;
    box.Start("Collecting elements", count);
    IContentsServices& contents = *ContentsSeam;
    for (int32_t e = 1; e <= count; ++e) {
      if (e % 2000 == 0) {
        box.ShowDone(e);
        box.SetCounter("Found:", Elements.Count());
        // Tested before record e is read: a stop at 2000 leaves what was found among 1..1999.
        if (box.Break()) break;
      }
      const TItemInfo& r = records.Get(e);
      if (r.Status != esDeleted && Admits(Kind, r, contents)) Elements.Add(e, true);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot fill out element collection from ElINFO.DAT", e);
  }
}

void TItems::FillOutFromQueue(const TQueue& queue) {
  try {
    const int32_t n = queue.Count();
    // Positions are overwritten, not appended, so the queue replaces what the set held, and
    // numbers that repeat in it are kept.
    Elements.SetCount(n);
    std::unique_ptr<TProgressBox> box;
    if (n > 2000) {
      box = std::make_unique<TProgressBox>();
      box->Start("Collecting elements", n);
    }
    for (int32_t i = 1; i <= n; ++i) {
      if (box && i % 2000 == 0) {
        box->ShowDone(i);
        if (box->Break()) {
          // Cuts off the positions not yet filled: a stop at 2000 leaves 1999 elements.
          Elements.SetCount(i - 1);
          return;
        }
      }
      Elements.SetItem(i, queue.GetItem(i));
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot fill out element collection from element queue\r\n" + queue.FileName(), e);
  }
}

void TItems::FillOutFromFile(const std::string& file) {
  if (file.empty()) {
    ReportBug("SubsetFile='' empty in FillOutFromFile");
    return;
  }
  try {
    std::error_code ec;
    const std::filesystem::path path = FindExistingPath(file);
    // Thrown before the set is resized, so a missing file is reported below and leaves the set as
    // it was.
    if (!std::filesystem::is_regular_file(path, ec)) throw std::runtime_error("File not found");
    // A subset file is a queue file: raw 32-bit numbers.
    const TQueue subset(path.string(), false);
    Elements.SetCount(subset.Count());
    for (int32_t i = 1; i <= subset.Count(); ++i) Elements.SetItem(i, subset.GetItem(i));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot load element collection from file " + file, e);
  }
}

void TItems::FillOutFromRange() {
  try {
    TElementInfoGuard info(db_);
    const int32_t from = std::max(Parameters.FromElement, 1);
    // With 7 elements a range of 4..99 becomes 4..7. The default ToElement of 0 gives an empty
    // range, as does a first number above the last.
    const int32_t to = std::min(Parameters.ToElement, db_.GetElementCount());
    TItemInfoBlocks records(db_, 4096);
    TProgressBox box;
    box.Start("Collecting elements", std::max(to - from + 1, 0));
    // Ascending numbers cannot repeat: no search for duplicates.
    for (int32_t e = from; e <= to; ++e) {
      if ((e - from + 1) % 1000 == 0) {
        box.ShowDone(e - from + 1);
        if (box.Break()) break;
      }
      if (records.Get(e).Status != esDeleted) Elements.Add(e, true);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot fill out element collection from ElINFO.DAT", e);
  }
}

void TItems::FillOutFromHistory() {
  if (!db_.History) return;
  // Must come before the copy, which reads BackQueue only: it returns the elements of the ahead
  // part to that queue. The history itself is changed, not a copy.
  db_.History->Reorder();
  FillOutFromQueue(db_.History->BackQueue);
}

void TItems::FillOutFromDays() {
  // The counter is wider than the 16-bit ToDay, so the loop ends even when ToDay is 65535.
  for (int32_t day = Parameters.FromDay; day <= Parameters.ToDay; ++day)
    if (!db_.CollectOutstandingForDay(Elements, day, true, Parameters.TypeFilter)) break;
}

// ---- random choice --------------------------------------------------------------------

int32_t TItems::RandomIndex(int32_t excludedPosition) {
  const int32_t n = Count();
  if (n == 0) return 0;
  for (int tries = 0; tries < 200; ++tries) {
    // The draw starts at 0 and positions at 1. As 0 is never a position, an excludedPosition of 0
    // excludes nothing.
    const int32_t position = static_cast<int32_t>(Random(static_cast<uint32_t>(n))) + 1;
    if (position != excludedPosition && !db_.IsDeleted(GetItem(position))) return position;
  }
  return 0;
}

// RandomIndex excludes a position, this method an element: a draw that hits the excluded element
// bars its position from the next draw. In {a, b} with a excluded, a first draw of a leaves only b
// for the second. When the excluded element is alone in the set, the second draw finds nothing and
// the result is 0.
int32_t TItems::RandomElement(int32_t excludedElement, bool remove) {
  int32_t previous = 0;
  for (int tries = 0; tries < 50; ++tries) {
    const int32_t position = RandomIndex(previous);
    if (position == 0) return 0;
    const int32_t element = GetItem(position);
    if (element != excludedElement) {
      if (remove) Elements.Remove(element);
      return element;
    }
    previous = position;
  }
  return 0;
}

void TItems::SortByKeys(TQueue& keys) { Elements.SortQueue(keys); }

// ---- spreading over a new period ---------------------------------------------------------

void TItems::Reschedule(int32_t fromFirst, int32_t fromLast, int32_t toFirst, int32_t toLast) {
  const int32_t fromDays = fromLast - fromFirst + 1;
  const int32_t toDays = toLast - toFirst + 1;
  if (fromDays <= 0) {
    ShowError("Cannot reschedule from the period of zero days");
    return;
  }
  try {
    // Runs before the question, so answering no does not undo it.
    ElementWindowSeam->CommitRepetition(false);
    std::string question = "Do you want to reschedule elements?\r\n";
    if (fromFirst != 0)
      question += "From period: " + db_.DayToString(fromFirst) + " to " + db_.DayToString(fromLast) +
                  " (Days: " + Num(fromDays) + ")\r\n";
    question += "To period: " + db_.DayToString(toFirst) + " to " + db_.DayToString(toLast) + " (Days: " +
                Num(toDays) + ")";
    if (AskYesNoCancel(question) != mrYes) return;
    // Keeps a zero out of the division below.
    if (toDays <= 0) return;
    // Rounded up so that the days have room for the whole set: 10 elements over 3 days give (10 +
    // 2) / 3 = 4, and the blocks are positions 1..4, 5..8 and 9..12.
    const int32_t perDay = (Count() + toDays - 1) / toDays;
    TProgressBox box;
    box.Start("Rescheduling", int64_t{toDays} * perDay);
    TElementInfoGuard info(db_);
    TWorkloadGuard workload(db_);
    int32_t counted = 0, walked = 0;
    bool cancelled = false;
    for (int32_t w = toFirst; w <= toLast && counted < Count() && !cancelled; ++w) {
      // Taken from the block's end: a day serves its latest element first.
      const int32_t first = perDay * (w - toFirst) + 1;
      for (int32_t p = first + perDay - 1; p >= first && !cancelled; --p) {
        // Skipped positions are counted too, so that the progress runs up to the toDays * perDay
        // given to the box.
        if (++walked % 50 == 0) {
          box.ShowDone(walked);
          cancelled = box.Break();
        }
        // The last block can reach past the set: with 10 elements in blocks of 4, positions 11 and
        // 12 are empty.
        if (p > Count()) continue;
        const int32_t e = GetItem(p);
        // A deleted element is not replaced by another, so its day gets fewer than perDay.
        if (e == 0 || db_.IsDeleted(e)) continue;
        db_.Reschedule(e, w);
        ++counted;
      }
    }
    // Reached after a stop by the user as well, since the elements already moved stay on their new
    // days.
    SchedulingServicesSeam->UpdateStatistics();
  } catch (const std::exception& e) {
    ShowExceptionError("Error rescheduling elements", e);
  }
}

}  // namespace kv
