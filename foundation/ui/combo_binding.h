#pragma once
// Binds a QComboBox to the shared combo helpers (combo_helpers.h): its text
// changes, choices, Tab, Enter, Esc and leaving run the helpers, and the
// dropped list shows as many items as fit below it on the screen. The items
// carry their member numbers as item data (Qt::UserRole).
#include <QObject>
#include <cstdint>

#include "foundation/combo_helpers.h"

class QComboBox;

namespace kv {

class TComboBinding final : public QObject, public IComboBox {
  Q_OBJECT

 public:
  // The binding lives as long as the combo (it is the combo's child).
  TComboBinding(QComboBox* combo, TComboRole role);

  // Adds an entry for a member.
  void AddItem(const std::string& text, int32_t id);

  TComboRole Role() const override { return role_; }
  std::string Text() const override;
  void SetText(const std::string& text) override;
  int Count() const override;
  std::string ItemText(int index) const override;
  int32_t ItemId(int index) const override;
  int32_t Tag() const override { return tag_; }
  void SetTag(int32_t id) override { tag_ = id; }
  bool DroppedDown() const override;
  void CloseUp() override;
  void SetDrawing(bool on) override;
  void ClearEditSelection() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitDropDown();
  QComboBox* combo_;
  TComboRole role_;
  int32_t tag_ = 0;
};

}  // namespace kv
