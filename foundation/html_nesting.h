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
//
// Qt's own HTML reader, which the text documents of the windows use, closes
// far fewer elements by itself: a paragraph ends an open paragraph only
// across inline elements, a list item only the item it stands in, a cell or
// row goes to its row or table; everything else stays open until its end
// tag, which closes whatever stands above it. Its time grows with the
// square of the depth as well, and its layout doubles its time for each
// level of tables, so a page for it is bounded in tables too. Past the
// bound nothing opens there until an end tag closes an element below it (an
// item closing the one before would set tens of thousands side by side in
// one list, and Qt's time grows with the square of a list's items). The
// content of scripts and styles is read as markup there: the estimate then
// only errs deeper.
//
// Two more shapes cost Qt's reader time growing with the square of their
// size, and are bounded for it in the same pass: the images of one
// paragraph (a long run of them goes on in new paragraphs) and its style
// sheets, each of which it matches every element against (a page keeps
// the first few and a bounded amount of their text).
//
// For Qt's layout the same pass bounds the runs of the page's text as
// TTextRuns asks (a zero-width space in a run without a break opportunity,
// a long paragraph going on in a new one), and cuts a page larger than its
// bound (of bytes, tags or pictures) at a tag or a character of its text,
// with a line saying so. The
// content of scripts, styles and the title, which Qt's reader does not
// show, is left alone.
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// Qt's reader: images in one paragraph, style sheets of a page and the
// bytes of their text.
constexpr size_t MaxQtBlockImages = 100;
constexpr size_t MaxQtStyleSheets = 16;
constexpr size_t MaxQtStyleText = 32 * 1024;

// The parser a text is bounded for.
enum class THtmlParser { Html5, QtText };

struct THtmlBound {
  THtmlParser Parser = THtmlParser::Html5;
  size_t Depth = 0;   // elements open at once
  size_t Tables = 0;  // tables open at once (QtText only; 0 leaves them alone)
  // QtText only: the runs of the text bounded for Qt's layout, and the
  // bytes, start tags and pictures of the page kept (0: all of them); Rest
  // bytes of the page follow the text given, unread, and are not shown.
  bool Runs = false;
  size_t Size = 0;
  size_t Elements = 0;
  size_t Pictures = 0;
  size_t Rest = 0;
};

// True when start tags of html were left out to keep its nesting within the
// bound (or its text was shaped or cut for Qt's layout); limited then holds
// the text so bounded (and is left alone otherwise). A table left out takes
// the tags of its rows and cells with it.
bool LimitHtmlNesting(std::string_view html, const THtmlBound& bound, std::string& limited);

}  // namespace kv
