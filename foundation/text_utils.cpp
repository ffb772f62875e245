/*
 * Trims, cuts, searches, shortens and converts texts, and turns HTML into plain text and back.
 * Most helpers change the caller's string in place, and the token cutters eat its front, so a
 * caller repeats them until the string or the token is empty. Work that must see whole characters
 * goes from the 8-bit form to UTF-16 and back, while ASCII-only work stays on the bytes. Plain
 * text from HTML is made in a fixed order: line breaks, tag removal, then character references.
 * The only data shared between calls are constant character sets and the table of entity names.
 */
#include "foundation/text_utils.h"
#include "foundation/line_queue.h"

#include "foundation/text_encodings.h"

#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <QList>
#include <array>
#include <charconv>
#include <exception>
#include <memory>
#include <unordered_map>

#include "foundation/cursor.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "platform/codepage.h"

namespace kv {

TCharSet MakeCharSet(std::string_view chars) {
  TCharSet set;
  // The cast matters where char is signed: a byte such as 0xE9 would otherwise become a negative
  // value and then a huge index.
  for (char c : chars) set.set(static_cast<unsigned char>(c));
  return set;
}

// Independent of the locale. Bytes above 127 pass unchanged, so neither a Windows-1252 accent nor
// a UTF-8 sequence is altered.
char UpCaseAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
static char LowCaseAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string UpperCaseAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpCaseAscii(c);
  return r;
}

std::string LowerCaseAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LowCaseAscii(c);
  return r;
}

// Sizes are compared first, so the loop can index both texts with one counter. Accented letters
// must match exactly in case.
bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpCaseAscii(a[i]) != UpCaseAscii(b[i])) return false;
  return true;
}

// An empty sub is never found, unlike with std::string_view::find, and a from beyond the end gives
// npos. Callers that loop over the hits rely on the first rule to come to an end.
size_t FindIgnoreCase(std::string_view text, std::string_view sub, size_t from) {
  if (sub.empty() || sub.size() > text.size()) return std::string_view::npos;
  // What an HTML text is searched for begins mostly with a sign ("<", "&"):
  // its places are found as an exact search would.
  const char first = sub[0];
  // True when the first character has no other case, as with "<" or a digit. Only then can the
  // exact find below jump ahead without missing a place.
  const bool caseless = UpCaseAscii(first) == LowCaseAscii(first);
  for (size_t i = from; i + sub.size() <= text.size(); ++i) {
    if (caseless && (i = text.find(first, i)) == std::string_view::npos) break;
    // The jump may have moved i so near the end that sub no longer fits; without this test the
    // comparison would read past the text.
    if (i + sub.size() > text.size()) break;
    size_t k = 0;
    while (k < sub.size() && UpCaseAscii(text[i + k]) == UpCaseAscii(sub[k])) ++k;
    if (k == sub.size()) return i;
  }
  return std::string_view::npos;
}

namespace {
size_t Find(std::string_view text, std::string_view sub, bool caseSensitive, size_t from = 0) {
  if (sub.empty()) return std::string_view::npos;
  return caseSensitive ? text.find(sub, from) : FindIgnoreCase(text, sub, from);
}

size_t FindLast(std::string_view text, std::string_view sub, bool caseSensitive) {
  // The size test also protects the subtraction below, which is unsigned and would wrap round for
  // a sub longer than the text.
  if (sub.empty() || sub.size() > text.size()) return std::string_view::npos;
  if (caseSensitive) return text.rfind(sub);
  // The counter is lowered before the body runs, so it starts one too high: with 5 characters and
  // a sub of 2 it starts at 4 and the first place tried is 3. This also lets place 0 be tried
  // without an unsigned counter going below zero.
  for (size_t i = text.size() - sub.size() + 1; i-- > 0;)
    if (SameTextAscii(text.substr(i, sub.size()), sub)) return i;
  return std::string_view::npos;
}

QString ToQString(std::u16string_view w) {
  return QString(reinterpret_cast<const QChar*>(w.data()), static_cast<qsizetype>(w.size()));
}
}  // namespace

std::u16string AnsiToWide(std::string_view s) { return StoredToQString(s).toStdU16String(); }

std::string WideToUtf8(std::u16string_view w) { return ToQString(w).toUtf8().toStdString(); }

std::string WideToAnsi(std::u16string_view w) { return QStringToStored(ToQString(w)); }

namespace {
// The one Windows-1252 byte of a character; false when it has none.
bool AnsiFormOf(char16_t c, char& out) {
  // Half of a surrogate pair is no character by itself, so it has no byte to look up.
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  std::string b;
  if (!Utf8ToCp1252(WideToUtf8(std::u16string_view(&c, 1)), b) || b.size() != 1) return false;
  out = b[0];
  return true;
}
}  // namespace

// ---- Trimming, tokens and splitting ---------------------------------------

