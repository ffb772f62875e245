#pragma once
// A branch of the knowledge tree as a static web site in the collection's
// "html" folder: one page per element with children ("index.htm" for the
// branch's root, the element number + ".htm" for the others), the leaves as
// tables on their parent's page. The pages are generated whole or poured
// into the user's HTML template at its tags (#content#, #element#, #pages#,
// #kelvandor#, #author#, #download#).
//
// Every text of the collection that goes into a page is escaped; HTML
// components pass the sanitizer. Page names are element numbers and images
// are named after their members, so no title ever names a file. A page is
// written and closed before the pages of its children are begun.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kv {

class TDatabase;

enum class THTMLStatus : uint8_t { Free = 0, Shareware = 1, Commercial = 2 };

// The export's settings, held for the run and kept in the section "HTML" of
// the collection settings file.
struct THTMLExportSettings {
  std::string Title;
  std::string Author, EMail, Website, Address;
  THTMLStatus Status = THTMLStatus::Free;
  std::string Price;
  std::string DownloadURL, InfoURL;
  bool UseTemplate = false;
  std::string TemplateFile;
  int32_t Root = 1;          // the root of the exported branch
  std::string OutputFolder;  // the collection's own "html" folder
};

// The settings of this run (a missing key keeps the value held here).
THTMLExportSettings& HTMLExportSettings();
void LoadHTMLSettings(TDatabase& db, THTMLExportSettings& settings);
void SaveHTMLSettings(TDatabase& db, const THTMLExportSettings& settings);
// The collection's own folder for the site.
std::string CollectionHtmlFolder(TDatabase& db);
// Addresses of the product named on the pages.
std::string ProductIntroductionPage();
std::string ProductWebsiteHost();

// "You can download ..." for the download block ("" without any address).
std::string BuildDownloadText(const THTMLExportSettings& settings);
// The page of an element or the root: "index.htm" or number + ".htm".
std::string SitePageName(int32_t element, int32_t root);

// What the template reader found on one line of a template.
enum class TTemplateTag : uint8_t { Content, Element, Pages, Product, Author, Download };
class ITemplateSink {
 public:
  virtual ~ITemplateSink() = default;
  virtual void Line(std::string_view text) = 0;
  // A tag with the text of its line before it.
  virtual void Tag(TTemplateTag tag, std::string_view before) = 0;
};
// Reads the template text line by line (CR LF, LF or CR) and hands each
// line to the sink: each tag of the line with the text before it, and at
// the end the text after the last tag (or the whole line without a tag).
// Tags are found without regard to case; one tag per line is the supported
// form (each split is taken from the whole line).
void FillTemplate(std::string_view templateText, ITemplateSink& sink);

// The page of one element alone, in the plain form and with the settings
// held for this run, written to fileName: its table and the footer, without
// the site's navigation and the pages of its children; its pictures are
// inside the page, so that it can be mailed as one file. False (reported)
// when the page could not be written.
bool WriteBranchHTMLPage(TDatabase& db, int32_t element, const std::string& fileName);

// The site is written into the collection's own folder: false, after the
// person is told why and what to do, when the collection is read-only.
bool MayWriteHTMLSite(TDatabase& db);

// Writes the site of settings.Root into settings.OutputFolder, which must
// be the collection's own "html" folder (that folder alone is emptied
// first). False when nothing was written (refused, a read-only collection,
// cancelled at the template question, the folder not made); the site is opened in the browser after
// a run.
bool ExportHTMLSite(TDatabase& db, const THTMLExportSettings& settings, bool openWhenDone = true);

}  // namespace kv
