#include "collection/tree_count_hold.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/tree_journal.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"
#include "platform/emptied_hash.h"
#include "platform/file_handle.h"
#include "platform/record_file.h"

namespace kv {

namespace {
bool ChangeInFlight(const TDatabase& db) { return db.TreeJournal && db.TreeJournal->InChange(); }

[[noreturn]] void CycleAbove(int32_t element) {
  throw std::runtime_error("Cycle in the knowledge tree links above #" + Num(element));
}

#pragma pack(push, 1)
// A record of the marker: an anchor (Anchor 1) or an ancestor of one, with
// its descendant count before anything below it waited.
struct TCountsMark {
  int32_t Element;
  int32_t Descendants;
  uint8_t Anchor;
};
#pragma pack(pop)
static_assert(sizeof(TCountsMark) == 9);

std::filesystem::path MarkerPath(TDatabase& db) { return db.CollectionFile(TreeCountsMarkerFile); }

// An empty marker has the opening count the whole tree.
void TruncateMarker(TDatabase& db) {
  TFileHandle file = TFileHandle::Open(MarkerPath(db), TOpenMode::OpenOrCreate);
  file.Truncate(0);
  file.Sync();
  file.Close();
}

void ForgetMarks(THeldTreeCounts& held) {
  EmptyHash(held.Covered);
  EmptyHash(held.Before);
  held.Anchors = 0;
  held.MarksWritten = 0;
}

void EmptyMarker(TDatabase& db) {
  TruncateMarker(db);
  ForgetMarks(db.TreeCounts);
  db.TreeCounts.Whole = true;
}

// The marks an element adds: none when an anchor's branch holds it, else
// the element as an anchor and those of its ancestors not marked yet.
// Fills the elements found covered on the way.
std::vector<TCountsMark> MarksFor(TDatabase& db, int32_t element, const TContentsRecord& record,
                                  std::vector<int32_t>& covered) {
  const THeldTreeCounts& held = db.TreeCounts;
  covered.push_back(element);
  // Copies: a packed record's field is no int32_t to bind to.
  std::vector<std::pair<int32_t, int32_t>> up{{element, int32_t{record.DescendantCount}}};
  for (int32_t x = record.Parent; x != 0;) {
    if (held.Covered.contains(x)) return {};
    if (static_cast<int64_t>(up.size()) > db.ContentsFile.RecordCount()) CycleAbove(element);
    const TContentsRecord r = db.GetContentsRecord(x);
    up.emplace_back(x, int32_t{r.DescendantCount});
    covered.push_back(x);
    x = r.Parent;
  }
  covered.clear();
  std::vector<TCountsMark> marks;
  for (const auto& [e, descendants] : up) {
    const auto before = held.Before.find(e);
    // An anchor below marked its ancestors before anything waited there.
    if (before != held.Before.end() && e != element) continue;
    marks.push_back({e, before != held.Before.end() ? before->second : descendants, e == element ? uint8_t{1} : uint8_t{0}});
  }
  return marks;
}

// The marker names an anchor whose branch holds the element before the
// element's ancestors wait; the first placement syncs the folder too.
void MarkElement(TDatabase& db, int32_t element, const TContentsRecord& record) {
  THeldTreeCounts& held = db.TreeCounts;
  if (held.Marked && (held.Whole || held.Covered.contains(element))) return;
  const std::filesystem::path marker = MarkerPath(db);
  if (!held.Marked && FileSizeOf(marker) >= 0) {
    // Left by a session or an opening that did not end: what it names may
    // no longer hold.
    EmptyMarker(db);
    SyncFolder(marker.parent_path());
    held.Marked = true;
    return;
  }
  std::vector<int32_t> covered;
  const std::vector<TCountsMark> marks = MarksFor(db, element, record, covered);
  if (marks.empty()) {
    held.Covered.insert(covered.begin(), covered.end());
    return;
  }
  if (held.Anchors >= TreeCountsAnchorsAtMost) {
    EmptyMarker(db);
    held.Marked = true;
    return;
  }
  // After the marks written whole: a write that failed half way is
  // written over.
  TFileHandle file = TFileHandle::Open(marker, TOpenMode::OpenOrCreate);
  const auto at = static_cast<int64_t>(held.MarksWritten * sizeof(TCountsMark));
  const auto size = static_cast<int64_t>(marks.size() * sizeof(TCountsMark));
  file.WriteAt(at, marks.data(), static_cast<size_t>(size));
  file.Truncate(at + size);
  file.Sync();
  file.Close();
  if (!held.Marked) SyncFolder(marker.parent_path());
  held.Marked = true;
  held.MarksWritten += marks.size();
  for (const TCountsMark& m : marks) held.Before.emplace(int32_t{m.Element}, int32_t{m.Descendants});
  ++held.Anchors;
  held.Covered.insert(element);
}

// Once the counts written have reached the medium, nothing waits.
void RemoveMarker(TDatabase& db) {
  if (db.ContentsOpen) db.ContentsFile.Sync();
  std::filesystem::remove(MarkerPath(db));
  THeldTreeCounts& held = db.TreeCounts;
  held.Marked = false;
  held.Whole = false;
  ForgetMarks(held);
}

// Records written as one change of the tree, in element order.
void WriteAsOneChange(TDatabase& db, std::vector<std::pair<int32_t, TContentsRecord>>& records) {
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  THeldTreeCounts& held = db.TreeCounts;
  held.Settling = true;
  held.SettleStood = false;
  try {
    TTreeChange change(db);
    for (const auto& [element, record] : records) db.SetContentsRecord(element, record);
    change.Commit();
  } catch (...) {
    // The counts are lost for this session and the marker stays for the
    // opening.
    held.Settling = false;
    held.Lost = true;
    throw;
  }
  held.Settling = false;
  if (!held.SettleStood) held.Lost = true;
}

// Each waiting element's ancestors take its delta. The ancestors of all are
// read once each, whatever the number of elements below them, and summed
// from the deepest up: no walk per element.
void WriteWaiting(TDatabase& db, const std::unordered_map<int32_t, int32_t>& waiting) {
  struct TNode {
    TContentsRecord Record{};
    int32_t Own = 0;        // the element's own waiting delta
    int64_t Below = 0;      // what its descendants below pass up to it
    int32_t Children = 0;   // its children among the nodes not yet summed
  };
  std::unordered_map<int32_t, TNode> nodes;
  for (const auto& [element, delta] : waiting) {
    auto [at, fresh] = nodes.try_emplace(element);
    at->second.Own += delta;
    if (!fresh) continue;
    at->second.Record = db.GetContentsRecord(element);
    // Up to the root, or to a node another walk reached.
    for (int32_t parent = at->second.Record.Parent; parent != 0;) {
      auto [up, first] = nodes.try_emplace(parent);
      ++up->second.Children;
      if (!first) break;
      up->second.Record = db.GetContentsRecord(parent);
      parent = up->second.Record.Parent;
    }
  }
  std::vector<int32_t> ready;
  for (const auto& [element, node] : nodes)
    if (node.Children == 0) ready.push_back(element);
  std::vector<std::pair<int32_t, TContentsRecord>> changed;
  size_t summed = 0;
  while (!ready.empty()) {
    const int32_t element = ready.back();
    ready.pop_back();
    ++summed;
    TNode& node = nodes.find(element)->second;
    if (node.Below != 0) {
      node.Record.DescendantCount = static_cast<int32_t>(node.Record.DescendantCount + node.Below);
      changed.emplace_back(element, node.Record);
    }
    // A copy: the packed record's field is no int32_t to bind to.
    const int32_t up = node.Record.Parent;
    if (up == 0) continue;
    TNode& parent = nodes.find(up)->second;
    parent.Below += node.Below + node.Own;
    if (--parent.Children == 0) ready.push_back(up);
  }
  // A node never summed waits for a child on a cycle.
  if (summed != nodes.size())
    for (const auto& [element, node] : nodes)
      if (node.Children > 0) CycleAbove(element);
  WriteAsOneChange(db, changed);
}

// The settling at the end of a hold or of a change, which has no caller to
// report to.
void SettleAndReport(TDatabase& db) {
  try {
    SettleTreeCounts(db);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write the counts of the knowledge tree", e);
  }
}
}  // namespace

TTreeCountHold::TTreeCountHold(TDatabase& db) : db_(db) { ++db_.TreeCounts.Holds; }

TTreeCountHold::~TTreeCountHold() {
  if (--db_.TreeCounts.Holds > 0) return;
  SettleAndReport(db_);
}

bool AncestorCountsWait(TDatabase& db, int32_t element, const TContentsRecord& record) {
  THeldTreeCounts& held = db.TreeCounts;
  if (held.Settling) return false;
  if (!ChangeInFlight(db)) {
    // Ancestors written through no longer hold their count from before
    // plus what grew below the anchors.
    if (held.Marked && !held.Whole) EmptyMarker(db);
    return false;
  }
  if (held.Holds == 0 && !held.Marked) return false;
  MarkElement(db, element, record);
  return true;
}

void HoldAncestorCounts(TDatabase& db, int32_t element, int32_t delta) {
  if (delta != 0) db.TreeCounts.InFlight[element] += delta;
}

void TreeChangeEnded(TDatabase& db, bool stood) {
  THeldTreeCounts& held = db.TreeCounts;
  if (held.Settling) {
    held.SettleStood = stood;
    return;
  }
  if (!held.Marked) return;
  if (stood)
    for (const auto& [element, delta] : held.InFlight) held.Waiting[element] += delta;
  EmptyHash(held.InFlight);
  if (held.Waiting.size() < held.WaitingAtMost && held.Holds > 0) return;
  SettleAndReport(db);
}

void SettleTreeCounts(TDatabase& db) {
  THeldTreeCounts& held = db.TreeCounts;
  if (!held.Marked || held.Settling || ChangeInFlight(db)) return;
  if (!held.Waiting.empty()) {
    const std::unordered_map<int32_t, int32_t> waiting = std::move(held.Waiting);
    held.Waiting.clear();
    try {
      TContentsGuard guard(db);
      WriteWaiting(db, waiting);
    } catch (...) {
      held.Lost = true;
      throw;
    }
  }
  if (!held.Lost) {
    TContentsGuard guard(db);
    RemoveMarker(db);
  }
}

void ElementLeavesTree(TDatabase& db, int32_t element) {
  THeldTreeCounts& held = db.TreeCounts;
  if (!held.Marked || held.Whole) return;
  if (held.Before.contains(element)) EmptyMarker(db);
  held.Covered.erase(element);
}

bool TreeCountsMarked(TDatabase& db) { return FileSizeOf(std::filesystem::path(db.CollectionFile(TreeCountsMarkerFile))) >= 0; }

namespace {
enum class TCounted { Done, Damaged, Unsure };

using TChangedRecords = std::vector<std::pair<int32_t, TContentsRecord>>;

// Every element of the tree counted from its links, in one read; false
// when they are damaged.
bool CountWholeTree(TDatabase& db, int64_t links, TChangedRecords& changed) {
  std::vector<TContentsRecord> tree(static_cast<size_t>(links) + 1);
  db.ContentsFile.ReadRange(0, links, &tree[1]);
  std::vector<int32_t> children(tree.size(), 0), descendants(tree.size(), 0), parentOf(tree.size(), 0);
  std::vector<bool> reached(tree.size(), false);
  // Breadth first: in reverse order every element comes after its
  // descendants. A link out of the file or a second way to an element
  // leaves the tree to the repair.
  std::vector<int32_t> order{1};
  reached[1] = true;
  for (size_t i = 0; i < order.size(); ++i)
    for (int32_t e = tree[static_cast<size_t>(order[i])].FirstChild; e != 0; e = tree[static_cast<size_t>(e)].NextSibling) {
      if (e < 1 || e > links || reached[static_cast<size_t>(e)]) return false;
      reached[static_cast<size_t>(e)] = true;
      parentOf[static_cast<size_t>(e)] = order[i];
      order.push_back(e);
      ++children[static_cast<size_t>(order[i])];
    }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const auto e = static_cast<size_t>(*it);
    TContentsRecord& r = tree[e];
    if (r.ChildCount != children[e] || r.DescendantCount != descendants[e]) {
      r.ChildCount = children[e];
      r.DescendantCount = descendants[e];
      changed.emplace_back(*it, r);
    }
    if (*it != 1) descendants[static_cast<size_t>(parentOf[e])] += descendants[e] + 1;
  }
  return true;
}

// What the marker names; nothing when it names no anchor, the root, or an
// element outside the tree.
struct TMarks {
  std::unordered_map<int32_t, int32_t> Before;
  std::unordered_set<int32_t> Anchors;
};

std::optional<TMarks> ReadMarks(TDatabase& db, int64_t links) {
  TRecordFile<TCountsMark> file;
  file.Open(MarkerPath(db));
  // An element is marked at most twice (an ancestor, then an anchor): more
  // marks than that were not written by a session of this tree, and size
  // nothing.
  if (file.RecordCount() > 2 * links) return std::nullopt;
  // A mark cut off was written by no change yet.
  std::vector<TCountsMark> marks(static_cast<size_t>(file.RecordCount()));
  file.ReadRange(0, file.RecordCount(), marks.data());
  file.Close();
  TMarks read;
  for (const TCountsMark& m : marks) {
    if (m.Element < 1 || m.Element > links || m.Descendants < 0 || m.Descendants >= links) return std::nullopt;
    read.Before.emplace(int32_t{m.Element}, int32_t{m.Descendants});
    if (m.Anchor != 0) read.Anchors.insert(int32_t{m.Element});
  }
  // The root's branch is the whole tree, read best in one piece.
  if (read.Anchors.empty() || read.Anchors.contains(1)) return std::nullopt;
  return read;
}

// Tree records read a block at a time: the elements of a branch grown by
// a run lie side by side.
class TTreeBlocks {
 public:
  TTreeBlocks(const TRecordFile<TContentsRecord>& file, int64_t links) : file_(file), links_(links) {}
  const TContentsRecord& Get(int32_t element) {
    const int64_t block = (element - 1) / kBlock;
    auto [at, fresh] = blocks_.try_emplace(block);
    if (fresh) {
      at->second.resize(static_cast<size_t>(std::min(kBlock, links_ - block * kBlock)));
      file_.ReadRange(block * kBlock, static_cast<int64_t>(at->second.size()), at->second.data());
    }
    return at->second[static_cast<size_t>((element - 1) % kBlock)];
  }