namespace {
// Works for 8-bit and wide strings alike. The end goes first, so a text made up wholly of
// characters to trim is emptied there and the start has nothing left to move.
template <class Str, class Pred>
void TrimBy(Str& s, Pred inSet, bool atStart, bool atEnd) {
  if (atEnd) {
    size_t e = s.size();
    while (e > 0 && inSet(s[e - 1])) --e;
    s.erase(e);
  }
  if (atStart) {
    size_t b = 0;
    while (b < s.size() && inSet(s[b])) ++b;
    s.erase(0, b);
  }
}

const TCharSet kLineEnds = MakeCharSet("\r\n ");
}  // namespace

void TrimCharSet(std::string& s, const TCharSet& set, bool atStart, bool atEnd) {
  TrimBy(s, [&](char c) { return InCharSet(set, c); }, atStart, atEnd);
}

void TrimWideChars(std::u16string& s, std::string_view chars, bool atStart, bool atEnd) {
  const TCharSet set = MakeCharSet(chars);
  TrimBy(
      s,
      [&](char16_t c) {
        char a;
        // AnsiFormOf sets the byte only when it succeeds, so it must stand before the set lookup
        // that reads it.
        return AnsiFormOf(c, a) && InCharSet(set, a);
      },
      atStart, atEnd);
}

// The token goes to token and the rest stays in s. An empty s gives an empty token, which by
// itself does not mean the end, because a comma list may hold empty fields.
void CutFirstToken(std::string& s, char delimiter, std::string& token) {
  token.clear();
  if (s.empty()) return;
  // In a comma list an empty field counts: ",b" gives an empty token and leaves "b". With any
  // other delimiter a leading run is skipped, so "  b" cut at blanks gives "b" at once.
  if (delimiter != ',') {
    size_t b = 0;
    while (b < s.size() && s[b] == delimiter) ++b;
    s.erase(0, b);
  }
  // This trims the whole remaining text, not just the token, so the rest handed back has also lost
  // its closing blanks and line ends.
  TrimCharSet(s, kLineEnds, false, true);
  if (s.empty()) return;
  if (s[0] == '\'') {
    const size_t close = s.find('\'', 1);
    // With a closing quote the token may contain the delimiter: "'a b' c" cut at blanks gives "a
    // b" and leaves " c", whose blank the next call skips. Without a closing quote the apostrophe
    // is an ordinary character.
    if (close != std::string::npos) {
      token = s.substr(1, close - 1);
      s.erase(0, close + 1);
      return;
    }
  }
  const size_t p = s.find(delimiter);
  if (p == std::string::npos) {
    token.swap(s);
    s.clear();
  } else {
    token = s.substr(0, p);
    s.erase(0, p + 1);
  }
}

// Skips the delimiters on both sides of the token: ";;a;;b" gives "a" and leaves "b". The token is
// therefore empty only when nothing but delimiters was left, and callers can use that as the end
// of the list.
void CutUntilDelimiter(std::string& s, const TCharSet& set, std::string& token) {
  token.clear();
  size_t b = 0;
  while (b < s.size() && InCharSet(set, s[b])) ++b;
  size_t e = b;
  while (e < s.size() && !InCharSet(set, s[e])) ++e;
  token = s.substr(b, e - b);
  while (e < s.size() && InCharSet(set, s[e])) ++e;
  s.erase(0, e);
}

// Without a hit, or with an empty sub, the whole text becomes the head and s ends empty. The
// separator itself goes to neither part.
void SplitAtSubstring(std::string& s, std::string_view sub, bool caseSensitive, std::string& head) {
  const size_t p = Find(s, sub, caseSensitive);
  if (p == std::string::npos) {
    head.swap(s);
    s.clear();
    return;
  }
  head = s.substr(0, p);
  s.erase(0, p + sub.size());
}

void SplitAtLastSubstring(std::string& s, std::string_view sub, bool caseSensitive, std::string& tail) {
  tail.clear();
  const size_t p = FindLast(s, sub, caseSensitive);
  // s stays whole and tail empty unless there is text on both sides of the last hit: "a-b-c"
  // splits into "a-b" and "c", but "a-b-" is left as it is.
  if (p == std::string::npos || p == 0 || p + sub.size() == s.size()) return;
  tail = s.substr(p + sub.size());
  s.erase(p);
}

std::string ReverseString(std::string_view s) {
  // By characters, so that a text kept as UTF-8 stays UTF-8.
  QList<uint> chars = StoredToQString(s).toUcs4();
  std::reverse(chars.begin(), chars.end());
  return QStringToStored(QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size()));
}

std::string RepeatChar(size_t count, char c) { return std::string(count, c); }

// A negative count has to be caught before the cast, which would turn it into a huge size.
std::string SpaceString(long long n) { return n <= 0 ? std::string() : std::string(size_t(n), ' '); }

