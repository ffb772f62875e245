#pragma once
// The title editor (TitleEdit): a one-line editor strip over the element
// window for the title of one element. While the user types, the element
// window's caption shows the new title; Enter or Save stores it, Esc or
// Close brings back the stored one. Only one exists at a time; it frees
// itself when it closes.
#include <QWidget>
#include <functional>
#include <string>

class QPlainTextEdit;

namespace kv {

struct TTitleEditorCalls {
  std::function<void(const std::string& title)> Preview;
  std::function<void(int32_t element, const std::string& title)> Save;
  std::function<void()> Cancel;
  std::function<std::string(int32_t element)> StoredTitle;
};

class TTitleEdit final : public QWidget {
 public:
  // Placed with its memo right above window, the buttons on the left.
  TTitleEdit(QWidget* window, int32_t element, const std::string& title, TTitleEditorCalls calls);
  int32_t Element() const { return element_; }
  QPlainTextEdit* Memo() const { return memo_; }
  void SaveClick();
  void CloseClick();
  void RestoreClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int32_t element_;
  TTitleEditorCalls calls_;
  QPlainTextEdit* memo_;
  bool closing_ = false;
};

}  // namespace kv
