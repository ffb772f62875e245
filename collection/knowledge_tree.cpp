// The knowledge tree of info/contents.dat: linking, unlinking, moving and
// walking. Every walk is bounded by the number of records, so damaged links
// (a cycle) end in an error instead of an endless loop.
#include <sys/stat.h>

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "collection/database.h"
#include "collection/element_state.h"
#include "collection/erasure_batch.h"
#include "collection/file_guard.h"
#include "collection/tree_count_hold.h"
#include "collection/tree_journal.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
[[noreturn]] void CycleError(int32_t element) {
  throw std::runtime_error("Cycle in the knowledge tree links at #" + Num(element));
}

// Reads, changes and writes back the record of an element; no element (0)
// is left alone.
template <class F>
void ChangeRecord(TDatabase& db, int32_t element, F change) {
  if (element == 0) return;
  TContentsRecord r = db.GetContentsRecord(element);
  change(r);
  db.SetContentsRecord(element, r);
}

void SetNextSibling(TDatabase& db, int32_t element, int32_t next) {
  ChangeRecord(db, element, [next](TContentsRecord& r) { r.NextSibling = next; });
}

void SetPrevSibling(TDatabase& db, int32_t element, int32_t prev) {
  ChangeRecord(db, element, [prev](TContentsRecord& r) { r.PrevSibling = prev; });
}

// Writes an element's record, as the caller changed it, with its counts
// changed by delta (its children by one, its descendants and those of every
// ancestor by delta; under a hold the ancestors' share waits,
// tree_count_hold.h). The former bytes of these records and of the others
// the change is about to write (0: none) reach the journal in one write
// before the first of them is written. Failures are the caller's to report.
void WriteCounts(TDatabase& db, int32_t element, TContentsRecord& r, int32_t delta,
                std::initializer_list<int32_t> alsoWritten) {
  const bool ancestorsWait = AncestorCountsWait(db, element, r);
  std::vector<std::pair<int32_t, TContentsRecord>> ancestors;
  for (int32_t p = ancestorsWait ? 0 : r.Parent; p != 0; p = ancestors.back().second.Parent) {
    if (static_cast<int64_t>(ancestors.size()) >= db.ContentsFile.RecordCount()) CycleError(p);
    ancestors.emplace_back(p, db.GetContentsRecord(p));
  }
  if (db.TreeJournal) {
    std::vector<int32_t> written{element};
    for (const auto& a : ancestors) written.push_back(a.first);
    for (int32_t e : alsoWritten)
      if (e != 0) written.push_back(e);
    db.TreeJournal->Save(written, db.ContentsFile);
  }
  if (delta > 0) ++r.ChildCount;
  if (delta < 0) --r.ChildCount;
  r.DescendantCount += delta;
  db.SetContentsRecord(element, r);
  for (auto& [p, rp] : ancestors) {
    rp.DescendantCount += delta;
    db.SetContentsRecord(p, rp);
  }
  if (ancestorsWait) HoldAncestorCounts(db, element, delta);
}

// Links a child, whose record the caller gives, after the last child of a
// parent whose descendants grow by the given count. The parent is written
// once, with its new links and counts; then the former last child and the
// child, in one write when they are neighbours in the file (as additions in
// a row are).
void AppendChild(TDatabase& db, int32_t parent, int32_t child, TContentsRecord& rc, int32_t count) {
  TContentsRecord rp = db.GetContentsRecord(parent);
  const int32_t last = rp.LastChild;
  rp.LastChild = child;
  if (rp.FirstChild == 0) rp.FirstChild = child;
  WriteCounts(db, parent, rp, count, {last, child});
  rc.Parent = parent;
  rc.PrevSibling = last;
  rc.NextSibling = 0;
  if (last != 0 && last + 1 == child) {
    TContentsRecord pair[2] = {db.GetContentsRecord(last), rc};
    pair[0].NextSibling = child;
    db.SetContentsRecords(last, pair);
  } else {
    SetNextSibling(db, last, child);
    db.SetContentsRecord(child, rc);
  }
}
}  // namespace

void TDatabase::OpenContentsFile(bool& openedHere) {
  OpenNested(
      ContentsFile, ContentsOpen, openedHere, [this] { return CollectionFile("info\\contents.dat"); },
      [](const std::string&, const std::exception& e) { ShowFatalError("Cannot open contents.dat file", e); });
}

