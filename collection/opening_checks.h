#pragma once
// What the opening of a collection relies on, checked cheaply every time by
// reading no more than the small files and a record or two per day of the
// schedule: whole records in the record files; the counts of the collection
// record against each other, the element file, the tree's root, the pending
// queue and the schedule; queues and day heads that name elements of the
// collection; each day's head memorized and due that day, with its history
// where the file holds it; retention files no longer than the days learned.
// A crash between two writes leaves none of these behind once the recovery
// of the interrupted session has run (see session_recovery.h); a damaged
// disk, a torn copy or another program can, and the collection is then
// reported instead of being accepted silently.
#include <string>
#include <vector>

namespace kv {

class TDatabase;

// The damage found, one line each; empty when none. The collection's queues
// must be loaded. recordTrusted false: the collection record's counts were
// already reported wrong (TDatabase::CheckElementCounts), and the files are
// not compared with them again.
std::vector<std::string> CheckOpeningFiles(TDatabase& db, bool recordTrusted);

// The last line of the message when the repair is what sets the damage right.
inline constexpr const char* CollectionNeedsRepair = "The collection needs repair: File > Repair collection (Ctrl+F12)";

// The question that follows it where the repair can run.
inline constexpr const char* RepairNowQuestion = "Do you want to repair the collection now?";

// What sets the damage found at an opening right.
enum class TDamageRemedy {
  Repair,
  // The recovery of an interrupted session, run at the next opening with
  // write access: what the checks find may be no more than the cut-off
  // session left, and the repair cannot run on a collection only read.
  RecoveryWithWriteAccess,
};

// Shows the damage found at an opening in one message, ended by the repair
// where that is the remedy; nothing when none. With the repair as remedy and
// mayRepair, asks whether to repair now: true for Yes.
bool ReportCollectionDamage(const std::vector<std::string>& damage, TDamageRemedy remedy, bool mayRepair);

}  // namespace kv
