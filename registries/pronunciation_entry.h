#pragma once
// What the phonetic character picker and the "Add pronunciation" dialog
// decide: the characters offered, the word a new pronunciation starts from,
// and the pair added to the phonetic twin registries. Their commands are
// one table each; the dialogs are in registries/ui/pronunciation_dialogs.h.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kv {

// The ASCII characters that the phonetic font draws as phonetic symbols, in
// the picker's order.
inline constexpr std::array<char, 18> PhoneticChars = {'&', 'A', 'i', 'I', 'e', '0', 'O', 'U', 'u',
                                                       'V', '3', '@', 'N', 'R', 'S', 'Z', 'T', 'D'};

// The text before the first blank.
std::string FirstWord(const std::string& text);

// Adds the word and its transcription to the phonetic twin registries as a
// pair; with either empty nothing is added and "Empty name ignored" is
// shown. True when the pair was added.
bool AddPronunciationPair(const std::string& word, const std::string& transcription);

enum class TCharPickerCommand : uint8_t { Ok, Cancel };
enum class TPronunciationCommand : uint8_t { InsertChar, Ok, Cancel };

template <class TCommand>
struct TDialogCommandRow {
  TCommand Id;
  const char* Caption;  // with its "&" accelerator; empty for a glyph button
  const char* Hint;
};

std::span<const TDialogCommandRow<TCharPickerCommand>> CharPickerCommands();
std::span<const TDialogCommandRow<TPronunciationCommand>> PronunciationCommands();

}  // namespace kv
