#pragma once
// Searching texts as the find dialogs do: forward or backward from a
// selection, with or without case, whole words or anywhere. Case is folded
// by the upper-case map of Windows-1252 (accented letters too), so that a
// search finds "ÉTÉ" for "été".
#include <cstdint>
#include <string_view>

#include "foundation/text_utils.h"

namespace kv {

// The options of a search, as the find dialog hands them over.
using TSearchOptions = uint16_t;
inline constexpr TSearchOptions soDown = 1u << 0;        // forward
inline constexpr TSearchOptions soMatchCase = 1u << 5;
inline constexpr TSearchOptions soWholeWord = 1u << 11;

// The characters that end a word: codes 0-38, 40-44, 46, 47, 58-64, 91-94,
// 96 and 123-126. Apostrophe, hyphen, digits, letters, underscore, 127 and
// every code from 128 belong to words.
extern const TCharSet WordDelimiters;

// The upper-case form of a Windows-1252 character (a letter without a
// capital in the code page, as the sharp s, stays as it is).
unsigned char AnsiUpperChar(unsigned char c);

// Where the pattern occurs in the buffer, or -1. Forward searches start at
// selStart + selLength; backward ones at selStart - the pattern's length and
// go towards the start. With soWholeWord a forward search never matches at
// its starting position itself: the word there is skipped first. An empty
// buffer or pattern finds nothing.
long SearchBuffer(std::string_view buffer, long selStart, long selLength, TSearchOptions options,
                  std::string_view pattern);
// The same over the UTF-16 text of an edit control; characters outside
// Windows-1252 are folded by their Unicode capital and belong to words.
long SearchBuffer(std::u16string_view buffer, long selStart, long selLength, TSearchOptions options,
                  std::u16string_view pattern);

// Non-zero when the pattern occurs in the text (a whole word at the text's
// start counts), 0 when it does not. Searches from the start (soDown) or from
// the end.
long SearchString(std::string_view text, std::string_view pattern, TSearchOptions options);

}  // namespace kv
