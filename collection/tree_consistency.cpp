// The knowledge tree against itself and the element records: one walk from
// the root over every branch.
#include <algorithm>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "collection/file_guard.h"
#include "foundation/text_utils.h"

namespace kv {

// Adds faults to the list and repairs nothing. The walk down the child and sibling links finds the
// real structure; the stored parents, counts and marks are then compared with it.
void CheckKnowledgeTree(TDatabase& db, std::vector<TConsistencyFault>& found) {
  const auto fault = [&found](int32_t element, std::string text) {
    found.push_back({TFaultArea::Tree, "info\\contents.dat", 0, element, std::move(text)});
  };
  TElementInfoGuard info(db);
  TContentsGuard guard(db);
  const int32_t count = db.GetElementCount();
  // Links are followed only as far as both the tree file and the element count reach.
  const int64_t links = std::min<int64_t>(db.ContentsFile.RecordCount(), count);
  if (links < 1) return;
  // Slot 0 is unused, so an element's number is its index.
  std::vector<TContentsRecord> tree(static_cast<size_t>(count) + 1);
  db.ContentsFile.ReadRange(0, links, &tree[1]);
  std::vector<TItemInfo> records(static_cast<size_t>(count) + 1);
  db.ElementInfoFile.ReadRange(0, count, &records[1]);

  std::vector<int32_t> descendants(static_cast<size_t>(count) + 1, 0);
  std::vector<bool> reached(static_cast<size_t>(count) + 1, false);
  std::vector<int32_t> parentOf(static_cast<size_t>(count) + 1, 0);
  // Breadth first: in reverse order every element comes after its
  // descendants.
  std::vector<int32_t> order{1};
  reached[1] = true;
  for (size_t i = 0; i < order.size(); ++i) {
    // Copied by value, because push_back below may move the vector's storage.
    const int32_t parent = order[i];
    int32_t children = 0, previous = 0;
    for (int32_t e = tree[parent].FirstChild; e != 0; e = tree[e].NextSibling) {
      // The chain ends here, since there is no record to take the next sibling from.
      if (e < 1 || e > links) {
        fault(parent, "Tree: element #" + Num(parent) + " has a child #" + Num(e) + " beyond the tree file");
        break;
      }
      // This test also makes the walk finite: an element enters the order at most once, and a link
      // back to the root is caught because the root is marked beforehand.
      if (reached[e]) {
        fault(e, "Tree: element #" + Num(e) + " is reached twice (a cycle or a shared branch)");
        break;
      }
      reached[e] = true;
      parentOf[e] = parent;
      order.push_back(e);
      ++children;
      const TContentsRecord& t = tree[e];
      if (t.Parent != parent || t.PrevSibling != previous)
        fault(e, "Tree: element #" + Num(e) + " names parent #" + Num(t.Parent) + " and previous #" +
                         Num(t.PrevSibling) + ", it stands under #" + Num(parent) + " after #" + Num(previous));
      if (t.Deleted != 0 || records[e].Status == esDeleted)
        fault(e, "Tree: deleted element #" + Num(e) + " is linked");
      previous = e;
    }
    // After a broken chain this compares with the last child accepted, so one bad link may bring
    // further faults here and in the counts.
    if (tree[parent].LastChild != previous)
      fault(parent, "Tree: element #" + Num(parent) + " names last child #" + Num(tree[parent].LastChild) +
                       ", its children end at #" + Num(previous));
    if (tree[parent].ChildCount != children)
      fault(parent, "Tree: element #" + Num(parent) + " counts " + Num(tree[parent].ChildCount) + " children, has " +
                       Num(children));
  }
  // An element's total is complete before it is compared and passed up. In a chain 1, 2, 3,
  // element 3 gives 2 a total of 1, and 2 gives the root 1 + 1 = 2.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const int32_t e = *it;
    if (tree[e].DescendantCount != descendants[e])
      fault(e, "Tree: element #" + Num(e) + " counts " + Num(tree[e].DescendantCount) + " descendants, has " +
                       Num(descendants[e]));
    if (e != 1) descendants[parentOf[e]] += descendants[e] + 1;
  }
  // Runs to the element count, not to the last link, so a live element without a tree record is
  // reported too.
  for (int32_t e = 2; e <= count; ++e)
    if (!reached[e] && records[e].Status != esDeleted)
      fault(e, "Tree: element #" + Num(e) + " is not reached from the root");
  // The mark is 1 or 0; the two reserved fields are carried as they are
  // read and never interpreted, so they are no fault whatever they hold.
  for (int32_t e = 1; e <= links; ++e)
    if (tree[e].Deleted > 1) fault(e, "Tree: element #" + Num(e) + " has the deletion mark " + Num(tree[e].Deleted));
}

}  // namespace kv