void TDatabase::CloseContentsFile(bool openedHere) {
  CloseNested(ContentsFile, ContentsOpen, openedHere,
              [](const std::exception& e) { ShowExceptionError("Cannot close hierarchy file", e); });
}

void TDatabase::CreateContentsFile() {
  try {
    std::filesystem::create_directories(GetInfoFolder());
    // A file held open is made anew through its own handle, which stays open.
    TRecordFile<TContentsRecord> own;
    TRecordFile<TContentsRecord>& f = ContentsOpen ? ContentsFile : own;
    f.Create(CollectionFile("info\\contents.dat"));
    TContentsRecord root;
    ClearContentsRecord(root);
    f.Write(0, root);
    if (!ContentsOpen) f.Close();
  } catch (const std::exception& e) {
    ShowFatalError("Cannot create contents.dat file", e);
  }
}

void TDatabase::ClearContentsRecord(TContentsRecord& record) { record = TContentsRecord{}; }

void TDatabase::CheckTreeElement(int32_t element) {
  if (element < 1 || element > ContentsFile.RecordCount())
    throw std::runtime_error("Element #" + Num(element) + " lies outside contents.dat (" +
                             Num(ContentsFile.RecordCount()) + " records)");
}

TContentsRecord TDatabase::GetContentsRecord(int32_t element) {
  TContentsGuard guard(*this);
  CheckTreeElement(element);
  return ContentsFile.Read(element - 1);
}

void TDatabase::SetContentsRecord(int32_t element, const TContentsRecord& record) {
  SetContentsRecords(element, {&record, 1});
}

void TDatabase::SetContentsRecords(int32_t first, std::span<const TContentsRecord> records) {
  CheckWriteAccess(TWriteKind::Content);
  TContentsGuard guard(*this);
  // New elements' records may extend the file.
  if (first != ContentsFile.RecordCount() + 1) CheckTreeElement(first);
  if (TreeJournal) {
    std::vector<int32_t> elements(records.size());
    for (size_t i = 0; i < records.size(); ++i) elements[i] = first + static_cast<int32_t>(i);
    TreeJournal->Save(elements, ContentsFile);
  }
  ContentsFile.WriteRange(first - 1, static_cast<int64_t>(records.size()), records.data());
}

void TDatabase::UpdateHierarchyCounts(int32_t element, int32_t delta) {
  TContentsGuard guard(*this);
  TContentsRecord r = GetContentsRecord(element);
  WriteCounts(*this, element, r, delta, {});
}

bool TDatabase::DeletedInTree(int32_t element) {
  return GetContentsRecord(element).Deleted == 1 || IsDeleted(element);
}

void TDatabase::CheckNewTreePlace(int32_t x, TLinkMode mode) {
  TContentsGuard guard(*this);
  // The parent the element would hang from: the reference, or its parent
  // for the sibling modes.
  CheckTreeElement(x);
  const int32_t parent = mode == lmLastChild ? x : GetContentsRecord(x).Parent;
  if (parent == 0) throw std::runtime_error("The root has no siblings");
  for (int32_t e : {x, parent == x ? 0 : parent})
    if (e != 0 && DeletedInTree(e)) throw std::runtime_error(ElementCaption(e) + " is deleted");
}

bool TDatabase::AddHierarchyElement(int32_t n, int32_t x, TLinkMode mode) {
  try {
    TContentsGuard guard(*this);
    TContentsRecord rn;
    ClearContentsRecord(rn);
    if (n < 1 || n > ContentsFile.RecordCount() + 1 || n == x) throw std::runtime_error("Wrong element #" + Num(n));
    CheckNewTreePlace(x, mode);
    // A refused addition begins no change: inside a batch of additions
    // (addition_batch.h) a change that fails puts back the whole batch.
    TTreeChange change(*this);
    // The new record is written last.
    switch (mode) {
      case lmLastChild:
        AppendChild(*this, x, n, rn, 1);
        break;
      case lmAfterLastSibling: {
        TContentsRecord rx = GetContentsRecord(x);
        int32_t p = rx.Parent;
        if (rx.NextSibling == 0) {
          rx.NextSibling = n;
          SetContentsRecord(x, rx);
        }
        AppendChild(*this, p, n, rn, 1);
        break;
      }
      case lmPrevSibling: {
        TContentsRecord rx = GetContentsRecord(x);
        int32_t p = rx.Parent, q = rx.PrevSibling;
        rx.PrevSibling = n;
        SetContentsRecord(x, rx);
        TContentsRecord rp = GetContentsRecord(p);
        if (rp.FirstChild == x) {
          rp.FirstChild = n;
          SetContentsRecord(p, rp);
        }
        UpdateHierarchyCounts(p, 1);
        SetNextSibling(*this, q, n);
        rn.Parent = p;
        rn.PrevSibling = q;
        rn.NextSibling = x;
        SetContentsRecord(n, rn);
        break;
      }
      default:
        throw std::runtime_error("Wrong link mode " + Num(mode));
    }
    change.Commit();
    return true;
  } catch (const std::exception& e) {
    StepFailed("Cannot add hierarchy element", e);
    return false;
  }
}

