#pragma once
// Each addition to the knowledge tree changes the descendant count of every
// ancestor of the new element: a branch thousands of levels deep, imported
// element by element, would rewrite (and journal) thousands of records for
// each one. While a run of additions holds the counts (TTreeCountHold), a
// change writes the counts of the element it links under, and the
// ancestors' share waits in memory; every few thousand elements whose
// ancestors wait, and when the run ends, each waiting ancestor is written
// once, as one change of the tree (tree_journal.h).
//
// A delta joins the waiting ones only when the outermost tree change it was
// made in stands: a change put back takes its deltas with it, and the
// deltas of the changes before stay. Waiting counts are written only
// between changes, so a change put back never takes them either.
//
// Before the first record whose ancestors' counts wait is written, the
// marker info\counts.run reaches the disk; once they are written (and the
// tree synced) it goes. A kill in between leaves the marker: the next
// opening counts the children and descendants afresh (RecountTreeCounts).
// Records read while some wait hold the counts of the tree file: shown in
// the middle of an import they lag behind. A reader of a count
// (GetDescendantCount) and a move, which takes the size of the branch it
// moves from its record, settle them first (SettleTreeCounts; a run that
// holds counts moves no branch inside a tree change of its own).
//
// So that the opening after a kill counts the branches a run grew, not a
// tree of a million, the marker names anchors: elements whose branches hold
// every element whose ancestors wait (an import's hook), each with the
// descendant counts of the anchor and of its ancestors as they were before
// anything below them waited. The opening counts each anchor's branch from
// its links and gives each ancestor its count from then plus what grew
// below; that holds however much of the waiting counts reached the file
// before the kill. While the marker names anchors no ancestor's count is
// written but by a settling: a change outside a hold waits too, and a count
// written outside a change of the tree, a marker found on disk, too many
// anchors, or an element it names leaving the tree (its record may be
// taken over by an addition elsewhere) empty the marker, and an empty
// marker has the whole tree counted.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace kv {

class TDatabase;

inline constexpr const char* TreeCountsMarkerFile = "info\\counts.run";

// So many elements with waiting ancestors are settled at the end of the
// change that reached them.
inline constexpr size_t TreeCountsWaitingAtMost = 4096;
// Beyond so many anchors the marker is emptied: the opening counts the
// whole tree.
inline constexpr int TreeCountsAnchorsAtMost = 64;

struct TContentsRecord;

// The waiting counts of an open collection.
struct THeldTreeCounts {
  size_t WaitingAtMost = TreeCountsWaitingAtMost;
  int Holds = 0;
  // Element -> the change of its ancestors' descendants: of the changes in
  // flight, and of those that stood.
  std::unordered_map<int32_t, int32_t> InFlight, Waiting;
  bool Marked = false;  // the marker stands on disk
  // A settling that failed: the marker stays for the next opening.
  bool Lost = false;
  // The settling's own change is in flight, and whether it stood.
  bool Settling = false;
  bool SettleStood = false;
  // What the marker names: the elements known to lie in an anchor's branch
  // (the anchors too), and the counts of the anchors and their ancestors
  // before anything below them waited.
  std::unordered_set<int32_t> Covered;
  std::unordered_map<int32_t, int32_t> Before;
  int Anchors = 0;
  size_t MarksWritten = 0;
  bool Whole = false;  // the marker is empty: the whole tree is counted
};

// For its scope, the descendant counts of ancestors wait (nested scopes:
// the outermost settles). The ending settles them and reports a failure.
class TTreeCountHold {
 public:
  explicit TTreeCountHold(TDatabase& db);
  ~TTreeCountHold();
  TTreeCountHold(const TTreeCountHold&) = delete;
  TTreeCountHold& operator=(const TTreeCountHold&) = delete;

 private:
  TDatabase& db_;
};

// True when the ancestors' share of a count change of the element (its
// record as the tree file holds it) waits: a change of the tree is in
// flight under a hold, or while the marker stands. The marker then names
// an anchor whose branch holds the element (throws when it cannot be
// written, before anything changed).
bool AncestorCountsWait(TDatabase& db, int32_t element, const TContentsRecord& record);
// The element's ancestors' descendants change by delta, once the change in
// flight stands.
void HoldAncestorCounts(TDatabase& db, int32_t element, int32_t delta);
// The end of the outermost tree change: its deltas wait (it stood) or go.
// Settles when many wait or no hold is left.
void TreeChangeEnded(TDatabase& db, bool stood);
// Writes every waiting count, as one change of the tree, and removes the
// marker; nothing while a change is in flight. Throws (the marker stays).
void SettleTreeCounts(TDatabase& db);

// Before an element leaves the tree: its record may come back as another
// element, elsewhere. Throws when the marker cannot be emptied.
void ElementLeavesTree(TDatabase& db, int32_t element);

// The next opening's part: when the marker stands, counts the children and
// descendants of every element of the anchors' branches (of the whole tree
// when it names none) from their links, gives the anchors' ancestors their
// descendants, writes the records that differ, then removes the marker.
// Returns the records set right, -1 when the links counted are damaged
// (nothing is written then and the marker stays, emptied, for the repair).
// Throws when the tree cannot be read or written.
int RecountTreeCounts(TDatabase& db);
bool TreeCountsMarked(TDatabase& db);

}  // namespace kv
