#include "foundation/rtf_reader.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/codepage.h"

namespace kv {

namespace {

struct TState {
  bool Skip = false;   // inside a destination that is not shown
  int UnicodeSkip = 1; // \ucN: fallback characters after \uN
};

bool IsSkippedDestination(const std::string& word) {
  static const char* const kSkipped[] = {
      "fonttbl",  "colortbl", "stylesheet", "info",      "pict",       "object",     "header",   "footer",
      "headerl",  "headerr",  "headerf",    "footerl",   "footerr",    "footerf",    "listtable",
      "listoverridetable",    "rsidtbl",    "generator", "xmlnstbl",   "themedata",  "colorschememapping",
      "latentstyles",         "datastore",  "fldinst",   "filetbl",    "revtbl",     "pgdsctbl", "pnseclvl",
      "footnote", "annotation", "bkmkstart", "bkmkend",  "nonshppict", "shppict",    "objdata",  "mmathPr"};
  for (const char* s : kSkipped)
    if (word == s) return true;
  return false;
}

void AppendCodePoint(std::string& out, uint32_t cp) {
  char buf[5] = {};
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

}  // namespace

bool LooksLikeRtf(const std::string& bytes) { return bytes.rfind("{\\rtf", 0) == 0; }

std::string RtfToPlainText(const std::string& rtf) {
  std::string out;
  std::vector<TState> stack{TState{}};
  uint32_t highSurrogate = 0;
  int pendingSkip = 0;  // fallback characters still to drop after \uN
  const size_t n = rtf.size();
  size_t i = 0;
  auto emit = [&](const std::string& utf8) {
    if (!stack.back().Skip) out += utf8;
  };
  while (i < n) {
    const char c = rtf[i];
    if (c == '{') {
      stack.push_back(stack.back());
      pendingSkip = 0;
      ++i;
      continue;
    }
    if (c == '}') {
      if (stack.size() > 1) stack.pop_back();
      pendingSkip = 0;
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      if (pendingSkip > 0) {
        --pendingSkip;
      } else {
        emit(Cp1252ToUtf8(std::string(1, c)));
      }
      ++i;
      continue;
    }
    // A control word or symbol.
    ++i;
    if (i >= n) break;
    const char d = rtf[i];
    if (!std::isalpha(static_cast<unsigned char>(d))) {
      ++i;
      switch (d) {
        case '\\': case '{': case '}':
          if (pendingSkip > 0) --pendingSkip; else emit(std::string(1, d));
          break;
        case '\'': {
          int hi = i < n ? HexValue(rtf[i]) : -1;
          int lo = i + 1 < n ? HexValue(rtf[i + 1]) : -1;
          if (hi >= 0 && lo >= 0) {
            i += 2;
            if (pendingSkip > 0) --pendingSkip;
            else emit(Cp1252ToUtf8(std::string(1, static_cast<char>(hi * 16 + lo))));
          }
          break;
        }
        case '*':
          stack.back().Skip = true;
          break;
        case '~': emit("\xC2\xA0"); break;
        case '_': emit("-"); break;
        case '\r': case '\n': emit("\r\n"); break;
        default: break;  // \- optional hyphen and the rest
      }
      continue;
    }
    size_t start = i;
    while (i < n && std::isalpha(static_cast<unsigned char>(rtf[i])) && i - start < 32) ++i;
    const std::string word = rtf.substr(start, i - start);
    bool hasParam = false;
    long param = 0;
    if (i < n && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i])))) {
      size_t ps = i;
      ++i;
      while (i < n && std::isdigit(static_cast<unsigned char>(rtf[i])) && i - ps < 11) ++i;
      param = std::strtol(rtf.substr(ps, i - ps).c_str(), nullptr, 10);
      hasParam = true;
    }
    if (i < n && rtf[i] == ' ') ++i;  // the delimiter belongs to the word
    if (word == "bin") {
      // Binary data: skip exactly param bytes.
      if (hasParam && param > 0) i += std::min<size_t>(static_cast<size_t>(param), n - i);
      continue;
    }
    if (IsSkippedDestination(word)) {
      stack.back().Skip = true;
      continue;
    }
    if (word == "uc" && hasParam) {
      stack.back().UnicodeSkip = static_cast<int>(std::max(0L, std::min(param, 16L)));
      continue;
    }
    if (word == "u" && hasParam) {
      uint32_t cp = static_cast<uint16_t>(static_cast<int16_t>(param));
      if (cp >= 0xD800 && cp < 0xDC00) {
        highSurrogate = cp;
      } else {
        if (cp >= 0xDC00 && cp < 0xE000) {
          cp = highSurrogate ? 0x10000 + ((highSurrogate - 0xD800) << 10) + (cp - 0xDC00) : 0xFFFD;
          highSurrogate = 0;
        }
        std::string s;
        AppendCodePoint(s, cp);
        emit(s);
      }
      pendingSkip = stack.back().UnicodeSkip;
      continue;
    }
    pendingSkip = 0;
    if (word == "par" || word == "line" || word == "sect" || word == "page") emit("\r\n");
    else if (word == "tab") emit("\t");
    else if (word == "cell") emit("\t");
    else if (word == "row") emit("\r\n");
    else if (word == "emdash") emit("\xE2\x80\x94");
    else if (word == "endash") emit("\xE2\x80\x93");
    else if (word == "bullet") emit("\xE2\x80\xA2");
    else if (word == "lquote") emit("\xE2\x80\x98");
    else if (word == "rquote") emit("\xE2\x80\x99");
    else if (word == "ldblquote") emit("\xE2\x80\x9C");
    else if (word == "rdblquote") emit("\xE2\x80\x9D");
    // every other word (fonts, colours, bold, italic, underline ...) only
    // formats and adds no text
  }
  return out;
}

}  // namespace kv