void TDatabase::DeleteHierarchyElement(int32_t n) {
  try {
    TContentsGuard guard(*this);
    TContentsRecord r = GetContentsRecord(n);
    if (r.Deleted == 1) {
      ShowError("Deleting hierarchy element that has already been deleted #" + Num(n));
      return;
    }
    if (r.Parent == 0) throw std::runtime_error("The root cannot be removed");
    // Check every neighbour before the first write, so that a damaged link
    // leaves the tree as it was.
    CheckTreeElement(r.Parent);
    if (r.PrevSibling != 0) CheckTreeElement(r.PrevSibling);
    if (r.NextSibling != 0) CheckTreeElement(r.NextSibling);
    ElementLeavesTree(*this, n);
    TTreeChange change(*this);
    r.Deleted = 1;
    SetContentsRecord(n, r);
    int32_t p = r.Parent, q = r.PrevSibling, s = r.NextSibling;
    TContentsRecord rp = GetContentsRecord(p);
    if (s == 0) rp.LastChild = q;
    if (q == 0) rp.FirstChild = s;
    SetContentsRecord(p, rp);
    UpdateHierarchyCounts(p, -1);
    SetNextSibling(*this, q, s);
    SetPrevSibling(*this, s, q);
    change.Commit();
  } catch (const std::exception& e) {
    StepFailed("Cannot access element to delete", e);
  }
}

bool TDatabase::MoveElement(int32_t a, int32_t b, TMoveMode mode) {
  try {
    if (mode != mmLastChild && mode != mmBefore) throw std::runtime_error("Wrong move mode " + Num(mode));
    if (a == b) {
      ShowInformation("Cannot move element onto itself\r\n" + ElementCaption(a));
      return false;
    }
    TContentsGuard guard(*this);
    // The size of the branch moved is read from its record.
    SettleTreeCounts(*this);
    CheckTreeElement(b);
    const int32_t newParent = mode == mmLastChild ? b : GetContentsRecord(b).Parent;
    for (int32_t e : {b, newParent})
      if (e != 0 && DeletedInTree(e)) {
        ShowInformation("Cannot move an element to a deleted element:\r\n" + ElementCaption(a) + "\r\n" +
                        ElementCaption(e));
        return false;
      }
    if (IsDescendant(b, a)) {
      ShowInformation("Cannot move an element to its own descendant:\r\n" + ElementCaption(a) + "\r\n" +
                      ElementCaption(b));
      return false;
    }
    TContentsRecord ra = GetContentsRecord(a);
    TContentsRecord rb = GetContentsRecord(b);
    if (mode == mmBefore && ra.NextSibling == b) return false;
    if (mode == mmLastChild && rb.LastChild == a) return false;
    if (mode == mmBefore && rb.Parent == 0) throw std::runtime_error("Nothing can stand before the root");
    const int32_t s = ra.DescendantCount + 1;
    const int32_t oldParent = ra.Parent, oldPrev = ra.PrevSibling, oldNext = ra.NextSibling;
    for (int32_t e : {oldParent, oldPrev, oldNext, rb.Parent, rb.PrevSibling, rb.LastChild})
      if (e != 0) CheckTreeElement(e);
    TTreeChange change(*this);

    if (mode == mmLastChild) {
      AppendChild(*this, b, a, ra, s);
    } else {
      int32_t q = rb.PrevSibling, p = rb.Parent;
      rb.PrevSibling = a;
      if (rb.NextSibling == a) rb.NextSibling = 0;
      SetContentsRecord(b, rb);
      ra = GetContentsRecord(a);
      ra.Parent = p;
      ra.PrevSibling = q;
      ra.NextSibling = b;
      SetContentsRecord(a, ra);
      SetNextSibling(*this, q, a);
      TContentsRecord rp = GetContentsRecord(p);
      if (p != oldParent && rp.FirstChild == b) {
        rp.FirstChild = a;
        SetContentsRecord(p, rp);
      }
      UpdateHierarchyCounts(p, s);
    }
    if (oldParent != 0) {
      TContentsRecord ro = GetContentsRecord(oldParent);
      if (ro.LastChild == a && !(mode == mmLastChild && oldParent == b)) ro.LastChild = oldPrev;
      if (ro.FirstChild == a) ro.FirstChild = oldNext;
      if (mode == mmBefore && ro.FirstChild == b) ro.FirstChild = a;
      SetContentsRecord(oldParent, ro);
      UpdateHierarchyCounts(oldParent, -s);
    }
    SetNextSibling(*this, oldPrev, oldNext);
    SetPrevSibling(*this, oldNext, oldPrev);
    change.Commit();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot move hierarchy element", e);
    return false;
  }
}

