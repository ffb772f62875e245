#pragma once
// Question and answers of one item as the question-and-answer import reads
// them: entry 0 of the answers is the answer, entries 1 to 6 the choices of a
// multiple-choice item.
#include <array>
#include <cstdint>
#include <string>

namespace kv {

struct TItemTexts {
  uint8_t AnswerCount = 0;
  std::string Question;
  std::array<std::string, 7> Answers;
};

void ClearItemTexts(TItemTexts& texts);
void SetItemTexts(TItemTexts& texts, const std::string& question, const std::string& answer);
// Trims line breaks from both ends of every text and moves the non-empty
// answers, in their order, to the front; AnswerCount becomes their number
// (the entries from that count on keep their old texts).
void NormalizeItemTexts(TItemTexts& texts);

}  // namespace kv
