#pragma once
// The undo of a repair: every file of the collection the repair changes in
// place (element records, tree, schedule, queues, the .kno record, the
// registries' and the filespace's files) is kept as it was before its
// first change, so that a kill anywhere in the repair leaves a collection
// the next opening puts back exactly as it was before the repair. The
// switches of the steps that rebuild files (repair_switch.h) run inside it.
//
// Write order:
// 1. The constructor writes info\repair.und (its mark alone) and from then
//    on watches the file layer (platform/file_changes.h).
// 2. Before the first change of a file of the collection, its former bytes
//    reach info\repair.undo\<n> (a copy synced, or a second name of a file
//    about to be renamed over or removed) and then a line naming it is
//    appended to the journal and synced; a file that did not exist is noted
//    as absent. Only then is the change made.
// 3. Commit, after the repaired collection was closed: every changed file
//    is synced, the journal goes (the commit point), then the kept copies.
// A journal found at an opening is a repair cut off: every file it names is
// given its former bytes again (written into the file, so that a handle
// the opening holds sees them) or removed when it was absent, then the
// journal and the copies go. A kill during that is undone again by the
// next opening; copies a kill left after their journal went are removed by
// it. A collection opened read-only is never written: the
// pending undo is reported and waits for an opening with write access.
#include <filesystem>
#include <map>
#include <string>

#include "platform/file_changes.h"
#include "platform/file_handle.h"

namespace kv {

// Said of a collection opened read-only whose repair was cut off.
inline constexpr const char* InterruptedReadOnlyRepairUndo =
    "A repair of it was interrupted. The collection is put back as it was before the repair when it is opened "
    "with write access; until then it may show the repair half done";

// The collection the undo keeps: its folder and its .kno file beside it.
struct TUndoPlace {
  std::filesystem::path Folder;
  std::filesystem::path Kno;
};

// The place of the collection whose .kno file is `kno`, its folder found
// whatever the case of its name.
TUndoPlace UndoPlaceOf(const std::filesystem::path& kno);

class TRepairUndo {
 public:
  // Steps 1 above. Throws TFileError when the journal cannot be written
  // (nothing is watched then). One undo at a time.
  explicit TRepairUndo(TUndoPlace place);
  // Stops watching; without Commit the journal stays for the next opening.
  ~TRepairUndo();
  TRepairUndo(const TRepairUndo&) = delete;
  TRepairUndo& operator=(const TRepairUndo&) = delete;

  // Step 3 above. Throws when a changed file cannot be synced (the journal
  // then stays).
  void Commit();
  // Files kept so far.
  size_t Kept() const { return kept_.size(); }

 private:
  static void Watch(const std::filesystem::path& file, TFileChange change);
  void Keep(const std::filesystem::path& file, TFileChange change);
  TUndoPlace place_;
  TFileHandle journal_;
  // The kept files by their name in the journal, with whether they existed.
  std::map<std::string, bool> kept_;
  TFileChangeWatcher previous_ = nullptr;
  bool busy_ = false;
  bool watching_ = false;
};

bool RepairUndoPending(const TUndoPlace& place);

// Reads a pending journal as the undo would: throws TRefusedJournal
// (refused_journals.h) when it names a file outside the collection folder
// or is itself a link leading out. Changes nothing.
void VerifyRepairUndo(const TUndoPlace& place);

// At an opening with write access: puts back the files of a repair cut off.
// The line that says so; empty when no repair was cut off. Throws when a
// file cannot be put back (the undo stays pending), TRefusedJournal before
// anything changed when the journal is not followed (above).
std::string UndoInterruptedRepair(const TUndoPlace& place);

}  // namespace kv
