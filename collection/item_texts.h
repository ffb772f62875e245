#pragma once
// The question and answers of one item, as the question-and-answer import
// reads them and item creation takes them.
#include <array>
#include <cstdint>
#include <string>

namespace kv {

struct TItemTexts {
  uint8_t AnswerCount = 0;  // answers that hold text after normalising
  std::string Question;
  // Entry 0 is the answer, entries 1 to 6 the choices of a multiple-choice item.
  std::array<std::string, 7> Answers;
};

void ClearItemTexts(TItemTexts& texts);
void SetItemTexts(TItemTexts& texts, const std::string& question, const std::string& answer);
// Strips line breaks from both ends of every text and moves the answers that
// hold text, in their order, to the front. Entries from AnswerCount on keep
// their old texts.
void NormalizeItemTexts(TItemTexts& texts);

}  // namespace kv
