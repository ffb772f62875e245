#pragma once
// The filters that clean rich texts and web pages of components: the RTF
// code filter strips table, bullet, tab, hyperlink and colour codes; the HTML
// filter neutralises forms, frames, scripts, objects and styles, flattens
// tables into lists and reformats copied mail headers. Both take their
// options as letters: an upper-case letter switches its option on.
//
// An element that must stay in a page but lose its effect is renamed: "zzz"
// goes before its tag name ("<Select" becomes "<zzzSelect"), and a browser
// shows only the content of a tag it does not know.
//
// The script option removes a few script forms (script blocks, javascript:
// addresses, some event attributes). It is not a sanitiser: pages are safe
// because the program's HTML view never runs script.
#include <string>
#include <vector>

namespace kv {

class TIniFile;

// RtfFilterOptions (shell_services.h), "TWBASHrd" by default: T tables,
// W white font, B bullets, A tabs, S multiple spaces, H hyperlinks, R all
// angle brackets, D display size gain (read by the element window only).
inline constexpr const char* DefaultRtfFilterOptions = "TWBASHrd";
// Loads RtfFilterOptions from the program settings ("Reading", "RTF
// filter"); a stored value that is not 8 letters long gives the default.
void LoadRtfFilterOptions(TIniFile& settings);
void SaveRtfFilterOptions(TIniFile& settings);

// Letters of FilterHtmlContent, set by each caller before it filters:
// S scripts, B buttons (form controls), Y style, I IFrames, P spacing,
// C comments, T flat tables, O bulleted tables, F fonts, E mail headers.
extern std::string HtmlFilterOptions;
// The starting letters of the element window's option dialog, of the
// registries, and of the element window's font-and-spacing command.
inline constexpr const char* DialogHtmlFilterOptions = "SBYIPCtof";
inline constexpr const char* RegistryHtmlFilterOptions = "SI";
inline constexpr const char* FontHtmlFilterOptions = "FPE";

// The filters. A text that filters to nothing becomes "RTF code" or
// "HTM code".
std::string FilterRtfCodes(const std::string& rtf);
std::string FilterHtmlContent(const std::string& html);

// Replaces every table of the page by a list: one <LI> per row, one <OI> per
// cell, each cell followed by its column's text in the first row in
// brackets. An unclosed table, row or cell runs to the end of its text. The
// cells keep the page's encoding: UTF-8 for a page of UTF-8 bytes that names
// no other charset, Windows-1252 otherwise.
void TablesToLists(std::string& html);

enum class TPageEncoding { Windows1252, Utf8 };

// The table flattener's parse of one page: rows of cells of plain text in
// UTF-8.
using TTableRow = std::vector<std::string>;
using TTable = std::vector<TTableRow>;
// The list form of one parsed table, in the page's encoding.
std::string TableToList(const TTable& table, TPageEncoding encoding);

// The filter FilterTextFile applies.
enum class TTextFilter { Rtf = 1, Html = 2 };
// Filters a file in place; the file is rewritten only when the filter
// changed its text. An empty or unreadable file is left as it is.
void FilterTextFile(const std::string& path, TTextFilter filter);

}  // namespace kv
