// The repair sequence: the collection is closed, opened again on a repair
// object that stands in Database for the length of the repair, checked step
// by step, closed and opened again normally. Whatever fails, the program
// ends with its own collection object back in Database, RepairRunning clear
// and the collection open again or the failure reported.
#include <memory>

#include "collection/contents_services.h"
#include "collection/file_guard.h"
#include "collection/registry_services.h"
#include "collection/repair_database.h"
#include "collection/repair_undo.h"
#include "foundation/collection_access.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/shell_services.h"

namespace kv {

namespace {

constexpr const char* ReadOnlyRefusal =
    "Cannot turn on full access mode!\r\nRecovery, integrity checks and upgrades are not possible!";

void MinimizeWindows(bool minimized) {
  ElementWindowSeam->SetMinimized(minimized);
  ContentsSeam->SetContentsMinimized(minimized);
  // The element data window stays minimized after the repair.
  if (minimized) ContentsSeam->SetParamsMinimized(true);
}

// Steps 14 to 18: the checks and the end steps. A failure skips the rest.
void RunChecks(TRDatabase& db, const std::string& path) {
  const TRepairOptions& o = RepairOptions;
  bool distributionsRebuilt = !o.BasicCheckup;
  bool stoppedEarly = false;
  try {
    if (o.BasicCheckup) {
      if (!db.Cancelled) db.VerifyElementData();
      if (!db.Cancelled) db.VerifyContents();
      if (!db.Cancelled) db.RecoverSchedule();
      if (!db.Cancelled) db.VerifyDistributions();
      if (!db.Cancelled) db.VerifyReservedBytes();
      distributionsRebuilt = !db.Cancelled;
    }
    if (o.RebuildRegistries && !db.Cancelled) db.RecoverRegistries();
    if (o.VerifyFilespace && !db.Cancelled) db.VerifyFilespace();
    if (o.RebuildLexicon && !db.Cancelled) db.RebuildLexicon();
    if (!db.Cancelled) db.ReportFilespaceChange();
    if (o.VerifyRepHistory && !db.Cancelled) {
      // The history step reads every element's record, most more than
      // once: the file stays open for it instead of opening at each read.
      TElementInfoGuard records(db);
      db.RecoverRepetitionHistory(db.Cancelled);
      if (!db.Cancelled) db.VerifyRetention();
    }
    if (!db.Cancelled && db.Progress != nullptr) db.Progress->FlushLog();
    if (o.BasicCheckup && db.Cancelled) db.RestoreDistributions();
    if (!db.Cancelled) db.VerifyFirstWorkloadDay();
    if (!db.Cancelled && (o.VerifyFilespace || o.RebuildRegistries)) db.RemoveEmptyFolders();
  } catch (const std::exception& e) {
    // The distributions were zeroed for the rebuild: a failure before it
    // ended must not leave them so.
    if (!distributionsRebuilt) db.RestoreDistributions();
    ShowExceptionError("Error recovering " + path, e);
    stoppedEarly = true;
  }
  // What is left is named, also after a failure; a cancelled repair did not
  // mean to be done.
  if (!db.Cancelled) {
    try {
      db.ReportDamageLeft(stoppedEarly);
    } catch (const std::exception& e) {
      ShowExceptionError("Error recovering " + path, e);
    }
  }
}

// Steps 19 and 20: the repair's state released and the collection closed.
void CloseRepaired(TRDatabase& db) {
  db.ElementFlags = {};
  db.FormattedTexts = {};
  if (!db.CollectionOpen) return;
  // After a completed repair the member indexes the registry step installed
  // stay as they are on disk.
  const bool saveIndexes = SaveRegistryIndexes;
  SaveRegistryIndexes = db.Cancelled;
  try {
    db.CloseCollection();
  } catch (...) {
    SaveRegistryIndexes = saveIndexes;
    throw;
  }
  SaveRegistryIndexes = saveIndexes;
}

}  // namespace

void RepairCollection() {
  TDatabase* live = Database;
  if (live == nullptr || !live->CollectionOpen) return;
  // Access is checked before anything is closed or written.
  if (live->IsReadOnly() || live->IsKnoFileReadOnly() || !live->MayWrite(TWriteKind::Content)) {
    ShowError(ReadOnlyRefusal);
    return;
  }
  const std::string base = live->CollectionPath;
  std::string path;
  RepairRunning = true;
  try {
    ShellSeam->CloseCollection();
    ShellSeam->GetLastCollectionName(path);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot proceed with collection repair", e);
    RepairRunning = false;
    return;
  }
  if (path.empty()) path = base + ".Kno";

  MinimizeWindows(true);
  auto box = std::make_unique<TProgressBox>(true);
  // What the repair's own opening finds goes into the report, numbered first.
  box->HoldMessagesUntilStart();
  auto db = std::make_unique<TRDatabase>();
  db->Progress = box.get();
  Database = db.get();

  bool opened = false;
  try {
    TSkipPasswordOnce skip(base);
    std::string openPath = path;
    db->OpenCollection(openPath, true);
    opened = db->CollectionOpen;
    if (!opened) db->ReportError("Fatal error! Cannot open database " + path);
  } catch (const std::exception& e) {
    db->ReportError("Fatal error! Cannot open database " + path);
    ShowExceptionError("Cannot proceed with collection repair", e);
  }

  // Every file the repair changes is kept as it was, so that a kill in the
  // middle of it leaves the collection as it was before it. A repair that
  // cannot keep them does not start.
  std::unique_ptr<TRepairUndo> undo;
  if (opened) {
    try {
      undo = std::make_unique<TRepairUndo>(TUndoPlace{db->CollectionPath, db->KnoPath()});
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot proceed with collection repair", e);
    }
  }
  bool closed = false;
  if (opened && undo) {
    bool distributionsSaved = false;
    try {
      ShellSeam->RemoveFirstFromPickList();
      // The report file comes first, so that what the sizing finds is in
      // the report too.
      if (!OpenReportFile("Recover", !RepairOptions.MakeBackup)) db->Cancelled = true;
      if (!db->Cancelled) {
        box->Start("Recovering " + path, 0);
        db->ElementCount = db->SizeCollection();
        db->InitialLastSlot = static_cast<uint32_t>(std::max<int32_t>(int32_t{db->DataRecord.LastSlot}, 0));
        if (RepairOptions.BasicCheckup) {
          db->SaveDistributions();
          distributionsSaved = true;
        }
        db->ElementFlags.assign(db->ElementCount, 0);
        db->EmptyElements = 0;
        box->SetTotal(db->EstimateWork());
        box->AddMessage("Checking " + std::to_string(db->ElementCount) + " records", false);
      }
      if (!db->Cancelled) RunChecks(*db, path);
    } catch (const std::exception& e) {
      if (distributionsSaved) db->RestoreDistributions();
      ShowExceptionError("Cannot proceed with collection repair", e);
    }
  }
  if (opened) {
    try {
      CloseRepaired(*db);
      closed = true;
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot proceed with collection repair", e);
    }
  }

  // The program's own collection object back, the collection opened again
  // normally, whatever happened above.
  db.reset();
  Database = live;
  // The repair is done when its files are: a repair whose collection could
  // not be closed is undone by the opening below.
  if (undo && closed) {
    try {
      undo->Commit();
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot proceed with collection repair", e);
    }
  }
  undo.reset();
  try {
    TSkipPasswordOnce skip(base);
    std::string reopen = path;
    ShellSeam->OpenCollection(reopen, 1);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open " + path, e);
  }
  try {
    ContentsSeam->SetContentsMinimized(false);
    ElementWindowSeam->SetMinimized(false);
    ElementWindowSeam->ShowElementWindow();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot show the element window", e);
  }
  box->Finish();
  box.reset();
  if (ReportToFile) CloseReportFile(true);
  RepairRunning = false;
}

}  // namespace kv
