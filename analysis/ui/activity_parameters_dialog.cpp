/*
 * Lets the user edit the rows of Values in a grid of seven rows, with a length and a choice method
 * beside it. Showing the dialog runs ToGrid, which loads Values and fills the widgets; FromGrid
 * copies the widgets back before a deletion and on acceptance. Edits set modified_, which makes
 * reject ask before it drops them.
 */
#include "analysis/ui/activity_parameters_dialog.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "foundation/errors.h"
#include "foundation/ui/window_placement_ui.h"

namespace kv {

TPlanParamDlg::TPlanParamDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Activity Parameters");
  resize(681, 448);
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* label = new QLabel("&Activities:");
  grid_ = new QTableWidget(7, 2);
  label->setBuddy(grid_);
  grid_->setHorizontalHeaderLabels({"Activity", "Len"});
  grid_->installEventFilter(this);
  left->addWidget(label);
  left->addWidget(grid_);
  layout->addLayout(left, 1);
  auto* panel = new QVBoxLayout;
  auto* lengthLabel = new QLabel("&Length (min)");
  length_ = new QLineEdit("60");
  length_->setToolTip("Maximum length of the activity");
  lengthLabel->setBuddy(length_);
  auto* marginLabel = new QLabel("&Margin (%)");
  margin_ = new QLineEdit("5");
  margin_->setToolTip("How early should the alarm set off before the end of the activity");
  marginLabel->setBuddy(margin_);
  auto* method = new QGroupBox("Choice method");
  auto* methodLayout = new QVBoxLayout(method);
  random_ = new QRadioButton("&Random");
  byDay_ = new QRadioButton("By &day");
  methodLayout->addWidget(random_);
  methodLayout->addWidget(byDay_);
  auto* ok = new QPushButton("&OK");
  auto* cancel = new QPushButton("&Cancel");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TPlanParamDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &TPlanParamDlg::reject);
  for (QWidget* w : std::initializer_list<QWidget*>{lengthLabel, length_, marginLabel, margin_, method, ok, cancel})
    panel->addWidget(w);
  panel->addStretch();
  layout->addLayout(panel);
  // itemChanged also fires when code changes a cell, so code that fills the grid blocks its
  // signals; textEdited fires for typing alone and needs no such care.
  connect(grid_, &QTableWidget::itemChanged, this, [this] { modified_ = true; });
  connect(length_, &QLineEdit::textEdited, this, [this] { modified_ = true; });
}

void TPlanParamDlg::ToGrid() {
  // Without the blocker, setting the items would raise itemChanged and mark the freshly loaded
  // dialog as modified.
  const QSignalBlocker quiet(grid_);
  Values.Load();
  (Values.ByDay ? byDay_ : random_)->setChecked(true);
  length_->setText(QString::fromStdString(Values.LengthText));
  // By day the row headings are the first three letters, "Mon" to "Sun"; otherwise they are the
  // numbers 1 to 7.
  static const char* const days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  QStringList labels;
  // The labels follow the method chosen when the dialog opens.
  for (int r = 0; r < 7; ++r) labels << (Values.ByDay ? QString(days[r]).left(3) : QString::number(r + 1));
  grid_->setVerticalHeaderLabels(labels);
  for (int r = 0; r < 7; ++r) {
    grid_->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(Values.Rows[r].Name)));
    grid_->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(Values.Rows[r].Length)));
  }
}

void TPlanParamDlg::FromGrid() {
  for (int r = 0; r < 7; ++r) {
    // A cell without an item counts as empty text.
    Values.Rows[r].Name = grid_->item(r, 0) ? grid_->item(r, 0)->text().trimmed().toStdString() : std::string();
    Values.Rows[r].Length = grid_->item(r, 1) ? grid_->item(r, 1)->text().trimmed().toStdString() : std::string();
  }
  Values.LengthText = length_->text().toStdString();
  Values.ByDay = byDay_->isChecked();
}

void TPlanParamDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  modified_ = false;
  // An eighth of the height goes to each of the seven rows and the heading: a grid 304 high gives
  // 304 / 8 - 2 = 36, and 18 is the least.
  grid_->verticalHeader()->setDefaultSectionSize(std::max(18, grid_->height() / 8 - 2));
  ToGrid();
}

void TPlanParamDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  grid_->setColumnWidth(1, 60);
  // The name column takes what the 60 wide length column leaves, less 6 to spare: a viewport of
  // 500 gives 434.
  grid_->setColumnWidth(0, std::max(60, grid_->viewport()->width() - 66));
}

bool TPlanParamDlg::eventFilter(QObject* watched, QEvent* event) {
  // Keys reach the grid itself only while no cell editor is open.
  if (watched == grid_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    const int row = grid_->currentRow();
    if (row < 0) return true;
    // Typed texts are taken over first, so the question names what the grid shows and DeleteRow
    // shifts current rows.
    FromGrid();
    if (AskYesNoCancel("Delete activity?\r\n" + Values.Rows[row].Name) == mrYes) {
      Values.DeleteRow(static_cast<size_t>(row));
      const QSignalBlocker quiet(grid_);
      for (int r = 0; r < 7; ++r) {
        grid_->item(r, 0)->setText(QString::fromStdString(Values.Rows[r].Name));
        grid_->item(r, 1)->setText(QString::fromStdString(Values.Rows[r].Length));
      }
      // Set by hand, because the blocker above kept itemChanged from doing it.
      modified_ = true;
    }
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TPlanParamDlg::accept() {
  FromGrid();
  Values.Accept();
  closing_ = true;
  QDialog::accept();
}

void TPlanParamDlg::reject() {
  if (!closing_ && modified_) {
    switch (AskYesNoCancel("Save changes?")) {
      case mrYes: return accept();
      case mrNo: break;
      // Neither Yes nor No: the dialog stays open with its edits.
      default: return;
    }
  }
  // After a cancel the caller finds ActivityText empty.
  Values.ActivityText.clear();
  QDialog::reject();
}

}  // namespace kv
