#pragma once
// Text and HTML helpers. Texts are 8-bit strings in the ANSI code page
// (Windows-1252); wide texts are UTF-16 (std::u16string). Case conversions and
// comparisons concern the ASCII letters only unless a helper says otherwise.
// Nothing here keeps state.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// A set of 8-bit characters.
using TCharSet = std::bitset<256>;
TCharSet MakeCharSet(std::string_view chars);
inline bool InCharSet(const TCharSet& set, char c) { return set[static_cast<unsigned char>(c)]; }

// ASCII-only case helpers and a case-insensitive search (npos when absent).
char UpCaseAscii(char c);
std::string UpperCaseAscii(std::string_view s);
std::string LowerCaseAscii(std::string_view s);
bool SameTextAscii(std::string_view a, std::string_view b);
size_t FindIgnoreCase(std::string_view text, std::string_view sub, size_t from = 0);

// A whole number in decimal, as messages and stored texts write it.
inline std::string Num(int64_t n) { return std::to_string(n); }
// A count with its noun, plural but for one: "1 element", "3 elements".
inline std::string CountText(int64_t n, std::string_view noun) {
  return Num(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

// Wide forms of 8-bit texts in their stored form (platform/codepage.h): a
// text with characters that Windows-1252 lacks is kept as UTF-8, never
// folded into "?".
std::u16string AnsiToWide(std::string_view s);
std::string WideToAnsi(std::u16string_view w);
std::string WideToUtf8(std::u16string_view w);

// ---- Trimming, tokens and splitting ---------------------------------------
void TrimCharSet(std::string& s, const TCharSet& set, bool atStart, bool atEnd);
// A wide character is removed when its ANSI form occurs in chars (characters
// without an ANSI form are never removed).
void TrimWideChars(std::u16string& s, std::string_view chars, bool atStart, bool atEnd);
// Cuts the first token up to Delimiter off S; a leading 'quoted' part is a
// token of its own.
void CutFirstToken(std::string& s, char delimiter, std::string& token);
void CutUntilDelimiter(std::string& s, const TCharSet& set, std::string& token);
void SplitAtSubstring(std::string& s, std::string_view sub, bool caseSensitive, std::string& head);
void SplitAtLastSubstring(std::string& s, std::string_view sub, bool caseSensitive, std::string& tail);
std::string ReverseString(std::string_view s);
std::string RepeatChar(size_t count, char c);
std::string SpaceString(long long n);
void RemoveLineBreaks(std::string& s, std::string_view replacement);
std::string CapitalizeFirst(std::string_view s);
void EnsureHttpPrefix(std::string& address);
void PopFirstString(std::vector<std::string>& list, std::string& s);
void PopKeyValueLine(std::vector<std::string>& list, std::string& key, std::string& value);
// "key = value": the key before the first '=' without its blanks, the value
// after it as it is; a line without '=' is all key.
void SplitKeyValueLine(std::string line, std::string& key, std::string& value);

// ---- Replacing and searching ----------------------------------------------
// ReplaceAllEx is case-sensitive when flags has this bit.
inline constexpr unsigned rfCaseSensitive = 32;
int ReplaceAll(std::string& s, std::string_view find, std::string_view replacement);
int ReplaceAllEx(std::string& s, std::string_view find, std::string_view replacement, unsigned flags);
void ReplaceFirst(std::string& s, std::string_view find, std::string_view replacement);
bool FindWholeWord(std::string_view word, std::string_view text, const TCharSet& delimiters);
bool ContainsHtmlMarkup(std::string_view s);
bool TrimmedEqual(std::string_view a, std::string_view b);
bool TextMatchesAlternatives(std::string_view answer, std::string_view expected);

// ---- Shortening and titles -------------------------------------------------
std::string ShortenMiddle(std::string_view s, size_t n);
std::u16string ShortenString(std::u16string_view s, size_t n);
void ShortenAnsiString(std::string& s, size_t n);
void MakeTitleLine(std::string& s);
void MakeTitleLineWide(std::u16string_view s, std::u16string& title);

// ---- Tagged blocks and HTML -------------------------------------------------
bool CutTagBlocks(std::string& s, std::string& removed, std::string_view openTag,
                  std::string_view closeTag, std::string_view replacement, bool repeat,
                  bool cutToEndWhenUnclosed);
bool RemoveTagBlocks(std::string& s, std::string_view openTag, std::string_view closeTag);
bool RemoveReferenceBlocks(std::string& s);
void ExtractImgSrcTag(std::string_view html, std::string& tag);
void ExtractMailAddress(std::string_view text, std::string& address);
void HtmlToPlainText(std::string_view html, bool asUtf8, std::string& text);
void HtmlToAnsiText(std::string_view html, std::string& text);
void HtmlToUtf8Text(std::string_view html, std::string& text);
// Text put into HTML: "&", "<" and ">" (and in an attribute both quotes)
// as character references, so that the text shows as it is.
std::string HtmlEscape(std::string_view text, bool attribute);
void DecodeNumericEntities(std::string_view s, bool asUtf8, std::string& result);
// The character of a reference written "&" + body + ";": "#N", "#xH" or a
// name of the markup and Latin-1 sets; false when body names none.
bool CharacterReference(std::string_view body, char32_t& cp);
void WideToHtmlEntities(std::u16string_view s, std::string& s8);
void Utf8OrAnsiToWide(std::string_view s, std::u16string& w);
void AnsiToWideCodePage(std::string_view s, int codePage, std::u16string& w);

// ---- String lists -----------------------------------------------------------
void AddMissingStrings(const std::vector<std::string>& source, std::vector<std::string>& target);
void RemoveListedStrings(std::vector<std::string>& target, const std::vector<std::string>& listed);
// Upper-cases in the ANSI code page (accented letters too).
void UpperCaseStringList(std::vector<std::string>& list);

}  // namespace kv
