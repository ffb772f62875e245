#pragma once
// The knowledge tree's "Export as HTML" served by the export dialog while
// the main window lives.
namespace kv {

class IBranchHTMLExport;

// The exporter the main window installs in BranchHTMLExportSeam.
IBranchHTMLExport* BranchHTMLExporter();

}  // namespace kv