// ---- navigation ---------------------------------------------------------------

namespace {
template <class F>
auto ContentsField(TDatabase& db, int32_t n, const std::string& failure, decltype(F{}(TContentsRecord{})) fallback, F f) {
  try {
    return f(db.GetContentsRecord(n));
  } catch (const std::exception& e) {
    ShowExceptionError(failure, e);
    return fallback;
  }
}
}  // namespace

int32_t TDatabase::GetParent(int32_t n) {
  return ContentsField(*this, n, "Cannot locate parent of #" + Num(n), 1, [](const TContentsRecord& r) { return r.Parent; });
}
int32_t TDatabase::GetFirstChild(int32_t n) {
  return ContentsField(*this, n, "Cannot locate first child", 1, [](const TContentsRecord& r) { return r.FirstChild; });
}
int32_t TDatabase::GetLastChild(int32_t n) {
  return ContentsField(*this, n, "Cannot locate last child", 1, [](const TContentsRecord& r) { return r.LastChild; });
}
int32_t TDatabase::GetNextSibling(int32_t n) {
  return ContentsField(*this, n, "Cannot find next sibling", 0, [](const TContentsRecord& r) { return r.NextSibling; });
}
int32_t TDatabase::GetPrevSibling(int32_t n) {
  return ContentsField(*this, n, "Cannot find previous sibling", 0, [](const TContentsRecord& r) { return r.PrevSibling; });
}
bool TDatabase::HasChildren(int32_t n) {
  return ContentsField(*this, n, "Cannot find children of " + Num(n), false,
               [](const TContentsRecord& r) { return r.FirstChild > 0; });
}
int32_t TDatabase::GetDescendantCount(int32_t n) {
  try {
    // A count read in the middle of a run is the settled one.
    SettleTreeCounts(*this);
    return GetContentsRecord(n).DescendantCount;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get descendant count for " + ElementCaption(n), e);
    return 0;
  }
}
int32_t TDatabase::GetChildrenCount(int32_t n) {
  return ContentsField(*this, n, "Cannot get children count for element #" + Num(n), 1,
               [](const TContentsRecord& r) { return static_cast<int32_t>(static_cast<int16_t>(r.ChildCount)); });
}

int32_t TDatabase::Successor(int32_t n, int64_t& steps) {
  TContentsRecord r = GetContentsRecord(n);
  if (r.FirstChild > 0) return r.FirstChild;
  for (int32_t c = n;;) {
    if (c <= 1) return 0;
    if (r.NextSibling != 0) return r.NextSibling;
    if (++steps > ContentsFile.RecordCount()) CycleError(c);
    c = r.Parent;
    if (c <= 1) return 0;
    r = GetContentsRecord(c);
  }
}

int32_t TDatabase::LastDescendantOf(int32_t n, int64_t& steps) {
  for (TContentsRecord r = GetContentsRecord(n); r.LastChild > 0; r = GetContentsRecord(n)) {
    if (++steps > ContentsFile.RecordCount()) CycleError(n);
    n = r.LastChild;
  }
  return n;
}

int32_t TDatabase::GetNextInTree(int32_t n) {
  try {
    TContentsGuard guard(*this);
    int64_t steps = 0;
    return Successor(n, steps);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get previous element of " + ElementCaption(n), e);
    return 0;
  }
}

int32_t TDatabase::GetPrevInTree(int32_t n) {
  try {
    if (n == 1) return 0;
    TContentsGuard guard(*this);
    TContentsRecord r = GetContentsRecord(n);
    int64_t steps = 0;
    return r.PrevSibling != 0 ? LastDescendantOf(r.PrevSibling, steps) : r.Parent;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot find predecessor to hierarchy element " + Num(n), e);
    return 0;
  }
}

