#include "shell/ui/branch_html_exporter.h"

#include "contents/branch_html_export.h"
#include "exchange/ui/html_export_dialog.h"
#include "foundation/ui/program_windows.h"

namespace kv {

namespace {

class TBranchHTMLExporter final : public IBranchHTMLExport {
 public:
  void ExportBranch(TDatabase& db, int32_t root) override { ShowHTMLExport(db, root, KV8Main); }
};

}  // namespace

IBranchHTMLExport* BranchHTMLExporter() {
  static TBranchHTMLExporter exporter;
  return &exporter;
}

}  // namespace kv
