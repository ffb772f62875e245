/*
 * The common base of the record editors: it makes their buttons, menu items and fields, and sends
 * their requests for members to other registry windows. TCommandControls builds one control per
 * row of a command table through AddButton and AddMenuItem, and Refresh later enables or disables
 * them. A request carries a pointer to this object as its requester, so the destructor has to
 * withdraw those still waiting.
 */
#include "registries/ui/record_editor_form.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "registries/ui/registry_form.h"

namespace kv {

TRecordEditorForm::TRecordEditorForm(std::function<void()> focusList, QWidget* parent)
    : QWidget(parent), focusList_(std::move(focusList)) {
  Menu = new QMenu(this);
  Menu->setObjectName("EditorMenu");
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { Menu->popup(mapToGlobal(at)); });
}

TRecordEditorForm::~TRecordEditorForm() { WithdrawMemberRequests(this); }

void TRecordEditorForm::RequestMember(TRegistryKind kind, uint8_t code, int32_t preset, QPushButton* button) {
  // A new window opens below the button.
  const QPoint at = button->mapToGlobal(QPoint(0, button->height()));
  TLinkRequest request;
  request.Request = code;
  request.Preset = preset;
  request.Requester = this;
  // Owned as the registry window is: it outlives this window's requests.
  RequestRegistryMember(kind, request, window()->parentWidget(), &at);
}

void TRecordEditorForm::BringRegistryWindowToFront() {
  QWidget* w = window();
  w->showNormal();
  w->raise();
  w->activateWindow();
}

QPushButton* TRecordEditorForm::AddButton(const char* caption, const char* hint, std::function<void()> run) {
  auto* b = new QPushButton(caption, this);
  // Only spaces are dropped and the case stays: a caption "Task template" would give
  // "TasktemplateButton".
  b->setObjectName(QString(caption).remove(' ') + "Button");
  b->setToolTip(hint);
  b->setAutoDefault(false);
  connect(b, &QPushButton::clicked, this, std::move(run));
  return b;
}

QAction* TRecordEditorForm::AddMenuItem(const char* caption, const char* shortcut, const char* hint,
                                        std::function<void()> run) {
  auto* a = new QAction(caption, this);
  a->setStatusTip(hint);
  a->setToolTip(hint);
  // The key is shown in the menu; the registry window's Escape hands it on
  // while the focus is in the editor.
  if (*shortcut != '\0') {
    a->setShortcut(QKeySequence(shortcut));
    a->setShortcutContext(Qt::WidgetShortcut);
  }
  connect(a, &QAction::triggered, this, std::move(run));
  Menu->addAction(a);
  return a;
}

QLineEdit* TRecordEditorForm::AddField(const char* name, bool readOnly) {
  auto* e = new QLineEdit(this);
  e->setObjectName(name);
  e->setReadOnly(readOnly);
  return e;
}

template <class TCommand>
void TRecordEditorForm::TCommandControls<TCommand>::Refresh(bool shown) const {
  // rows_ is a span and copies nothing, so the table given to Build must outlive the controls.
  for (const auto& row : rows_) {
    // A row that writes also needs a record shown; one that does not write depends on access
    // alone.
    const bool enabled = RecordEditorCommandEnabled(row, CollectionAccess) && (shown || !row.Writes);
    // Build made either a button or a menu item for the row, so one of these two lookups gives
    // null.
    if (QPushButton* b = Button(row.Id)) b->setEnabled(enabled);
    if (QAction* a = Action(row.Id)) a->setEnabled(enabled);
  }
}

// Refresh is defined here and not in the header, so each command type needs its own instantiation,
// matched by an extern one there, or its editor will not link.
template class TRecordEditorForm::TCommandControls<TCategoryEditorCommand>;
template class TRecordEditorForm::TCommandControls<TTasklistEditorCommand>;

}  // namespace kv