 private:
  static constexpr int64_t kBlock = 256;
  const TRecordFile<TContentsRecord>& file_;
  int64_t links_;
  std::unordered_map<int64_t, std::vector<TContentsRecord>> blocks_;
};

// The anchors' branches counted from their links; each ancestor of an
// anchor gets its descendants from before plus what grew below. Unsure
// when the marks do not fit the tree (the whole tree is counted then).
TCounted CountBranches(TDatabase& db, int64_t links, const TMarks& marks, TChangedRecords& changed) {
  TTreeBlocks tree(db.ContentsFile, links);
  const auto inTree = [links](int32_t e) { return e >= 1 && e <= links; };
  std::vector<bool> reached(static_cast<size_t>(links) + 1, false);
  std::unordered_map<int32_t, int64_t> grown;
  for (const int32_t anchor : marks.Anchors) {
    // An anchor below another is counted in its branch.
    std::vector<int32_t> above;
    bool inner = false;
    for (int32_t x = tree.Get(anchor).Parent; x != 0 && !inner; x = tree.Get(x).Parent) {
      if (!inTree(x) || static_cast<int64_t>(above.size()) >= links) return TCounted::Damaged;
      inner = marks.Anchors.contains(x);
      above.push_back(x);
    }
    if (inner) continue;
    // Breadth first, as the whole tree is counted.
    std::vector<int32_t> order{anchor};
    std::vector<size_t> parentAt{0};
    std::vector<int32_t> children{0};
    if (reached[static_cast<size_t>(anchor)]) return TCounted::Damaged;
    reached[static_cast<size_t>(anchor)] = true;
    for (size_t i = 0; i < order.size(); ++i)
      for (int32_t e = tree.Get(order[i]).FirstChild; e != 0; e = tree.Get(e).NextSibling) {
        if (!inTree(e) || reached[static_cast<size_t>(e)]) return TCounted::Damaged;
        reached[static_cast<size_t>(e)] = true;
        order.push_back(e);
        parentAt.push_back(i);
        children.push_back(0);
        ++children[i];
      }
    std::vector<int32_t> descendants(order.size(), 0);
    for (size_t i = order.size(); i-- > 0;) {
      TContentsRecord r = tree.Get(order[i]);
      if (r.ChildCount != children[i] || r.DescendantCount != descendants[i]) {
        r.ChildCount = children[i];
        r.DescendantCount = descendants[i];
        changed.emplace_back(order[i], r);
      }
      if (i > 0) descendants[parentAt[i]] += descendants[i] + 1;
    }
    const auto before = marks.Before.find(anchor);
    for (const int32_t x : above) {
      if (!marks.Before.contains(x)) return TCounted::Unsure;
      grown[x] += descendants[0] - int64_t{before->second};
    }
  }
  for (const auto& [x, growth] : grown) {
    if (reached[static_cast<size_t>(x)]) return TCounted::Damaged;
    const int64_t count = marks.Before.find(x)->second + growth;
    TContentsRecord r = tree.Get(x);
    if (count < r.ChildCount || count > links) return TCounted::Unsure;
    if (r.DescendantCount != count) {
      r.DescendantCount = static_cast<int32_t>(count);
      changed.emplace_back(x, r);
    }
  }
  return TCounted::Done;
}
}  // namespace

int RecountTreeCounts(TDatabase& db) {
  if (!TreeCountsMarked(db)) return 0;
  TContentsGuard guard(db);
  const int64_t links = db.ContentsFile.RecordCount();
  if (links < 1) return 0;
  TChangedRecords changed;
  TCounted counted = TCounted::Unsure;
  if (const std::optional<TMarks> marks = ReadMarks(db, links)) counted = CountBranches(db, links, *marks, changed);
  if (counted == TCounted::Unsure) {
    changed.clear();
    counted = CountWholeTree(db, links, changed) ? TCounted::Done : TCounted::Damaged;
  }
  if (counted == TCounted::Damaged) {
    // After the repair only the whole tree's count can be trusted.
    TruncateMarker(db);
    return -1;
  }
  if (!changed.empty()) {
    WriteAsOneChange(db, changed);
    if (db.TreeCounts.Lost) throw std::runtime_error("The counts of the knowledge tree could not be written");
  }
  RemoveMarker(db);
  return static_cast<int>(changed.size());
}

}  // namespace kv