void RemoveLineBreaks(std::string& s, std::string_view replacement) {
  TrimCharSet(s, kLineEnds, true, true);
  std::string r;
  r.reserve(s.size());
  // A CR LF pair gives one replacement, because the CR is exchanged and the LF dropped: "a\r\nb"
  // with a blank becomes "a b".
  for (char c : s) {
    if (c == '\r')
      r += replacement;
    else if (c != '\n')
      r += c;
  }
  s.swap(r);
}

std::string CapitalizeFirst(std::string_view s) {
  std::string r = LowerCaseAscii(s);
  if (!r.empty()) r[0] = UpCaseAscii(r[0]);
  return r;
}

void EnsureHttpPrefix(std::string& address) {
  // An address that already names its scheme (any case, https too) is kept.
  if (address.empty() || FindIgnoreCase(address, "http://") != std::string::npos ||
      FindIgnoreCase(address, "https://") != std::string::npos)
    return;
  address.insert(0, "http://");
}

// An empty list and an empty first string both give an empty s, so a caller that must tell them
// apart tests the list beforehand. Each call moves all remaining strings forward by one.
void PopFirstString(std::vector<std::string>& list, std::string& s) {
  s.clear();
  try {
    if (list.empty()) return;
    s = std::move(list.front());
    list.erase(list.begin());
  } catch (const std::exception& e) {
    ShowExceptionError("Error getting list string", e);
  }
}

// Takes the line by value because CutFirstToken consumes it; what is left is the value. "name =
// John " gives the key "name" and the value " John": the trailing blank went when the token was
// cut, the leading one stays.
void SplitKeyValueLine(std::string line, std::string& key, std::string& value) {
  key.clear();
  value.clear();
  try {
    CutFirstToken(line, '=', key);
    TrimCharSet(key, MakeCharSet(" "), true, true);
    value = std::move(line);
  } catch (const std::exception& e) {
    ShowExceptionError("Error getting list token", e);
  }
}

// With an empty list the line is empty, and so are key and value.
void PopKeyValueLine(std::vector<std::string>& list, std::string& key, std::string& value) {
  std::string line;
  PopFirstString(list, line);
  SplitKeyValueLine(std::move(line), key, value);
}

void TLineQueue::PopKeyValue(std::string& key, std::string& value) { SplitKeyValueLine(Pop(), key, value); }

// ---- Replacing and searching ----------------------------------------------

int ReplaceAllEx(std::string& s, std::string_view find, std::string_view replacement, unsigned flags) {
  // Besides having no sensible meaning, an empty find would leave the read position where it was
  // and the loop would not advance.
  if (find.empty()) return 0;
  const bool caseSensitive = flags & rfCaseSensitive;
  std::string r;
  int count = 0;
  size_t from = 0;
  for (;;) {
    // The search runs over the old text and the result grows apart from it, so a replacement is
    // never searched itself. Four blanks with "two to one" therefore become two, not one;
    // ReplaceUntilNone repeats the call for that reason.
    const size_t p = Find(s, find, caseSensitive, from);
    if (p == std::string::npos) break;
    r.append(s, from, p - from);
    r += replacement;
    from = p + find.size();
    ++count;
  }
  // Without a hit s is left untouched and the copy is saved.
  if (count == 0) return 0;
  r.append(s, from, std::string::npos);
  s.swap(r);
  return count;
}

// Passing no flags means that case is ignored: "<br>" also replaces "<BR>".
int ReplaceAll(std::string& s, std::string_view find, std::string_view replacement) {
  return ReplaceAllEx(s, find, replacement, 0);
}

void ReplaceFirst(std::string& s, std::string_view find, std::string_view replacement) {
  const size_t p = FindIgnoreCase(s, find);
  if (p != std::string::npos) s.replace(p, find.size(), replacement);
}

bool FindWholeWord(std::string_view word, std::string_view text, const TCharSet& delimiters) {
  // The neighbours are always taken from the whole text, so that a word is
  // never found inside a longer one ("ab" is not a word of "abab").
  try {
    if (word.empty()) return false;
    size_t from = 0;
    for (;;) {
      const size_t p = text.find(word, from);
      if (p == std::string_view::npos) return false;
      const size_t end = p + word.size();
      const bool startOk = p == 0 || InCharSet(delimiters, text[p - 1]);
      const bool endOk = end == text.size() || InCharSet(delimiters, text[end]);
      if (startOk && endOk) return true;
      // Goes on by one character, not by the word's length, since hits can overlap. For "x x" in
      // "ax x x" with the blank as delimiter, the hit at 1 fails on the "a" before it, and the one
      // at 3, which starts inside it, is right.
      from = p + 1;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error searching for word \"" + std::string(word) + "\" in text:\r\n" +
                           std::string(text),
                       e);
    return false;
  }
}

