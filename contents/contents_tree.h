#pragma once
// The knowledge tree as an item model: it never holds more of the tree than
// the user has opened. A node's children are read from the collection when
// the node is restored (the view's fetchMore, or MakeVisible) and dropped
// when it is unrestored; titles and state images are read when a node is
// first shown. The one top-level row is element 1, the root.
#include <QAbstractItemModel>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kv {

class TDatabase;

// One element shown in the tree.
struct TContentsNode {
  int32_t Element = 0;
  TContentsNode* Parent = nullptr;
  int Row = 0;               // position among the parent's children
  bool Restored = false;     // children read from the collection
  bool HasChildren = false;  // the element has children (read or not)
  bool Expanded = false;     // unfolded in the view
  // Read when first shown.
  mutable bool TitleRead = false;
  mutable std::string Title;
  mutable int StateImage = -1;  // -1: not read yet
  std::vector<std::unique_ptr<TContentsNode>> Children;
};

class TContentsTree final : public QAbstractItemModel {
 public:
  enum TRole { ElementRole = Qt::UserRole + 1, StateImageRole, RestoredRole };

  explicit TContentsTree(TDatabase& db);
  ~TContentsTree() override;

  // --- QAbstractItemModel ---
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // --- The loaded tree ---
  // The root node (element 1); nullptr while no collection is shown.
  TContentsNode* Root() const { return root_.get(); }
  // Drops every node; with a collection open, the root stands alone, not
  // restored.
  void Reset();
  // Reads the children of a node that is not restored; true when it read
  // them (also when reading failed half-way: what was read stays). A child
  // list that returns to an element already listed is reported as circular
  // and cut there.
  bool Restore(TContentsNode* node);
  // Drops the node's children; it is not restored afterwards.
  void Unrestore(TContentsNode* node);
  // Removes a node (not the root) with its subtree; a parent left without
  // children loses its expand button.
  void Remove(TContentsNode* node);
  // Moves a node (not the root) with its subtree under a restored parent,
  // to stand at row (counted before the move).
  void Move(TContentsNode* node, TContentsNode* parent, int row);
  // An element without a node, linked into the tree since its parent's
  // children were read: under a restored parent it gets its node, in its
  // sibling order (by title while Sorted); a parent not restored only learns
  // that it has children now. The element's node, nullptr when it has none.
  TContentsNode* AddLinkedNode(int32_t element);
  // The first node, in tree order, showing the element; nullptr when none.
  // Found by the element's number, not by walking the loaded nodes.
  TContentsNode* Find(int32_t element) const;
  TContentsNode* FindChild(const TContentsNode* node, int32_t element) const;
  QModelIndex IndexOf(const TContentsNode* node) const;
  TContentsNode* NodeOf(const QModelIndex& index) const;
  // Every loaded node in tree order (the root first).
  std::vector<TContentsNode*> Flatten() const;
  // Position of the node in tree order; -1 when it is not in the tree.
  int AbsoluteIndex(const TContentsNode* node) const;

  // The node's text (read from the collection on first use).
  const std::string& Title(const TContentsNode* node) const;
  void SetTitle(TContentsNode* node, const std::string& title);
  int StateImage(const TContentsNode* node) const;
  void SetStateImage(TContentsNode* node, int image);
  // Sorts the children of the node by title, and below them all loaded
  // children, as "&Sorted" keeps the tree.
  void SortBranch(TContentsNode* node);

  // Takes a title typed into a node; nodes are editable while it is set.
  std::function<void(int32_t element, const std::string& title)> Renamed;
  // A drag from the tree carries this window's tag, which the window under
  // the drop reads to know the tree the dragged elements are selected in.
  static constexpr const char* DragMime = "application/x-kelvandor-tree-drag";
  QByteArray DragTag;
  // Restored nodes are sorted by title while set.
  bool Sorted = false;
  // Decorations by state image index; empty: none shown.
  std::vector<QVariant> StateImages;

 private:
  void SortChildren(TContentsNode* node);
  // Where a new child of a restored node goes.
  int InsertionRow(const TContentsNode* parent, int32_t element, int32_t previousSibling) const;
  // Restores asked for while rows are being inserted (by a slot of that
  // insertion) run once it has ended.
  void RestoreDeferred();

  // The index of the loaded nodes by element number, kept in step with
  // every node made or dropped.
  void Index(TContentsNode* node);
  void Unindex(TContentsNode* node);                 // the node alone
  void UnindexChildren(const TContentsNode* node);  // its whole subtree below it
  // Whether a comes before b in tree order.
  static bool Before(const TContentsNode* a, const TContentsNode* b);

  bool inserting_ = false;
  std::vector<TContentsNode*> deferred_;

  TDatabase& db_;
  std::unique_ptr<TContentsNode> root_;
  // A node of each element by its number; an element shown at more nodes
  // (child lists of a damaged tree that name it twice) has the others here.
  std::vector<TContentsNode*> byElement_;
  std::unordered_multimap<int32_t, TContentsNode*> otherNodes_;
};

}  // namespace kv
