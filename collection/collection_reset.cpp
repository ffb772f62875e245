// The reset of a whole collection's learning process: every element back to
// pending (dismissed ones stay dismissed), every history released, and,
// when the walk ran to its end, the collection's counters and files of
// learning statistics started afresh.
#include <filesystem>
#include <vector>

#include "collection/batch_operation.h"
#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/element_state.h"
#include "collection/file_guard.h"
#include "collection/repetition_commit.h"
#include "collection/retention_record.h"
#include "collection/scheduling_services.h"
#include "collection/workload_guard.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/shell_services.h"

namespace kv {

namespace {

// Resets one element; false when the element could not be reset, which
// ends the walk: an element left memorized must keep its history. A reset
// item joins the end of the pending queue once: queued (by element number)
// says which elements the queue holds, so that no search of the growing
// queue is made per element.
bool ResetOneElement(TDatabase& db, int32_t element, std::vector<bool>& queued) {
  TItemInfo r = db.ReadItemInfo(element);
  if (r.Status == esDeleted) return true;
  if (r.Status == esMemorized) {
    if (!db.ResetElement(element, QueuedByCaller)) return false;
    if (db.PendingQueue && !queued[size_t(element)]) {
      db.PendingQueue->Add(element, true);
      queued[size_t(element)] = true;
    }
  }
  // The history's records are released before the head that reaches them
  // goes, so that no record is left that no element reaches.
  db.DeleteRepetitionHistory(element);
  r = db.ReadItemInfo(element);
  if (r.HistoryHead != 0) return false;  // could not be released (reported)
  r.FirstGrade = NoGrade;
  r.LastRepetition = 0;
  if (r.ElementType == etItem) r.AFactor = 3000;
  db.WriteItemInfo(element, r);
  return true;
}

}  // namespace

void TDatabase::ResetCollection() {
  if (IsReadOnly() || !MayWrite(TWriteKind::Learning)) return;
  bool finished = false;
  try {
    CutDrills();
    TContentsGuard tree(*this);
    ElementWindowSeam->StopLearning(false);
    const int32_t count = GetElementCount();
    {
      TBatchScope batch(*this, "Resetting collection", count, TBatchFiles::ElementsAndHistory);
      // Every memorized element leaves its day chain, in tree order, not in
      // the chains' order: with the chains noted, each leaves without a walk
      // of its day from the head. The records are still written as each
      // element goes, so a cancel or a crash leaves what a single reset does.
      TWorkloadGuard workload(*this);
      TDayChainBatch chains(DayChains);
      std::vector<bool> reached(size_t(count) + 1, false);
      std::vector<bool> queued(size_t(count) + 1, false);
      if (PendingQueue)
        for (int32_t i = 1; i <= PendingQueue->Count(); ++i)
          if (const int32_t e = PendingQueue->GetItem(i); e >= 1 && e <= count) queued[size_t(e)] = true;
      int32_t done = 0;
      bool stopped = false;
      const auto step = [&](int32_t element) {
        if (element < 1 || element > count || reached[size_t(element)]) return true;
        reached[size_t(element)] = true;
        if (!ResetOneElement(*this, element, queued)) return !(stopped = true);
        ++done;
        if (done % 10 == 0) {
          batch.Box().ShowDone(done);
          if (batch.Cancelled()) return !(stopped = true);
        }
        if (done % 50 == 0) SchedulingServicesSeam->UpdateStatistics();
        return true;
      };
      const bool walked = WalkBranch(1, step);
      // Records the tree does not reach are still counted as learned: they
      // are reset too, or the totals would keep them.
      if (walked && !stopped)
        for (int32_t n = 1; n <= count && !stopped; ++n) step(n);
      finished = walked && !stopped;
    }
    ContentsSeam->UpdateCaption();
    ShellSeam->RefreshBrowsers();
    CountOutstanding(OutstandingItems, OutstandingTopics);
    MaxOutstanding = GetOutstandingCount(false);
    if (finished) {
      DataRecord.FirstWorkloadDay = 1;
      DataRecord.TotalTime = 0;
      DataRecord.RepetitionCount = 0;
      DataRecord.ItemBurden = DoubleToReal48(0);
      DataRecord.TopicBurden = DoubleToReal48(0);
      ResetAverageRepetitionTime();
      EraseRepHist();
      EraseRetentionFiles();
      SetFirstDay();
      ResetMeasuredForgettingIndex();
      // Written with the .Kno record, which carries the changes above.
      ResetOptimizationRecord();
      DeleteDirectoryTree(CollectionFile("stats"), false);
      if (SchedulingServicesSeam->PlugInLoaded()) SchedulingServicesSeam->ResetPlugInAlgorithm();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot reset collection", e);
  }
  SchedulingServicesSeam->UpdateStatistics();
  if (const int32_t shown = ElementWindowSeam->ElementNo(); shown > 0) ContentsSeam->ParamsShowElementData(shown);
  ContentsSeam->ParamsClearData();
  ElementWindowSeam->SetMode(2);
}

void TDatabase::EraseRetentionFiles() {
  for (auto* file : {&RetentionFile, &BackRetentionFile})
    if (file->IsOpen()) file->Close();
  for (const char* name : {RetentionFileName, BackRetentionFileName}) {
    std::error_code ec;
    std::filesystem::remove(CollectionFile(std::string("info\\") + name), ec);
    if (ec) ShowError("Cannot delete " + std::string(name) + ": " + ec.message());
  }
  ForgetResolvedFiles();
}

}  // namespace kv