// A single "<" or ">" is enough, and so is the start of a numeric reference; a named one such as
// "&amp;" does not count.
bool ContainsHtmlMarkup(std::string_view s) {
  return s.find("&#") != std::string_view::npos || s.find_first_of("<>") != std::string_view::npos;
}

bool TrimmedEqual(std::string_view a, std::string_view b) {
  static const TCharSet ends = MakeCharSet("\n\r !(),./?[\\]|");
  std::string ta(a), tb(b);
  TrimCharSet(ta, ends, true, true);
  TrimCharSet(tb, ends, true, true);
  // Two texts of nothing but punctuation both trim to empty and must not count as equal. Case
  // still matters here.
  return !ta.empty() && ta == tb;
}

namespace {
// The replacement must not contain find, or the loop never ends. The callers here pass a
// replacement one character shorter than find, so each hit shortens the text.
void ReplaceUntilNone(std::string& s, const std::string& find, const std::string& replacement) {
  while (ReplaceAllEx(s, find, replacement, rfCaseSensitive) > 0) {
  }
}

// Joins doubled signs and takes away the blanks around them, so that spacing does not decide a
// comparison: "a  /  b" becomes "a/b". The blank is in the list itself, which shrinks runs of
// blanks between words.
void NormalizeTitleChars(std::string& s) {
  static const char kTitleChars[] = {'/', '\\', '|', ' ', '\r', '\n', ',', '(', ')', '['};
  for (char c : kTitleChars) {
    const std::string one(1, c);
    ReplaceUntilNone(s, one + one, one);
    ReplaceUntilNone(s, " " + one, one);
    ReplaceUntilNone(s, one + " ", one);
  }
}
}  // namespace

bool TextMatchesAlternatives(std::string_view answer, std::string_view expected) {
  std::string a(answer), e(expected);
  NormalizeTitleChars(a);
  NormalizeTitleChars(e);
  // The whole texts are compared first, because an answer may contain a separator itself: "and/or"
  // would match neither "and" nor "or".
  if (a == e) return true;
  static const TCharSet separators = MakeCharSet("/;\\|");
  std::string alternative;
  for (;;) {
    CutUntilDelimiter(e, separators, alternative);
    // CutUntilDelimiter gives an empty token only when the list is used up, so every alternative
    // has been tried by now.
    if (alternative.empty()) return false;
    if (TrimmedEqual(a, alternative)) return true;
  }
}

// ---- Shortening and titles -------------------------------------------------

std::string ShortenMiddle(std::string_view s, size_t n) {
  std::u16string w = AnsiToWide(s);
  if (w.size() <= n) return std::string(s);
  // The part cut out is longer than the excess by the three dots that replace it. With 50
  // characters and n = 20 it is 33, and 50 - 33 + 3 = 20. For n below 3 the whole text is replaced
  // by the dots.
  const size_t cut = w.size() - std::max<size_t>(n, 3) + 3;
  // The cut starts at the 1-based position (N - 3) div 3, and never before the text.
  const size_t at = n >= 6 ? (n - 3) / 3 - 1 : 0;
  w.replace(at, cut, u"...");
  return WideToAnsi(w);
}

namespace {
template <class Ch>
bool IsShortenDelimiter(Ch c) {
  return c == Ch(' ') || c == Ch('\n') || c == Ch('\r') || c == Ch('-') || c == Ch('|');
}

// Shortens at a word boundary and adds " ...", so the result may be four characters longer than n.
// "hello wonderful world" with n = 10 is first cut to "hello wond", then goes back past the blank
// and becomes "hello ...".
template <class Ch>
std::basic_string<Ch> ShortenText(std::basic_string_view<Ch> text, size_t n) {
  using Str = std::basic_string<Ch>;
  n = std::max<size_t>(n, 10);
  if (text.size() <= n) return Str(text);
  // Only the first n + 1000 characters are worked on, which keeps huge texts cheap. When more than
  // that was left out, the dots are needed even if trimming brings the piece down to n.
  const bool lost = text.size() > n + 1000;
  Str s(text.substr(0, n + 1000));
  auto isDelim = [](Ch c) { return IsShortenDelimiter(c); };
  TrimBy(s, isDelim, false, true);
  // Leading delimiters are dropped only when the text is still too long without its trailing ones.
  if (s.size() > n) TrimBy(s, isDelim, true, false);
  if (s.size() <= n && !lost) return s;
  if (s.size() > n) s.erase(n);
  // Goes back over the broken word, then over the delimiters before it, but never below half of n.
  // A single long word is therefore cut in its middle: with n = 10 its first five letters remain.
  size_t i = s.size();
  while (i > n / 2 && !isDelim(s[i - 1])) --i;
  while (i > n / 2 && isDelim(s[i - 1])) --i;
  s.erase(i);
  for (char c : std::string_view(" ...")) s += Ch(c);
  return s;
}
}  // namespace

