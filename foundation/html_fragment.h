#pragma once
// An HTML text as a piece of a page. The element window saves a page whole,
// as a document (html, head, body); where a page's text travels into another
// page, a file of learning material or a title, only its body belongs there.
#include <string>
#include <string_view>

namespace kv {

// The allowed part of html (SanitizeHtml, in UTF-8) without the document
// around it: a page written whole gives the content of its body. A text
// without markup comes back unchanged.
std::string SanitizedHtmlFragment(std::string_view html);

// Whether a text of learning material is HTML rather than plain text: it
// holds an end tag or a comment, a start tag of an HTML element whose
// attributes all have values, a document type or a named character
// reference (&amp;). Other angle brackets ("a<b and c>d", "vector<int>")
// and numeric references are characters of a plain text.
bool IsHtmlText(std::string_view text);

// A plain text as HTML that shows it: &, < and > escaped (numeric
// references kept), line breaks as <br>.
std::string PlainTextAsHtml(std::string_view text);

}  // namespace kv
