/*
 * Serves a tree of elements to Qt views from nodes that are loaded one level at a time. A
 * QModelIndex carries the pointer of its node, and the node's stored Row and Parent rebuild
 * indexes without a search, so code that inserts, removes, moves or sorts nodes renumbers the rows
 * before it signals the end of the change. Restore turns a child list of the database into nodes,
 * Unrestore and Remove drop them again, and AddLinkedNode adds one under a parent already read.
 * Making or dropping nodes also updates the lookup by element number that Find uses. The
 * constructor leaves the tree empty; Reset makes the root.
 */
#include "contents/contents_tree.h"

#include <QMimeData>
#include <QPersistentModelIndex>
#include <algorithm>
#include <stdexcept>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/record_blocks.h"
#include "collection/element_names.h"
#include "foundation/cursor.h"
#include "foundation/errors.h"
#include "platform/codepage.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
}  // namespace

TContentsTree::TContentsTree(TDatabase& db) : db_(db) {}

TContentsTree::~TContentsTree() = default;

// ---- model ------------------------------------------------------------------------

TContentsNode* TContentsTree::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TContentsNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TContentsTree::IndexOf(const TContentsNode* node) const {
  // The root's Parent is null, so parent() of the root comes out as the invalid index, which Qt
  // takes as the top level.
  if (node == nullptr) return {};
  // Row is trusted as stored: an index made while the siblings are not yet renumbered would point
  // at the wrong place.
  return createIndex(node->Row, 0, const_cast<TContentsNode*>(node));
}

QModelIndex TContentsTree::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  if (!parent.isValid()) return row == 0 && root_ ? IndexOf(root_.get()) : QModelIndex();
  const TContentsNode* p = NodeOf(parent);
  if (row >= static_cast<int>(p->Children.size())) return {};
  return IndexOf(p->Children[row].get());
}

QModelIndex TContentsTree::parent(const QModelIndex& child) const {
  const TContentsNode* n = NodeOf(child);
  return n != nullptr ? IndexOf(n->Parent) : QModelIndex();
}

int TContentsTree::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  if (!parent.isValid()) return root_ ? 1 : 0;
  // Counts loaded children only. An unread node answers 0 here although hasChildren says true, and
  // that makes the view go on to canFetchMore.
  return static_cast<int>(NodeOf(parent)->Children.size());
}

int TContentsTree::columnCount(const QModelIndex&) const { return 1; }

bool TContentsTree::hasChildren(const QModelIndex& parent) const {
  if (parent.column() > 0) return false;
  if (!parent.isValid()) return root_ != nullptr;
  const TContentsNode* n = NodeOf(parent);
  // Until the node is restored only the flag taken from its record is known; afterwards the loaded
  // nodes decide.
  return n->Restored ? !n->Children.empty() : n->HasChildren;
}

bool TContentsTree::canFetchMore(const QModelIndex& parent) const {
  const TContentsNode* n = NodeOf(parent);
  return n != nullptr && !n->Restored && n->HasChildren;
}

void TContentsTree::fetchMore(const QModelIndex& parent) {
  if (TContentsNode* n = NodeOf(parent)) Restore(n);
}

Qt::ItemFlags TContentsTree::flags(const QModelIndex& index) const {
  const TContentsNode* n = NodeOf(index);
  if (n == nullptr) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  // A leaf can still gain children later: AddLinkedNode then sets HasChildren and emits
  // dataChanged, so that views ask for the flags again.
  if (!n->HasChildren && n->Children.empty()) f |= Qt::ItemNeverHasChildren;
  if (Renamed) f |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  return f;
}

QStringList TContentsTree::mimeTypes() const { return {DragMime}; }

