#pragma once
// What an interrupted session leaves and how the next opening sets it right.
//
// While a collection is open for writing, the marker info\session.run stands
// in its folder; closing removes it. A marker found at opening means the
// session before was cut off (a crash, a kill, a power loss), or stopped by
// a refused write, which leaves its files as a kill would. The opening
// then writes back the tree change in flight (tree_journal.h) and recounts
// what the element records and the tree decide:
// - an element whose record was written but which never reached the tree is
//   an addition cut off: it is removed, as if never added, with the uses of
//   what it names (its component slot's members too) recounted. That takes
//   the journal's word that the session added it (a batch of additions
//   writes an item's component data before the tree, addition_batch.h);
//   without it, or for an element older than the session, only a pending
//   element without component data goes, and any other is kept and
//   reported for the repair;
// - an element deleted in its record but still hanging in the tree (a leaf)
//   leaves the tree, as its deletion would have done;
// - when a run of additions held the descendant counts of ancestors
//   (tree_count_hold.h), every element's counts of children and descendants
//   are its tree's;
// - every day chain holds the memorized elements due that day, once each,
//   and the day's counts are its chain's: the days the session wrote and
//   those the elements in its journal were or are due on, or, when the
//   journal is missing or damaged, every day;
// - the collection totals, memorized counts, burdens, averages and
//   distributions are the records';
// - the pending queue holds every pending element once, the final drill only
//   memorized ones: with the journal the queues' elements are looked at and
//   the touched elements added where missing, unless the pending queue
//   lacks an untouched pending element (session_journal.h), when every
//   element is;
// - a task whose element no longer names it is deleted (task_recovery.h):
//   in the tasklists the journal names, or in every one;
// - the members of every registry that elements name (titles, comments,
//   templates, what components and parameters name) count the live elements
//   and templates that name them, and records name no deleted member
//   (member_use_recount.h): the members the elements in the session's
//   journal name or named (session_journal.h), or, when the journal is
//   missing or damaged or a member has more users than its list holds,
//   every member, which the report says; of those, a text member that
//   names a page whose file is not there becomes a plain text
//   (missing_pages.h);
// - the optimization record counts no more recalls than repetitions in a
//   cell (a kill between the cells of one grade leaves one more);
// What each registry set right in its own files as it opened (a name index
// that missed the session's changes) is listed with the rest.
// With the journal only the records of the elements looked at are read
// (recovery_records.h).
// Everything set right is listed, one line each, for the report.
#include <string>
#include <vector>

#include "foundation/stepwise_change.h"

namespace kv {

class TDatabase;
struct TDataRecord;

inline constexpr const char* SessionMarkerFile = "info\\session.run";

// Said of a collection opened read-only whose marker stands: nothing may be
// set right in it.
inline constexpr const char* InterruptedReadOnlySession =
    "Its last session was interrupted. It needs the recovery that runs when it is opened with write access; until "
    "then it can only be read";

// True when the marker of an open session stands in the collection folder,
// the tree's journal still holds a change the tree could not take, or held
// counts of the tree were not written.
bool SessionWasInterrupted(TDatabase& db);
// Sets the marker of a session (the collection is open for writing): it
// holds the identity of the system's file cache the session writes into
// (file_cache_identity.h). Throws when it cannot be written.
void MarkSessionOpen(TDatabase& db);
// True when the marker of a session stands in the collection folder (the
// .Kno file's path without its extension) and was written in the file cache
// of now (file_cache_identity.h): that session is open or was cut off by a
// kill or a crash of the program, which keeps every write that returned,
// so that a journal it wrote before each change lists every change its
// files show. False after a power loss or a crash of the system, for a copy
// of the collection, and without a marker. The openings between a cut-off
// session and this one rewrote the marker only after they had checked such
// journals.
bool LastSessionWritesKept(const std::string& collectionFolder);
// True when every write of the last session of the collection in the
// folder is on the disk: no marker is left (a regular closing synced every
// file before it removed it), or its writes were kept (LastSessionWritesKept).
bool LastSessionLeftEveryWrite(const std::string& collectionFolder);
// Removes the marker at a regular closing, unless the session was left to
// the recovery.
void MarkSessionClosed(TDatabase& db);
// A save refused while the writes go on, after uses were counted that no
// stored slot names (texts typed into an element window are counted at
// Tab): the marker and the journal stay at the closing, so that the next
// opening recounts the uses the journal noted, as after a kill.
void LeaveSessionToRecovery(const TDatabase& db);

// Sets right what an interrupted session left in the open collection's
// files; the lines say what was changed (none: nothing was wrong). The
// totals are changed in the collection record in memory and written.
std::vector<std::string> RecoverInterruptedSession(TDatabase& db);
// Lists what was set right in reports\Recovery.txt of the collection and
// says once where the list is; nothing when nothing was set right.
void ReportSessionRecovery(TDatabase& db, const std::vector<std::string>& lines);

// The averages and distributions of two collection records agree (averages
// within rounding).
bool SameLearningAverages(const TDataRecord& a, const TDataRecord& b);

}  // namespace kv
