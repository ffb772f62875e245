/*
 * Turns a rich-text document into RTF in one pass over its paragraphs and runs. The body is built
 * first, because formatting a run enters its font and colours in two tables; the header is then
 * written from the filled tables and put in front. Run text and font names go through the same
 * escaping, which leaves only ASCII.
 */
#include "foundation/rtf_writer.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/codepage.h"

namespace kv {

namespace {

// Entries of a table, numbered in the order they are first used.
template <class T>
class TTable {
 public:
  // Entries are only appended, so a number already written into the body stays valid. The search
  // is linear.
  int IndexOf(const T& value) {
    const auto it = std::find(values_.begin(), values_.end(), value);
    if (it != values_.end()) return static_cast<int>(it - values_.begin());
    values_.push_back(value);
    return static_cast<int>(values_.size()) - 1;
  }
  const std::vector<T>& Values() const { return values_; }

 private:
  std::vector<T> values_;
};

std::string RunFormatWords(const TRtfCharFormat& f, TTable<std::pair<std::string, uint8_t>>& fonts,
                           TTable<int32_t>& colors) {
  std::string w;
  // Name and character set together make the key: one name with two character sets gets two font
  // numbers.
  if (!f.Font.empty()) w += "\\f" + std::to_string(fonts.IndexOf({f.Font, f.Charset}));
  if (f.HalfPoints > 0) w += "\\fs" + std::to_string(f.HalfPoints);
  if (f.Bold) w += "\\b";
  if (f.Italic) w += "\\i";
  if (f.Underline) w += "\\ul";
  if (f.Strike) w += "\\strike";
  // Colour table entry 0 is "automatic"; the real colours follow it.
  if (f.Color >= 0) w += "\\cf" + std::to_string(colors.IndexOf(f.Color) + 1);
  // Text and background share one colour table, so a colour used for both has the same number in
  // \cf and \highlight.
  if (f.BackColor >= 0) w += "\\highlight" + std::to_string(colors.IndexOf(f.BackColor) + 1);
  if (f.Vertical == TRtfVerticalAlign::Super) w += "\\super";
  if (f.Vertical == TRtfVerticalAlign::Sub) w += "\\sub";
  return w;
}

std::string ParagraphWords(const TRtfParagraph& p) {
  // \pard clears what the previous paragraph set, so only values that differ from the defaults
  // need to follow.
  std::string w = "\\pard";
  if (p.RightToLeft) w += "\\rtlpar";
  switch (p.Alignment) {
    case TRtfAlignment::Center: w += "\\qc"; break;
    case TRtfAlignment::Right: w += "\\qr"; break;
    case TRtfAlignment::Justify: w += "\\qj"; break;
    case TRtfAlignment::Left: break;
  }
  if (p.LeftIndent != 0) w += "\\li" + std::to_string(p.LeftIndent);
  if (p.RightIndent != 0) w += "\\ri" + std::to_string(p.RightIndent);
  if (p.FirstIndent != 0) w += "\\fi" + std::to_string(p.FirstIndent);
  // Both list forms end in a closing brace, which WriteRtf looks for when it decides whether a
  // delimiting space is needed.
  if (p.List == TRtfList::Bullet)
    w += "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}";
  else if (p.List == TRtfList::Numbered)
    w += "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent0{\\pntxta.}}";
  return w;
}

// A semicolon ends a font table entry: it cannot stand in a name.
std::string FontTableName(std::string name) {
  std::replace(name.begin(), name.end(), ';', ' ');
  return name;
}

}  // namespace

std::string RtfEscapeText(const std::string& utf8) {
  static const char* const hex = "0123456789abcdef";
  std::string out;
  std::string ansi;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the sequence length: 0xD0 gives 2. A stray continuation byte counts as 1
    // and, being above 0x7F, still takes the non-ASCII path below.
    const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    const std::string ch = utf8.substr(i, len);
    i += len;
    if (len == 1 && c < 0x80) {
      // The space ends the control word and is swallowed by the reader, so it adds nothing to the
      // text.
      if (c == '\t') out += "\\tab ";
      else if (c == '\n') out += "\\line ";
      else if (c == '\r') continue;
      else {
        if (c == '\\' || c == '{' || c == '}') out += '\\';
        out += static_cast<char>(c);
      }
    } else if (Utf8ToCp1252(ch, ansi) && ansi.size() == 1) {
      const unsigned char b = static_cast<unsigned char>(ansi[0]);
      out += "\\'";
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      uint32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
      for (size_t k = 1; k < ch.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(ch[k]) & 0x3F);
      if (cp > 0xFFFF) {
        cp -= 0x10000;
        out += "\\u" + std::to_string(static_cast<int16_t>(0xD800 + (cp >> 10))) + "?";
        cp = 0xDC00 + (cp & 0x3FF);
      }
      out += "\\u" + std::to_string(static_cast<int16_t>(cp)) + "?";
    }
  }
  return out;
}

std::string WriteRtf(const TRtfDocument& document) {
  TTable<std::pair<std::string, uint8_t>> fonts;
  TTable<int32_t> colors;
  std::string body;
  const size_t count = document.Paragraphs.size();
  for (size_t p = 0; p < count; ++p) {
    const TRtfParagraph& paragraph = document.Paragraphs[p];
    body += ParagraphWords(paragraph);
    if (body.back() != '}') body += ' ';  // the delimiter of the last word
    for (const TRtfRun& run : paragraph.Runs) {
      // Skipped before its format is looked at, so an empty run adds no font or colour to the
      // tables.
      if (run.Text.empty()) continue;
      const std::string words = RunFormatWords(run.Format, fonts, colors);
      // The group confines the formatting to this run, so no words are needed to switch it off
      // again.
      body += '{';
      // Without the space, text starting with a digit would run into the last word: \fs24 and "7"
      // would read as \fs247.
      if (!words.empty()) body += words + ' ';
      body += RtfEscapeText(run.Text);
      body += '}';
    }
    // \par separates paragraphs, so none follows the last one.
    if (p + 1 < count) body += "\\par\r\n";
  }

  std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  for (size_t f = 0; f < fonts.Values().size(); ++f)
    rtf += "{\\f" + std::to_string(f) + "\\fnil\\fcharset" + std::to_string(fonts.Values()[f].second) + ' ' +
           RtfEscapeText(FontTableName(fonts.Values()[f].first)) + ";}";
  rtf += "}\r\n{\\colortbl ;";
  // Red is the low byte: 0x0000FF gives \red255\green0\blue0.
  for (const int32_t color : colors.Values())
    rtf += "\\red" + std::to_string(color & 0xFF) + "\\green" + std::to_string((color >> 8) & 0xFF) + "\\blue" +
           std::to_string((color >> 16) & 0xFF) + ';';
  rtf += "}\r\n\\viewkind4\\uc1\r\n" + body + "}\r\n";
  return rtf;
}

}  // namespace kv
