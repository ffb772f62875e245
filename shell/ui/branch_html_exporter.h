#pragma once
// The web site export serving other windows while the main window lives:
// the knowledge tree's "Export as HTML" through the export dialog, and the
// element window's page of one element for its HTML mail.
namespace kv {

class IBranchHTMLExport;
class IElementHtmlPage;

// The exporter the main window installs in BranchHTMLExportSeam.
IBranchHTMLExport* BranchHTMLExporter();
// The page writer the main window installs in ElementHtmlPageSeam.
IElementHtmlPage* ElementHtmlPageWriter();

}  // namespace kv
