#pragma once
// "Translation": a component's text and its translation edited side by
// side in a stay-on-top window over the component. Hiding the window (its
// close box, Esc, Ctrl+F4) stores what was changed through the element
// window.
#include <QDialog>
#include <functional>
#include <string>

#include "element_window/translation_editor.h"

class QPlainTextEdit;

namespace kv {

class TTranslationDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TTranslationDlg(QWidget* parent = nullptr);

  // Both texts changed or not: stores them (the element window's
  // SaveTranslation).
  std::function<void(const TTranslationRequest&, const std::string& text, const std::string& translation)> OnSave;

  // Shows the request's texts over the component's rectangle on the screen
  // (after storing the edits of the one shown before).
  void Prepare(const TTranslationRequest& request, const TScreenRect& component);
  // Stores the edits when either memo was changed.
  void SaveTexts();
  const TTranslationRequest& Request() const { return request_; }
  QPlainTextEdit* TextMemo() const { return text_; }
  QPlainTextEdit* TranslationMemo() const { return translation_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Place();
  void Layout();

  QPlainTextEdit* text_ = nullptr;
  QPlainTextEdit* translation_ = nullptr;
  TTranslationRequest request_;
  TScreenRect component_;
  bool notPlaced_ = true;
  bool resizing_ = false;
};

}  // namespace kv
