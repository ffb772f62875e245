/*
 * Shows the components as table rows and lets the user drag them by their row headers into a new
 * order. A drag moves only the header's visual sections, while the items keep their logical rows,
 * so Renumber and Order both walk the visual positions and translate them with logicalIndex. The
 * first column holds two numbers: its text is the current position, rewritten after a move, and
 * its Qt::UserRole data is the former number, which a move leaves alone.
 */
#include "element_window/ui/order_editor.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "element_window/ui/dialog_buttons.h"
#include "foundation/ui/window_placement_ui.h"

namespace kv {

namespace {

struct TColumn {
  const char* Heading;
  int Width;
};
// In the order of the constructor's cells array: the fill loop indexes both with the same c, so a
// column added here needs a cell there.
constexpr TColumn Columns[] = {{"No", 35},    {"Type", 70},  {"MCT", 45},  {"Ans", 45},
                               {"S.Ext", 50}, {"T.Ext", 50}, {"Registered name", 100}};
constexpr int ColumnCount = static_cast<int>(std::size(Columns));

}  // namespace

TOrderEditor::TOrderEditor(QWidget* owner, const std::vector<TOrderRow>& rows) : QDialog(owner) {
  setObjectName("OrderEditor");
  setWindowTitle("Component Order Editor");
  setToolTip("Drag and drop rows to change the component order");
  setFont(QApplication::font());
  grid_ = new QTableWidget(static_cast<int>(rows.size()), ColumnCount);
  grid_->setObjectName("StringGrid1");
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->verticalHeader()->setSectionsMovable(true);
  grid_->verticalHeader()->setFixedWidth(14);
  grid_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 3);
  // The last column takes the width the others leave.
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int c = 0; c < ColumnCount; ++c) {
    grid_->setHorizontalHeaderItem(c, new QTableWidgetItem(Columns[c].Heading));
    grid_->setColumnWidth(c, Columns[c].Width);
  }
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const TOrderRow& row = rows[r];
    const std::string cells[] = {std::to_string(row.Number), row.Type, row.TestRole, row.Answer,
                                 row.SourceExtra, row.TemplateExtra, row.Name};
    for (int c = 0; c < ColumnCount; ++c) grid_->setItem(r, c, new QTableWidgetItem(QString::fromStdString(cells[c])));
    // The number the component had travels with its row.
    grid_->item(r, 0)->setData(Qt::UserRole, row.Number);
    // The row header is the handle that drags the row; it shows no number of
    // its own.
    grid_->setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
  }
  connect(grid_->verticalHeader(), &QHeaderView::sectionMoved, this, [this] { Renumber(); });
  QDialogButtonBox* buttons = OkCancelButtons(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_, 1);
  layout->addWidget(buttons);
  resize(440, 300);
  setModal(true);
  RestoreWindowPlacementEx(this, "OrderEditor", true, true);
}

// With three rows and the last dragged to the top, logicalIndex gives 2, 0, 1, and the items of
// those rows get the texts 1, 2, 3.
void TOrderEditor::Renumber() {
  const QHeaderView* rows = grid_->verticalHeader();
  for (int v = 0; v < grid_->rowCount(); ++v) grid_->item(rows->logicalIndex(v), 0)->setText(QString::number(v + 1));
}

std::vector<int> TOrderEditor::Order() const {
  std::vector<int> order;
  const QHeaderView* rows = grid_->verticalHeader();
  // For that drag, with former numbers 1, 2, 3, the result is 3, 1, 2.
  for (int v = 0; v < grid_->rowCount(); ++v)
    order.push_back(grid_->item(rows->logicalIndex(v), 0)->data(Qt::UserRole).toInt());
  return order;
}

// QDialog's accept and reject both end here, so the placement is kept after OK and after Cancel.
void TOrderEditor::done(int result) {
  SaveWindowPlacement(this, "OrderEditor");
  QDialog::done(result);
}

}  // namespace kv
