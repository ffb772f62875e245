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

}  // namespace kv
