#pragma once
// The learning commands of the main window that decide something before they
// hand over to the element window or the collection: the maintenance
// commands that change or discard learning data after a question.
#include <cstdint>

#include "foundation/collection_access.h"
#include "scheduling/postpone_data.h"

namespace kv {

class TDatabase;

// Each asks first and acts only on Yes.
void RandomizePendingQueue(TDatabase& db);
void RandomizeFinalDrill(TDatabase& db);
// An empty final drill is left alone without a question.
void CutFinalDrill(TDatabase& db);

enum class TResetCommand : uint8_t {
  RepetitionHistory,     // "Delete the history of individual repetitions?"
  OptimizationMatrices,  // "Do you want to delete information about the memory of the student?"
  ForgettingIndexRecord, // "Reset the measured forgetting index?"
  AverageResponseTime,   // "Reset the average response time records?"
};
void ResetParameters(TDatabase& db, TResetCommand command);

// File : Tools: "Sort pending by &ordinal" asks first; "Sort pending by
// &contents" asks in the collection object.
void SortPendingByOrdinal(TDatabase& db);
void SortPendingByContents(TDatabase& db);
// After a reset of the collection: how to sort the pending queue, by
// ordinals or by the knowledge tree, or not at all.
void AskSortPending(TDatabase& db);
// File : Tools : Reset collection: two questions, the reset, then the sort
// of the pending queue.
void ResetWholeCollection(TDatabase& db);

// Learn : Postpone: the "Default" settings of the whole collection, not
// diluted; topics only, items only, or both.
enum class TPostponeTarget : uint8_t { Topics, Items, All };
TPostponeData PostponeSettingsFor(TPostponeTarget target);

}  // namespace kv
