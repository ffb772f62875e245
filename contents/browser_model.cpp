/*
 * Serves a set of elements to Qt views, reading a row through FillBrowserRow the first time its
 * contents are needed and keeping it in rows_. Selection marks live apart in marks_, indexed by
 * row, so Refresh can drop the cached texts without losing a selection. Because data() fills both
 * from const methods, the two containers are mutable. Model rows count from 0 while the set counts
 * from 1, and FillRow makes the shift.
 */
#include "contents/browser_model.h"

#include <QBrush>
#include <QColor>

#include "collection/database.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "platform/codepage.h"

namespace kv {

namespace {
// Red sits in the lowest byte: an rgb of 0x00FFFF gives QColor(255, 255, 0), yellow.
QColor ToQColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}
}  // namespace

const char* RowMarkText(TRowMark mark) {
  switch (mark) {
    case TRowMark::Unfilled: return "";
    case TRowMark::Unselected: return "-";
    case TRowMark::Selected: return "+";
    case TRowMark::Intersected: return "*";
    case TRowMark::Deleted: return "...";
  }
  return "";
}

TBrowserModel::TBrowserModel(TDatabase& db, const TBrowserColumns& columns) : db_(db), columns_(columns) {}

TBrowserModel::~TBrowserModel() = default;

// A valid parent is a cell, and cells of a flat table have no children, hence 0.
int TBrowserModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ElementCount(); }

int TBrowserModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : BrowserColumnCount; }

TBrowserField TBrowserModel::FieldOfColumn(int column) const {
  return column >= 0 && column < BrowserColumnCount ? BrowserFieldOf(columns_[column].Name) : bfNone;
}

int32_t TBrowserModel::ElementCount() const { return items_ ? items_->Count() : 0; }

// A failed read is reported and gives 0, the same answer as a row outside the set.
int32_t TBrowserModel::ElementAtRow(int32_t row) const {
  try {
    return row >= 1 && row <= ElementCount() ? items_->GetItem(row) : 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot retrieve browser item for row " + std::to_string(row), e);
    return 0;
  }
}

// The marks are sized after items_ is replaced, since ElementCount reads the new set. The reset
// brackets keep views from asking for rows while set and caches disagree.
void TBrowserModel::SetItems(std::unique_ptr<TItems> items) {
  beginResetModel();
  items_ = std::move(items);
  rows_.clear();
  marks_.assign(static_cast<size_t>(ElementCount()), TRowMark::Unfilled);
  endResetModel();
}

// The reference points into rows_: it survives further fills, but not SetItems, Refresh or a
// RefreshRow of the same row.
const TBrowserRow& TBrowserModel::FillRow(int row) const {
  auto [it, fresh] = rows_.try_emplace(row);
  TBrowserRow& r = it->second;
  // A row that failed is cached too, with Element -1, so its error is not shown again at each
  // repaint.
  if (!fresh) return r;
  try {
    const int32_t element = ElementAtRow(row + 1);
    if (element < 1 || element > db_.GetElementCount()) {
      // A number beyond the collection (a stale subset file): no data.
      if (element != 0) items_->SetItem(row + 1, 0);
      r.Element = -1;
      return r;
    }
    FillBrowserRow(db_, element, row + 1, r);
    // Deleted overrides whatever mark the row had. Otherwise only Unfilled changes, so a row
    // selected before it was ever read keeps its "+".
    if (r.Deleted)
      SetMarkQuietly(row, TRowMark::Deleted);
    else if (Mark(row) == TRowMark::Unfilled)
      SetMarkQuietly(row, TRowMark::Unselected);
  } catch (const std::exception& e) {
    r.Element = -1;
    ShowExceptionError("Cannot set item row data", e);
  }
  return r;
}

void TBrowserModel::Refresh() {
  rows_.clear();
  // An empty set has no last row to build an index from.
  if (ElementCount() > 0) emit dataChanged(index(0, 0), index(ElementCount() - 1, BrowserColumnCount - 1));
}

void TBrowserModel::RefreshRow(int row) {
  rows_.erase(row);
  emit dataChanged(index(row, 0), index(row, BrowserColumnCount - 1));
}

