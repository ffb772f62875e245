/*
 * Shows the ancestor lines that engine_ works out and turns list and menu events back into engine
 * calls. UpdatePathList gives the engine an element, and Fill copies its lines into the list when
 * the window is visible. An update made while hidden is caught up by showEvent, which repeats it
 * for the engine's current element.
 */
#include "contents/ui/path_list_form.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

#include "platform/codepage.h"
#include "scheduling/ui/postpone_dialog.h"

namespace kv {

TPathListForm::TPathListForm(TDatabase& db, QWidget* parent) : QWidget(parent, Qt::Tool), engine_(db) {
  setObjectName(QStringLiteral("PathList"));
  setWindowTitle(QStringLiteral("Ancestors"));
  resize(320, 220);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  column->addWidget(ListBox1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  for (const char* hidden : {"View element", "View branch", "Learn"})
    PopupMenu1->addAction(QString::fromLatin1(hidden))->setVisible(false);
  connect(PopupMenu1->addAction(QStringLiteral("Postpone branch")), &QAction::triggered, this, [this] {
    TPostponeData data;
    if (engine_.PostponeDataOfSelected(data)) ShowPostponeDialog(data);
  });
  ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in viewport coordinates, so the viewport does the mapping.
  connect(ListBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(at)); });

  // A press moves the current row before the click is reported, so Select has run by the time
  // ShowSelected acts.
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) { engine_.Select(row); });
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { engine_.ShowSelected(); });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { engine_.ContentsOnSelected(); });
}

void TPathListForm::Fill(bool focus) {
  // Without the blocker, clear() and the new rows would report row changes to engine_.Select and
  // overwrite the selection restored below.
  const QSignalBlocker quiet(ListBox1);
  ListBox1->clear();
  for (const TPathLine& line : engine_.Lines()) {
    auto* item = new QListWidgetItem(AnsiToQString(line.Text), ListBox1);
    item->setData(Qt::UserRole, line.Element);
  }
  ListBox1->setCurrentRow(engine_.Selected());
  if (focus) ListBox1->setFocus();
}

void TPathListForm::UpdatePathList(int32_t element, bool focus) {
  engine_.Update(element, isVisible());
  if (isVisible()) Fill(focus);
}

// Element 0 counts as no path, so there is nothing to refresh.
void TPathListForm::RefreshPathList() {
  if (isVisible() && engine_.Element() != 0) UpdatePathList(engine_.Element(), false);
}

void TPathListForm::ShowFor(int32_t element) {
  if (isMinimized()) showNormal();
  show();
  raise();
  UpdatePathList(element, false);
}

void TPathListForm::SetListFont(const QFont& font) { ListBox1->setFont(font); }

void TPathListForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  UpdatePathList(engine_.Element(), false);
}

}  // namespace kv
