#include "collection/tree_count_hold.h"

#include <algorithm>
#include <filesystem>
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

namespace kv {

namespace {
bool ChangeInFlight(const TDatabase& db) { return db.TreeJournal && db.TreeJournal->InChange(); }

void PlaceMarker(TDatabase& db) {
  const std::filesystem::path marker = db.CollectionFile(TreeCountsMarkerFile);
  TFileHandle file = TFileHandle::Open(marker, TOpenMode::OpenOrCreate);
  file.Sync();
  file.Close();
  SyncFolder(marker.parent_path());
}

// Once the counts written have reached the medium, nothing waits.
void RemoveMarker(TDatabase& db) {
  if (db.ContentsOpen) db.ContentsFile.Sync();
  std::filesystem::remove(db.CollectionFile(TreeCountsMarkerFile));
  db.TreeCounts.Marked = false;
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
    held.Settling = false;
    throw;
  }
  held.Settling = false;
  // The change reported its own failure; the counts are lost for this
  // session and the marker stays for the opening.
  if (!held.SettleStood) held.Lost = true;
}

[[noreturn]] void CycleAbove(int32_t element) {
  throw std::runtime_error("Cycle in the knowledge tree links above #" + Num(element));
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

bool AncestorCountsWait(TDatabase& db) {
  THeldTreeCounts& held = db.TreeCounts;
  if (held.Holds == 0 || held.Settling || !ChangeInFlight(db)) return false;
  if (!held.Marked) {
    PlaceMarker(db);
    held.Marked = true;
  }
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

bool TreeCountsMarked(TDatabase& db) { return FileSizeOf(std::filesystem::path(db.CollectionFile(TreeCountsMarkerFile))) >= 0; }

int RecountTreeCounts(TDatabase& db) {
  if (!TreeCountsMarked(db)) return 0;
  TContentsGuard guard(db);
  const int64_t links = db.ContentsFile.RecordCount();
  if (links < 1) return 0;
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
      if (e < 1 || e > links || reached[static_cast<size_t>(e)]) return -1;
      reached[static_cast<size_t>(e)] = true;
      parentOf[static_cast<size_t>(e)] = order[i];
      order.push_back(e);
      ++children[static_cast<size_t>(order[i])];
    }
  std::vector<std::pair<int32_t, TContentsRecord>> changed;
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
  if (!changed.empty()) {
    WriteAsOneChange(db, changed);
    if (db.TreeCounts.Lost) throw std::runtime_error("The counts of the knowledge tree could not be written");
  }
  RemoveMarker(db);
  return static_cast<int>(changed.size());
}

}  // namespace kv