std::u16string ShortenString(std::u16string_view s, size_t n) {
  try {
    return ShortenText<char16_t>(s, n);
  } catch (const std::exception&) {
    ShowError("Error at ShortenString");
    return std::u16string(s);
  }
}

void ShortenAnsiString(std::string& s, size_t n) {
  // Uses the same lower limit of 10 as ShortenText; a text within it skips the conversion to
  // UTF-16 and back.
  if (s.size() <= std::max<size_t>(n, 10)) return;  // not longer in characters either
  s = WideToAnsi(ShortenString(AnsiToWide(s), n));
}

// Shortening comes first, so the later steps handle a short text only, and a line break can still
// serve as the place to cut. The blanks that replace breaks may stand beside others, which the
// last step joins.
void MakeTitleLine(std::string& s) {
  ShortenAnsiString(s, 90);
  RemoveLineBreaks(s, " ");
  ReplaceUntilNone(s, "  ", " ");
}

void MakeTitleLineWide(std::u16string_view s, std::u16string& title) {
  std::u16string t = ShortenString(s, 90);
  // Trimming must come before the loop, or a line break at the end would turn into dots. The text
  // was copied by now, so s may even be a view into title.
  TrimBy(t, [](char16_t c) { return c == u' ' || c == u'\r' || c == u'\n'; }, true, true);
  title.clear();
  for (char16_t c : t) {
    if (c == u'\n')
      title += u".. ";
    else if (c != u'\r')
      title += c;
  }
}

// ---- Tagged blocks and HTML -------------------------------------------------

bool CutTagBlocks(std::string& s, std::string& removed, std::string_view openTag,
                  std::string_view closeTag, std::string_view replacement, bool repeat,
                  bool cutToEndWhenUnclosed) {
  // One pass: the text before the read position r of `in` is already in
  // `out`, so whole articles with thousands of tags cost no more than a copy.
  removed.clear();
  if (openTag.empty()) return false;
  // s is empty or unspecified from here until the end, so the tags and the replacement must not be
  // views into it. The exits from the main loop by break all lead to the lines after it, which put
  // the unread rest back, so a cancelled run still leaves a complete text.
  const std::string in = std::move(s);
  std::string out;
  out.reserve(in.size());
  size_t r = 0;
  size_t guarded = 0;  // out before this never forms a tag again (replacements)
  bool result = false;
  // Whole articles get a box of their own (never the main one) with Cancel.
  std::unique_ptr<TProgressBox> box;
  if (in.size() > 100000) {
    box = std::make_unique<TProgressBox>(false);
    box->Start("Processing tags", int64_t(in.size()));
  }
  auto startsWithAt = [&](std::string_view text, size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() && SameTextAscii(text.substr(at, prefix.size()), prefix);
  };
  for (;;) {
    // An opening tag may be joined by the last cut: its start at the end of
    // out, its rest at r.
    size_t joined = 0;
    // With "<x>" and "</x>", the text "<<x>a</x>x>b</x>" leaves "<" in out and "x>" next to read,
    // which together form a tag. The longest start is tried first, at least one character must
    // come from the unread text, and characters before guarded are not used.
    for (size_t k = std::min(openTag.size() - 1, out.size() - guarded); k > 0 && !joined; --k)
      if (SameTextAscii(std::string_view(out).substr(out.size() - k), openTag.substr(0, k)) &&
          startsWithAt(in, r, openTag.substr(k)))
        joined = k;
    size_t open;  // in `in`, where the tag (or its rest) begins
    if (joined) {
      open = r;
    } else {
      open = FindIgnoreCase(in, openTag, r);
      if (box && open != std::string::npos) {
        // The 1-based place of the tag in the text as cut so far. The box is updated, and Cancel
        // asked for, only when this number divides by 33.
        const size_t position = out.size() + (open - r) + 1;
        if (position % 33 == 0) {
          box->ShowDone(int64_t(position));
          if (box->Break()) break;
        }
      }
      if (open == std::string::npos) break;
    }
    const size_t tagRest = joined ? openTag.size() - joined : openTag.size();
    // Starts after the opening tag, so that the closing tag is never found inside it. An empty
    // closeTag is not found and makes the block count as unclosed.
    const size_t close = FindIgnoreCase(in, closeTag, open + tagRest);
    size_t end;
    if (close == std::string::npos) {
      // Nothing has been moved yet, not even the start of a joined tag in out, so leaving here
      // keeps the unclosed block as it was.
      if (!cutToEndWhenUnclosed) break;
      end = in.size();
    } else {
      end = close + closeTag.size();
    }
    if (joined) {
      // The start of a joined tag was already copied to out as ordinary text; it is taken back and
      // put before its rest, so that removed holds the block in full.
      removed.append(out, out.size() - joined, joined);
      out.resize(out.size() - joined);
    } else {
      out.append(in, r, open - r);
    }
    removed.append(in, open, end - open);
    r = end;
    const size_t cut = out.size();
    out += replacement;
    if (!replacement.empty()) guarded = out.size();
    if (out.empty() && r == in.size()) {
      s.clear();
      return true;
    }
    // Blanks left doubled at the cut shrink to one.
    auto at = [&](size_t pos) -> char {
      if (pos < out.size()) return out[pos];
      pos = r + (pos - out.size());
      return pos < in.size() ? in[pos] : '\0';
    };
    for (;;) {
      // Tries the pairs that begin from one before the cut to one after it. For "a <x>b</x> c" out
      // is "a " and " c" follows, so the pair at 1 is found, one blank goes and "a c" results.
      // Each round removes one character, so the loop ends.
      size_t q = cut > 0 ? cut - 1 : 0;
      while (q <= cut + 1 && !(at(q) == ' ' && at(q + 1) == ' ')) ++q;
      if (q > cut + 1) break;
      if (q < out.size())
        out.erase(q, 1);
      else
        ++r;  // both blanks are the same: drop the first one still to read
    }
    // Dropping a blank may have made out shorter than guarded, and the unsigned subtraction at the
    // top of the loop needs guarded to be no larger than out.size().
    guarded = std::min(guarded, out.size());
    result = true;
    if (!repeat) break;
  }
  out.append(in, r, std::string::npos);
  s = std::move(out);
  return result;
}

