#pragma once
// The text surgery of extracts and clozes on a component's document (the
// memo of a plain text, the rich edit, the HTML control), without widgets.
// A passage is (start, length) in the document's one measure of positions;
// a passage reaching past the end is cut at the end.
#include <QTextDocumentFragment>
#include <string>

#include "element_window/text_document.h"

namespace kv {

// The cloze marker that stands for the answer in the question.
inline constexpr const char* ClozeMarker = "[...]";

// Start and length of the passage as they fit the document.
void ClampPassage(const TTextDocument& document, int& start, int& length);
// The passage with its formatting (tables, lists and character formats of
// a rich document).
QTextDocumentFragment PassageOf(const TTextDocument& document, int start, int length);
// The document holds exactly the fragment afterwards (a plain document its
// text); modified, the caret at the end.
void ReplaceDocumentWith(TTextDocument& document, const QTextDocumentFragment& fragment);
// The passage gives way to the text, which is left selected.
void ReplacePassage(TTextDocument& document, int start, int length, const std::string& utf8);

}  // namespace kv
