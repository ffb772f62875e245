/*
 * Empties, fills or tidies one item's texts in place, in the caller's struct.
 */
#include "collection/item_texts.h"

#include "foundation/text_utils.h"

namespace kv {

void ClearItemTexts(TItemTexts& texts) { texts = TItemTexts{}; }

void SetItemTexts(TItemTexts& texts, const std::string& question, const std::string& answer) {
  texts.Question = question;
  texts.Answers[0] = answer;
  // Entries 1 to 6 keep earlier texts, which a later normalizing counts again unless cleared
  // first.
  texts.AnswerCount = 1;
}

void NormalizeItemTexts(TItemTexts& texts) {
  const TCharSet breaks = MakeCharSet("\r\n");
  TrimCharSet(texts.Question, breaks, true, true);
  for (auto& a : texts.Answers) TrimCharSet(a, breaks, true, true);
  uint8_t n = 0;
  for (size_t i = 0; i < texts.Answers.size(); ++i)
    if (!texts.Answers[i].empty()) {
      // n never passes i, so no unread answer is overwritten: with 0 and 2 filled, 2 moves to 1.
      if (i != n) texts.Answers[n] = texts.Answers[i];
      ++n;
    }
  texts.AnswerCount = n;
}

}  // namespace kv