// Removes every closed block, tags included; an opening tag without its closing one stays, with
// all that follows it.
bool RemoveTagBlocks(std::string& s, std::string_view openTag, std::string_view closeTag) {
  std::string removed;
  return CutTagBlocks(s, removed, openTag, closeTag, "", true, false);
}

bool RemoveReferenceBlocks(std::string& s) {
  return RemoveTagBlocks(s, "<KelvandorReference>", "</KelvandorReference>");
}

void ExtractImgSrcTag(std::string_view html, std::string& tag) {
  tag.clear();
  std::string h;
  // Line breaks go first, so that a tag written over several lines can be split at blanks alone.
  for (char c : html)
    if (c != '\r' && c != '\n') h += c;
  const size_t img = FindIgnoreCase(h, "<img");
  if (img == std::string::npos) return;
  const size_t start = img + 4;
  const size_t close = h.find('>', start);
  // Holds the attributes only; for a tag that is never closed they run to the end of the text.
  std::string rest = h.substr(start, close == std::string::npos ? std::string::npos : close - start);
  std::string token;
  while (!rest.empty()) {
    CutFirstToken(rest, ' ', token);
    // The attribute name must begin the token. From <IMG alt=x src="a.png"> the second token fits,
    // and the result is a new tag with that attribute alone.
    if (FindIgnoreCase(token, "SRC=") == 0) {
      tag = "<img " + token + ">";
      return;
    }
  }
}

void ExtractMailAddress(std::string_view text, std::string& address) {
  address.clear();
  std::string t(text);
  auto takeUntil = [&](char close) {
    size_t e = t.find(close);
    // Without the closing sign the address ends at the next blank, and without a blank it is the
    // whole rest.
    if (e == std::string::npos) e = t.find(' ');
    address = t.substr(0, e);
  };
  const size_t mailto = FindIgnoreCase(t, "[MAILTO:");
  if (mailto != std::string::npos) {
    t.erase(0, mailto + 8);
    takeUntil(']');
  }
  // Searched in what is left after a mailto mark, if there was one, and an address found here
  // replaces the earlier one. Unlike that mark, it must match in case.
  const size_t reply = t.find("Reply-To: <");
  if (reply != std::string::npos) {
    t.erase(0, reply + 11);
    takeUntil('>');
  }
  if (address.size() > 80) address.clear();
}

