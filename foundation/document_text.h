#pragma once
// Whole text files and the plain text of documents. Failures are reported
// through the error path; the result is then empty or false.
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

std::string ReadFileToString(const std::string& path);
// Replaces the file through a temporary file and a rename. True on success.
bool WriteStringToTextFile(const std::string& path, const std::string& text);
// Plain UTF-8 text of a rich-text file, paragraphs ending in CR LF. A file
// that is not RTF is read as plain text.
std::string ReadRtfFileText(const std::string& path);
// How much of an HTML file ReadHtmlFileText reads.
constexpr size_t HtmlTextLimit = 500000;
// UTF-8 plain text of the first HtmlTextLimit characters of an HTML file.
std::string ReadHtmlFileText(const std::string& path);
// The bytes of an HTML page as UTF-8: read in the encoding the page names,
// else as UTF-8 when they are valid UTF-8, else as Windows-1252.
std::string PageToUtf8(std::string_view bytes);
// The start of a page's file as a window shows it: at most its first limit
// bytes (fewer where they would end inside a UTF-8 character) read as
// PageToUtf8 reads a page, and how many bytes of the file follow them
// unread. A page larger than a window shows is never read whole for it.
struct TPageStart {
  std::string Utf8;
  size_t Rest = 0;
};
TPageStart ReadPageStart(const std::string& path, size_t limit);
void WriteIndentedLines(std::ostream& file, const std::vector<std::string>& lines);
bool IsWrongToken(const std::string& found, const std::string& expected);
// The path a link file (.lnk: the program's own text file whose first line
// names the file it stands for) names: its first line without the line
// end. Throws when it cannot be read, or when the line cannot be a path
// (longer than LinkLineLimit bytes, or holding a NUL byte).
inline constexpr size_t LinkLineLimit = 4096;
std::string ReadLinkFileLine(const std::string& path);
// ReadLinkFileLine of a path that contains ".LNK" (any case), else empty;
// a missing or unreadable link file is reported and gives empty.
std::string ResolveLinkFile(const std::string& path);

}  // namespace kv
