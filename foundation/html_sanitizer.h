#pragma once
// HTML that comes from outside (imported files, mail, web pages) rebuilt from
// an allow-list before it is kept or passed on.
//
// The text is parsed by a real HTML5 parser and written anew from the tree:
// only known formatting, list, table, link and image elements stay, with a
// fixed set of attributes each. Scripts, styles sheets, frames, objects,
// forms and their contents go whole; any other element loses its tag and
// keeps its text. Event handlers (on...) and every attribute not on the list
// go; a link or image address stays only when it is relative or uses http,
// https, ftp or mailto (images also data:image/), so javascript: and the
// like never survive. Comments and document types go. Character references
// are read and the text is written in UTF-8, escaping only &, <, > (and "
// in attribute values).
//
// The text is read and rebuilt without recursion, in time linear in its
// size. Elements nested deeper than MaxHtmlNesting keep their text but lose
// their tags (as browsers do), both in the text handed to the parser, whose
// work grows with the depth of its open elements, and in the result, which
// the windows' own HTML reader takes later.
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

constexpr size_t MaxHtmlNesting = 512;
// Tables nested deeper than this lose their table, row and cell tags (their
// content stays): the windows' HTML layout takes twice the time for each
// level of tables, and a few dozen levels would hold it for hours.
constexpr size_t MaxHtmlTableNesting = 8;

// True when the text holds markup at all: a '<' followed by a letter, '/',
// '!' or '?'. Text without markup is not HTML and is left as it is.
bool HasHtmlMarkup(std::string_view text);

// The allowed part of html, in UTF-8 (bytes that are no UTF-8 become
// U+FFFD). A text without markup, or with nothing to leave out, comes back
// unchanged.
std::string SanitizeHtml(std::string_view html);

}  // namespace kv
