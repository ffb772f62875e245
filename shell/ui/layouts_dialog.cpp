/*
 * Shows the stored layouts in a list and passes what the user does with them to the main window,
 * which holds the layouts, the default's name and the history of those used. The dialog keeps no
 * copy beyond the list's rows and two labels, so Refresh reads them again after a deletion, a save
 * or a change of default. The actions start from the selected name, and an empty name means that
 * nothing is selected, which each action treats in its own way.
 */
#include "shell/ui/layouts_dialog.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "shell/ui/main_window.h"
#include "shell/ui/toolbar_dock.h"

namespace kv {

TLayoutsDialog::TLayoutsDialog(TKV8Main& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), main_(main) {
  setObjectName("Layouts");
  setWindowTitle("Layouts");
  setFont(main.font());
  auto* layout = new QVBoxLayout(this);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setToolTip("Currently defined layouts");
  DefaultLayout = new QLabel(this);
  DefaultLayout->setObjectName("DefaultLayout");
  CurrentLayout = new QLabel(this);
  CurrentLayout->setObjectName("CurrentLayout");
  layout->addWidget(ListBox1);
  layout->addWidget(DefaultLayout);
  layout->addWidget(CurrentLayout);
  if (!WindowPositionsAllowed()) {
    auto* note = new QLabel("The window system places the windows: layouts keep their sizes and states only.", this);
    note->setObjectName("PositionsNote");
    note->setWordWrap(true);
    layout->addWidget(note);
  }
  auto* buttons = new QHBoxLayout;
  // Auto-default is switched off so that Enter in the list does not press one of the buttons.
  const auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  ApplyButton = button("ApplyButton", "&Apply");
  DeleteButton = button("DeleteButton", "&Delete");
  SaveButton = button("SaveButton", "&Save");
  DefaultButton = button("DefaultButton", "Default");
  CloseButton = button("CloseButton", "&Close");
  layout->addLayout(buttons);
  connect(ApplyButton, &QPushButton::clicked, this, &TLayoutsDialog::Apply);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TLayoutsDialog::Apply);
  connect(DeleteButton, &QPushButton::clicked, this, &TLayoutsDialog::Delete);
  connect(SaveButton, &QPushButton::clicked, this, &TLayoutsDialog::Save);
  connect(DefaultButton, &QPushButton::clicked, this, &TLayoutsDialog::MakeDefault);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
  // Comes last because it fills the list and the labels created above.
  Refresh();
}

// A list can have a current row that is not selected, so both are checked.
std::string TLayoutsDialog::Selected() const {
  const QListWidgetItem* item = ListBox1->currentItem();
  return item && item->isSelected() ? item->text().toStdString() : std::string();
}

// The selected name is read before the list is cleared and its row is chosen again by name, since
// rows may have moved. If the name is gone, no row is chosen here.
void TLayoutsDialog::Refresh() {
  const std::string selected = Selected();
  ListBox1->clear();
  for (const std::string& name : main_.LayoutNames()) {
    ListBox1->addItem(QString::fromStdString(name));
    if (name == selected) ListBox1->setCurrentRow(ListBox1->count() - 1);
  }
  DefaultLayout->setText("Default: " + QString::fromStdString(main_.DefaultLayoutName()));
  CurrentLayout->setText("Current: " + QString::fromStdString(main_.LayoutHistory().Peek()));
}

void TLayoutsDialog::ToFront() {
  raise();
  activateWindow();
}

// With nothing selected the default layout is applied. The set of layouts stays the same, so only
// the current name is renewed, and the dialog is then brought back in front of the windows just
// arranged.
void TLayoutsDialog::Apply() {
  const std::string name = Selected();
  if (name.empty())
    main_.ApplyDefaultLayout();
  else
    main_.RestoreLayout(name);
  CurrentLayout->setText("Current: " + QString::fromStdString(main_.LayoutHistory().Peek()));
  ToFront();
}

void TLayoutsDialog::Delete() {
  const std::string name = Selected();
  if (name.empty()) {
    ShowInformation("No layout selected");
    return;
  }
  if (AskYesNo("Delete layout: " + name) != mrYes) return;
  const int row = ListBox1->currentRow();
  // takeItem hands the item over to the caller, which must delete it.
  delete ListBox1->takeItem(row);
  // The selection stays at the same position, or moves to the new last row. With three rows,
  // deleting row 2 leaves a count of 2 and selects min(2, 1) = 1. Refresh then keeps that
  // neighbour by its name.
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(std::min(row, ListBox1->count() - 1));
  main_.DeleteLayout(name);
  Refresh();
  ToFront();
  ListBox1->setFocus();
}

void TLayoutsDialog::Save() {
  std::string proposal = Selected();
  if (proposal.empty()) proposal = "Noname";
  // The dialog gives up its place on top so that it does not cover what the saving opens. Changing
  // a window flag hides the window in Qt, hence the show() after each change.
  setWindowFlag(Qt::WindowStaysOnTopHint, false);
  show();
  main_.SaveLayoutAs(false, proposal);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  show();
  Refresh();
}

// Without a selection the current layout's name is used and handed to StoreLayout instead. If
// there is no current name either, nothing is stored.
void TLayoutsDialog::MakeDefault() {
  const std::string name = Selected();
  if (!name.empty()) {
    main_.SetDefaultLayout(name);
  } else if (const std::string current = main_.LayoutHistory().Peek(); !current.empty()) {
    main_.StoreLayout(current, true);
  }
  Refresh();
}

void TLayoutsDialog::keyPressEvent(QKeyEvent* event) {
  // The key deletes a layout only while the list has the focus. Other keys go on to QDialog, which
  // closes the dialog on Esc.
  if (event->key() == Qt::Key_Delete && ListBox1->hasFocus()) {
    Delete();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace kv
