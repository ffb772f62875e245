/*
 * Searches a text position by position, forward or backward, through one template that serves
 * 8-bit and UTF-16 buffers. A traits type supplies the two things that differ: how a character is
 * folded and whether it ends a word. Both traits use the two tables built here, so the overloads
 * agree on Windows-1252 characters. SearchString puts a blank before its text and runs the 8-bit
 * search on the result.
 */
#include "foundation/text_search.h"

#include <QChar>

#include <array>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "platform/codepage.h"

namespace kv {

const TCharSet WordDelimiters = [] {
  TCharSet set;
  auto range = [&](int from, int to) {
    for (int c = from; c <= to; ++c) set.set(c);
  };
  range(0, 38);
  range(40, 44);
  range(46, 47);
  range(58, 64);
  range(91, 94);
  range(96, 96);
  range(123, 126);
  return set;
}();

namespace {

// The code page's own capitals: a-z, the accented small letters of the
// upper half, and the four small letters whose capitals lie in 0x80-0x9F.
const std::array<unsigned char, 256> kUpperMap = [] {
  std::array<unsigned char, 256> map{};
  // Each code first maps to itself, so whatever the lines below leave out stays unchanged.
  for (int c = 0; c < 256; ++c) map[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) map[c] = static_cast<unsigned char>(c - 32);
  // Capitals lie 32 below: 0xE9 gives 0xC9. 0xF7 is left out because 32 below it lies the
  // multiplication sign, 0xD7.
  for (int c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) map[c] = static_cast<unsigned char>(c - 32);
  map[0x9A] = 0x8A;  // š
  map[0x9C] = 0x8C;  // œ
  map[0x9E] = 0x8E;  // ž
  map[0xFF] = 0x9F;  // ÿ
  return map;
}();

// The casts keep codes from 0x80 up from becoming negative indexes where char is signed.
struct TAnsiChars {
  static char32_t Fold(char c) { return kUpperMap[static_cast<unsigned char>(c)]; }
  static bool Delimiter(char c) { return WordDelimiters[static_cast<unsigned char>(c)]; }
};

struct TWideChars {
  static char32_t Fold(char16_t c) {
    const int b = Cp1252ByteOfChar(c);
    if (b >= 0) return Cp1252CharOfByte(kUpperMap[b]);
    return QChar(c).toUpper().unicode();
  }
  static bool Delimiter(char16_t c) {
    const int b = Cp1252ByteOfChar(c);
    return b >= 0 && WordDelimiters[b];
  }
};

template <class Traits, class Ch>
long Search(std::basic_string_view<Ch> buffer, long selStart, long selLength, TSearchOptions options,
            std::basic_string_view<Ch> pattern) {
  const long length = static_cast<long>(buffer.size());
  const long n = static_cast<long>(pattern.size());
  if (length <= 0 || n == 0) return -1;
  const bool down = options & soDown;
  const bool matchCase = options & soMatchCase;
  const bool wholeWord = options & soWholeWord;

  // `count` is the number of positions left after `pos` in the search
  // direction; each step moves pos and counts one down.
  long pos, count;
  if (down) {
    pos = selStart + selLength;
    count = length - pos - n;
    if (count < 0) return -1;
  } else {
    pos = selStart - n;
    count = pos;
  }
  // A backward start can fall before the buffer (selStart 2 with three characters gives -1) or
  // beyond its end.
  if (pos < 0 || pos > length) return -1;

  auto fold = [&](Ch c) -> char32_t { return matchCase ? static_cast<char32_t>(c) : Traits::Fold(c); };
  std::vector<char32_t> wanted;
  wanted.reserve(pattern.size());
  for (Ch c : pattern) wanted.push_back(fold(c));
  // Outside the buffer counts as a word end.
  auto delimiter = [&](long i) { return i < 0 || i >= length || Traits::Delimiter(buffer[i]); };
  // Forward, pos + count stays length - n; backward, count equals pos. A count of 0 is thus the
  // last position to try.
  auto step = [&](long by) {
    pos += by;
    --count;
  };

  while (count >= 0) {
    // Moves pos to the start of a word. In "cat cat" a forward search from 0 leaves the first word
    // at 3, passes the blank and compares at 4.
    if (wholeWord) {
      if (down) {
        while (count >= 0 && !delimiter(pos)) step(1);
        while (count >= 0 && delimiter(pos)) step(1);
      } else {
        while (count >= 0 && delimiter(pos)) step(-1);
        while (count > 0 && !delimiter(pos - 1)) step(-1);
      }
      // The skipping used up the positions; backward, pos is now -1 and must not be read.
      if (count < 0) break;
    }
    // Needed backward, where a selStart past the buffer's end lets the pattern reach beyond it.
    if (pos + n <= length) {
      long i = 0;
      while (i < n && fold(buffer[pos + i]) == wanted[i]) ++i;
      if (i == n && (!wholeWord || delimiter(pos + n))) return pos;
    }
    step(down ? 1 : -1);
  }
  return -1;
}

}  // namespace

unsigned char AnsiUpperChar(unsigned char c) { return kUpperMap[c]; }

long SearchBuffer(std::string_view buffer, long selStart, long selLength, TSearchOptions options,
                  std::string_view pattern) {
  return Search<TAnsiChars>(buffer, selStart, selLength, options, pattern);
}

long SearchBuffer(std::u16string_view buffer, long selStart, long selLength, TSearchOptions options,
                  std::u16string_view pattern) {
  return Search<TWideChars>(buffer, selStart, selLength, options, pattern);
}

long SearchString(std::string_view text, std::string_view pattern, TSearchOptions options) {
  try {
    // The blank in front lets a whole word at the text's start match.
    std::string padded;
    padded.reserve(text.size() + 1);
    padded += ' ';
    padded += text;
    const long start = (options & soDown) ? 0 : static_cast<long>(padded.size());
    const long found = SearchBuffer(padded, start, 0, options, pattern);
    // Adding 1 keeps a match at index 0 apart from a miss. For "cat" in "cat food" the padded
    // index is 1 and the result 2.
    return found < 0 ? 0 : found + 1;
  } catch (const std::exception& e) {
    ShowExceptionError("Error searching for a string", e);
    return 0;
  }
}

}  // namespace kv
