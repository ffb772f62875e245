#pragma once
// A text edit widget as the view of a text document: its cursor is the
// document's selection, its scroll bar the document's scroll position.
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>
#include <functional>

#include "element_window/text_document.h"

namespace kv {

template <class Edit>
class TEditDocumentView final : public ITextDocumentView {
 public:
  explicit TEditDocumentView(Edit* edit) : edit_(edit) {}
  QTextCursor Cursor() const override { return edit_ ? edit_->textCursor() : QTextCursor(); }
  void SetCursor(const QTextCursor& cursor) override {
    if (edit_) edit_->setTextCursor(cursor);
  }
  int ScrollTop() const override { return edit_ ? edit_->verticalScrollBar()->value() : 0; }
  void ScrollTo(int y) override {
    if (edit_) edit_->verticalScrollBar()->setValue(y);
  }
  void SetReadOnly(bool readOnly) override {
    if (edit_) edit_->setReadOnly(readOnly);
  }
  bool TakeFocus() override {
    if (!edit_ || !edit_->isVisible()) return false;
    edit_->setFocus();
    return true;
  }
  bool IsShown() const override { return edit_ && edit_->isVisible(); }
  void ShowBorder(int border) override {
    if (OnBorder) OnBorder(border);
  }
  std::function<void(int)> OnBorder;

 private:
  QPointer<Edit> edit_;
};

}  // namespace kv
