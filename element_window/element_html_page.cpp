#include "element_window/element_html_page.h"

#include "foundation/errors.h"

namespace kv {

namespace {

// Without the export no page can be written.
class TNoElementHtmlPage final : public IElementHtmlPage {
 public:
  bool WriteBranchHTMLPage(int32_t, const std::string&) override {
    ShowError("Cannot write the element as an HTML page here: the web site export is not available");
    return false;
  }
};

TNoElementHtmlPage NoElementHtmlPage;

}  // namespace

TSeam<IElementHtmlPage> ElementHtmlPageSeam{&NoElementHtmlPage};

}  // namespace kv
