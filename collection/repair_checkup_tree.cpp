// The basic checkup of the repair, second part: the knowledge tree. A walk
// from the root checks each node and its child list; every element the walk
// did not reach is put back under its nearest usable ancestor or under the
// topic "Recovered"; the descendant counts are made true at the end.
//
// A damaged tree may hold cycles and lists of any length, so nothing here
// recurses per ancestor and every loop is bounded by the number of elements.
#include <algorithm>
#include <cstring>
#include <vector>

#include "collection/contents_services.h"
#include "collection/file_guard.h"
#include "collection/repair_database.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
// Claimed by the child list of one parent (private to the tree check).
constexpr uint32_t efListed = 1u << 8;
}  // namespace

TContentsRecord TRDatabase::TreeRecord(int32_t element) {
  if (!heldTree_.empty()) {
    if (element < 1 || static_cast<size_t>(element) > heldTree_.size())
      throw std::out_of_range("No tree record #" + Num(element));
    return heldTree_[static_cast<size_t>(element) - 1];
  }
  TContentsGuard guard(*this);
  if (element < 1 || static_cast<uint32_t>(element) > ElementCount || element > ContentsFile.RecordCount())
    throw std::out_of_range("No tree record #" + Num(element));
  return ContentsFile.Read(element - 1);
}

void TRDatabase::PutTreeRecord(int32_t element, const TContentsRecord& record) {
  const TContentsRecord now = TreeRecord(element);
  if (std::memcmp(&now, &record, sizeof record) == 0) return;
  SetContentsRecord(element, record);
  if (!heldTree_.empty()) heldTree_[static_cast<size_t>(element) - 1] = record;
}

namespace {
// The records of the tree walk held for its length, dropped however it ends.
class THeldTree {
 public:
  THeldTree(std::vector<TContentsRecord>& held, TRecordFile<TContentsRecord>& file, uint32_t elements)
      : held_(held) {
    const int64_t count = std::min<int64_t>(file.RecordCount(), elements);
    held_.resize(static_cast<size_t>(std::max<int64_t>(count, 0)));
    for (int64_t i = 0; i < count; i += RepairRecordBlock)
      file.ReadRange(i, std::min(RepairRecordBlock, count - i), held_.data() + i);
  }
  ~THeldTree() { Drop(); }
  void Drop() { std::vector<TContentsRecord>().swap(held_); }
  THeldTree(const THeldTree&) = delete;
  THeldTree& operator=(const THeldTree&) = delete;

 private:
  std::vector<TContentsRecord>& held_;
};
}  // namespace

void TRDatabase::PadContentsFile() {
  try {
    TContentsGuard guard(*this);
    const int64_t records = ContentsFile.RecordCount();
    if (records >= ElementCount) return;
    ProgressDone += static_cast<uint32_t>(ElementCount - records);
    const std::string nl = RepairNewLine;
    ReportError("Elements found outside the contents structure" + nl + "Element number: " + Num(ElementCount) + nl +
                "Contents size: " + Num(records));
    TContentsRecord empty;
    ClearContentsRecord(empty);
    std::vector<TContentsRecord> added(static_cast<size_t>(ElementCount - records), empty);
    SetContentsRecords(static_cast<int32_t>(records) + 1, added);
  } catch (const std::exception&) {
    ShowError("Error adding missing Contents elements");
  }
}

