#pragma once
// The "Script Editor": the text of one script member in a memo, the
// commands of the script language offered as templates on its pop-up menu,
// and saving into the member or into a clone of it (TScriptEditing).
#include <QDialog>

#include "element_window/script_editing.h"

class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class TScriptEditor final : public QDialog {
 public:
  TScriptEditor(TDatabase& db, int32_t member, QWidget* parent = nullptr);

  // The member edited in the end (a clone, when one was made).
  int32_t Member() const { return editing_.Member(); }
  QPlainTextEdit* Memo() const { return memo_; }
  QMenu* TemplateMenu() const { return menu_; }
  QPushButton* CloneButton() const { return clone_; }

  bool SaveScript();
  void OkClick();
  void CloneClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TScriptEditing editing_;
  QPlainTextEdit* memo_ = nullptr;
  QMenu* menu_ = nullptr;
  QPushButton* clone_ = nullptr;
  std::vector<std::string> Lines() const;
  void InsertTemplate(const char* text);
};

}  // namespace kv
