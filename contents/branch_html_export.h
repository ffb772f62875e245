#pragma once
// The web-site export of a branch as the knowledge-tree window reaches it.
// The export (with its dialog) installs itself in BranchHTMLExportSeam
// while the program runs; without it the tree's "Export as HTML" is
// disabled.
#include <cstdint>

#include "foundation/seam.h"

namespace kv {

class TDatabase;

class IBranchHTMLExport {
 public:
  virtual ~IBranchHTMLExport() = default;
  // Asks for the export's settings and writes the site of root's branch.
  virtual void ExportBranch(TDatabase& db, int32_t root) = 0;
};

extern TSeam<IBranchHTMLExport> BranchHTMLExportSeam;

}  // namespace kv