void TRDatabase::VerifyContents() {
  try {
    ContentsSeam->InvalidateTree();
    TContentsGuard guard(*this);
    if (Progress != nullptr)
      Progress->AddMessage("Verifying integrity of contents data (" + Num(ContentsFile.RecordCount()) +
                               " nodes in contents.dat)",
                           false);
    PadContentsFile();
    if (ElementCount == 0) return;
    ++ProgressDone;
    THeldTree held(heldTree_, ContentsFile, ElementCount);
    // The ends of each child list as stored, before the walk mends them.
    storedEnds_.resize(heldTree_.size());
    for (size_t i = 0; i < heldTree_.size(); ++i)
      storedEnds_[i] = {int32_t{heldTree_[i].FirstChild}, int32_t{heldTree_[i].LastChild}};
    struct TDropEnds {
      std::vector<std::pair<int32_t, int32_t>>& Ends;
      ~TDropEnds() { std::vector<std::pair<int32_t, int32_t>>().swap(Ends); }
    } dropEnds{storedEnds_};
    TContentsRecord root = TreeRecord(1);
    // The links of a packed record are copied, never bound by reference.
    auto mend = [this](int32_t link, const char* text, bool wrong) {
      if (!wrong) return link;
      ReportError(text);
      return 0;
    };
    const auto outside = [this](int32_t e) { return e < 0 || static_cast<uint32_t>(e) > ElementCount; };
    root.PrevSibling = mend(root.PrevSibling, "Non-zero previous sibling of the system", root.PrevSibling != 0);
    root.NextSibling = mend(root.NextSibling, "Non-zero next sibling of the system", root.NextSibling != 0);
    root.FirstChild = mend(root.FirstChild, "Non-existent first child of the system", outside(root.FirstChild));
    root.LastChild = mend(root.LastChild, "Non-existent last child of the system", outside(root.LastChild));
    root.Parent = 0;
    root.Deleted = 0;
    PutTreeRecord(1, root);
    SetFlag(1, efListed);
    VerifyChildList(1);
    SetFlag(1, efPlaced);

    uint32_t x = NextInTree(1);
    uint64_t steps = 0;
    while (x > 0 && !Cancelled) {
      ++ProgressDone;
      if (ProgressDone % 2000 == 0 && PollCancel()) break;
      VerifyContentsNode(x);
      // Each element is placed once, so the walk cannot take more steps.
      if (++steps > ElementCount) break;
      x = NextInTree(x);
    }
    held.Drop();
    if (!Cancelled) {
      PlaceOrphans();
      RecountDescendants();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error recovering Contents", e);
  }
}

uint32_t TRDatabase::NextInTree(uint32_t x) {
  auto usable = [this](int32_t e) {
    return e > 0 && static_cast<uint32_t>(e) <= ElementCount && !TestFlag(e, efPlaced);
  };
  try {
    const TContentsRecord t = TreeRecord(static_cast<int32_t>(x));
    if (usable(t.FirstChild)) return static_cast<uint32_t>(t.FirstChild);
    int32_t y = static_cast<int32_t>(x);
    for (uint32_t steps = 0; y > 1 && steps <= ElementCount; ++steps) {
      const TContentsRecord r = TreeRecord(y);
      if (usable(r.NextSibling)) return static_cast<uint32_t>(r.NextSibling);
      y = r.Parent;
    }
  } catch (const std::exception&) {
    // A broken link ends the walk here; what it did not reach is placed
    // as an orphan.
  }
  return 0;
}

void TRDatabase::VerifyContentsNode(uint32_t element) {
  const int32_t x = static_cast<int32_t>(element);
  const std::string nl = RepairNewLine;
  try {
    TContentsRecord t = TreeRecord(x);
    if (TestFlag(element, efPlaced))
      ReportError("Bug in Recovery procedures!!! Report to Kelvandor support!" + nl +
                  "Circular link was skipped; not recovered!");
    const bool deleted = TestFlag(element, efDeleted);
    if (t.Deleted != 0 && !deleted) {
      ReportError("Non-deleted element marked as deleted in the Contents");
      t.Deleted = 0;
      PutTreeRecord(x, t);
    }
    if (deleted) {
      // A deleted element reached by the walk: its links go; the list that
      // held it was cut already.
      if (t.Parent != 0 || t.FirstChild != 0 || t.LastChild != 0 || t.PrevSibling != 0 || t.NextSibling != 0)
        ReportError("Non-zero components of a deleted Contents element #" + Num(x));
      ClearContentsRecord(t);
      t.Deleted = 1;
      PutTreeRecord(x, t);
      SetFlag(element, efPlaced);
      return;
    }
    const auto outside = [this](int32_t e) { return e < 0 || static_cast<uint32_t>(e) > ElementCount; };
    if (outside(t.FirstChild)) {
      ReportError("Invalid first child. Branch=" + Num(x) + nl + "Value=" + Num(t.FirstChild));
      t.FirstChild = outside(t.LastChild) ? 0 : t.LastChild;
      PutTreeRecord(x, t);
    }
    if (outside(t.LastChild)) {
      ReportError("Invalid last child. Branch=" + Num(x) + nl + "Value=" + Num(t.LastChild));
      t.LastChild = t.FirstChild;
      PutTreeRecord(x, t);
    }
    if (t.FirstChild != 0 && TestFlag(t.FirstChild, efPlaced)) {
      ReportError("Circular link! First child of #" + Num(x) + " is #" + Num(t.FirstChild) + nl +
                  "First child is now set to zero");
      // A list without a head has no tail either.
      t.FirstChild = t.LastChild = 0;
      PutTreeRecord(x, t);
    }
    VerifyChildList(element);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot recover element " + Num(x), e);
  }
  SetFlag(element, efPlaced);
}

void TRDatabase::VerifyChildList(uint32_t element) {
  const int32_t x = static_cast<int32_t>(element);
  const std::string nl = RepairNewLine;
  try {
    TContentsRecord t = TreeRecord(x);
    const int32_t storedDescendants = t.DescendantCount, storedChildren = t.ChildCount;
    const TContentsRecord before = t;
    int64_t sum = 0;
    int32_t count = 0, p = 0;
    TContentsRecord previous{};
    // Cuts the list after the previous child (or empties it).
    auto cut = [&] {
      if (p != 0) {
        previous.NextSibling = 0;
        PutTreeRecord(p, previous);
      } else {
        t.FirstChild = 0;
      }
    };
    int32_t c = t.FirstChild;
    while (c != 0) {
      if (c < 0 || static_cast<uint32_t>(c) > ElementCount) {
        ReportError("Invalid next sibling. Branch=" + Num(p != 0 ? p : x) + nl + "Value=" + Num(c));
        cut();
        break;
      }
      if (TestFlag(c, efPlaced | efListed)) {
        // Reached before: another branch holds it, or the list runs in a
        // circle. Either way the list ends before it.
        ReportError("Element already located at another Contents branch" + nl + "Element=" + Num(c) + nl +
                    "Parent=" + Num(x));
        cut();
        break;
      }
      TContentsRecord s = TreeRecord(c);
      if (s.Deleted != 0 || TestFlag(c, efDeleted)) {
        ReportError("Deleted element found in the Contents #" + Num(c));
        const int32_t next = s.NextSibling;
        // Its parent stays, so that orphans below it find their way up.
        s.Deleted = 1;
        s.PrevSibling = s.NextSibling = 0;
        PutTreeRecord(c, s);
        SetFlag(c, efListed | efPlaced);
        if (p != 0) {
          previous.NextSibling = next;
          PutTreeRecord(p, previous);
        } else {
          t.FirstChild = next;
        }
        c = next;
        continue;
      }
      if (s.Parent != x && KeepUnderOwnParent(x, c, s)) {
        // The list reached it through a link its own record does not back:
        // it leaves this list and goes back under the parent it names.
        const int32_t next = s.NextSibling;
        if (p != 0) {
          previous.NextSibling = next;
          PutTreeRecord(p, previous);
        } else {
          t.FirstChild = next;
        }
        if (next > 0 && static_cast<uint32_t>(next) <= ElementCount && !TestFlag(next, efPlaced | efListed)) {
          TContentsRecord n = TreeRecord(next);
          if (n.PrevSibling == c) {
            n.PrevSibling = p;
            PutTreeRecord(next, n);
          }
        }
        c = next;
        continue;
      }
      SetFlag(c, efListed);
      ++count;
      sum += std::max<int32_t>(int32_t{s.DescendantCount}, 0) + 1;
      bool changed = false;
      if (s.Parent != x) {
        ReportError("Wrong parent: " + ElementCaption(x) + nl + "Child=" + Num(c) + " Parent=" + Num(s.Parent) + nl +
                    "The child stays in the list that holds it");
        s.Parent = x;
        changed = true;
      }
      if (s.PrevSibling != p) {
        ReportError("Previous sibling mismatched." + nl + "Element=" + Num(c) + " Previous sibling=" +
                    Num(s.PrevSibling) + nl + "Sibling=" + Num(p) + " Next sibling=" + Num(c));
        s.PrevSibling = p;
        changed = true;
      }
      if (changed) PutTreeRecord(c, s);
      p = c;
      previous = s;
      c = s.NextSibling;
    }
    if (t.LastChild != p) {
      ReportError("Last child wrongly set at #" + Num(x) + nl + "Changed from #" + Num(t.LastChild) + " to #" + Num(p));
      t.LastChild = p;
    }
    if (t.FirstChild == 0) t.LastChild = 0;
    if (count > Settings.ChildrenLimit && Progress != nullptr)
      Progress->AddMessage(Num(count) + " children at " + ElementCaption(x), false);
    if (count != storedChildren) {
      ReportError("Wrong children count at " + ElementCaption(x) + nl + "Found=" + Num(count) + nl +
                  "Reported=" + Num(storedChildren));
      t.ChildCount = count;
    }
    if (std::memcmp(&t, &before, sizeof t) != 0) PutTreeRecord(x, t);
    if (sum != storedDescendants) {
      ReportError("Wrong descendant count at " + ElementCaption(x) + nl + "Found=" + Num(sum) + nl +
                  "Reported=" + Num(storedDescendants));
      SetDescendantCount(element, static_cast<int32_t>(sum));
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set parents to Contents child list at " + ElementCaption(x), e);
  }
}

namespace {
// The siblings followed to tell whether an element's own record backs the
// parent it names.
constexpr int SiblingsFollowed = 1000;
}  // namespace

bool TRDatabase::KeepUnderOwnParent(int32_t x, int32_t c, const TContentsRecord& record) {
  const int32_t own = record.Parent;
  const auto inside = [this](int32_t e) { return e >= 1 && static_cast<uint32_t>(e) <= ElementCount; };
  if (!inside(own) || own == c || TestFlag(own, efDeleted)) return false;
  const TContentsRecord parent = TreeRecord(own);
  if (parent.Deleted != 0) return false;
  const bool stored = static_cast<size_t>(own) <= storedEnds_.size();
  const int32_t first = stored ? storedEnds_[static_cast<size_t>(own) - 1].first : int32_t{parent.FirstChild};
  const int32_t last = stored ? storedEnds_[static_cast<size_t>(own) - 1].second : int32_t{parent.LastChild};
  // The record's own sibling links lead to an end of the named parent's
  // list as stored: the list that reached it ran through a record of
  // another branch.
  const auto leadsTo = [&](int32_t end, bool back) {
    int32_t e = c;
    TContentsRecord r = record;
    for (int steps = 0; steps < SiblingsFollowed; ++steps) {
      const int32_t next = back ? r.PrevSibling : r.NextSibling;
      if (next == 0) return e == end;
      if (!inside(next) || next == c) return false;
      e = next;
      r = TreeRecord(e);
    }
    return false;
  };
  bool keep = leadsTo(first, true) || leadsTo(last, false);
  // Otherwise the siblings its links lead to vote: one that names the
  // list's owner shows a list that holds together, and the child's parent
  // field is the damage; siblings that name the child's parent show a list
  // of that parent, which another record (two tree records swapped) handed
  // to the list's owner.
  int32_t forOwner = 0, forOwn = 0;
  for (const bool back : {true, false}) {
    if (keep) break;
    int32_t e = c;
    TContentsRecord r = record;
    for (int steps = 0; steps < SiblingsFollowed; ++steps) {
      const int32_t next = back ? r.PrevSibling : r.NextSibling;
      if (!inside(next) || next == c || next == e) break;
      e = next;
      r = TreeRecord(e);
      if (r.Parent == x) ++forOwner;
      else if (r.Parent == own) ++forOwn;
    }
  }
  if (!keep) keep = forOwner == 0 && forOwn > 0;
  // No sibling to tell: the named parent's own list as stored does when its
  // children name the list's owner (the two lists were exchanged).
  if (!keep && forOwner == 0 && forOwn == 0) keep = inside(first) && first != c && TreeRecord(first).Parent == x;
  if (!keep) return false;
  const std::string nl = RepairNewLine;
  ReportError("Wrong parent: " + ElementCaption(x) + nl + "Child=" + Num(c) + " Parent=" + Num(own) + nl +
              "The child stays under its own parent " + ElementCaption(own));
  return true;
}

void TRDatabase::SetDescendantCount(uint32_t element, int32_t value) {
  const int32_t x = static_cast<int32_t>(element);
  try {
    TContentsRecord t = TreeRecord(x);
    t.DescendantCount = value;
    PutTreeRecord(x, t);
    // Up the ancestors, bounded: a cycle of parents cannot hold it.
    int32_t a = t.Parent;
    for (uint32_t steps = 0; a != 0 && steps < ElementCount; ++steps) {
      TContentsRecord r = TreeRecord(a);
      r.DescendantCount = CountDescendants(static_cast<uint32_t>(a));
      PutTreeRecord(a, r);
      a = r.Parent;
    }
  } catch (const std::exception&) {
    ShowError("Cannot set Contents element count at element #" + Num(x));
  }
}

int32_t TRDatabase::CountDescendants(uint32_t element) {
  const int32_t a = static_cast<int32_t>(element);
  try {
    int64_t sum = 0;
    int32_t c = TreeRecord(a).FirstChild;
    // Every child counts; a list longer than the elements is a circle.
    for (uint32_t steps = 0; c != 0; ++steps) {
      if (steps >= ElementCount) {
        ShowError("Child list for #" + Num(a) + " is circular");
        break;
      }
      const TContentsRecord r = TreeRecord(c);
      sum += std::max<int32_t>(int32_t{r.DescendantCount}, 0) + 1;
      c = r.NextSibling;
    }
    return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  } catch (const std::exception&) {
    ShowError("Cannot determine Contents element count at element #" + Num(a));
    return 0;
  }
}

// ---- orphans -----------------------------------------------------------------------------

uint32_t TRDatabase::AddRecoveryElement() {
  const int32_t n = AppendElementRecord(etTopic);
  ElementCount = static_cast<uint32_t>(n);
  ElementFlags.resize(ElementCount, 0);
  if (!AddHierarchyElement(n, 1, lmLastChild)) throw std::runtime_error("Cannot link the recovery branch");
  SetTitleText(n, "Recovered");
  SetFlag(static_cast<uint32_t>(n), efPlaced | efListed | efPending);
  RecoveryBranch = static_cast<uint32_t>(n);
  return RecoveryBranch;
}

void TRDatabase::PlaceOrphans() {
  RecoveryBranch = 0;
  try {
    TContentsGuard guard(*this);
    // ElementCount grows by one when the recovery branch is made; that one
    // is placed already.
    for (uint32_t n = 1; n <= ElementCount; ++n) {
      if (TestFlag(n, efPlaced | efDeleted)) continue;
      const int32_t parent = TreeRecord(static_cast<int32_t>(n)).Parent;
      const uint32_t p = parent >= 1 && static_cast<uint32_t>(parent) <= ElementCount ? parent : RecoveryBranch;
      PlaceOrphan(p, n);
      ++ProgressDone;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding orphaned Contents elements", e);
  }
}

void TRDatabase::PlaceOrphan(uint32_t parent, uint32_t element) {
  struct TPending {
    uint32_t Element, Parent;
  };
  // The chain of unplaced ancestors, placed from the top down.
  std::vector<TPending> chain;
  uint32_t n = element, p = parent;
  const uint64_t bound = 2 * static_cast<uint64_t>(ElementCount) + 4;
  uint64_t steps = 0;
  try {
    for (;;) {
      SetFlag(n, efVisiting);
      // The nearest usable parent: not n, not below n, not deleted.
      for (;;) {
        if (++steps > bound) p = 0;  // a circle of deleted records: give up on it
        if (p == n || p > ElementCount) p = 0;
        if (p != 0 && TestFlag(p, efVisiting) && !TestFlag(p, efPlaced)) {
          ReportError("Parent " + Num(p) + " of element " + Num(n) + " is also a descendant of " + Num(n));
          p = 0;
        }
        if (p == 0) p = RecoveryBranch != 0 ? RecoveryBranch : AddRecoveryElement();
        if (!TestFlag(p, efDeleted)) break;
        const int32_t up = TreeRecord(static_cast<int32_t>(p)).Parent;
        p = up > 0 ? static_cast<uint32_t>(up) : 0;
      }
      if (TestFlag(p, efPlaced)) break;
      chain.push_back({n, p});
      n = p;
      const int32_t up = TreeRecord(static_cast<int32_t>(n)).Parent;
      p = up > 0 ? static_cast<uint32_t>(up) : 0;
    }
    chain.push_back({n, p});
    const std::string nl = RepairNewLine;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const uint32_t e = it->Element, under = it->Parent;
      ReportError("Item " + Num(e) + " is missing from Contents" + nl + "Adding the item as the first child of " +
                  (under == RecoveryBranch ? std::string("Recovery branch") : "parent branch " + Num(under)));
      const int32_t first = TreeRecord(static_cast<int32_t>(under)).FirstChild;
      const bool linked = first == 0 ? AddHierarchyElement(static_cast<int32_t>(e), static_cast<int32_t>(under), lmLastChild)
                                     : AddHierarchyElement(static_cast<int32_t>(e), first, lmPrevSibling);
      if (!linked) throw std::runtime_error("Cannot link #" + Num(e));
      ElementFlags[e - 1] = (ElementFlags[e - 1] & ~efVisiting) | efPlaced | efListed;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add parent element #" + Num(p) + " for #" + Num(element), e);
    for (const TPending& c : chain) ElementFlags[c.Element - 1] &= ~efVisiting;
    if (n >= 1 && n <= ElementFlags.size()) ElementFlags[n - 1] &= ~efVisiting;
  }
}

// ---- descendant counts -------------------------------------------------------------------

void TRDatabase::RecountDescendants() {
  TContentsGuard guard(*this);
  const int64_t count = std::min<int64_t>(ContentsFile.RecordCount(), ElementCount);
  if (count < 1) return;
  std::vector<TContentsRecord> tree(static_cast<size_t>(count) + 1);
  ContentsFile.ReadRange(0, count, &tree[1]);
  std::vector<int32_t> order{1}, parentOf(static_cast<size_t>(count) + 1, 0);
  std::vector<bool> reached(static_cast<size_t>(count) + 1, false);
  reached[1] = true;
  for (size_t i = 0; i < order.size(); ++i)
    for (int32_t c = tree[order[i]].FirstChild; c > 0 && c <= count && !reached[c]; c = tree[c].NextSibling) {
      reached[c] = true;
      parentOf[c] = order[i];
      order.push_back(c);
    }
  std::vector<int32_t> found(static_cast<size_t>(count) + 1, 0);
  const std::string nl = RepairNewLine;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const int32_t e = *it;
    if (tree[e].DescendantCount != found[e]) {
      ReportError("Wrong descendant count at " + ElementCaption(e) + nl + "Found=" + Num(found[e]) + nl +
                  "Reported=" + Num(tree[e].DescendantCount));
      tree[e].DescendantCount = found[e];
      SetContentsRecord(e, tree[e]);
    }
    if (e != 1) found[parentOf[e]] += found[e] + 1;
  }
}

}  // namespace kv
