// Whole text files read and written, and the plain text of rich-text and
// HTML documents.
#include "foundation/document_text.h"

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "foundation/errors.h"
#include "foundation/file_entries.h"
#include "foundation/file_ops.h"
#include "foundation/rtf_reader.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"

namespace kv {

namespace fs = std::filesystem;
using namespace file_entries;

namespace {

// The first `limit` bytes of a plain file (all of it by default); empty when
// there is no such file.
std::string ReadFileStart(const std::string& path, size_t limit = std::string::npos) {
  try {
    if (!FileExistsPlain(path)) return {};
    // Read-only, so that read-only files and media can be read.
    std::ifstream in(NativePathOf(path), std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + path);
    in.seekg(0, std::ios::end);
    auto size = std::min(static_cast<size_t>(in.tellg()), limit);
    in.seekg(0);
    std::string data(size, '\0');
    in.read(data.data(), static_cast<std::streamsize>(size));
    if (static_cast<size_t>(in.gcount()) < size) {
      ShowError("Error reading text file");
      data.resize(static_cast<size_t>(in.gcount()));
    }
    return data;
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Error reading file:") + CRLF + path, e);
    return {};
  }
}

// Drops a UTF-8 sequence that a cut left incomplete at the end.
void DropCutUtf8Tail(std::string& s) {
  const size_t n = s.size();
  for (size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto c = static_cast<unsigned char>(s[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (length > back) s.resize(n - back);
    return;
  }
}

// The first limit bytes of a text longer than that: a cut inside a UTF-8
// sequence would make the whole text read as ANSI.
void CutTextAt(std::string& text, size_t limit) {
  text.resize(limit);
  std::string whole = text;
  DropCutUtf8Tail(whole);
  if (!IsValidUtf8(text) && IsValidUtf8(whole)) text.swap(whole);
}

}  // namespace

std::string ReadFileToString(const std::string& path) { return ReadFileStart(path); }

std::string ReadHtmlFileText(const std::string& path) {
  std::string html = ReadFileStart(path, HtmlTextLimit + 1);
  if (html.size() > HtmlTextLimit) CutTextAt(html, HtmlTextLimit);
  std::string text;
  HtmlToUtf8Text(html, text);
  return text;
}

TPageStart ReadPageStart(const std::string& path, size_t limit) {
  TPageStart page;
  std::string bytes = ReadFileStart(path, limit + 1);
  if (bytes.size() > limit) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(NativePathOf(path), error);
    CutTextAt(bytes, limit);
    page.Rest = error || size <= bytes.size() ? limit + 1 - bytes.size() : size_t(size - bytes.size());
  }
  page.Utf8 = PageToUtf8(bytes);
  return page;
}

std::string PageToUtf8(std::string_view bytes) {
  const QByteArray page = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (const auto encoding = QStringConverter::encodingForHtml(page); encoding && *encoding != QStringConverter::Utf8) {
    QStringDecoder decode(*encoding);
    return QString(decode(page)).toStdString();
  }
  return StoredToUtf8(bytes);
}

std::string ReadRtfFileText(const std::string& path) {
  const std::string bytes = ReadFileStart(path);
  if (LooksLikeRtf(bytes)) return RtfToPlainText(bytes);
  // A rich-text control shows any other file as plain text, its lines ending
  // in CR LF.
  const std::string utf8 = StoredToUtf8(bytes);
  std::string text;
  text.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    if (utf8[i] == '\r' || utf8[i] == '\n')
      text += CRLF;
    else
      text += utf8[i];
  }
  return text;
}

bool WriteStringToTextFile(const std::string& path, const std::string& text) {
  if (path.empty()) {
    ShowError(std::string("WriteStringToTextFile error") + CRLF + "File=" + path + CRLF + "Text=" + text);
    return false;
  }
  try {
    ReplaceFileContents(path, text);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Error writing to file:") + CRLF + path, e);
    return false;
  }
}

void WriteIndentedLines(std::ostream& file, const std::vector<std::string>& lines) {
  std::string indent;
  for (const auto& line : lines) {
    if (line.rfind("End", 0) == 0) indent.resize(indent.size() >= 2 ? indent.size() - 2 : 0);
    file << indent << line << CRLF;
    if (line.rfind("Begin", 0) == 0) indent += "  ";
  }
}

bool IsWrongToken(const std::string& found, const std::string& expected) {
  if (Upper(found) == Upper(expected)) return false;
  ShowError(std::string("Wrong token found in the parsed text file") + CRLF + "   Expected=" + expected + CRLF +
            "   Found=" + found);
  return true;
}

std::string ReadLinkFileLine(const std::string& path) {
  std::ifstream in(NativePathOf(path), std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + path);
  // No more than a path can hold is read: a longer first line, however
  // long, names no file.
  std::string line(LinkLineLimit + 2, '\0');
  in.read(line.data(), static_cast<std::streamsize>(line.size()));
  line.resize(static_cast<size_t>(in.gcount()));
  const size_t end = line.find('\n');
  const bool whole = end != std::string::npos || line.size() <= LinkLineLimit;
  if (end != std::string::npos) line.resize(end);
  while (!line.empty() && line.back() == '\r') line.pop_back();
  if (!whole || line.size() > LinkLineLimit)
    throw std::runtime_error("The first line of " + path + " is longer than a path can be");
  // The system would take a path only up to its first NUL byte: another file.
  if (line.find('\0') != std::string::npos) throw std::runtime_error("The first line of " + path + " holds a NUL byte");
  return line;
}

std::string ResolveLinkFile(const std::string& path) {
  try {
    if (Upper(path).find(".LNK") == std::string::npos) return {};
    if (!FileExistsPlain(path)) {
      ReportBug(std::string("Link file missing") + CRLF + path);
      return {};
    }
    return ReadLinkFileLine(path);
  } catch (const std::exception&) {
    ShowError("Cannot locate linked path from " + path);
    return {};
  }
}

}  // namespace kv
