#pragma once
// The registry window's replace dialog: a find text, a replace text and
// "Match case"; it searches down only. Modeless; each button hands its
// request to the window.
#include <QDialog>
#include <functional>
#include <string>

#include "registries/registry_window.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kv {

enum class TReplaceAction : uint8_t { Find, Replace, ReplaceAll };

class TRegistryReplaceDialog final : public QDialog {
 public:
  using TAction = std::function<void(TReplaceAction, const TRegistryFind&, const std::string&)>;
  TRegistryReplaceDialog(QWidget* parent, TAction action);

  void Open(const std::string& text);
  TRegistryFind Request() const;
  std::string Replacement() const;

  QLineEdit* FindText = nullptr;
  QLineEdit* ReplaceText = nullptr;
  QCheckBox* MatchCase = nullptr;
  QPushButton *FindButton = nullptr, *ReplaceButton = nullptr, *ReplaceAllButton = nullptr;

 private:
  void Run(TReplaceAction action);
  TAction action_;
};

}  // namespace kv
