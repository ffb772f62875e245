#include "foundation/text_filters.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string_view>

#include <QByteArray>
#include <QStringConverter>

#include "foundation/cursor.h"
#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/file_entries.h"
#include "foundation/progress_box.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"

namespace kv {

std::string HtmlFilterOptions = DialogHtmlFilterOptions;

namespace {

using file_entries::CRLF;

constexpr const char* Quote = "\"";

bool On(const std::string& options, char letter) { return options.find(letter) != std::string::npos; }

// A progress box of its own (never the main one) for long texts: one step
// per group of options.
class TFilterProgress {
 public:
  TFilterProgress(size_t textLength, size_t threshold, const std::string& options) {
    if (textLength <= threshold) return;
    box_ = std::make_unique<TProgressBox>(false);
    box_->Start("Filtering", static_cast<int64_t>(options.size()));
  }
  void Step() {
    if (box_) box_->ShowIncrement(1);
  }

 private:
  std::unique_ptr<TProgressBox> box_;
};

// Renames the opening and the closing tag: "<Name" -> "<zzzName" and
// "</Name" -> "</zzzName".
void Neutralise(std::string& s, const std::string& name) {
  ReplaceAll(s, "<" + name, "<zzz" + name);
  ReplaceAll(s, "</" + name, "</zzz" + name);
}

// Removes every control word that begins with prefix, up to the next
// backslash (which stays). A word at the very end of the text ends with its
// letters, digits and one delimiting blank.
// The text is copied once, around the words left out (erasing each in
// place would move the rest of the text once per word).
void RemoveControlWords(std::string& s, std::string_view prefix) {
  std::string out;
  size_t copied = 0;
  for (size_t p = FindIgnoreCase(s, prefix); p != std::string::npos;) {
    size_t end = s.find('\\', p + 1);
    if (end == std::string::npos) {
      end = p + prefix.size();
      while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '-')) ++end;
      if (end < s.size() && s[end] == ' ') ++end;
    }
    out.append(s, copied, p - copied);
    copied = end;
    // The search goes on where the word ended, as in the text without it.
    p = FindIgnoreCase(s, prefix, end);
  }
  if (copied == 0) return;
  out.append(s, copied, std::string::npos);
  s.swap(out);
}

}  // namespace

void LoadRtfFilterOptions(TIniFile& settings) {
  std::string stored = settings.ReadString("Reading", "RTF filter", DefaultRtfFilterOptions);
  RtfFilterOptions = stored.size() == 8 ? stored : DefaultRtfFilterOptions;
}

void SaveRtfFilterOptions(TIniFile& settings) { settings.WriteString("Reading", "RTF filter", RtfFilterOptions); }

// ---- RTF ---------------------------------------------------------------------

