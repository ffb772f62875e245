// Commands over the browser's whole set: it becomes the pending or the final
// drill queue, is learned, tested, rescheduled for today, or has its
// questions and answers swapped.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "collection/component_data.h"
#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/scheduling_services.h"
#include "contents/browser.h"
#include "contents/repetitions_graph_seam.h"
#include "foundation/collection_access.h"
#include "foundation/cursor.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"

namespace kv {

namespace {

// The queue file is replaced whole by the set, and the queue reopened from
// it. The old queue is closed first, so that nothing of it is written after
// the new file; a failed write leaves the old file, from which the queue is
// reopened as it was.
bool ReplaceQueue(TDatabase& db, std::unique_ptr<TQueue>& queue, const char* file, TQueue& set) {
  const std::string path = db.CollectionFile(file);
  queue.reset();
  const bool written = set.SaveToFile(path);
  queue = std::make_unique<TQueue>(path, true);
  return written;
}

// The queue in the order of a browser showing it: the elements of the set
// still queued as it shows them, then those the queue gained while the
// browser was open (an addition, a Forget, a grade below the drill's), which
// would otherwise be dropped. What left the queue meanwhile (learned,
// drilled, dismissed, deleted) stays out; an element of the set outside the
// queue that still belongs in it (a pending element whose queue lost it) is
// taken in, its record read only then. An element is written once.
void TakeQueueInSetOrder(const TQueue& set, const TQueue& queue, int32_t elements,
                         const std::function<bool(int32_t)>& belongsOutsideQueue, TQueue& into) {
  std::vector<bool> queued(static_cast<size_t>(elements) + 1, false), taken(queued.size(), false);
  for (int32_t i = 1; i <= queue.Count(); ++i)
    if (const int32_t e = queue.GetItem(i); e >= 1 && e <= elements) queued[e] = true;
  const auto take = [&](int32_t e) {
    if (e < 1 || e > elements || taken[e]) return;
    if (!queued[e] && !belongsOutsideQueue(e)) return;
    taken[e] = true;
    into.SetItem(into.Count() + 1, e);
  };
  for (int32_t i = 1; i <= set.Count(); ++i) take(set.GetItem(i));
  for (int32_t i = 1; i <= queue.Count(); ++i) take(queue.GetItem(i));
}

}  // namespace

// Save pending and Save drill: the browser showing the queue keeps what the
// queue gained and lost while it was open; any other set replaces the queue
// as it is, which the person agreed to.
bool TBrowser::SaveSetAsQueue(std::unique_ptr<TQueue>& queue, const char* file, TBrowserKind showingQueue) {
  TQueue& set = model_.Items()->Elements;
  if (Kind != showingQueue || !queue) return ReplaceQueue(db_, queue, file, set);
  TQueue kept("", false);
  const auto belongs = [&](int32_t e) { return showingQueue == bkPending && e != 1 && db_.GetStatus(e) == esPending; };
  TakeQueueInSetOrder(set, *queue, db_.GetElementCount(), belongs, kept);
  return ReplaceQueue(db_, queue, file, kept);
}

void TBrowser::SavePending() {
  // The set was filled from the queue: without one there is nothing to save.
  if (model_.Items() == nullptr || !db_.PendingQueue || CollectionAccess == amReadOnly) return;
  if (AskYesNo("Overwrite pending queue?") != mrYes) return;
  SaveSetAsQueue(db_.PendingQueue, "info\\intact.dat", bkPending);
}

std::vector<int32_t> TBrowser::SetElements() const {
  std::vector<int32_t> elements;
  const TItems* items = model_.Items();
  if (items == nullptr) return elements;
  elements.reserve(static_cast<size_t>(std::max(items->Count(), 0)));
  for (int32_t k = 1; k <= items->Count(); ++k) elements.push_back(items->GetItem(k));
  return elements;
}

void TBrowser::ShowRepetitionsGraph() {
  if (model_.Items() == nullptr) return;
  RepetitionsGraphSeam->ShowRepetitionsGraph(SetElements());
}

void TBrowser::SaveDrill() {
  if (model_.Items() == nullptr || CollectionAccess == amReadOnly) return;
  if (db_.FinalDrillQueue && db_.FinalDrillQueue->Count() > 0 && AskYesNo("Overwrite final drill queue?") != mrYes)
    return;
  if (!SaveSetAsQueue(db_.FinalDrillQueue, "info\\drill.dat", bkFinalDrill)) return;
  // Entering the drill keeps this order.
  db_.DrillRandomized = true;
  SchedulingServicesSeam->UpdateStatistics();
}

void TBrowser::LearnBrowserElements(uint8_t mode) {
  if (model_.Items() == nullptr || CollectionAccess == amReadOnly) return;
  const std::string file = SaveSetAs(mode == 3 ? "learn.sub" : "review.sub");
  if (file.empty()) return;
  IElementWindowServices& window = *ElementWindowSeam;
  window.ShowElementWindow();
  if (!db_.BeginSubsetLearning(mode, Title(), file)) return;
  window.StartSetLearning(mode);
  if (view_ != nullptr) view_->CloseWindow();
}

int32_t TBrowser::SwapQuestionsAndAnswers() {
  if (model_.Items() == nullptr || CollectionAccess != amFullAccess) return 0;
  if (AskYesNo("Are you sure you want to swap all questions with answers in the element set?") != mrYes) return 0;
  const int32_t count = ElementCount();
  int32_t swapped = 0;
  TProgressBox progress(false);
  try {
    progress.Start("Swapping questions with answers", count);
    for (int32_t row = 1; row <= count; ++row) {
      if (row % 50 == 0) {
        progress.ShowDone(row);
        progress.SetCounter("Swapped", swapped);
        if (progress.Break()) break;
      }
      const int32_t element = ElementAtRow(row);
      if (element < 1 || element > db_.GetElementCount() || db_.IsDeleted(element)) continue;
      TComponentData data(db_.ComponentData->Database);
      if (!data.LoadElement(element)) continue;
      const int q = data.FindQuestionComponent(), a = data.FindAnswerComponent();
      if (q != 0 && a != 0) {
        const int32_t question = data.GetTextMember(q), answer = data.GetTextMember(a);
        const int32_t title = db_.GetTitle(element);
        data.SwapTexts(q, a);
        data.SwapFonts(q, a);
        data.Modified = true;
        data.Save(element);
        // A title that was the question's text follows it.
        if (title != 0 && title == question) db_.SetTitle(element, answer);
        ++swapped;
      }
      data.DisposeComponents();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot swap questions with answers", e);
  }
  progress.Finish();
  ElementWindowSeam->GoToElement(ElementWindowSeam->ElementNo());
  RefreshGrid();
  return swapped;
}

void TBrowser::RandomTest(bool learning) {
  if (model_.Items() == nullptr || view_ == nullptr) return;
  if (db_.IsSubsetLearning()) db_.EndSubsetLearning();
  auto set = std::make_unique<TItems>(db_, Kind);
  set->FillOutFromQueue(model_.Items()->Elements);
  db_.LearningSetSize = set->Count();
  db_.LearningSet = std::move(set);
  db_.LearningSetTitle = Title();
  // The browser closes last, as for subset learning: a closed browser is
  // deleted as soon as events are let through, and the element window lets
  // them through while it shows the first element (an HTML page, a message),
  // with this command and the browser's menu still running.
  ElementWindowSeam->RunCommand(learning ? TElementCommand::RandomLearning : TElementCommand::RandomTest);
  view_->CloseWindow();
}

void TBrowser::SaveRepetitions() {
  if (model_.Items() == nullptr || CollectionAccess == amReadOnly) return;
  TWaitCursor wait;
  const int32_t today = db_.GetToday();
  model_.Items()->Reschedule(Parameters.FromDay, Parameters.ToDay, today, today);
  RefreshGrid();
}

}  // namespace kv