int32_t TDatabase::GetLastDescendant(int32_t n) {
  try {
    TContentsGuard guard(*this);
    int64_t steps = 0;
    return LastDescendantOf(n, steps);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot find successor to hierarchy element " + Num(n), e);
    return n;
  }
}

namespace {
int32_t TypedSearch(TDatabase& db, int32_t n, TElementType type, bool forward, const char* failure) {
  try {
    TElementInfoGuard info(db);
    TContentsGuard tree(db);
    const int64_t limit = db.ContentsFile.RecordCount();
    for (int64_t steps = 0; steps <= limit; ++steps) {
      n = forward ? db.GetNextInTree(n) : db.GetPrevInTree(n);
      if (n == 0) return 0;
      TItemInfo r = db.GetItemInfo(n);
      if (r.Status != esDeleted && r.ElementType == type) return n;
    }
    throw std::runtime_error("Cycle in the knowledge tree links");
  } catch (const std::exception& e) {
    ShowExceptionError(failure, e);
    return 0;
  }
}
}  // namespace

int32_t TDatabase::GetNextTypedElement(int32_t n, TElementType type) {
  return TypedSearch(*this, n, type, true, "Cannot locate next typed element");
}
int32_t TDatabase::GetPrevTypedElement(int32_t n, TElementType type) {
  return TypedSearch(*this, n, type, false, "Cannot locate previous typed element");
}

