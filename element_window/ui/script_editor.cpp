/*
 * Edits the text of one script member in a memo and stores it through editing_, which also makes
 * the clones. The constructor builds and wires the controls, then loads the text; Lines() turns
 * the memo back into script lines for both saving and cloning. The memo's modified flag ties the
 * steps together: loading and a successful save or clone clear it, saving passes it on, and Escape
 * asks its question only when it is set.
 */
#include "element_window/ui/script_editor.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

#include "element_window/script_language.h"
#include "foundation/errors.h"
#include "platform/codepage.h"

namespace kv {

namespace {

QPushButton* AddButton(QHBoxLayout* row, const char* name, const char* caption, const char* hint) {
  auto* button = new QPushButton(QString::fromUtf8(caption));
  button->setObjectName(QString::fromUtf8(name));
  button->setToolTip(QString::fromUtf8(hint));
  // Push buttons in a dialog are auto-default, so Enter could press one of them; with this off it
  // does not.
  button->setAutoDefault(false);
  row->addWidget(button);
  return button;
}

}  // namespace

TScriptEditor::TScriptEditor(TDatabase& db, int32_t member, QWidget* parent)
    : QDialog(parent), editing_(db, member) {
  setObjectName(QStringLiteral("ScriptEditor"));
  setWindowTitle(QStringLiteral("Script Editor"));
  if (parent) setFont(parent->window()->font());
  auto* column = new QVBoxLayout(this);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setToolTip(
      QStringLiteral("Right-click to open the set of commands for controlling the programmed behavior of topic components"));
  memo_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The dialog sees the memo's key presses before the memo does, which eventFilter needs to catch
  // Escape while the user is typing.
  memo_->installEventFilter(this);
  column->addWidget(memo_, 1);

  auto* row = new QHBoxLayout;
  QPushButton* ok = AddButton(row, "OK", "&OK", "Close the editor and save the changes (if any)");
  QPushButton* cancel = AddButton(row, "Cancel", "Cancel", "Discard the changes to the scrip");
  QPushButton* save = AddButton(row, "Save", "&Save", "Save the script in its original location");
  clone_ = AddButton(row, "Clone", "&Clone", "Clone the script to avoid globalizing its change");
  row->addStretch();
  column->addLayout(row);
  connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save, &QPushButton::clicked, this, [this] { SaveScript(); });
  connect(clone_, &QPushButton::clicked, this, [this] { CloneClick(); });

  // The templates: one submenu a group, shortcuts working in the memo.
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("PopupMenu1"));
  std::map<std::string, QMenu*> groups;
  for (const TScriptTemplate& t : ScriptTemplates()) {
    QMenu* target = menu_;
    if (*t.Group) {
      // The reference is to the map's own entry, so the submenu made for a group's first template
      // is found again by its later ones. The submenus therefore stand in the order of first
      // appearance, not in the map's sorted order.
      QMenu*& group = groups[t.Group];
      if (!group) group = menu_->addMenu(QString::fromUtf8(t.Group));
      target = group;
    }
    QAction* action = target->addAction(QString::fromUtf8(t.Caption));
    if (t.Shortcut) {
      action->setShortcut(QKeySequence(QString::fromUtf8(t.Shortcut)));
      action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      // As an action of the dialog too, it answers its shortcut while the focus is in the memo and
      // the menu is closed.
      addAction(action);
    }
    // The lambda keeps this pointer, not a copy of the text, so the template texts must live as
    // long as the dialog.
    const char* text = t.Text;
    connect(action, &QAction::triggered, this, [this, text] { InsertTemplate(text); });
  }
  connect(memo_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu_->popup(memo_->mapToGlobal(at)); });

  memo_->setPlainText(AnsiToQString(editing_.Load()));
  memo_->document()->setModified(false);
  clone_->setEnabled(editing_.CloneEnabled());
  memo_->setFocus();
  resize(560, 400);
}

std::vector<std::string> TScriptEditor::Lines() const {
  return SplitScriptText(QStringToAnsi(memo_->toPlainText()));
}

void TScriptEditor::InsertTemplate(const char* text) {
  // Replaces the selected text, if there is any, and marks the memo modified just as typing does.
  memo_->textCursor().insertText(QString::fromUtf8(text));
}

bool TScriptEditor::SaveScript() {
  // A failed save leaves the modified flag as it was, so the next attempt still reports the
  // changes.
  if (!editing_.Save(Lines(), memo_->document()->isModified())) return false;
  memo_->document()->setModified(false);
  clone_->setEnabled(editing_.CloneEnabled());
  return true;
}

void TScriptEditor::OkClick() {
  // The dialog stays open with its text when the save fails.
  if (SaveScript()) accept();
}

void TScriptEditor::CloneClick() {
  // Takes the memo's present text, with edits not saved yet, so after a successful clone nothing
  // is left to save.
  if (!editing_.Clone(Lines())) return;
  memo_->document()->setModified(false);
  clone_->setEnabled(false);
}

bool TScriptEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    if (memo_->document()->isModified() && AskYesNo("Script changed\r\nDo you want to save changes?") == mrYes)
      SaveScript();
    // The result is Rejected even when the script was saved just before, so a caller can't tell
    // from it whether the member changed.
    reject();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kv
