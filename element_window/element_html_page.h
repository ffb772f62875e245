#pragma once
// The page of one element as an HTML file, for the element window's HTML
// mail: the web site export (a later module) writes it.
#include <cstdint>
#include <string>

#include "foundation/seam.h"

namespace kv {

class IElementHtmlPage {
 public:
  virtual ~IElementHtmlPage() = default;
  // Writes the page of element to file; false (reported) when it could not.
  virtual bool WriteBranchHTMLPage(int32_t element, const std::string& file) = 0;
};
extern TSeam<IElementHtmlPage> ElementHtmlPageSeam;

}  // namespace kv
