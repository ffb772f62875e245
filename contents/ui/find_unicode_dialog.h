#pragma once
// The "Find Unicode" dialog: text typed or pasted into its HTML control (or,
// failing that, into its plain field) is searched for as the exact bytes of
// the collection's texts. Modal; accepting it ("Find") takes the text into
// the search settings, and its owner then runs the search.
#include <QDialog>
#include <string>

class QPlainTextEdit;
class QTextEdit;

namespace kv {

class TFindUnicodeDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit TFindUnicodeDialog(QWidget* owner);

  // The HTML control cleared and given text (UTF-8, the element window's
  // selection), which becomes the search text.
  void Present(const std::string& text);
  // "Find": the text into the search settings, then closed.
  void accept() override;

  QTextEdit* HtmlText() const { return html_; }
  QPlainTextEdit* PlainText() const { return plain_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QTextEdit* html_;
  QPlainTextEdit* plain_;
};

}  // namespace kv
