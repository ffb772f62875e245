/*
 * Starts the HTML export seam with an exporter that does nothing instead of a null pointer.
 */
#include "contents/branch_html_export.h"

namespace kv {

namespace {

class TNoBranchHTMLExport final : public IBranchHTMLExport {
 public:
  void ExportBranch(TDatabase&, int32_t) override {}
};

TNoBranchHTMLExport noExport;

}  // namespace

TSeam<IBranchHTMLExport> BranchHTMLExportSeam(&noExport);

}  // namespace kv