bool TDatabase::IsDescendant(int32_t a, int32_t b) {
  if (b == 1) return true;
  if (a == 0) {
    ShowError("Child cannot be #0 at IsDescendant");
    return false;
  }
  if (a == 1) return false;
  try {
    TContentsGuard guard(*this);
    const int64_t count = ContentsFile.RecordCount();
    int64_t steps = 0;
    for (int32_t c = a;;) {
      if (c < 1 || c > count) {
        ShowError("Child access beyond contents file\r\nChild #" + Num(c) + "\r\nFile size: " + Num(count));
        return false;
      }
      int32_t p = ContentsFile.Read(c - 1).Parent;
      if (p == b) return true;
      if (p <= 1) return false;
      if (++steps > count) CycleError(c);
      c = p;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Knowledge tree error while determining if " + Num(a) + " is child of " + Num(b), e);
    return false;
  }
}

void TDatabase::GetPathList(int32_t n, TQueue& path) {
  path.Clear();
  try {
    if (!IsValidElement(n)) return;
    TContentsGuard guard(*this);
    const int64_t count = ContentsFile.RecordCount();
    for (int32_t c = n; c != 0; c = GetContentsRecord(c).Parent) {
      if (path.Count() > count) CycleError(c);
      path.Add(c, true);
    }
  } catch (const std::exception& e) {
    path.Clear();
    ShowExceptionError("Cannot get hierarchy path list", e);
  }
}

int32_t TDatabase::GetCommonParent(int32_t a, int32_t b) {
  try {
    TQueue pa("", false), pb("", false);
    GetPathList(a, pa);
    GetPathList(b, pb);
    int32_t result = 1;
    // Position i counts from the level just below the root.
    for (int32_t i = 1; i < pa.Count() && i < pb.Count(); ++i) {
      const int32_t ea = pa.GetItem(pa.Count() - i), eb = pb.GetItem(pb.Count() - i);
      if (ea != eb) break;
      result = ea;
    }
    return result;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine common parent", e);
    return 1;
  }
}

void TDatabase::CollectChildren(int32_t n, TQueue& children) {
  try {
    TContentsGuard guard(*this);
    const TContentsRecord parent = GetContentsRecord(n);
    if (parent.FirstChild == 0) return;
    std::unique_ptr<TProgressBox> box;
    if (parent.ChildCount > 100) {
      box = std::make_unique<TProgressBox>(false);
      box->Start("Collecting elements", parent.ChildCount);
    }
    const int64_t count = ContentsFile.RecordCount();
    int64_t steps = 0;
    for (int32_t c = parent.FirstChild; c != 0; c = GetContentsRecord(c).NextSibling) {
      if (++steps > count) CycleError(c);
      children.Add(c, true);
      if (box && steps % 30 == 0) {
        box->ShowDone(steps);
        if (box->Break()) break;
      }
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot collect descendants of " + ElementCaption(n), e);
  }
}

bool TDatabase::WalkBranch(int32_t n, const std::function<bool(int32_t)>& visit) {
  const int32_t root = n;
  try {
    TContentsGuard guard(*this);
    int64_t steps = 0;
    const int32_t last = LastDescendantOf(n, steps);
    const int64_t count = ContentsFile.RecordCount();
    for (int64_t visited = 0; n != 0; ++visited) {
      if (visited > count) CycleError(n);
      if (!visit(n)) return false;
      if (n == last) break;
      steps = 0;
      n = Successor(n, steps);
    }
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot collect descendants of " + ElementCaption(root), e);
    return false;
  }
}

bool TDatabase::CollectDescendants(int32_t n, TQueue& elements) {
  elements.Clear();
  std::unique_ptr<TProgressBox> box;
  int64_t total = 0;
  try {
    TContentsGuard guard(*this);
    total = int64_t(GetContentsRecord(n).DescendantCount) + 1;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot collect descendants of " + ElementCaption(n), e);
    return false;
  }
  if (total > 100) {
    box = std::make_unique<TProgressBox>(false);
    box->Start("Collecting elements in: " + GetTitleText(n), total);
  }
  int64_t done = 0;
  return WalkBranch(n, [&](int32_t e) {
    elements.Add(e, true);
    if (box && ++done % 100 == 0) {
      box->ShowDone(done);
      if (box->Break()) return false;
    }
    return true;
  });
}

// ---- deleting branches --------------------------------------------------------------------

void TDatabase::DeleteBranch(int32_t n) {
  try {
    CheckWriteAccess(TWriteKind::Content);
    TElementInfoGuard info(*this);
    TContentsGuard tree(*this);
    std::unique_ptr<TProgressBox> box;
    const int32_t descendants = GetContentsRecord(n).DescendantCount;
    if (descendants > 0) {
      box = std::make_unique<TProgressBox>();
      box->Start("Deleting node", int64_t(descendants) + 1);
    }
    SubsetOperation.ChangedCount = 0;
    DeleteBranchElements(n, box.get());
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete hierarchy node", e);
  }
}

void TDatabase::DeleteBranchElements(int32_t n, TProgressBox* box) {
  try {
    CheckWriteAccess(TWriteKind::Content);
    if (box && box->Cancelled()) return;
    TElementInfoGuard info(*this);
    TContentsGuard tree(*this);
    // The whole branch is one change of the tree: a kill inside it puts the
    // tree back as it was, and the opening then takes the leaves already
    // erased out of it again (session_recovery.h). A deletion stopped by the
    // user or by a damaged link keeps the leaves that went.
    // The tree records are held by the change and written once each at its
    // end; the days and the element records by the erasures
    // (erasure_batch.h), children's records before their parent's.
    TTreeChange batch(*this);
    {
      TErasureBatch erasures(*this);
      try {
        // A large branch takes its memorized elements out of most days:
        // their chains are read at once, not walked a record at a time.
        if (GetContentsRecord(n).DescendantCount >= 256) NoteEveryDayChain(*this);
        const int64_t limit = ContentsFile.RecordCount();
        for (int64_t steps = 0;; ++steps) {
          if (steps > limit) CycleError(n);
          const int32_t b = GetLastDescendant(n);
          if (box) {
            if (box->Break()) break;
            box->SetReportText("Deleting: \"" + GetTitleText(b) + "\"");
          }
          if (ArrangingFolders && !IsDismissed(b)) {
            ShowError("Trying to delete an in-process element!\r\n" + ElementCaption(b));
            break;
          }
          // A leaf goes as a single deletion does: its record first, then
          // its place in the tree; a folder's record after its children's.
          const int32_t parent = GetContentsRecord(b).Parent;
          erasures.BeforeErasing(b);
          EraseElement(b);
          DeleteHierarchyElement(b);
          // Unlinking must have taken b out of the branch; otherwise the
          // tree is damaged and going on would erase the wrong elements.
          if (b != n && GetLastDescendant(n) == b) throw std::runtime_error("Cannot unlink " + ElementCaption(b));
          erasures.ElementDone(parent);
          // The counts and the memory in use every 64 leaves: measuring the
          // memory walks the whole heap.
          if (box && (SubsetOperation.ChangedCount % 64 == 0 || b == n)) box->ShowDone(SubsetOperation.ChangedCount);
          if (b == n) break;
        }
      } catch (const std::exception& e) {
        ShowExceptionError("Cannot iterate over hierarchy levels", e);
      }
    }
    batch.Commit();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot iterate over hierarchy levels", e);
  }
}

}  // namespace kv
