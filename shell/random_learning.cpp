#include "shell/random_learning.h"

#include <filesystem>

#include "collection/database.h"
#include "collection/scheduling_services.h"
#include "contents/browser_rows.h"
#include "foundation/collection_access.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/queue.h"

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
    db.ClearRandomTest();
    return;
  }
  ElementWindowSeam->RunCommand(learn ? TElementCommand::RandomLearning : TElementCommand::RandomTest);
}

void RandomTestSubsetFile(TDatabase& db, const std::string& fileName) { StartRandomTest(db, bkSubset, fileName, false); }

void RandomTestBranch(TDatabase& db, int32_t element) {
  if (!db.CollectionOpen || element == 0 || CollectionAccess == amReadOnly) return;
  std::string file;
  try {
    std::string folder;
    if (!db.GetSubsetsFolder(folder)) return;
    file = (std::filesystem::path(folder) / "last_branch.sub").string();
    TQueue branch("", false);
    if (!db.CollectDescendants(element, branch) || !branch.SaveToFile(file)) return;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot random test Contents branch", e);
    return;
  }
  RandomTestSubsetFile(db, file);
}

void RandomizeRepetitions(TDatabase& db) {
  if (!db.CollectionOpen) return;
  try {
    if (db.GetOutstandingCount(false) == 0) {
      ShowInformation("Nothing to randomize");
      return;
    }
    const int32_t first = db.DataRecord.FirstWorkloadDay;
    const int32_t today = db.GetToday();
    TItems due(db, bkOutstandingDays);
    TBrowserParameters p;
    p.FromDay = static_cast<uint16_t>(first);
    p.ToDay = static_cast<uint16_t>(today);
    due.FillOut(p);
    due.Elements.Shuffle();
    due.Reschedule(first, today, today, today);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot randomize repetitions", e);
  }
}

}  // namespace kv
