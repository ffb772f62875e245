// One operation run over a set of elements (a branch of the tree or a browsed
// set): the runner around the walk and the step applied to each element.
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <stdexcept>

#include "collection/set_operations.h"

#include "collection/batch_operation.h"
#include "collection/database.h"
#include "collection/element_record_batch.h"
#include "collection/element_state.h"
#include "collection/file_guard.h"
#include "collection/scheduling_services.h"
#include "collection/subset_statistics.h"
#include "collection/tree_journal.h"
#include "foundation/cursor.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/flag_scope.h"
#include "foundation/progress_box.h"
#include "foundation/rounding.h"
#include "foundation/shell_services.h"

namespace kv {

std::string BranchOperationName(TBranchOperation operation) { return BranchOperationCaption(operation); }

namespace {

// What an operation writes, checked before anything changes; none for the
// operations that only read or change nothing.
std::optional<TWriteKind> WriteKindOf(TBranchOperation operation) {
  // ProcessSubset makes its one access check for the kind returned here. Both an operation listed
  // with no kind and a value outside the cases give nullopt, so the run starts without that check.
  switch (operation) {
    case boModifyOrdinals:
    case boDetachTemplate:
    case boReschedule:
    case boCollectStatistics: return std::nullopt;
    case boExecuteDone:
    case boMakeItem:
    case boMakeTopic:
    case boApplyTemplate:
    case boImposeTemplate:
    case boMergeTemplate:
    case boAddTemplate:
    case boSetTitle:
    case boMove: return TWriteKind::Content;
    case boDismiss:
    case boForget:
    case boUndismiss:
    case boMemorize:
    case boResetHistory:
    case boSetOrdinal:
    case boSetPositionOrdinal:
    case boSetPendingOrdinal:
    case boSetDifficultyOrdinal:
    case boSpreadOrdinals:
    case boBlendOrdinals:
    case boSetTopicAFactor:
    case boScaleTopicAFactor:
    case boAddToDrill:
    case boSetForgettingIndex: return TWriteKind::Learning;
  }
  return std::nullopt;
}

// The operations that change only fields of each element's own record,
// which a held run of records may write at its end.
bool ChangesOwnRecordsOnly(TBranchOperation operation) {
  // A true answer makes ProcessSubset hold a TElementRecordBatch for the whole walk. Dismissing or
  // forgetting also changes the pending queue, so such operations do not belong in the true group.
  switch (operation) {
    case boSetOrdinal:
    case boSetPositionOrdinal:
    case boSetPendingOrdinal:
    case boSetDifficultyOrdinal:
    case boSpreadOrdinals:
    case boBlendOrdinals:
    case boSetTopicAFactor:
    case boScaleTopicAFactor:
    case boSetForgettingIndex: return true;
    case boDismiss:
    case boExecuteDone:
    case boForget:
    case boMakeItem:
    case boMakeTopic:
    case boUndismiss:
    case boMemorize:
    case boResetHistory:
    case boModifyOrdinals:
    case boApplyTemplate:
    case boImposeTemplate:
    case boDetachTemplate:
    case boMergeTemplate:
    case boAddTemplate:
    case boSetTitle:
    case boAddToDrill:
    case boMove:
    case boReschedule:
    case boCollectStatistics: return false;
  }
  return false;
}

}  // namespace

void ProcessSubset(TDatabase& db, TQueue& set, TBranchOperation operation) {
  // The global record is shared with ProcessElement, which reads the parameters from it and adds
  // to the counters in it. Two runs therefore cannot overlap.
  TSubsetOperationRecord& s = SubsetOperation;
  // The subset blended with is the run's own, whatever way the run ends.
  struct TFreeBlend {
    TSubsetOperationRecord& S;
    bool Blend;
    // It stands outside the try block, so it also runs after an early return and after the handler
    // below. For an operation other than blending the flag is false and BlendQueue is left alone.
    ~TFreeBlend() {
      if (Blend) S.BlendQueue.reset();
    }
  } freeBlend{s, operation == boBlendOrdinals};
  try {
    // This comes before the access check, so an empty set gets this message even in a read-only
    // collection. It also keeps the count from being a zero divisor in the ordinal step below.
    if (set.Count() == 0) {
      ShowInformation("There are no elements to process");
      return;
    }
    if (operation == boReschedule) throw std::logic_error("Rescheduling a set belongs to the mercy rescheduling window");
    if (const auto kind = WriteKindOf(operation)) db.CheckWriteAccess(*kind);
    if (operation == boSpreadOrdinals) {
      // The range first offered gives each element a whole number, 1 up to the size of the set. A
      // refused question returns before the counters, the window or an element are touched.
      int32_t from = 1, to = set.Count();
      if (!InputRange(from, to, 0, 1000000)) return;
      s.RangeLow = from;
      s.RangeHigh = to;
      // The range is divided by the number of elements, not by the gaps between them, so RangeHigh
      // itself is not reached. For 100 to 160 and six elements the step is 60 / 6 = 10 and the
      // highest possible ordinal is 150.
      s.OrdinalStep = double(to - from) / set.Count();
    }
    if (operation == boBlendOrdinals && !s.BlendQueue) throw std::logic_error("No subset to blend ordinals with");
    // The range and step stored just above are read during the walk, so this reset has to leave
    // the parameters as they are and clear only the results of the previous run.
    ResetSubsetCounters(s, operation);

    IElementWindowServices& window = *ElementWindowSeam;
    window.DeactivateElement();
    // The number is taken before the walk, because the operation may delete the element on show.
    // Zero stands for no element and skips the window steps that need one.
    int32_t shown = window.ElementNo();
    {
      // The block bounds the life of the box, the batch flag, the cursor and the guards. They are
      // gone before the refresh below starts, so a failure there cannot leave the flag set or the
      // box open.
      auto box = std::make_unique<TProgressBox>();
      box->Start(BatchTitle(operation), set.Count());
      TFlagScope batch(BatchRunning, true);  // for the length of the walk
      TWaitCursor wait;
      TElementInfoGuard info(db);
      // The statistics read every item's repetition history.
      bool historyOpened = false;
      if (operation == boCollectStatistics) db.OpenRepHist(historyOpened);
      struct TCloseHistory {
        TDatabase& Db;
        bool& Opened;
        // The flag is held by reference and given back to CloseRepHist however the block ends. For
        // operations other than the statistics it is still false.
        ~TCloseHistory() { Db.CloseRepHist(Opened); }
      } closeHistory{db, historyOpened};
      // The moves of a set are one change of the tree: a kill among them
      // leaves the tree as it was before the run. A stop keeps the moves
      // made.
      std::optional<TContentsGuard> tree;
      std::optional<TTreeChange> moves;
      if (operation == boMove) {
        // The guard is made before the change, so it is destroyed after it and encloses the whole
        // change, committed or not.
        tree.emplace(db);
        moves.emplace(db);
      }
      // One field per element: the records and their journal notes are
      // written in runs, not one by one. A stop keeps what was changed.
      std::optional<TElementRecordBatch> records;
      if (ChangesOwnRecordsOnly(operation)) records.emplace(db);
      for (int32_t i = 1; i <= set.Count(); ++i) {
        ProcessElement(db, i, set.GetItem(i), operation);
        // This is reached for a deleted or failed element too, since ProcessElement returns
        // normally in both cases.
        if (records) records->ElementDone();
        // The box is polled at its refreshes; a cancel from a question
        // (Done) stops at once.
        if (box->Cancelled() || (i % s.ProgressStep == 0 && box->Break())) break;
      }
      // A break from the loop arrives here as well. An error in one element is caught in
      // ProcessElement and does not keep the other moves from being committed.
      if (moves) moves->Commit();
    }
    SchedulingServicesSeam->UpdateStatistics();
    if (shown != 0) ContentsSeam->ParamsShowElementData(shown);
    // The comparison depends on the order of the enumeration: a code declared before
    // boResetHistory refreshes the caption. Check this line when a code is added or moved.
    if (operation < boResetHistory || operation == boSetTitle || operation == boMove) ContentsSeam->UpdateCaption();
    // Done may have deleted the element that was on show. The window then goes to element 1, and
    // the steps after this use that number.
    if (shown != 0 && db.IsDeleted(shown)) {
      shown = 1;
      window.GoToElement(shown);
    }
    if (shown != 0) ContentsSeam->MakeVisible(shown, false);
    ShellSeam->RefreshBrowsers();
    if (operation == boCollectStatistics)
      SubsetStatisticsReport(db, s);
    else
      ShowInformation(BatchResultText(operation, s));
    window.MarkForReload(true);
    window.ActivateElement(false);
  } catch (const std::exception& e) {
    ShowExceptionError("Error processing an element subset", e);
  }
}

void ProcessElement(TDatabase& db, int32_t index, int32_t element, TBranchOperation operation) {
  TSubsetOperationRecord& s = SubsetOperation;
  try {
    // The record is read once, before the operation. The status and type tests in the switch see
    // the element as it was at this point.
    const TItemInfo r = db.ReadItemInfo(element);
    // Returning before the count makes ScannedCount the number of live elements so far, while
    // index stays the position in the set. With a deleted element in third place, the fourth has
    // index 4 and ScannedCount 3.
    if (r.Status == esDeleted) return;
    if (s.ScannedCount == std::numeric_limits<int32_t>::max()) throw std::overflow_error("Too many elements scanned");
    ++s.ScannedCount;
    // ProgressBox is null when no run is showing one, and the test for zero must come before the
    // remainder is taken.
    if (ProgressBox != nullptr && s.ProgressStep != 0 && s.ScannedCount % s.ProgressStep == 0) {
      ProgressBox->ShowDone(s.ScannedCount);
      if (operation == boSetTitle)
        ProgressBox->SetReportText(db.GetTitleText(element));
      else
        ProgressBox->SetCounter("Burden", RoundHalfEven(s.ItemBurdenSum + s.TopicBurdenSum));
      SchedulingServicesSeam->UpdateStatistics();
    }
    const bool topic = r.ElementType == etTopic;
    switch (operation) {
      case boDismiss:
        if (r.Status == esPending || r.Status == esMemorized) db.DismissElement(element);
        break;
      case boExecuteDone: db.ExecuteDone(element); break;
      case boForget: db.ForgetElement(element, r.Status); break;
      case boMakeItem:
        if (r.ElementType != etTask) db.MakeItem(element);
        break;
      case boMakeTopic:
        if (r.ElementType != etTask) db.MakeTopic(element);
        break;
      case boUndismiss:
        if (r.Status == esDismissed) db.UndismissElement(element);
        break;
      case boMemorize:
        if (r.Status == esPending || r.Status == esDismissed) db.CommitElement(element, -1, true);
        break;
      case boResetHistory: db.DeleteRepetitionHistory(element); break;
      case boSetOrdinal: db.SetOrdinal(element, s.Ordinal); break;
      case boSetPositionOrdinal: db.SetOrdinal(element, element); break;
      case boSetPendingOrdinal: {
        // Zero means that the element is not in the queue or that there is no queue. Its ordinal
        // is then kept.
        const int32_t p = db.PendingQueue ? db.PendingQueue->IndexOf(element) : 0;
        s.Ordinal = p;
        if (p != 0) db.SetOrdinal(element, p);
        break;
      }
      case boSetDifficultyOrdinal:
        // The difficulty places the ordinal within the range: 0.9 over 0 to 100 gives 0 + 100 *
        // 0.9 = 90.
        s.Ordinal = s.RangeLow + (s.RangeHigh - s.RangeLow) * db.GetDifficulty(r);
        db.SetOrdinal(element, s.Ordinal);
        break;
      // ScannedCount already includes this element, so the first one gets RangeLow. From 100 in
      // steps of 10, the third live element gets 100 + 2 * 10 = 120.
      case boSpreadOrdinals: db.SetOrdinal(element, s.RangeLow + (s.ScannedCount - 1) * s.OrdinalStep); break;
      case boBlendOrdinals:
        // ProcessElement can be called without ProcessSubset and its check, so the pointer is
        // tested again before it is dereferenced.
        if (!s.BlendQueue) throw std::logic_error("No subset to blend ordinals with");
        db.SetBlendedOrdinal(index, element, *s.BlendQueue);
        break;
      case boModifyOrdinals: break;
      case boSetTopicAFactor:
        if (topic) db.SetAFactor(element, s.AFactorValue);
        break;
      case boScaleTopicAFactor:
        if (topic) db.ScaleAFactor(element, s.AFactorFactor);
        break;
      case boApplyTemplate: db.SetTemplate(element, s.Template); break;
      case boImposeTemplate:
      case boMergeTemplate:
      case boAddTemplate: db.ApplyTemplateOperation(element, s.Template, operation); break;
      case boDetachTemplate: break;
      case boSetTitle: db.SetNumberedTitle(element); break;
      case boAddToDrill:
        db.CheckWriteAccess(TWriteKind::Learning);
        if (!db.FinalDrillQueue) throw std::logic_error("The final drill is not open");
        ++s.ChangedCount;
        db.FinalDrillQueue->Add(element, false);
        break;
      case boSetForgettingIndex: db.SetForgettingIndex(element, static_cast<uint8_t>(s.ForgettingIndex)); break;
      case boMove:
        // The target itself and the elements above it stay where they are, since putting an
        // element inside its own branch would cut that branch off in a loop.
        if (element != s.MoveTarget && !db.IsDescendant(s.MoveTarget, element)) {
          ++s.ChangedCount;
          db.MoveElement(element, s.MoveTarget, mmLastChild);
          // A category of zero leaves the element's category unchanged.
          if (s.MoveCategory != 0) db.SetCategory(element, s.MoveCategory);
        }
        break;
      case boReschedule: break;
      case boCollectStatistics: CollectElementStatistics(db, element, r, s); break;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error in element operation at #" + std::to_string(element), e);
  }
}

}  // namespace kv
