/*
 * Turns RTF bytes into paragraphs of formatted runs in a single pass from left to right. Parse
 * hands braces to a stack of states, backslashes to the control handlers and other text bytes to
 * Character, and the destination on top of the stack decides whether text is shown, dropped or
 * gathered into the font or colour table. Formatting words change only the top state, so closing a
 * group restores what held before it. Font and colour tables must come before the words that refer
 * to them, because references are resolved on the spot.
 */
#include "foundation/rtf_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/codepage.h"

namespace kv {

namespace {

// Where the text of a group goes.
enum class TDestination : uint8_t {
  Text,        // shown
  Skip,        // not shown
  FontTable,   // font names
  ColorTable,  // colour entries
  Bullet,      // {\*\pn ...}: the list kind of the paragraph
};

// Copied whole when a group opens and popped when it closes, so a change made inside the braces,
// the destination included, ends with them.
struct TState {
  TDestination Destination = TDestination::Text;
  int UnicodeSkip = 1;  // \ucN: fallback characters after \uN
  TRtfCharFormat Char;
  TRtfParagraph Paragraph;  // only its formatting; runs are collected apart
};

// Words whose group is dropped even without a leading \*. The literal bullet or number text
// (pntext, listtext) is among them because the paragraph's List carries that; of a field only the
// instruction goes, so its result stays as text.
bool IsSkippedDestination(const std::string& word) {
  static const char* const kSkipped[] = {
      "stylesheet", "info",      "pict",       "object",     "header",   "footer",     "headerl",
      "headerr",    "headerf",   "footerl",    "footerr",    "footerf",  "listtable",  "listoverridetable",
      "rsidtbl",    "generator", "xmlnstbl",   "themedata",  "colorschememapping",    "latentstyles",
      "datastore",  "fldinst",   "filetbl",    "revtbl",     "pgdsctbl", "pnseclvl",   "footnote",
      "annotation", "bkmkstart", "bkmkend",    "nonshppict", "shppict",  "objdata",    "mmathPr",
      "pntext",     "listtext",  "pntxtb",     "pntxta"};
  for (const char* s : kSkipped)
    if (word == s) return true;
  return false;
}

void AppendUtf8CodePoint(std::string& out, uint32_t cp) {
  char buf[5] = {};
  // ASCII is added by itself so that U+0000 survives; the append of buf further down stops at the
  // first zero byte.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  if (cp < 0x800) {
    buf[0] = static_cast<char>(0xC0 | (cp >> 6));
    buf[1] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    buf[0] = static_cast<char>(0xE0 | (cp >> 12));
    buf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[2] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    buf[0] = static_cast<char>(0xF0 | (cp >> 18));
    buf[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    buf[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[3] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  out += buf;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Deeper groups than this are read as if they were not there: a hostile
// document cannot make the reader keep a state per byte.
constexpr size_t MaxDepth = 256;

// Keeps a reference to the input, which must outlive the parser. Parse moves the document out at
// its end, so one parser serves one call.
class TRtfParser {
 public:
  explicit TRtfParser(const std::string& rtf) : rtf_(rtf) { states_.emplace_back(); }

  TRtfDocument Parse() {
    const size_t n = rtf_.size();
    while (i_ < n) {
      const char c = rtf_[i_];
      if (c == '{') {
        OpenGroup();
        ++i_;
      } else if (c == '}') {
        CloseGroup();
        ++i_;
      } else if (c == '\r' || c == '\n') {
        ++i_;
      } else if (c == '\\') {
        ++i_;
        if (i_ < n) ControlSequence();
      } else {
        // Each raw byte is decoded on its own as code page 1252, whatever charset the font has.
        if (!SkipFallback()) Character(Cp1252ToUtf8(std::string(1, c)));
        ++i_;
      }
    }
    // The final brace has already popped the formatting of the last paragraph. In {\rtf1\qc abc}
    // the bottom state is still left-aligned, so without this copy abc would lose its centring.
    if (documentEnd_) states_.back().Paragraph = *documentEnd_;
    EndParagraph(true);
    return std::move(doc_);
  }

 private:
  TState& State() { return states_.back(); }

  void OpenGroup() {
    pendingSkip_ = 0;
    // Surplus levels are only counted, so that their closing braces are matched against overflow_
    // and do not pop a real state.
    if (states_.size() >= MaxDepth) {
      ++overflow_;
      return;
    }
    states_.push_back(states_.back());
  }

  void CloseGroup() {
    pendingSkip_ = 0;
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    // A surplus closing brace is ignored; the bottom state must stay, since State() reads the back
    // of the stack.
    if (states_.size() <= 1) return;
    // The last paragraph has the formatting in force at the document's end.
    if (states_.size() == 2) documentEnd_ = states_.back().Paragraph;
    const TState closed = std::move(states_.back());
    states_.pop_back();
    // A \pn group sets the list kind in its own copy of the state; it is handed to the parent
    // here, or it would vanish with the group.
    if (closed.Destination == TDestination::Bullet && State().Destination == TDestination::Text)
      State().Paragraph.List = closed.Paragraph.List;
    if (closed.Destination == TDestination::FontTable) EndFontName();
  }

  // True while the fallback characters after \uN are being dropped.
  bool SkipFallback() {
    // Called once per fallback character; an escape such as \'3f counts as one.
    if (pendingSkip_ == 0) return false;
    --pendingSkip_;
    return true;
  }

  void Character(const std::string& utf8) {
    switch (State().Destination) {
      case TDestination::Text: AppendText(utf8); break;
      case TDestination::FontTable:
        if (utf8 == ";") EndFontName();
        else fontName_ += utf8;
        break;
      case TDestination::ColorTable:
        if (utf8 == ";") {
          // An entry with no component given is stored as -1. For ;\red255\green128\blue0; the
          // table becomes -1, then 255 + 128 * 256 = 33023 (0x0080FF), and \cf1 finds the second.
          colors_.push_back(colorGiven_ ? (red_ | (green_ << 8) | (blue_ << 16)) : -1);
          red_ = green_ = blue_ = 0;
          colorGiven_ = false;
        }
        break;
      default: break;
    }
  }

  void AppendText(const std::string& utf8) {
    std::vector<TRtfRun>& runs = runs_;
    // Text arrives in small pieces, so it joins the last run while the format is equal;
    // neighbouring runs of a paragraph therefore differ in format.
    if (!runs.empty() && runs.back().Format == State().Char) runs.back().Text += utf8;
    else runs.push_back({utf8, State().Char});
  }

  void EndParagraph(bool last) {
    TRtfParagraph& p = doc_.Paragraphs.back();
    // The formatting is that in force at the paragraph mark, not at the first character, and it
    // stays in the state, so the next paragraph inherits it until \pard.
    const TRtfParagraph& format = State().Paragraph;
    p.Alignment = format.Alignment;
    p.LeftIndent = format.LeftIndent;
    p.RightIndent = format.RightIndent;
    p.FirstIndent = format.FirstIndent;
    p.List = format.List;
    p.RightToLeft = format.RightToLeft;
    p.Runs = std::move(runs_);
    runs_.clear();
    if (!last) doc_.Paragraphs.emplace_back();
  }

  void EndFontName() {
    if (fontIndex_ < 0) return;
    std::string name = fontName_;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    fonts_[fontIndex_] = {name, fontCharset_};
    fontIndex_ = -1;
    fontName_.clear();
    fontCharset_ = 0;
  }

  void ControlSequence() {
    const size_t n = rtf_.size();
    const char d = rtf_[i_];
    if (!std::isalpha(static_cast<unsigned char>(d))) {
      ++i_;
      ControlSymbol(d);
      return;
    }
    const size_t start = i_;
    while (i_ < n && std::isalpha(static_cast<unsigned char>(rtf_[i_])) && i_ - start < 32) ++i_;
    const std::string word = rtf_.substr(start, i_ - start);
    bool hasParam = false;
    long param = 0;
    if (i_ < n && (rtf_[i_] == '-' || std::isdigit(static_cast<unsigned char>(rtf_[i_])))) {
      const size_t ps = i_;
      ++i_;
      while (i_ < n && std::isdigit(static_cast<unsigned char>(rtf_[i_])) && i_ - ps < 11) ++i_;
      param = std::strtol(rtf_.substr(ps, i_ - ps).c_str(), nullptr, 10);
      hasParam = true;
    }
    if (i_ < n && rtf_[i_] == ' ') ++i_;  // the delimiter belongs to the word
    ControlWord(word, hasParam, param);
  }

  void ControlSymbol(char d) {
    switch (d) {
      case '\\': case '{': case '}':
        if (!SkipFallback()) Character(std::string(1, d));
        break;
      // \'e9 gives 14 * 16 + 9 = 233, which is é in code page 1252. With bad digits i_ stays put,
      // and what follows is read as ordinary input.
      case '\'': {
        const size_t n = rtf_.size();
        const int hi = i_ < n ? HexValue(rtf_[i_]) : -1;
        const int lo = i_ + 1 < n ? HexValue(rtf_[i_ + 1]) : -1;
        if (hi >= 0 && lo >= 0) {
          i_ += 2;
          if (!SkipFallback()) Character(Cp1252ToUtf8(std::string(1, static_cast<char>(hi * 16 + lo))));
        }
        break;
      }
      // Returns at once to keep the flag for the next control word; the other symbols clear it on
      // the way out.
      case '*': starred_ = true; return;
      case '~': Character("\xC2\xA0"); break;
      case '_': Character("-"); break;
      case '\r': case '\n':
        if (State().Destination == TDestination::Text) EndParagraph(false);
        break;
      default: break;  // \- optional hyphen and the rest
    }
    starred_ = false;
  }

  // The colour of a table entry; -1 (automatic) for 0 and unknown entries.
  int32_t TableColor(long index) const {
    return index >= 1 && index < static_cast<long>(colors_.size()) ? colors_[index] : -1;
  }

  void ControlWord(const std::string& word, bool hasParam, long param) {
    TState& s = State();
    const bool starred = std::exchange(starred_, false);
    // Handled before all else, because raw data may hold braces and backslashes that Parse would
    // take as markup. The count is capped to the bytes left, so i_ goes no further than the end of
    // the input.
    if (word == "bin") {
      // Binary data: skip exactly param bytes.
      if (hasParam && param > 0) i_ += std::min<size_t>(static_cast<size_t>(param), rtf_.size() - i_);
      return;
    }
    if (starred) {
      s.Destination = word == "pn" ? TDestination::Bullet : TDestination::Skip;
      return;
    }
    if (IsSkippedDestination(word)) {
      s.Destination = TDestination::Skip;
      return;
    }
    if (word == "fonttbl") {
      s.Destination = TDestination::FontTable;
      return;
    }
    if (word == "colortbl") {
      s.Destination = TDestination::ColorTable;
      return;
    }
    if (word == "uc" && hasParam) {
      s.UnicodeSkip = static_cast<int>(std::max(0L, std::min(param, 16L)));
      return;
    }
    if (word == "u" && hasParam) {
      UnicodeCharacter(param);
      pendingSkip_ = s.UnicodeSkip;
      return;
    }
    pendingSkip_ = 0;
    const bool on = !hasParam || param != 0;
    switch (s.Destination) {
      case TDestination::FontTable:
        if (word == "f" && hasParam) {
          EndFontName();
          fontIndex_ = static_cast<int>(param);
        } else if (word == "fcharset" && hasParam) {
          fontCharset_ = static_cast<uint8_t>(param);
        }
        return;
      case TDestination::ColorTable:
        if (word == "red") red_ = static_cast<int32_t>(param & 0xFF), colorGiven_ = true;
        else if (word == "green") green_ = static_cast<int32_t>(param & 0xFF), colorGiven_ = true;
        else if (word == "blue") blue_ = static_cast<int32_t>(param & 0xFF), colorGiven_ = true;
        return;
      case TDestination::Bullet:
        if (word == "pnlvlblt") s.Paragraph.List = TRtfList::Bullet;
        else if (word == "pnlvlbody" || word == "pndec" || word == "pnlcltr" || word == "pnucltr" ||
                 word == "pnlcrm" || word == "pnucrm")
          s.Paragraph.List = TRtfList::Numbered;
        return;
      case TDestination::Skip: return;
      case TDestination::Text: break;
    }
    // Only shown text gets here, so words inside skipped groups cannot change formatting or end a
    // paragraph. A list number given with \ls counts as a bullet whatever its value, because the
    // list table is skipped.
    TRtfCharFormat& f = s.Char;
    TRtfParagraph& p = s.Paragraph;
    if (word == "par" || word == "sect" || word == "page" || word == "row") EndParagraph(false);
    else if (word == "line") Character("\n");
    else if (word == "tab" || word == "cell") Character("\t");
    else if (word == "emdash") Character("\xE2\x80\x94");
    else if (word == "endash") Character("\xE2\x80\x93");
    else if (word == "bullet") Character("\xE2\x80\xA2");
    else if (word == "lquote") Character("\xE2\x80\x98");
    else if (word == "rquote") Character("\xE2\x80\x99");
    else if (word == "ldblquote") Character("\xE2\x80\x9C");
    else if (word == "rdblquote") Character("\xE2\x80\x9D");
    // character formatting
    else if (word == "plain") f = TRtfCharFormat{};
    else if (word == "f" && hasParam) {
      const auto font = fonts_.find(static_cast<int>(param));
      f.Font = font != fonts_.end() ? font->second.Name : std::string();
      f.Charset = font != fonts_.end() ? font->second.Charset : 0;
    } else if (word == "fs" && hasParam) f.HalfPoints = static_cast<int>(std::clamp(param, 0L, 3276L));
    else if (word == "b") f.Bold = on;
    else if (word == "i") f.Italic = on;
    else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" ||
             word == "ulth" || word == "ulwave")
      f.Underline = on;
    else if (word == "ulnone") f.Underline = false;
    else if (word == "strike" || word == "striked") f.Strike = on;
    else if (word == "cf") f.Color = TableColor(param);
    else if (word == "highlight" || word == "cb") f.BackColor = TableColor(param);
    else if (word == "super") f.Vertical = TRtfVerticalAlign::Super;
    else if (word == "sub") f.Vertical = TRtfVerticalAlign::Sub;
    else if (word == "nosupersub") f.Vertical = TRtfVerticalAlign::Normal;
    // paragraph formatting
    else if (word == "pard") p = TRtfParagraph{};
    else if (word == "ql") p.Alignment = TRtfAlignment::Left;
    else if (word == "qc") p.Alignment = TRtfAlignment::Center;
    else if (word == "qr") p.Alignment = TRtfAlignment::Right;
    else if (word == "qj") p.Alignment = TRtfAlignment::Justify;
    else if (word == "li" && hasParam) p.LeftIndent = static_cast<int>(param);
    else if (word == "ri" && hasParam) p.RightIndent = static_cast<int>(param);
    else if (word == "fi" && hasParam) p.FirstIndent = static_cast<int>(param);
    else if (word == "rtlpar") p.RightToLeft = true;
    else if (word == "ltrpar") p.RightToLeft = false;
    else if (word == "ls" && hasParam) p.List = TRtfList::Bullet;
    // every other word only formats what the model does not hold
  }

  void UnicodeCharacter(long param) {
    uint32_t cp = static_cast<uint16_t>(static_cast<int16_t>(param));
    if (cp >= 0xD800 && cp < 0xDC00) {
      highSurrogate_ = cp;
      return;
    }
    if (cp >= 0xDC00 && cp < 0xE000) {
      cp = highSurrogate_ ? 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (cp - 0xDC00) : 0xFFFD;
      highSurrogate_ = 0;
    }
    std::string s;
    AppendUtf8CodePoint(s, cp);
    Character(s);
  }

  struct TFontEntry {
    std::string Name;
    uint8_t Charset = 0;
  };

  const std::string& rtf_;
  size_t i_ = 0;
  std::vector<TState> states_;
  size_t overflow_ = 0;
  std::optional<TRtfParagraph> documentEnd_;
  bool starred_ = false;
  int pendingSkip_ = 0;  // fallback characters still to drop after \uN
  uint32_t highSurrogate_ = 0;
  TRtfDocument doc_;
  std::vector<TRtfRun> runs_;  // of the paragraph being read
  std::map<int, TFontEntry> fonts_;
  int fontIndex_ = -1;
  std::string fontName_;
  uint8_t fontCharset_ = 0;
  std::vector<int32_t> colors_;
  int32_t red_ = 0, green_ = 0, blue_ = 0;
  bool colorGiven_ = false;
};

}  // namespace

std::string TRtfParagraph::Text() const {
  std::string text;
  for (const TRtfRun& r : Runs) text += r.Text;
  return text;
}

std::string TRtfDocument::PlainText() const {
  std::string out;
  for (size_t p = 0; p < Paragraphs.size(); ++p) {
    // A break goes between paragraphs, not after the last. Text read from a\par has an empty
    // second paragraph, so it gives a and one CR LF.
    if (p > 0) out += "\r\n";
    for (const char c : Paragraphs[p].Text()) {
      if (c == '\n') out += "\r\n";
      else out += c;
    }
  }
  return out;
}

// Tests only the first five bytes, so leading blanks or a byte order mark make it false.
bool LooksLikeRtf(const std::string& bytes) { return bytes.rfind("{\\rtf", 0) == 0; }

// The parser throws no error of its own on malformed input: surplus closing braces are ignored and
// open groups end with the input.
TRtfDocument ReadRtf(const std::string& rtf) { return TRtfParser(rtf).Parse(); }

std::string RtfToPlainText(const std::string& rtf) { return ReadRtf(rtf).PlainText(); }

}  // namespace kv