QMimeData* TContentsTree::mimeData(const QModelIndexList& indexes) const {
  // Qt starts no drag when it gets a null pointer.
  if (indexes.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  data->setData(DragMime, DragTag);
  return data;
}

bool TContentsTree::setData(const QModelIndex& index, const QVariant& value, int role) {
  const TContentsNode* n = NodeOf(index);
  if (n == nullptr || role != Qt::EditRole || !Renamed) return false;
  // The node keeps its old title here. The new text shows once SetTitle is called, which stores it
  // and signals the change.
  Renamed(n->Element, QStringToAnsi(value.toString()));
  return true;
}

QVariant TContentsTree::data(const QModelIndex& index, int role) const {
  const TContentsNode* n = NodeOf(index);
  if (n == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return AnsiToQString(Title(n));
    case Qt::DecorationRole: {
      if (StateImages.empty()) return {};
      const int image = StateImage(n);
      // An image number outside the list, including the -1 of a state not yet read, gives no
      // decoration.
      return image >= 0 && image < static_cast<int>(StateImages.size()) ? StateImages[image] : QVariant();
    }
    case ElementRole: return n->Element;
    case StateImageRole: return StateImage(n);
    case RestoredRole: return n->Restored;
    default: return {};
  }
}

// ---- titles and images ------------------------------------------------------------------

const std::string& TContentsTree::Title(const TContentsNode* n) const {
  // With no collection open TitleRead stays false, so the title is still read at the first call
  // after one is open.
  if (!n->TitleRead && db_.CollectionOpen) {
    // Set before the read: should the read throw, later calls return the stored text instead of
    // trying again at each repaint.
    n->TitleRead = true;
    n->Title = db_.GetTitleText(n->Element);
  }
  return n->Title;
}

void TContentsTree::SetTitle(TContentsNode* n, const std::string& title) {
  n->TitleRead = true;
  n->Title = title;
  const QModelIndex i = IndexOf(n);
  emit dataChanged(i, i, {Qt::DisplayRole, Qt::ToolTipRole});
}

int TContentsTree::StateImage(const TContentsNode* n) const {
  // The result is kept in the node, so the database is asked once per node. Without an open
  // collection the -1 stays and a later call reads the state.
  if (n->StateImage < 0 && db_.CollectionOpen) {
    try {
      const TItemInfo r = db_.GetItemInfo(n->Element);
      n->StateImage = ElementStateIndex(r.Status, r.ElementType);
    } catch (const std::exception& e) {
      n->StateImage = 0;  // shown without an image; read once only
      ShowExceptionError("Cannot read the state of " + db_.ElementCaption(n->Element), e);
    }
  }
  return n->StateImage;
}

void TContentsTree::SetStateImage(TContentsNode* n, int image) {
  n->StateImage = image;
  const QModelIndex i = IndexOf(n);
  emit dataChanged(i, i, {Qt::DecorationRole, StateImageRole});
}

// ---- loading ---------------------------------------------------------------------------

void TContentsTree::Reset() {
  // Indexes given out earlier hold pointers to the nodes destroyed here; the reset signals tell
  // views to discard them. The lookup tables hold plain pointers too and are emptied along with
  // the nodes.
  beginResetModel();
  root_.reset();
  byElement_.clear();
  otherNodes_.clear();
  if (db_.CollectionOpen) {
    root_ = std::make_unique<TContentsNode>();
    root_->Element = 1;
    Index(root_.get());
    try {
      // If this read fails the root still stands, but as a node without children.
      root_->HasChildren = db_.GetContentsRecord(1).FirstChild != 0;
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot read the root of the knowledge tree", e);
    }
  }
  endResetModel();
}

void TContentsTree::RestoreDeferred() {
  // Nothing is removed while rows are inserted, so the nodes still stand.
  while (!deferred_.empty()) {
    // Taken off the list before the call, because Restore ends by running this same loop. A node
    // asked for twice is harmless: the second Restore finds it restored and returns.
    TContentsNode* node = deferred_.back();
    deferred_.pop_back();
    Restore(node);
  }
}

bool TContentsTree::Restore(TContentsNode* node) {
  if (node == nullptr || node->Restored) return false;
  // Qt needs each beginInsertRows closed before the next one starts, so a request from a slot of a
  // running insertion waits. The false returned means that nothing has been read yet.
  if (inserting_) {
    deferred_.push_back(node);
    return false;
  }
  TWaitCursor wait;
  // The list is collected before the model changes: beginInsertRows needs the final count, and an
  // error while reading is reported outside an open insertion.
  std::vector<std::pair<int32_t, bool>> children;  // element, has children
  try {
    TContentsGuard tree(db_);
    const int32_t count = db_.GetContentsRecordCount();
    // Siblings mostly have neighbouring numbers: their records come in blocks.
    TRecordBlocks<TContentsRecord> records(db_.ContentsFile, 1024);
    // A child list that comes back to an element it has listed is circular:
    // it is cut there, however long it is.
    std::vector<bool> listed(static_cast<size_t>(count) + 1);
    // Elements count from 1 and records from 0, hence the minus one: element 5 is record 4. A link
    // of 0 ends the chain.
    for (int32_t c = records.Get(node->Element - 1).FirstChild; c != 0;) {
      // Must come before the lookup in listed, which has count + 1 entries and so takes the
      // numbers up to count.
      if (c < 1 || c > count) throw std::runtime_error("Child #" + Num(c) + " beyond the tree file");
      // In a chain 5, 6, 5 the second 5 finds its mark set, and the node gets the children 5 and
      // 6.
      if (listed[c]) {
        ShowError("Child list of " + db_.ElementCaption(node->Element) + " returns to element #" + Num(c) +
                  "\r\nPossibly circular");
        break;
      }
      listed[c] = true;
      const TContentsRecord& r = records.Get(c - 1);
      children.emplace_back(c, r.FirstChild != 0);
      c = r.NextSibling;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot recreate Contents node " + Title(node), e);
  }
  // Set even after a failed read, so views do not fetch the node again and repeat the error;
  // Unrestore clears it for a new attempt. Being set before the insertion, it also turns away a
  // slot that asks for this same node.
  node->Restored = true;
  node->HasChildren = !children.empty();
  if (!children.empty()) {
    inserting_ = true;
    // The last row is inclusive, 0 to 2 for three children, so an empty list must not get here.
    beginInsertRows(IndexOf(node), 0, static_cast<int>(children.size()) - 1);
    node->Children.reserve(children.size());
    for (const auto& [element, hasChildren] : children) {
      auto child = std::make_unique<TContentsNode>();
      child->Element = element;
      child->Parent = node;
      child->Row = static_cast<int>(node->Children.size());
      child->HasChildren = hasChildren;
      // The lookup keeps the plain pointer. It stays good when Children grows or is reordered,
      // since only the owning unique_ptr moves and not the node.
      Index(child.get());
      node->Children.push_back(std::move(child));
    }
    endInsertRows();
    // Has to be cleared before RestoreDeferred, whose Restore calls would otherwise put each node
    // back on the list without end.
    inserting_ = false;
  }
  if (Sorted) SortChildren(node);
  RestoreDeferred();
  return true;
}

void TContentsTree::Unrestore(TContentsNode* node) {
  if (node == nullptr) return;
  node->Expanded = false;
  if (!node->Children.empty()) {
    beginRemoveRows(IndexOf(node), 0, static_cast<int>(node->Children.size()) - 1);
    // Walks the children, so it must run while they still exist; the lookup would otherwise keep
    // pointers to destroyed nodes.
    UnindexChildren(node);
    node->Children.clear();
    endRemoveRows();
  }
  node->Restored = false;
  bool hasChildren = false;
  try {
    // Read afresh, as children may have been added or taken away in the collection since the node
    // was loaded.
    hasChildren = db_.CollectionOpen && db_.GetContentsRecord(node->Element).FirstChild != 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot unrestore " + db_.ElementCaption(node->Element), e);
  }
  if (hasChildren != node->HasChildren) {
    // The expand button comes or goes.
    node->HasChildren = hasChildren;
    const QModelIndex i = IndexOf(node);
    emit dataChanged(i, i);
  }
}

void TContentsTree::Remove(TContentsNode* node) {
  if (node == nullptr || node == root_.get()) return;
  TContentsNode* p = node->Parent;
  beginRemoveRows(IndexOf(p), node->Row, node->Row);
  UnindexChildren(node);
  Unindex(node);
  // Destroys the node and its subtree. The caller's pointer is dead from here on, which is why the
  // parent was fetched first.
  p->Children.erase(p->Children.begin() + node->Row);
  for (size_t i = 0; i < p->Children.size(); ++i) p->Children[i]->Row = static_cast<int>(i);
  endRemoveRows();
  if (p->Children.empty() && p->Restored) {
    p->HasChildren = false;
    const QModelIndex i = IndexOf(p);
    emit dataChanged(i, i);
  }
}

// The parent must be restored, because Restore adds the whole child list and would make a second
// node for one moved in earlier. The lookup needs no update: the node keeps its address, and Find
// compares positions when it is called.
void TContentsTree::Move(TContentsNode* node, TContentsNode* parent, int row) {
  if (node == nullptr || parent == nullptr || node == root_.get() || !parent->Restored) return;
  TContentsNode* from = node->Parent;
  const int source = node->Row;
  // Row source + 1 is the gap right behind the node, so it means no change either. Qt refuses such
  // a move in beginMoveRows.
  if (from == parent && (row == source || row == source + 1)) return;  // it stands there already
  beginMoveRows(IndexOf(from), source, source, IndexOf(parent), row);
  std::unique_ptr<TContentsNode> moving = std::move(from->Children[source]);
  from->Children.erase(from->Children.begin() + source);
  // Taking the node out shifts the later rows up. Moving B in A B C D to row 3 leaves A C D, row
  // becomes 2, and the result is A C B D.
  if (from == parent && row > source) --row;
  moving->Parent = parent;
  parent->Children.insert(parent->Children.begin() + row, std::move(moving));
  for (TContentsNode* p : {from, parent})
    for (size_t i = 0; i < p->Children.size(); ++i) p->Children[i]->Row = static_cast<int>(i);
  parent->HasChildren = true;
  endMoveRows();
  if (from->Children.empty()) {
    from->HasChildren = false;
    const QModelIndex i = IndexOf(from);
    emit dataChanged(i, i);
  }
}

TContentsNode* TContentsTree::AddLinkedNode(int32_t element) {
  if (!root_ || element <= 1 || !db_.CollectionOpen) return nullptr;
  // The collection's own test of a deletion: a damaged mark other than 1
  // leaves the element in the tree, as the database takes it.
  if (db_.DeletedInTree(element)) return nullptr;
  const TContentsRecord r = db_.GetContentsRecord(element);
  if (r.Parent <= 0) return nullptr;
  TContentsNode* parent = Find(r.Parent);
  if (parent == nullptr) return nullptr;
  if (!parent->Restored) {
    if (!parent->HasChildren) {
      // The expand button comes; expanding reads the children.
      parent->HasChildren = true;
      const QModelIndex i = IndexOf(parent);
      emit dataChanged(i, i);
    }
    return nullptr;
  }
  // A repeated call for the same element gives back its node instead of adding a second one.
  if (TContentsNode* known = FindChild(parent, element)) return known;
  const int row = InsertionRow(parent, element, r.PrevSibling);
  // Holds back restores asked for by slots of this insertion, as in Restore; they run below once
  // the rows are in.
  inserting_ = true;
  beginInsertRows(IndexOf(parent), row, row);
  auto child = std::make_unique<TContentsNode>();
  child->Element = element;
  child->Parent = parent;
  child->HasChildren = r.FirstChild != 0;
  TContentsNode* node = child.get();
  Index(node);
  parent->Children.insert(parent->Children.begin() + row, std::move(child));
  // Gives the new node its row and shifts the siblings behind it by one.
  for (size_t i = row; i < parent->Children.size(); ++i) parent->Children[i]->Row = static_cast<int>(i);
  parent->HasChildren = true;
  endInsertRows();
  inserting_ = false;
  RestoreDeferred();
  return node;
}

int TContentsTree::InsertionRow(const TContentsNode* parent, int32_t element, int32_t previousSibling) const {
  const auto& children = parent->Children;
  const int count = static_cast<int>(children.size());
  if (Sorted) {
    // After the titles that do not sort behind it, as a stable sort leaves them.
    const QString title = AnsiToQString(db_.GetTitleText(element));
    // Relies on the children being in the order SortChildren gives, by the same comparison. A
    // second "Beta" among Alpha, Beta, Gamma gets row 2, behind its equal.
    const auto at = std::upper_bound(children.begin(), children.end(), title, [this](const QString& t, const auto& c) {
      return QString::localeAwareCompare(t, AnsiToQString(Title(c.get()))) < 0;
    });
    return static_cast<int>(at - children.begin());
  }
  if (previousSibling == 0) return 0;
  // Mostly appended: the last child is its previous sibling.
  for (int row = count - 1; row >= 0; --row)
    if (children[row]->Element == previousSibling) return row + 1;
  // The previous sibling has no node under this parent, so the new one goes last.
  return count;
}

// ---- searching -------------------------------------------------------------------------

std::vector<TContentsNode*> TContentsTree::Flatten() const {
  std::vector<TContentsNode*> out;
  if (!root_) return out;
  std::vector<TContentsNode*> stack{root_.get()};
  while (!stack.empty()) {
    TContentsNode* n = stack.back();
    stack.pop_back();
    out.push_back(n);
    // Pushed from last to first, so that the first child is popped next and its whole subtree
    // comes out before its next sibling.
    for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

TContentsNode* TContentsTree::Find(int32_t element) const {
  if (element < 1 || static_cast<size_t>(element) >= byElement_.size()) return nullptr;
  TContentsNode* first = byElement_[element];
  // As long as no element stands at two places the answer needs no comparison of positions.
  if (first == nullptr || otherNodes_.empty()) return first;
  const auto [from, to] = otherNodes_.equal_range(element);
  for (auto it = from; it != to; ++it)
    if (Before(it->second, first)) first = it->second;
  return first;
}

// The table holds whichever node of an element was indexed first, not the first in tree order.
// Nodes stand in otherNodes_ only while the table has an entry for their element; Unindex keeps it
// so.
void TContentsTree::Index(TContentsNode* node) {
  const int32_t element = node->Element;
  if (element < 1) return;
  if (static_cast<size_t>(element) >= byElement_.size()) byElement_.resize(static_cast<size_t>(element) + 1);
  TContentsNode*& known = byElement_[element];
  if (known == nullptr)
    known = node;
  else
    otherNodes_.emplace(element, node);
}

void TContentsTree::Unindex(TContentsNode* node) {
  const int32_t element = node->Element;
  if (element < 1 || static_cast<size_t>(element) >= byElement_.size()) return;
  TContentsNode*& known = byElement_[element];
  if (known == node) {
    known = nullptr;
    if (const auto other = otherNodes_.find(element); other != otherNodes_.end()) {
      // Another node of the element moves up into the table. With the entry left null, Find would
      // answer null though the element is still shown.
      known = other->second;
      otherNodes_.erase(other);
    }
    return;
  }
  const auto [from, to] = otherNodes_.equal_range(element);
  for (auto it = from; it != to; ++it)
    if (it->second == node) {
      otherNodes_.erase(it);
      return;
    }
}

void TContentsTree::UnindexChildren(const TContentsNode* node) {
  std::vector<const TContentsNode*> stack{node};
  while (!stack.empty()) {
    const TContentsNode* n = stack.back();
    stack.pop_back();
    for (const auto& c : n->Children) {
      Unindex(c.get());
      stack.push_back(c.get());
    }
  }
}

bool TContentsTree::Before(const TContentsNode* a, const TContentsNode* b) {
  // The paths from the root, compared from the root down: an ancestor comes
  // before its descendants, else the rows where the paths part decide.
  const auto path = [](const TContentsNode* n) {
    std::vector<const TContentsNode*> p;
    for (; n != nullptr; n = n->Parent) p.push_back(n);
    std::reverse(p.begin(), p.end());
    return p;
  };
  const std::vector<const TContentsNode*> pa = path(a), pb = path(b);
  size_t i = 0;
  while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
  // One path is the beginning of the other: the shorter one belongs to the ancestor. For a node
  // compared with itself the lengths are equal and the answer is false.
  if (i == pa.size() || i == pb.size()) return pa.size() < pb.size();
  // The paths agree up to here, so both nodes have the same parent and their rows can be compared.
  return pa[i]->Row < pb[i]->Row;
}

TContentsNode* TContentsTree::FindChild(const TContentsNode* node, int32_t element) const {
  if (node == nullptr) return nullptr;
  for (const auto& c : node->Children)
    if (c->Element == element) return c.get();
  return nullptr;
}

int TContentsTree::AbsoluteIndex(const TContentsNode* node) const {
  const std::vector<TContentsNode*> all = Flatten();
  const auto it = std::find(all.begin(), all.end(), node);
  return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

// ---- sorting ---------------------------------------------------------------------------

void TContentsTree::SortChildren(TContentsNode* node) {
  if (node->Children.size() < 2) return;
  const QModelIndex parent = IndexOf(node);
  emit layoutAboutToBeChanged({QPersistentModelIndex(parent)});
  // Fetched after the signal, because views may make persistent indexes in answer to it and those
  // have to be carried over too.
  const QModelIndexList before = persistentIndexList();
  std::vector<TContentsNode*> moved;
  // Remembers the node behind each index of this level, since its row is about to change. Deeper
  // indexes keep their row and node pointer and are passed through unchanged.
  for (const QModelIndex& i : before) moved.push_back(i.parent() == parent ? NodeOf(i) : nullptr);
  std::vector<std::pair<QString, std::unique_ptr<TContentsNode>>> keyed;
  keyed.reserve(node->Children.size());
  // Each title is converted once as the key, not at each comparison. The slots of Children are
  // null from here until the sorted nodes are put back.
  for (auto& c : node->Children) keyed.emplace_back(AnsiToQString(Title(c.get())), std::move(c));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
  for (size_t i = 0; i < keyed.size(); ++i) node->Children[i] = std::move(keyed[i].second);
  for (size_t i = 0; i < node->Children.size(); ++i) node->Children[i]->Row = static_cast<int>(i);
  QModelIndexList after;
  for (size_t k = 0; k < moved.size(); ++k) after.push_back(moved[k] ? IndexOf(moved[k]) : before[k]);
  changePersistentIndexList(before, after);
  emit layoutChanged({QPersistentModelIndex(parent)});
}

// Reaches loaded nodes only. Levels read later are sorted by Restore while Sorted is set.
void TContentsTree::SortBranch(TContentsNode* node) {
  if (node == nullptr) return;
  SortChildren(node);
  for (const auto& c : node->Children) SortBranch(c.get());
}

}  // namespace kv
