// Folders of the knowledge tree: dismissed topics with generated titles that
// keep every branch within the children limit.
#include "collection/element_folders.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/tree_journal.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/flag_scope.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "foundation/rounding.h"

namespace kv {

int32_t MinFoldersPerLevel(int64_t count, int32_t size) {
  if (size < 2) throw std::invalid_argument("A folder must hold at least 2 elements");
  int32_t levels = 1;
  while (RoundHalfEven(std::pow(double(size), levels)) < count) ++levels;
  return levels;
}

int32_t FoldersPerFolder(int64_t count, int32_t levels, int32_t size) {
  if (levels <= 1) return 0;
  int32_t d = 0;
  try {
    d = static_cast<int32_t>(RoundHalfEven(std::pow(double(count) / size, 1.0 / (levels - 1))));
    while (count > size * std::pow(double(d), levels - 1)) ++d;
  } catch (const std::exception& e) {
    ShowExceptionError("Error computing the number of folders per folder", e);
  }
  return d;
}

namespace {

std::string Text(int64_t n) { return std::to_string(n); }

}  // namespace

int32_t ChildrenLimit(const TDatabase& db) { return std::max<int32_t>(db.Settings.ChildrenLimit, 5); }

int32_t SetNewTitle(TDatabase& db, int32_t element, const std::string& text) {
  return db.SetTitleText(element, "New: " + db.GetDefaultTitle(element, text));
}

int32_t GetSiblingPosition(TDatabase& db, int32_t element) {
  const int32_t parent = db.GetParent(element);
  if (parent == 0) return 1;
  // Walked from both ends at once: a new folder is the last of what may be
  // a million children, and its number is asked for at once. The record's
  // whole count: the tree's children count is cut to 16 bits.
  const int64_t limit = db.GetElementCount();
  const TContentsRecord record = db.GetContentsRecord(parent);
  const int32_t count = record.ChildCount;
  int32_t front = record.FirstChild, back = record.LastChild;
  for (int32_t steps = 0;; ++steps) {
    if (front == element) return steps + 1;
    if (back == element) return count - steps;
    if (front == 0 || back == 0 || steps > limit)
      throw std::runtime_error("Not among its parent's children: " + db.ElementCaption(element));
    front = db.GetNextSibling(front);
    back = db.GetPrevSibling(back);
  }
}

namespace {

// The outline number of element below ancestor; the root ends the walk as
// the ancestor does.
std::string OutlineNumber(TDatabase& db, int32_t ancestor, int32_t element) {
  std::string number = Text(GetSiblingPosition(db, element));
  const int32_t limit = db.GetElementCount();
  int32_t steps = 0;
  for (int32_t p = db.GetParent(element); p != ancestor && p > 1; p = db.GetParent(p)) {
    if (++steps > limit) throw std::runtime_error("A cycle in the tree above " + db.ElementCaption(element));
    number = Text(GetSiblingPosition(db, p)) + "." + number;
  }
  return number;
}

}  // namespace

void SetOutlineNumberTitle(TDatabase& db, int32_t ancestor, int32_t element, std::string& number,
                           const std::string& base) {
  number = OutlineNumber(db, ancestor, element);
  if (db.HasDispensableTitle(element, db.GetTitleText(element))) db.SetTitleText(element, "[" + number + "] " + base);
}

void RenumberFolderTitles(TDatabase& db, int32_t ancestor, int32_t branch, const std::string& base) {
  try {
    TElementInfoGuard info(db);
    TContentsGuard tree(db);
    std::unique_ptr<TProgressBox> box;
    if (const int32_t descendants = db.GetDescendantCount(branch); descendants > 50) {
      box = std::make_unique<TProgressBox>();
      box->Start("Renaming folders", descendants);
    }
    // Each element's number is carried down to its children instead of
    // being walked up for every child; a stack instead of recursion, since a
    // kept branch may be deep.
    struct TLevel {
      int32_t Element;
      std::string Number;
    };
    std::vector<TLevel> stack;
    stack.push_back({branch, branch == ancestor || branch <= 1 ? "" : OutlineNumber(db, ancestor, branch)});
    int64_t visited = 0;
    while (!stack.empty()) {
      const TLevel x = std::move(stack.back());
      stack.pop_back();
      const std::string prefix = x.Element == ancestor || x.Element <= 1 ? "" : x.Number + ".";
      int32_t position = 0;
      for (int32_t c = db.GetFirstChild(x.Element); c != 0; c = db.GetNextSibling(c)) {
        std::string number = prefix + Text(++position);
        const std::string old = db.GetTitleText(c);
        if (db.HasDispensableTitle(c, old)) {
          db.SetTitleText(c, "[" + number + "] " + base);
          if (box && position >= 2) box->SetReportText(old);
        }
        if (db.HasChildren(c)) stack.push_back({c, std::move(number)});
        if (box && ++visited % 15 == 0) {
          box->ShowDone(visited);
          if (box->Break()) return;
        }
      }
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error renaming folders", e);
  }
}

void CollectDispensableFolders(TDatabase& db, const TQueue& set, TQueue& folders) {
  try {
    std::unique_ptr<TProgressBox> box;
    if (set.Count() > 1000) {
      box = std::make_unique<TProgressBox>(false);
      box->Start("Collecting dispensable folders", set.Count());
    }
    TElementInfoGuard info(db);
    for (int32_t i = 1; i <= set.Count(); ++i) {
      if (box && i % 60 == 0) box->ShowDone(i);
      const int32_t e = set.GetItem(i);
      if (db.ReadItemInfo(e).Status != esDismissed) continue;
      const std::string title = db.GetTitleText(e);
      // An element with texts of its own is no folder, whatever its title.
      if (!db.IsGeneratedTitle(e, title) || db.HasComponents(e)) continue;
      folders.Add(e, true);
      if (box) box->SetReportText(title);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error collecting dispensable folders", e);
  }
}

void DeleteDispensableFolders(TDatabase& db, const TQueue& folders) {
  try {
    // Last first: a folder collected in tree order comes after the folder
    // that holds it, and must go before its holder is left empty.
    for (int32_t i = folders.Count(); i >= 1; --i) {
      const int32_t f = folders.GetItem(i);
      if (db.IsDeleted(f) || db.HasChildren(f) || db.HasComponents(f)) continue;
      db.DeleteBranch(f);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error deleting dispensable folders", e);
  }
}

void DeleteEmptyBranch(TDatabase& db, int32_t element) {
  try {
    for (int32_t f = element; f > 1 && !db.HasChildren(f);) {
      const int32_t parent = db.GetParent(f);
      db.DeleteBranch(f);
      if (!db.IsDeleted(f)) break;  // refused (reported there)
      f = parent;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete empty branch", e);
  }
}

void ArrangeInFolders(TDatabase& db, int32_t root, int32_t size, bool keepBranches) {
  TFlagScope arranging(db.ArrangingFolders, true);
  try {
    db.CheckWriteAccess(TWriteKind::Content);
    const std::string title = db.GetTitleText(root);
    TElementInfoGuard info(db);
    TContentsGuard tree(db);
    TQueue set("", false);
    if (!db.CollectDescendants(root, set)) return;
    set.Remove(root);
    TQueue dispensableFolders("", false);
    CollectDispensableFolders(db, set, dispensableFolders);
    const int64_t count = int64_t(set.Count()) - dispensableFolders.Count();
    const int32_t levels = MinFoldersPerLevel(count, size);
    if (levels > 1) {
      const int32_t perFolder = FoldersPerFolder(count, levels, size);
      std::unique_ptr<TProgressBox> box;
      if (ProgressBox == nullptr && set.Count() > 100) {
        box = std::make_unique<TProgressBox>();
        box->Start("Arranging in folders", set.Count());
        ShowWaitHint("Wait! Creating folders");
        box->SetReportText("Wait! Creating folders");
      }
      std::vector<int32_t> folders;  // the deepest, in tree order
      const std::function<void(int32_t, int32_t)> make = [&](int32_t parent, int32_t depth) {
        if (ProgressBox) ProgressBox->SetReportText("Creating Folders: #" + Text(parent));
        for (int32_t k = 0; k < perFolder; ++k) {
          const int32_t folder = db.AddNewElement(-1, parent, etTopic, lmLastChild);
          if (folder == 0) throw std::runtime_error("Cannot create a folder below " + db.ElementCaption(parent));
          db.DismissElement(folder);
          if (depth == 1)
            folders.push_back(folder);
          else
            make(folder, depth - 1);
        }
      };
      make(root, levels - 1);
      ShowWaitHint("");
      if (ProgressBox) ProgressBox->SetReportText("Moving elements");
      std::unordered_set<int32_t> skipped;
      for (int32_t i = 1; i <= dispensableFolders.Count(); ++i) skipped.insert(dispensableFolders.GetItem(i));
      size_t current = 0;
      int32_t held = 0;  // children of the current folder
      {
        // Every move into the folders is one change of the tree: a kill among
        // them leaves the branch as it stood, beside its empty folders.
        TTreeChange moves(db);
        for (int32_t i = 1; i <= set.Count(); ++i) {
          if (ProgressBox && i % 64 == 0) ProgressBox->ShowDone(i);
          if (held == size) {
            if (++current == folders.size()) throw std::runtime_error("More elements than room in the folders");
            held = 0;
          }
          const int32_t e = set.GetItem(i);
          if (skipped.contains(e)) continue;
          // A branch kept whole takes its descendants along: they follow it in
          // the set and are neither placed nor deleted on their own.
          const int32_t descendants = keepBranches ? db.GetDescendantCount(e) : 0;
          if (db.MoveElement(e, folders[current], mmLastChild)) ++held;
          for (int32_t k = 0; k < descendants && i < set.Count(); ++k) skipped.erase(set.GetItem(++i));
        }
        moves.Commit();
      }
      for (size_t k = held > 0 ? current + 1 : current; k < folders.size(); ++k) DeleteEmptyBranch(db, folders[k]);
      // Only the folders not kept inside a moved branch go.
      TQueue emptied("", false);
      for (int32_t i = 1; i <= dispensableFolders.Count(); ++i)
        if (const int32_t f = dispensableFolders.GetItem(i); skipped.contains(f)) emptied.Add(f, true);
      DeleteDispensableFolders(db, emptied);
    }
    RenumberFolderTitles(db, root, root, title);
    ContentsSeam->UnrestoreNode(root);
    ElementWindowSeam->NewElement(root, emPresentation, false);
  } catch (const std::exception& e) {
    ShowExceptionError("Error arranging elements in folders", e);
  }
}

bool RearrangeOverpopulatedFolder(TDatabase& db, int32_t folder, bool ask) {
  try {
    const int32_t limit = ChildrenLimit(db);
    if (db.GetChildrenCount(folder) + 1 < limit) return true;
    int32_t size = static_cast<int32_t>(RoundHalfEven(0.6 * limit));
    if (size <= 4) size = 3;
    if (ask && AskYesNo("Rearrange overpopulated folder?\r\n" + db.ElementCaption(folder)) != mrYes) return false;
    ArrangeInFolders(db, folder, size, true);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error rearranging folder " + db.ElementCaption(folder), e);
    return false;
  }
}

bool RelocateFullHook(TDatabase& db, TCategoryRecord& category) {
  try {
    const int32_t limit = ChildrenLimit(db);
    const int32_t root = category.Root, hook = category.Hook;
    if (hook <= 0 || db.GetChildrenCount(hook) < limit) return false;
    // Up from the hook to the first ancestor with room. A hook outside its
    // category's branch would lead the walk to the tree root: it stops there
    // and nothing changes.
    int32_t steps = 0, room = 0;
    for (int32_t a = hook; a != root;) {
      a = db.GetParent(a);
      ++steps;
      if (a == 0 || (a == 1 && root != 1)) return false;
      if (db.GetChildrenCount(a) < limit) {
        room = a;
        break;
      }
    }
    const int32_t p = category.Position;
    const std::string name = db.GetCategoryName(p);
    const auto newFolder = [&](int32_t parent) {
      const int32_t folder = db.AddNewElement(p, parent, etTopic, lmLastChild);
      if (folder == 0) throw std::runtime_error("Cannot create a folder below " + db.ElementCaption(parent));
      db.DismissElement(folder);
      std::string number;
      SetOutlineNumberTitle(db, root, folder, number, name);
      return folder;
    };
    const int32_t top = room != 0 ? room : root;
    ContentsSeam->UnrestoreNode(top);
    int32_t last = top;
    if (room == 0) {
      // The category's root is full too: its first children go into one
      // folder and a second folder starts the new chain.
      const int32_t gathered = db.AddNewElement(p, root, etTopic, lmLastChild);
      if (gathered == 0) throw std::runtime_error("Cannot create a folder below " + db.ElementCaption(root));
      db.DismissElement(gathered);
      db.TransplantChildren(root, gathered, false, limit);
      std::string number;
      SetOutlineNumberTitle(db, root, gathered, number, name);
      RenumberFolderTitles(db, root, gathered, name);
      last = newFolder(root);
    }
    for (int32_t k = 0; k < steps; ++k) last = newFolder(last);
    category.Hook = last;
    ContentsSeam->RestoreElementNode(top);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error relocating the hook of " + db.ElementCaption(category.Hook), e);
    return false;
  }
}

}  // namespace kv
