#pragma once
// The progressive transcription of a text: the words are taken from the
// front of the remaining text a batch at a time, each replaced by its
// transcription, the separators between them kept.
#include <functional>
#include <string>

namespace kv {

// Separators are all characters except letters, the apostrophe, the hyphen,
// the underscore and the bytes from 127 up (the characters of UTF-8 beyond
// ASCII).
bool IsTranscriptionSeparator(char c);

// Moves up to maxWords words (with the separators before them) from the
// front of remaining to the end of output, each word through transcribe.
// "e.g." is one word, followed by ":". The number of words taken.
int TranscribeStep(std::string& remaining, std::string& output,
                   const std::function<std::string(const std::string&)>& transcribe, int maxWords = 25);

// What a middle click on a component does, by the settings: transcription
// on middle click wins when both switches are set.
enum class TMiddleClickAction : uint8_t { Nothing, Restore, Translate, Transliterate };
struct TMiddleClickSettings {
  bool TranslationOnMouseMove = false;
  bool PhoneticOnMouseMove = false;
  bool TranslationOnMiddleClick = false;
  bool PhoneticOnMiddleClick = false;
};
// A translated component is restored first; the action after that, if any,
// is the second value.
struct TMiddleClickPlan {
  bool Restore = false;
  TMiddleClickAction Then = TMiddleClickAction::Nothing;
};
TMiddleClickPlan PlanMiddleClick(bool translated, const TMiddleClickSettings& s);

}  // namespace kv
