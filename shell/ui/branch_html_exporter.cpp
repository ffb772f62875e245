/*
 * Adapts the HTML export dialog and the one-page writer to two interfaces, so that callers need
 * only a pointer to the interface.
 */
#include "shell/ui/branch_html_exporter.h"

#include "collection/database.h"
#include "contents/branch_html_export.h"
#include "element_window/element_html_page.h"
#include "exchange/ui/html_export_dialog.h"
#include "exchange/web_site_export.h"
#include "foundation/errors.h"
#include "foundation/ui/program_windows.h"

namespace kv {

namespace {

class TBranchHTMLExporter final : public IBranchHTMLExport {
 public:
  void ExportBranch(TDatabase& db, int32_t root) override { ShowHTMLExport(db, root, KV8Main); }
};

class TElementHtmlPageWriter final : public IElementHtmlPage {
 public:
  bool WriteBranchHTMLPage(int32_t element, const std::string& file) override {
    if (!Database) {
      ShowError("Cannot write the HTML page: no collection is open");
      return false;
    }
    // The kv:: is needed: inside this class the plain name finds the member function, which hides
    // the free one.
    return kv::WriteBranchHTMLPage(*Database, element, file);
  }
};

}  // namespace

IBranchHTMLExport* BranchHTMLExporter() {
  // Created at the first call and kept until the program exits, so callers must not delete it.
  static TBranchHTMLExporter exporter;
  return &exporter;
}

IElementHtmlPage* ElementHtmlPageWriter() {
  static TElementHtmlPageWriter writer;
  return &writer;
}

}  // namespace kv
