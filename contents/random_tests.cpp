/*
 * Replaces the collection's random-test set and starts the element window on it. The old set is
 * cleared before the new one is built, and title, size and statistics follow once it is filled.
 * The window gets its command last, so it never starts on a half-built set.
 */
#include "contents/random_tests.h"

#include "collection/database.h"
#include "collection/scheduling_services.h"
#include "contents/browser_rows.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"

namespace kv {

void StartRandomTest(TDatabase& db, TBrowserKind kind, const std::string& subsetFile, bool learn) {
  if (!db.CollectionOpen) return;
  try {
    db.ClearRandomTest();
    TBrowserParameters p;
    p.FromDay = db.DataRecord.FirstWorkloadDay;
    p.ToDay = static_cast<uint16_t>(db.GetToday());
    p.SubsetFile = subsetFile;
    db.LearningSet = std::make_unique<TItems>(db, kind);
    db.LearningSet->FillOut(p);
    db.LearningSetTitle = BrowserTitle(db, kind, p);
    db.LearningSetSize = db.LearningSet->Count();
    SchedulingServicesSeam->UpdateStatistics();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot start the random test", e);
    // A failure may come after LearningSet was assigned, so the partly built set is dropped.
    db.ClearRandomTest();
    return;
  }
  ElementWindowSeam->RunCommand(learn ? TElementCommand::RandomLearning : TElementCommand::RandomTest);
}

void RandomTestSubsetFile(TDatabase& db, const std::string& fileName) { StartRandomTest(db, bkSubset, fileName, false); }

}  // namespace kv
