#pragma once
// "Spelling": a word not in the dictionary ("Not in dictionary:"), the
// replacement ("Replace with:") and the dictionary's suggestions; Ignore,
// "&Change", "Change &all" and Cancel.
#include <QDialog>
#include <string>
#include <vector>

#include "element_window/component_objects.h"

class QLineEdit;
class QListWidget;

namespace kv {

class TSpellDialog final : public QDialog {
 public:
  TSpellDialog(const std::string& word, const std::vector<std::string>& suggestions, QWidget* parent);
  IElementView::TSpellAnswer Answer() const { return answer_; }
  // The text chosen to replace the word (empty after Ignore and Cancel).
  std::string Replacement() const { return replacement_; }

 private:
  void Close(IElementView::TSpellAnswer answer);
  QLineEdit* errorEdit_;
  QLineEdit* replaceEdit_;
  QListWidget* suggestions_;
  IElementView::TSpellAnswer answer_ = IElementView::TSpellAnswer::Cancel;
  std::string replacement_;
};

}  // namespace kv
