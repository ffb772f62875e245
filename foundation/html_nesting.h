#pragma once
// The nesting of HTML from outside, bounded before a parser sees it.
//
// A HTML5 parser looks through its stack of open elements at many tags
// (is an element in scope, is a formatting element still open), so its
// time grows with the square of the depth a text nests to. This pass reads
// the tags as written, in one pass and time linear in the text: it keeps a
// stack of the elements the text opens, closes them as the parser would
// (end tags in scope, paragraphs and list items that the next one ends,
// table cells and rows, breaking out of svg and math), and leaves out every
// start tag that would open an element deeper than the limit. Text, end
// tags, comments and the content of scripts, styles and the like stay as
// they are.
//
// The estimate errs towards deeper: an element is taken as closed only
// where the parser surely closes it, so the parser's own stack stays within
// a small multiple of the limit (repairs such as reopened formatting
// elements and table sections it inserts itself add a few levels for each
// level written).
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// True when start tags of html were left out to keep its nesting within
// limit; limited then holds the text without them (and is left alone
// otherwise).
bool LimitHtmlNesting(std::string_view html, size_t limit, std::string& limited);

}  // namespace kv