namespace {
// Named character references: the markup names and the Latin-1 names.
const std::unordered_map<std::string_view, char32_t>& NamedEntities() {
  // Built once, on first use. The keys are views of string literals, which live as long as the
  // program. Names differ by case, as "dagger" and "Dagger" do.
  static const std::unordered_map<std::string_view, char32_t> map = [] {
    std::unordered_map<std::string_view, char32_t> m = {
        {"amp", '&'},       {"lt", '<'},         {"gt", '>'},         {"quot", '"'},
        {"apos", '\''},     {"euro", 0x20AC},    {"ndash", 0x2013},   {"mdash", 0x2014},
        {"lsquo", 0x2018},  {"rsquo", 0x2019},   {"ldquo", 0x201C},   {"rdquo", 0x201D},
        {"bull", 0x2022},   {"hellip", 0x2026},  {"trade", 0x2122},   {"sbquo", 0x201A},
        {"bdquo", 0x201E},  {"dagger", 0x2020},  {"Dagger", 0x2021},  {"permil", 0x2030},
        {"lsaquo", 0x2039}, {"rsaquo", 0x203A},  {"OElig", 0x152},    {"oelig", 0x153},
        {"Scaron", 0x160},  {"scaron", 0x161},   {"Yuml", 0x178},     {"fnof", 0x192},
        {"circ", 0x2C6},    {"tilde", 0x2DC},    {"Zcaron", 0x17D},   {"zcaron", 0x17E},
    };
    // U+00A0..U+00FF in code order.
    static const char* const latin1[] = {
        "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
        "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
        "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
        "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
        "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
        "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
        "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
        "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
        "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
        "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
        "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
        "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
    // The index gives the code, so the order of the names must not change: "copy" is at index 9
    // and gets 0xA9.
    for (size_t i = 0; i < std::size(latin1); ++i) m.emplace(latin1[i], char32_t(0xA0 + i));
    return m;
  }();
  return map;
}

// Writes a code point above U+FFFF as a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
// gives 0xD83D and 0xDE00. ReadCodePoint refuses values too large for this.
void AppendCodePoint(std::u16string& w, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    w += char16_t(0xD800 + (cp >> 10));
    w += char16_t(0xDC00 + (cp & 0x3FF));
  } else {
    w += char16_t(cp);
  }
}

// The number of a numeric reference: decimal, or hexadecimal after "x".
bool ReadCodePoint(std::string_view digits, char32_t& cp) {
  int base = 10;
  if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
    base = 16;
    digits.remove_prefix(1);
  }
  // Eight digits, decimal or hexadecimal, always fit into 32 bits.
  if (digits.empty() || digits.size() > 8) return false;
  uint32_t v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
  // All digits must have been read, so "12a" is refused as a decimal number instead of being taken
  // as 12.
  if (ec != std::errc() || end != digits.data() + digits.size()) return false;
  if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  cp = v;
  return true;
}

}  // namespace

// cp is set only on success. Names are looked up exactly, case included.
bool CharacterReference(std::string_view body, char32_t& cp) {
  if (!body.empty() && body[0] == '#') return ReadCodePoint(body.substr(1), cp);
  const auto it = NamedEntities().find(body);
  if (it == NamedEntities().end()) return false;
  cp = it->second;
  return true;
}

namespace {

// Decodes "&#N;" references (and, with named, "&name;" ones) into a wide
// text. An unreadable reference stays as it is written; an unknown name is
// dropped; an "&" that begins no reference stays.
std::u16string DecodeEntities(std::string_view s, bool named) {
  const std::u16string in = AnsiToWide(s);
  std::u16string w;
  w.reserve(in.size());
  size_t from = 0;
  for (;;) {
    const size_t amp = in.find(u'&', from);
    if (amp == std::u16string::npos) break;
    w.append(in, from, amp - from);
    // A reference is at most 32 characters long: the search for its end
    // stops there, so that a text of many "&" is read once.
    const size_t semi = std::u16string_view(in).substr(0, amp + 34).find(u';', amp + 1);
    // Unless a reference is recognised, just the "&" is copied and reading goes on right behind
    // it. In "&&lt;" the second "&" therefore still starts a reference.
    size_t next = amp + 1;
    std::u16string piece = u"&";
    if (semi != std::u16string::npos) {
      const std::string body = WideToUtf8(std::u16string_view(in).substr(amp + 1, semi - amp - 1));
      char32_t cp = 0;
      auto isAlnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
      if (!body.empty() && body[0] == '#') {
        if (CharacterReference(body, cp)) {
          piece.clear();
          AppendCodePoint(piece, cp);
          next = semi + 1;
        }
      } else if (named && !body.empty() && std::isalpha(static_cast<unsigned char>(body[0])) &&
                 std::all_of(body.begin(), body.end(), isAlnum)) {
        piece.clear();
        if (CharacterReference(body, cp)) AppendCodePoint(piece, cp);
        next = semi + 1;
      }
    }
    w += piece;
    from = next;
  }
  w.append(in, from, std::u16string::npos);
  return w;
}
}  // namespace

// Named references are kept as written: "&#65;&amp;" becomes "A&amp;".
void DecodeNumericEntities(std::string_view s, bool asUtf8, std::string& result) {
  const std::u16string w = DecodeEntities(s, false);
  result = asUtf8 ? WideToUtf8(w) : WideToAnsi(w);
}