std::string FilterRtfCodes(const std::string& rtf) {
  const std::string options = RtfFilterOptions;
  std::string s = rtf;
  if (ReplaceAll(s, "\\protect\\", "\\") > 0)
    ShowInformation(std::string("Warning! This text is marked as read-only") + CRLF +
                    "The changes will take place only when you reenter this element");
  TWaitCursor wait;
  TFilterProgress progress(s.size(), 1000, options);

  if (On(options, 'R')) RemoveTagBlocks(s, "<", ">");
  progress.Step();
  if (On(options, 'H')) {
    static const char* const links[][2] = {
        {"<HELP=", ">"},   {"<MS-ITS", ">"},   {"<http", ">"},     {"<ftp:", ">"},       {"<file://", ">"},
        {"<CHM=", ">"},    {"<EXEC=", ">"},    {"<../", ">"},      {"</", ".html>"},     {"</", ".htm>"},
        {"</", ".asp>"},   {"</", ".exe>"},    {"</", ".jpg>"},    {"</", ".jpeg>"},     {"</", ".gif>"},
        {"<javascript", ">"}, {"<mailto:", ">"},
    };
    for (const auto& link : links) RemoveTagBlocks(s, link[0], link[1]);
    ReplaceAll(s, "\\ul ", " ");
    ReplaceAll(s, "\\ul\\", "\\");
  }
  progress.Step();
  if (On(options, 'T')) {
    for (const char* word : {"\\trgaph", "\\brdrw", "\\cellx"}) RemoveControlWords(s, word);
    for (const char* word : {"\\trowd", "\\clbrdrt", "\\brdrs", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr", "\\intbl"})
      ReplaceAll(s, word, "");
    ReplaceAll(s, "\\cell", "  |  ");
  }
  progress.Step();
  if (On(options, 'B')) {
    ReplaceAll(s, "\\'b7", "");
    ReplaceAll(s, "\\pnlvlblt", "");
  }
  progress.Step();
  if (On(options, 'A')) ReplaceAll(s, "\\tab", "*");
  progress.Step();
  if (On(options, 'S')) ReplaceAll(s, "   ", " ");
  progress.Step();
  // White in the colour table becomes light grey.
  if (On(options, 'W')) ReplaceAll(s, "\\red255\\green255\\blue255", "\\red210\\green210\\blue210");
  progress.Step();
  return s.empty() ? std::string("RTF code") : s;
}

// ---- HTML --------------------------------------------------------------------

namespace {

void FilterMailHeader(std::string& s) {
  static const std::string markers[] = {"-----Original Message-----", "----- Original Message -----"};
  const std::string placeholder = "<email header></email header>";
  std::string header;
  int marker = 0;
  for (int m = 0; m < 2 && !marker; ++m)
    if (CutTagBlocks(s, header, markers[m], "Subject:", placeholder, false, false)) marker = m + 1;
  if (marker) {
    ReplaceAll(header, markers[marker - 1], "");
    ReplaceAll(header, "<br>From:", "From:");
    if (marker == 2) {
      ReplaceAll(header, std::string(" &lt;<A href=") + Quote + "mailto",
                 std::string(" [mailto:<A href=") + Quote + "mailto");
      ReplaceAll(header, "</A>&gt;", "</A>];");
      ReplaceAll(header, Quote, "");
      ReplaceAll(header, ";;", ";");
    }
    ReplaceFirst(s, placeholder,
                 std::string("<FONT size=1 style=") + Quote + "BACKGROUND-COLOR: #ffff80" + Quote + ">" + header +
                     "</FONT>");
  }
  const std::string subjectPlaceholder = "<email subject></email subject>";
  std::string subject;
  if (CutTagBlocks(s, subject, "Subject:</FONT>", "<br>", subjectPlaceholder, false, false)) {
    ReplaceAll(subject, "Subject:</FONT>", "");
    ReplaceAll(subject, "<br>", "");
    ReplaceFirst(s, subjectPlaceholder,
                 std::string("<b>Subject:</b><FONT style=") + Quote + "BACKGROUND-COLOR: #0000ff" + Quote +
                     " color=#ffffff size=2><STRONG>" + subject + "</FONT></FONT></STRONG><hr>");
  }
}

void FilterSpacing(std::string& s) {
  TrimCharSet(s, MakeCharSet(" "), true, true);
  // The leading breaks go at once, not one erase each.
  const auto leading = [&](std::string_view tag) {
    size_t at = 0;
    while (s.size() - at >= tag.size() && SameTextAscii(std::string_view(s).substr(at, tag.size()), tag)) at += tag.size();
    s.erase(0, at);
  };
  leading("<BR>");
  leading("<P>");
  ReplaceFirst(s, "<P>", "");
  ReplaceAll(s, "<P>", "<BR>");
  for (const char* gone : {"</P>", "&nbsp;", "</BR>"}) ReplaceAll(s, gone, "");
  ReplaceAll(s, "<BR><BR>", "<BR>");
  ReplaceAll(s, "<BR>-----", "-----");
  ReplaceAll(s, "<NOBR>", "");
  Neutralise(s, "BLOCKQUOTE");
  Neutralise(s, "PRE");
  for (char level = '1'; level <= '6'; ++level) {
    std::string removed;
    CutTagBlocks(s, removed, std::string("<H") + level, ">", "<b>", true, false);
    ReplaceAll(s, std::string("</H") + level + ">", "</B>");
  }
}

}  // namespace

std::string FilterHtmlContent(const std::string& html) {
  const std::string options = HtmlFilterOptions;
  std::string s = html;
  TWaitCursor wait;
  TFilterProgress progress(s.size(), 50000, options);

  if (On(options, 'B')) {
    Neutralise(s, "Select");
    RemoveTagBlocks(s, "<Option", "/Option>");
    for (const char* tag : {"Input", "Button", "Textarea"}) Neutralise(s, tag);
    ReplaceAll(s, "<?xml", "<zzz?xml");
  }
  progress.Step();
  if (On(options, 'Y')) {
    Neutralise(s, "Frame");
    Neutralise(s, "Strike");
    // Only the openings go; the rest of each attribute stays as inert text.
    for (const std::string& opening :
         {std::string("style=") + Quote + "DISPLAY:", std::string("style=") + Quote + "TEXT-ALIGN:",
          std::string(Quote) + "DISPLAY: none", std::string(Quote) + "DISPLAY: block",
          std::string("style=") + Quote + "MARGIN-", std::string("style=") + Quote + "LINE-"})
      ReplaceAll(s, opening, "");
    ReplaceAll(s, "<o:p>", "");
    ReplaceAll(s, "</o:p>", "");
  }
  progress.Step();
  if (On(options, 'I')) {
    ReplaceAll(s, "<IFrame", "<i zzzIFrame");
    ReplaceAll(s, "</IFrame", "</i zzzIFrame");
    ReplaceAll(s, "<o:p>", "");
    ReplaceAll(s, "</o:p>", "");
  }
  progress.Step();
  if (On(options, 'S')) {
    RemoveTagBlocks(s, "<script", "</script");
    RemoveTagBlocks(s, std::string("src=") + Quote + "javascript:", Quote);
    RemoveTagBlocks(s, std::string("href=") + Quote + "javascript:", Quote);
    for (const char* event : {"onmouseover=", "onmousemove=", "onmouseout=", "onclick=", "onscroll="})
      ReplaceAll(s, event, "");
    Neutralise(s, "Object");
    RemoveTagBlocks(s, "<Embed", "/Embed>");
    Neutralise(s, "Param");
  }
  progress.Step();
  if (On(options, 'C')) RemoveTagBlocks(s, "<!--", "-->");
  progress.Step();
  if (On(options, 'F')) {
    Neutralise(s, "Font");
    Neutralise(s, "Em");  // every tag that begins with "<Em" goes too
    ReplaceAll(s, "<Strike", "<zzzStrike");
  }
  progress.Step();
  if (On(options, 'T')) {
    ReplaceAll(s, " align=right", " zzzalign=right");
    for (const char* tag : {"Table", "TBody", "TD", "TR", "DIV"}) Neutralise(s, tag);
  }
  progress.Step();
  if (On(options, 'O')) {
    ReplaceAll(s, "<CENTER>", "");
    ReplaceAll(s, "</CENTER>", "");
    ReplaceAll(s, " align=right", " zzzalign=right");
    Neutralise(s, "TBody");
    Neutralise(s, "DIV");
    TablesToLists(s);  // tables renamed by T above are no longer found
  }
  progress.Step();
  if (On(options, 'P')) FilterSpacing(s);
  progress.Step();
  if (On(options, 'E')) FilterMailHeader(s);
  progress.Step();
  return s.empty() ? std::string("HTM code") : s;
}

// ---- tables into lists ------------------------------------------------------------

namespace {

// Where an opening is next found from a reading position on. The search
// is made again only once the reading has passed the place last found, so
// that a text is read once however many blocks it holds.
class TNextOpening {
 public:
  TNextOpening(std::string_view text, std::string_view opening) : text_(text), opening_(opening) {}
  size_t From(size_t at) {
    if (!found_ || (*found_ != std::string_view::npos && *found_ < at)) found_ = FindIgnoreCase(text_, opening_, at);
    return *found_;
  }
  size_t Size() const { return opening_.size(); }

 private:
  std::string_view text_, opening_;
  std::optional<size_t> found_;
};

// The end of the block whose opening (of openingSize) stands at open: past
// its closing, or the text's end when it is unclosed.
size_t BlockEnd(std::string_view text, size_t open, size_t openingSize, std::string_view closing) {
  const size_t close = FindIgnoreCase(text, closing, open + openingSize);
  return close == std::string_view::npos ? text.size() : close + closing.size();
}

// A page is read as UTF-8 when its bytes are UTF-8 and it names no other
// charset, as the HTML view reads it; otherwise as Windows-1252, which
// gives every byte back unchanged.
TPageEncoding EncodingOfPage(std::string_view html) {
  const QByteArray bytes = QByteArray::fromRawData(html.data(), static_cast<qsizetype>(html.size()));
  const auto declared = QStringConverter::encodingForHtml(bytes);
  return declared && *declared == QStringConverter::Utf8 && IsValidUtf8(html) ? TPageEncoding::Utf8
                                                                              : TPageEncoding::Windows1252;
}

// UTF-8 text in the page's encoding: a character Windows-1252 lacks goes
// into such a page as a character reference.
std::string InPageEncoding(const std::string& utf8, TPageEncoding encoding) {
  switch (encoding) {
    case TPageEncoding::Utf8: return utf8;
    case TPageEncoding::Windows1252: break;
  }
  const std::u16string w = AnsiToWide(utf8);
  std::string out;
  out.reserve(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    char32_t c = w[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (w[++i] - 0xDC00);
    const int byte = Cp1252ByteOfChar(c);
    if (byte >= 0) out += static_cast<char>(byte);
    else out += "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
  }
  return out;
}

// The plain text of a cell, in UTF-8, its bytes read in the page's encoding.
std::string CellText(std::string block, TPageEncoding encoding) {
  ReplaceAll(block, "\r\n", "\r");
  std::replace(block.begin(), block.end(), '\n', '\r');
  // Line breaks inside a cell separate words: they become blanks.
  RemoveLineBreaks(block, " ");
  switch (encoding) {
    case TPageEncoding::Utf8: break;
    case TPageEncoding::Windows1252: block = Cp1252ToUtf8(block); break;
  }
  std::string text;
  HtmlToUtf8Text(block, text);
  return text;
}

// Every cell is kept, an empty one too, so that the cells after it stay in
// their columns: a data or a header cell, whichever comes first, so that a
// row with a header cell in front keeps its column order. A row without
// cells is one cell of its own text, when it has any.
TTableRow ParseTableRow(std::string_view row, TPageEncoding encoding) {
  TTableRow cells;
  TNextOpening data(row, "<TD"), header(row, "<TH");
  for (size_t at = 0;;) {
    const size_t td = data.From(at), th = header.From(at);
    if (td == std::string_view::npos && th == std::string_view::npos) break;
    const bool isData = td < th;
    const size_t open = isData ? td : th;
    at = BlockEnd(row, open, 3, isData ? "</TD>" : "</TH>");
    cells.push_back(CellText(std::string(row.substr(open, at - open)), encoding));
  }
  if (cells.empty()) {
    std::string text = CellText(std::string(row), encoding);
    if (!text.empty()) cells.push_back(std::move(text));
  }
  return cells;
}

TTable ParseTable(std::string_view block, TPageEncoding encoding) {
  TTable table;
  TNextOpening rows(block, "<TR");
  for (size_t at = 0, open; (open = rows.From(at)) != std::string_view::npos;) {
    at = BlockEnd(block, open, rows.Size(), "</TR>");
    table.push_back(ParseTableRow(block.substr(open, at - open), encoding));
  }
  return table;
}

}  // namespace

std::string TableToList(const TTable& table, TPageEncoding encoding) {
  std::string list;
  size_t row = 0, column = 0;
  try {
    const TTableRow* header = table.empty() ? nullptr : &table.front();
    for (row = 0; row < table.size(); ++row) {
      list += "<LI>";
      for (column = 0; column < table[row].size(); ++column) {
        // A cell is plain text: what goes back into the page is escaped, so
        // that a "<" in it swallows nothing and a "<table>" in it is no table.
        list += "<OI>" + InPageEncoding(HtmlEscape(table[row][column], false), encoding);
        if (column < header->size() && !(*header)[column].empty())
          list += " (" + InPageEncoding(HtmlEscape((*header)[column], false), encoding) + ")";
        list += "</OI>";
      }
      list += "</LI>";
    }
  } catch (const std::exception& e) {
    std::string plain;
    HtmlToAnsiText(list, plain);
    const std::string cell = row < table.size() && column < table[row].size() ? table[row][column] : std::string();
    ShowExceptionError(std::string("Error filtering table") + CRLF + "Text: " + plain + CRLF +
                           "Row: " + std::to_string(row) + CRLF + "Column: " + std::to_string(column) + CRLF + cell,
                       e);
  }
  return list;
}

void TablesToLists(std::string& html) {
  const TPageEncoding encoding = EncodingOfPage(html);
  std::string out;
  size_t at = 0;
  // Each table, from its opening to its closing (to the end when
  // unclosed), in one reading of the page.
  for (size_t open; (open = FindIgnoreCase(html, "<TABLE", at)) != std::string::npos;) {
    const size_t end = BlockEnd(html, open, 6, "</TABLE>");
    const std::string list = TableToList(ParseTable(std::string_view(html).substr(open, end - open), encoding), encoding);
    out.append(html, at, open - at);
    out += list;
    at = end;
    // A table without rows leaves no blanks doubled where it stood.
    if (list.empty() && !out.empty() && out.back() == ' ' && at < html.size() && html[at] == ' ') ++at;
  }
  if (at == 0) return;
  out.append(html, at, std::string::npos);
  html.swap(out);
}

// ---- files ---------------------------------------------------------------------

void FilterTextFile(const std::string& path, TTextFilter filter) {
  const std::string text = ReadFileToString(path);
  if (text.empty()) return;
  // A value outside the enum leaves the text as it was.
  std::string filtered = text;
  switch (filter) {
    case TTextFilter::Rtf:
      filtered = FilterRtfCodes(text);
      break;
    case TTextFilter::Html:
      filtered = FilterHtmlContent(text);
      break;
  }
  if (filtered != text) WriteStringToTextFile(path, filtered);
}

}  // namespace kv
