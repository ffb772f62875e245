/*
 * Runs maintenance on the learning data, mostly behind a question that must be answered with Yes.
 * The functions here decide and ask, while the queues and the collection object do the work.
 * ResetWholeCollection chains two questions, the reset and AskSortPending. PostponeSettingsFor
 * only builds settings and changes nothing in a collection.
 */
#include "shell/learn_commands.h"

#include "collection/database.h"
#include "foundation/choice_dialogs.h"
#include "foundation/cursor.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "scheduling/pending_sort.h"
#include "scheduling/postpone_settings.h"
#include "collection/scheduling_services.h"

namespace kv {

void RandomizePendingQueue(TDatabase& db) {
  // Without a queue the || stops at its first operand, so no question appears.
  if (!db.PendingQueue || AskYesNo("Do you want to randomize pending queue?") != mrYes) return;
  {
    TWaitCursor wait;
    db.PendingQueue->Shuffle();
  }
  ShowInformation("Pending queue randomized");
}

void RandomizeFinalDrill(TDatabase& db) {
  if (!db.FinalDrillQueue || AskYesNo("Do you want to randomize final drill?") != mrYes) return;
  db.FinalDrillQueue->Shuffle();
  ShowInformation("Final drill randomized");
}

void CutFinalDrill(TDatabase& db) {
  if (!db.FinalDrillQueue || db.FinalDrillQueue->Count() == 0) return;
  if (AskYesNo("Delete Final Drill?") != mrYes) return;
  ElementWindowSeam->SetMode(2);  // browsing: no drill element stays on show
  db.CutDrills();
}

void ResetParameters(TDatabase& db, TResetCommand command) {
  switch (command) {
    case TResetCommand::RepetitionHistory:
      if (AskYesNo("Delete the history of individual repetitions?") == mrYes) db.ResetRepetitionHistory();
      break;
    case TResetCommand::OptimizationMatrices:
      if (AskYesNo("Do you want to delete information about the memory of the student?") == mrYes)
        db.ResetOptimizationRecord();
      break;
    case TResetCommand::ForgettingIndexRecord:
      if (AskYesNo("Reset the measured forgetting index?") == mrYes) {
        db.ResetMeasuredForgettingIndex();
        // The two resets of measured values refresh the statistics at once; the other two make no
        // such call.
        SchedulingServicesSeam->UpdateStatistics();
      }
      break;
    case TResetCommand::AverageResponseTime:
      if (AskYesNo("Reset the average response time records?") == mrYes) {
        db.ResetAverageRepetitionTime();
        SchedulingServicesSeam->UpdateStatistics();
      }
      break;
  }
}

void SortPendingByOrdinal(TDatabase& db) {
  if (!db.PendingQueue || AskYesNo("Do you want to sort the pending queue for priority?") != mrYes) return;
  SortPendingQueue(db);
}

// With true the collection asks for itself; AskSortPending passes false because the user has just
// chosen.
void SortPendingByContents(TDatabase& db) { db.SortPendingQueue(true); }

void AskSortPending(TDatabase& db) {
  const std::string choice =
      SelectChoice("How should the pending queue be sorted?", {"O", "T", "C"},
                   {"Sort by increasing &ordinals", "Sort by branches of the knowledge &tree", "&Cancel (do not sort)"});
  // Any answer but O or T, such as C, leaves the queue in its present order.
  if (choice == "O")
    SortPendingQueue(db);
  else if (choice == "T")
    db.SortPendingQueue(false);
}

void ResetWholeCollection(TDatabase& db) {
  // No or Cancel at either question returns before anything has changed.
  if (AskYesNoCancelDefaultNo("Do you want to reset the entire collection?") != mrYes) return;
  if (AskYesNoCancelDefaultNo("Sure?\r\nThe learning process will be lost") != mrYes) return;
  db.ResetCollection();
  AskSortPending(db);
}

TPostponeData PostponeSettingsFor(TPostponeTarget target) {
  TPostponeData data;
  LoadPostponeSettings(data, 1, "Default");
  // These are set after the load, so stored values cannot override them. The flags name what is
  // left out: Topics sets SkipItems, and Items sets SkipTopics.
  data.Scope = psAllOutstanding;
  data.Dilute = false;
  if (target == TPostponeTarget::Topics) data.SkipItems = true;
  if (target == TPostponeTarget::Items) data.SkipTopics = true;
  return data;
}

}  // namespace kv
