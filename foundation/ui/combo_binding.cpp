/*
 * Connects an editable Qt combo box to the shared combo helpers. Text changes and list choices
 * arrive as signals, while Enter, Esc and loss of focus arrive through an event filter; both paths
 * end in a helper that works on the combo through the overridden accessors. Changes made by the
 * code itself are bracketed by the combo lock, so that they are not taken for typing.
 */
#include "foundation/ui/combo_binding.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "foundation/window_placement.h"
#include "platform/codepage.h"

namespace kv {

TComboBinding::TComboBinding(QComboBox* combo, TComboRole role) : QObject(combo), combo_(combo), role_(role) {
  combo_->setEditable(true);
  // Typed texts choose among the entries; they never become entries.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  // An editable combo brings its own completer, which would finish typed texts by itself next to
  // the helpers.
  combo_->setCompleter(nullptr);
  combo_->installEventFilter(this);
  connect(combo_, &QComboBox::editTextChanged, this, [this] { MyComboChange(*this); });
  connect(combo_, &QComboBox::activated, this, [this](int index) {
    // The list has closed: the chosen entry's text is the combo's text; the
    // click applies it (once, not also as a change).
    if (ComboUpdating) return;
    bool saved;
    // Setting the edit text emits editTextChanged, which runs MyComboChange. The lock covers just
    // this step and is released before the click is handled.
    MyComboLock(TComboLock::Lock, saved);
    combo_->setEditText(combo_->itemText(index));
    MyComboLock(TComboLock::Unlock, saved);
    MyComboClick(*this);
  });
}

void TComboBinding::AddItem(const std::string& text, int32_t id) {
  bool saved;
  // The first entry added to an empty combo becomes the current one and changes the edit text, so
  // adding needs the lock too.
  MyComboLock(TComboLock::Lock, saved);
  combo_->addItem(AnsiToQString(text), id);
  MyComboLock(TComboLock::Unlock, saved);
}

std::string TComboBinding::Text() const { return QStringToAnsi(combo_->currentText()); }
void TComboBinding::SetText(const std::string& text) { combo_->setEditText(AnsiToQString(text)); }
int TComboBinding::Count() const { return combo_->count(); }
std::string TComboBinding::ItemText(int index) const { return QStringToAnsi(combo_->itemText(index)); }
int32_t TComboBinding::ItemId(int index) const { return combo_->itemData(index).toInt(); }
bool TComboBinding::DroppedDown() const { return combo_->view() && combo_->view()->isVisible(); }
void TComboBinding::CloseUp() { combo_->hidePopup(); }
void TComboBinding::SetDrawing(bool on) {
  combo_->setUpdatesEnabled(on);
  if (on) combo_->update();
}
void TComboBinding::ClearEditSelection() {
  if (QLineEdit* edit = combo_->lineEdit()) edit->deselect();
}

void TComboBinding::FitDropDown() {
  const int bottom = combo_->mapToGlobal(QPoint(0, combo_->height())).y();
  // The height is 0 without a view and negative for an empty list; both fall back to 16 below.
  const int itemHeight = combo_->view() ? combo_->view()->sizeHintForRow(0) : 0;
  combo_->setMaxVisibleItems(MyComboDropDownCount(ScreenHeight, bottom, itemHeight > 0 ? itemHeight : 16));
}

bool TComboBinding::eventFilter(QObject* watched, QEvent* event) {
  if (watched != combo_) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      char c = 0;
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) c = '\r';
      if (key->key() == Qt::Key_Escape) c = '\x1b';
      // These keys open the list, so the item count has to be set before the combo gets the key.
      if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier))
        FitDropDown();
      // Tab moves the focus on as usual, and leaving runs MyComboExit.
      return c && MyComboKeyPress(*this, c);
    }
    case QEvent::MouseButtonPress:
      FitDropDown();
      return false;
    case QEvent::FocusOut:
      // Opening the list moves the focus with the popup reason, which is not leaving the combo.
      if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) MyComboExit(*this);
      return false;
    default:
      return false;
  }
}

}  // namespace kv
