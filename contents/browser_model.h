#pragma once
// The element browser's grid as an item model: one row per element of a set,
// one column per browser column (its header text decides what it shows).
// Rows are read from the collection only when a view or a search asks for
// them, and kept until the grid is refreshed, so a set of any size opens at
// once.
#include <QAbstractTableModel>
#include <QVariant>
#include <memory>
#include <unordered_map>
#include <vector>

#include "contents/browser_columns.h"
#include "contents/browser_rows.h"

namespace kv {

class TDatabase;

// The selection mark of a row, in its "Sel" cell. A mark belongs to the row,
// not to the element it shows.
enum class TRowMark : uint8_t {
  Unfilled,     // "": never shown yet
  Unselected,   // "-"
  Selected,     // "+"
  Intersected,  // "*": only while a subset file is intersected
  Deleted,      // "...": the row's element is deleted
};
const char* RowMarkText(TRowMark mark);

class TBrowserModel final : public QAbstractTableModel {
 public:
  enum TRole { ElementRole = Qt::UserRole + 1, StateImageRole };

  TBrowserModel(TDatabase& db, const TBrowserColumns& columns);
  ~TBrowserModel() override;

  // --- QAbstractItemModel ---
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The set shown; nullptr for none. The model owns it.
  void SetItems(std::unique_ptr<TItems> items);
  TItems* Items() const { return items_.get(); }
  int32_t ElementCount() const;
  // Element at a 1-based row, 0 beyond the set.
  int32_t ElementAtRow(int32_t row) const;
  const std::string& Header(int column) const { return columns_[column].Name; }
  TBrowserField FieldOfColumn(int column) const;

  // The row's texts, read once (0-based rows, as the model counts them). A
  // row whose element lies beyond the collection empties its entry in the
  // set and stays without data.
  const TBrowserRow& FillRow(int row) const;
  // Rows read so far (for tests and the benchmark).
  size_t FilledRows() const { return rows_.size(); }
  // Forgets every row; they are read again when next shown.
  void Refresh();
  // Reads the row again when it is next shown.
  void RefreshRow(int row);
  // A row whose element has been deleted meanwhile.
  void MarkRowDeleted(int row);

  // Selection marks (0-based rows).
  TRowMark Mark(int row) const;
  void SetMark(int row, TRowMark mark);
  // Every data row gets the mark.
  void SetAllMarks(TRowMark mark);
  // Each mark becomes change(mark).
  template <class Change>
  void ChangeMarks(Change change) {
    marks_.resize(static_cast<size_t>(ElementCount()), TRowMark::Unfilled);
    for (TRowMark& m : marks_) m = change(m);
    MarksChanged();
  }

  // Decorations of the Title and Type cells by state image; empty: none.
  std::vector<QVariant> StateImages;

 private:
  void MarksChanged();
  void SetMarkQuietly(int row, TRowMark mark) const;

  TDatabase& db_;
  TBrowserColumns columns_;
  std::unique_ptr<TItems> items_;
  mutable std::unordered_map<int, TBrowserRow> rows_;
  mutable std::vector<TRowMark> marks_;  // one per row of the set
};

}  // namespace kv
