// Cutting passages out of component documents.
#include "element_window/extract_surgery.h"

#include <QTextCursor>
#include <algorithm>

namespace kv {

void ClampPassage(const TTextDocument& document, int& start, int& length) {
  const int count = document.CharacterCount();
  start = std::clamp(start, 0, count);
  length = std::clamp(length, 0, count - start);
}

QTextDocumentFragment PassageOf(const TTextDocument& document, int start, int length) {
  ClampPassage(document, start, length);
  QTextCursor c(const_cast<QTextDocument*>(&document.Document()));
  c.setPosition(start);
  c.setPosition(start + length, QTextCursor::KeepAnchor);
  return QTextDocumentFragment(c);
}

void ReplaceDocumentWith(TTextDocument& document, const QTextDocumentFragment& fragment) {
  // Cleared whole rather than deleted as a selection: the rest of a long
  // article goes without an undo record of its own.
  document.Document().clear();
  QTextCursor c(&document.Document());
  if (document.IsRich()) c.insertFragment(fragment);
  else c.insertText(fragment.toPlainText());
  document.SetCursor(c);
  document.SetModified(true);
}

void ReplacePassage(TTextDocument& document, int start, int length, const std::string& utf8) {
  ClampPassage(document, start, length);
  document.SetSelection(start, length);
  document.DeleteSelection();
  const int at = document.SelStart();
  document.InsertText(utf8);
  document.SetSelection(at, document.SelStart() - at);
  document.SetModified(true);
}

}  // namespace kv
