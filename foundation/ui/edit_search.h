#pragma once
// Searching the text of an edit control from its selection, and replacing
// every occurrence in a rich-text editor.
#include <string>

#include "foundation/text_search.h"

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace kv {

// Searches from the control's selection (forward past it, or backward before
// it) and selects a match. False for an empty pattern, an empty control or
// no match.
bool SearchInControl(QLineEdit* edit, const std::string& pattern, TSearchOptions options);
bool SearchInControl(QPlainTextEdit* edit, const std::string& pattern, TSearchOptions options);
bool SearchInControl(QTextEdit* edit, const std::string& pattern, TSearchOptions options);

// Replaces every occurrence of find (soWholeWord and soMatchCase of types
// apply) as one undoable step; the search goes on after each replacement,
// so a replacement that holds find is not searched again. True when at least
// one was replaced; an empty find replaces nothing.
bool ReplaceAllInRichEdit(QTextEdit* editor, const std::string& find, const std::string& replacement,
                          TSearchOptions types);

}  // namespace kv
