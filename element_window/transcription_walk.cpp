/*
 * Transcribes a text in batches and decides what a middle click does. The caller keeps remaining
 * and output between calls of TranscribeStep, which continues where the last call stopped. The
 * click plan is computed from its arguments alone.
 */
#include "element_window/transcription_walk.h"

#include <cctype>

namespace kv {

bool IsTranscriptionSeparator(char c) {
  // isalpha is undefined for negative values, which a plain char may hold for UTF-8 bytes.
  const auto u = static_cast<unsigned char>(c);
  if (u >= 127) return false;
  return !(std::isalpha(u) || c == '\'' || c == '-' || c == '_');
}

int TranscribeStep(std::string& remaining, std::string& output,
                   const std::function<std::string(const std::string&)>& transcribe, int maxWords) {
  int words = 0;
  while (words < maxWords && !remaining.empty()) {
    size_t p = 0;
    while (p < remaining.size() && IsTranscriptionSeparator(remaining[p])) ++p;
    const std::string separators = remaining.substr(0, p);
    remaining.erase(0, p);
    std::string word;
    if (remaining.rfind("e.g.", 0) == 0) {
      remaining.erase(0, 4);
      // The colon becomes a separator of the next pass, so "e.g. cat" continues as ": cat". If the
      // batch ends here, it waits in remaining for the next call.
      remaining.insert(0, ":");
      word = "e.g.";
    } else {
      size_t e = 0;
      while (e < remaining.size() && !IsTranscriptionSeparator(remaining[e])) ++e;
      word = remaining.substr(0, e);
      remaining.erase(0, e);
    }
    // Empty only when the text ended in separators; they are still copied, but count as no word.
    if (!word.empty()) {
      word = transcribe(word);
      ++words;
    }
    output += separators + word;
  }
  return words;
}

TMiddleClickPlan PlanMiddleClick(bool translated, const TMiddleClickSettings& s) {
  using A = TMiddleClickAction;
  // Transcription on middle click clears translation on middle click.
  const bool translateOnClick = s.TranslationOnMiddleClick && !s.PhoneticOnMiddleClick;
  TMiddleClickPlan plan;
  if (translated) {
    plan.Restore = true;
    if (s.TranslationOnMouseMove && s.PhoneticOnMiddleClick) plan.Then = A::Transliterate;
    else if (s.PhoneticOnMouseMove && translateOnClick) plan.Then = A::Translate;
    return plan;
  }
  if (s.PhoneticOnMiddleClick) plan.Then = A::Transliterate;
  else if (translateOnClick) plan.Then = A::Translate;
  return plan;
}

}  // namespace kv
