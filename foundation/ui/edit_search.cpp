/*
 * Finds text in Qt edit controls and selects it, and replaces text throughout a rich-text editor.
 * The searches turn the control's text and the pattern into UTF-16 and hand them to SearchBuffer
 * with the current selection. The index that comes back is used directly as a position in the
 * control. Replacing does not take that path: it uses the document's own find.
 */
#include "foundation/ui/edit_search.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

#include "platform/codepage.h"

namespace kv {

namespace {

std::u16string Wide(const QString& s) { return s.toStdU16String(); }

// The match's start in text, or -1.
long Find(const QString& text, long selStart, long selLength, const std::string& pattern, TSearchOptions options) {
  if (pattern.empty() || text.isEmpty()) return -1;
  return SearchBuffer(Wide(text), selStart, selLength, options, Wide(AnsiToQString(pattern)));
}

template <class Edit>
bool SearchInDocumentEdit(Edit* edit, const std::string& pattern, TSearchOptions options) {
  QTextCursor cursor = edit->textCursor();
  // Without a selection both ends equal the cursor's position, so the search starts there with
  // length 0.
  const long start = cursor.selectionStart();
  const long found = Find(edit->toPlainText(), start, cursor.selectionEnd() - start, pattern, options);
  if (found < 0) return false;
  // The first call sets the anchor and the second drags the cursor to the end, which makes the
  // selection. The length is taken from the converted pattern, because positions count QString
  // units and not stored bytes.
  cursor.setPosition(static_cast<int>(found));
  cursor.setPosition(static_cast<int>(found + AnsiToQString(pattern).size()), QTextCursor::KeepAnchor);
  edit->setTextCursor(cursor);
  return true;
}

}  // namespace

bool SearchInControl(QLineEdit* edit, const std::string& pattern, TSearchOptions options) {
  const bool selected = edit->hasSelectedText();
  // QLineEdit gives -1 as selection start when nothing is selected, so the cursor stands in for
  // it.
  const long start = selected ? edit->selectionStart() : edit->cursorPosition();
  const long length = selected ? edit->selectionLength() : 0;
  const long found = Find(edit->text(), start, length, pattern, options);
  if (found < 0) return false;
  edit->setSelection(static_cast<int>(found), static_cast<int>(AnsiToQString(pattern).size()));
  return true;
}

bool SearchInControl(QPlainTextEdit* edit, const std::string& pattern, TSearchOptions options) {
  return SearchInDocumentEdit(edit, pattern, options);
}

bool SearchInControl(QTextEdit* edit, const std::string& pattern, TSearchOptions options) {
  return SearchInDocumentEdit(edit, pattern, options);
}

bool ReplaceAllInRichEdit(QTextEdit* editor, const std::string& find, const std::string& replacement,
                          TSearchOptions types) {
  if (find.empty()) return false;  // an empty text would be found at every position for ever
  const QString what = AnsiToQString(find), with = AnsiToQString(replacement);
  QTextDocument::FindFlags flags;
  if (types & soWholeWord) flags |= QTextDocument::FindWholeWords;
  if (types & soMatchCase) flags |= QTextDocument::FindCaseSensitively;
  QTextDocument* document = editor->document();
  // The former state is put back at the end, so a caller that had already stopped updates keeps
  // them stopped.
  const bool updates = editor->updatesEnabled();
  editor->setUpdatesEnabled(false);
  QTextCursor step(document);
  // The block belongs to the document, so it also gathers the edits made through the match cursors
  // below. It must be closed by endEditBlock.
  step.beginEditBlock();
  bool replaced = false;
  int from = 0;
  for (;;) {
    QTextCursor match = document->find(what, from, flags);
    if (match.isNull()) break;
    if (editor->isVisible()) editor->setFocus();
    const int start = match.selectionStart();
    match.insertText(with);
    editor->setTextCursor(match);
    // Continues behind the inserted text. With "aaa" and "a" replaced by "ab", from goes 2, 4, 6
    // and the result is "ababab".
    from = start + static_cast<int>(with.size());
    replaced = true;
  }
  step.endEditBlock();
  editor->setUpdatesEnabled(updates);
  return replaced;
}

}  // namespace kv