void TBrowserModel::MarkRowDeleted(int row) {
  // Creates the entry if the row was never read. Being cached, it keeps FillRow from reading the
  // collection for this row until the entry is dropped.
  TBrowserRow& r = rows_[row];
  MarkBrowserRowDeleted(r);
  r.Element = -1;
  SetMarkQuietly(row, TRowMark::Deleted);
  emit dataChanged(index(row, 0), index(row, BrowserColumnCount - 1));
}

QVariant TBrowserModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= ElementCount()) return {};
  const TBrowserField field = FieldOfColumn(index.column());
  switch (role) {
    case Qt::DisplayRole: {
      if (field == bfNone) return QString();
      if (field == bfSel) {
        // Must come before Mark: filling is what turns Unfilled into "-" or "...".
        FillRow(index.row());
        return QString(RowMarkText(Mark(index.row())));
      }
      return AnsiToQString(FillRow(index.row()).Texts[field]);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
      if (field == bfNone || field == bfSel) return {};
      const TColor color = BrowserCellColor(columns_[index.column()].Name, FillRow(index.row()).Texts[field]);
      // An empty variant leaves the view its own colours. On a coloured background the text is
      // forced to black.
      if (color == clWindow) return {};
      return role == Qt::BackgroundRole ? QVariant(QBrush(ToQColor(color))) : QVariant(QBrush(Qt::black));
    }
    case Qt::DecorationRole: {
      if ((field != bfTitle && field != bfType) || StateImages.empty()) return {};
      const TBrowserRow& r = FillRow(index.row());
      return r.Element > 0 && r.StateImage >= 0 && r.StateImage < static_cast<int>(StateImages.size())
                 ? StateImages[r.StateImage]
                 : QVariant();
    }
    case Qt::ToolTipRole:
      return AnsiToQString(BrowserColumnHint(columns_[index.column()].Name, FillRow(index.row()).Texts[bfTitle]));
    case ElementRole: return FillRow(index.row()).Element;
    case StateImageRole: return FillRow(index.row()).StateImage;
    default: return {};
  }
}

TRowMark TBrowserModel::Mark(int row) const {
  return row >= 0 && static_cast<size_t>(row) < marks_.size() ? marks_[static_cast<size_t>(row)] : TRowMark::Unfilled;
}

// Emits no dataChanged because FillRow calls it while data() is still answering a view. Callers
// that change a visible mark notify by themselves.
void TBrowserModel::SetMarkQuietly(int row, TRowMark mark) const {
  if (row < 0 || row >= ElementCount()) return;
  // Sets change size in place (a subset operation's result replaces them);
  // new rows start unfilled.
  if (marks_.size() < static_cast<size_t>(ElementCount()))
    marks_.resize(static_cast<size_t>(ElementCount()), TRowMark::Unfilled);
  marks_[static_cast<size_t>(row)] = mark;
}

void TBrowserModel::SetMark(int row, TRowMark mark) {
  SetMarkQuietly(row, mark);
  if (row >= 0 && row < ElementCount()) emit dataChanged(index(row, 0), index(row, BrowserColumnCount - 1));
}

void TBrowserModel::SetAllMarks(TRowMark mark) {
  marks_.assign(static_cast<size_t>(ElementCount()), mark);
  MarksChanged();
}

void TBrowserModel::MarksChanged() {
  // Fits the marks to the current set size, growing with Unfilled or trimming the tail, before the
  // views are told.
  marks_.resize(static_cast<size_t>(ElementCount()), TRowMark::Unfilled);
  if (ElementCount() > 0) emit dataChanged(index(0, 0), index(ElementCount() - 1, BrowserColumnCount - 1));
}

QVariant TBrowserModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= BrowserColumnCount) return {};
  if (role == Qt::DisplayRole) return AnsiToQString(columns_[section].Name);
  if (role == Qt::ToolTipRole) return AnsiToQString(BrowserColumnHint(columns_[section].Name, {}));
  return {};
}

Qt::ItemFlags TBrowserModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

}  // namespace kv