void HtmlToPlainText(std::string_view html, bool asUtf8, std::string& text) {
  TWaitCursor wait;  // restored when the conversion ends
  std::string s(html);
  // Both must be exchanged before the tags are removed, or the line breaks they stand for would be
  // lost. Other spellings, such as "<br/>", are removed as tags without a break.
  ReplaceAll(s, "<br>", "\r\n");
  ReplaceAll(s, "<p>", "\r\n");
  RemoveTagBlocks(s, "<", ">");
  // Each pass about halves a run of line breaks: four become two, then one. Longer runs keep more
  // than one, as eight end as two.
  for (int pass = 0; pass < 2; ++pass) ReplaceAll(s, "\r\n\r\n", "\r\n");
  // Numeric and named references in one pass, so that a decoded "&" never
  // starts a second reference.
  std::u16string w = DecodeEntities(s, true);
  TrimBy(w, [](char16_t c) { return c == u'\n' || c == u'\r' || c == u' '; }, true, true);
  text = asUtf8 ? WideToUtf8(w) : WideToAnsi(w);
}

void HtmlToAnsiText(std::string_view html, std::string& text) { HtmlToPlainText(html, false, text); }
void HtmlToUtf8Text(std::string_view html, std::string& text) { HtmlToPlainText(html, true, text); }

std::string HtmlEscape(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  // Each character is looked at once, so the "&" of a reference just written is not escaped again.
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      case '\'': out += attribute ? "&#39;" : "'"; break;
      default: out += c;
    }
  }
  return out;
}

void WideToHtmlEntities(std::u16string_view s, std::string& s8) {
  s8.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // ASCII is copied as it is, "<" and "&" included, so markup in the text stays markup. Use
    // HtmlEscape where it must not.
    if (c < 128) {
      s8 += char(c);
      continue;
    }
    // A surrogate pair is one character: one reference with its code point.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // For U+1F600 the pair 0xD83D, 0xDE00 gives 0x10000 + 0xF400 + 0x200, written as
      // "&#128512;". The index then moves past the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    s8 += "&#" + std::to_string(uint32_t(c)) + ";";
  }
}

void Utf8OrAnsiToWide(std::string_view s, std::u16string& w) {
  // Text that is not well-formed UTF-8 is read in the ANSI code page.
  w = AnsiToWide(s);
}

void AnsiToWideCodePage(std::string_view s, int codePage, std::u16string& w) {
  // Only the first 10000 bytes are converted; the rest of a longer text is not in the result.
  s = s.substr(0, std::min<size_t>(s.size(), 10000));
  QString q;
  switch (codePage) {
    case 65001:
      q = QString::fromUtf8(s.data(), qsizetype(s.size()));
      break;
    case 28591:
      q = QString::fromLatin1(s.data(), qsizetype(s.size()));
      break;
    case 1252:
    case 0:  // the ANSI code page
      q = QString::fromStdString(Cp1252ToUtf8(s));
      break;
    default: {
      std::string utf8;
      if (DecodeCodePage(s, codePage, utf8))
        q = QString::fromStdString(utf8);
      else  // a code page this system cannot convert reads as the ANSI one
        q = QString::fromStdString(Cp1252ToUtf8(s));
    }
  }
  // Composes letters with separate accents: "e" followed by U+0301 becomes the single character
  // U+00E9, so that equal-looking texts compare equal.
  w = q.normalized(QString::NormalizationForm_C).toStdU16String();
}

// ---- String lists -----------------------------------------------------------

void AddMissingStrings(const std::vector<std::string>& source, std::vector<std::string>& target) {
  for (const std::string& s : source) {
    if (s.empty()) continue;
    // Compares with the growing target, so a string that source holds twice, or in another case,
    // is added once, in the form that came first.
    if (std::none_of(target.begin(), target.end(), [&](const std::string& t) { return SameTextAscii(s, t); }))
      target.push_back(s);
  }
}

// Each listed entry removes at most the first match: "a" takes one string from {"a", "A"}, and
// only a second entry would take the other. The two lists must be different objects, because
// erasing would invalidate the iterators over listed.
void RemoveListedStrings(std::vector<std::string>& target, const std::vector<std::string>& listed) {
  for (auto l = listed.rbegin(); l != listed.rend(); ++l) {
    const auto it =
        std::find_if(target.begin(), target.end(), [&](const std::string& t) { return SameTextAscii(*l, t); });
    if (it != target.end()) target.erase(it);
  }
}

void UpperCaseStringList(std::vector<std::string>& list) {
  // Character by character: a capital the code page lacks (as for the micro
  // sign) leaves the letter as it is, and no letter becomes two (sharp s).
  for (std::string& s : list) {
    std::u16string w = AnsiToWide(s);
    for (char16_t& c : w) {
      char before, after;
      const char16_t up = QChar(c).toUpper().unicode();
      // A capital is taken when it has a Windows-1252 byte, or when the small letter had none
      // either, as with Cyrillic. A text that fits the code page thus still fits it afterwards.
      if (up != c && (AnsiFormOf(up, after) || !AnsiFormOf(c, before))) c = up;
    }
    s = WideToAnsi(w);
  }
}

}  // namespace kv
