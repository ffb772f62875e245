#include "collection/item_texts.h"

namespace kv {

void ClearItemTexts(TItemTexts& texts) { texts = TItemTexts{}; }

void SetItemTexts(TItemTexts& texts, const std::string& question, const std::string& answer) {
  texts.Question = question;
  texts.Answers[0] = answer;
  texts.AnswerCount = 1;
}

namespace {
void TrimLineBreaks(std::string& s) {
  const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
  size_t b = 0, e = s.size();
  while (b < e && isBreak(s[b])) ++b;
  while (e > b && isBreak(s[e - 1])) --e;
  s = s.substr(b, e - b);
}
}  // namespace

void NormalizeItemTexts(TItemTexts& texts) {
  TrimLineBreaks(texts.Question);
  for (std::string& a : texts.Answers) TrimLineBreaks(a);
  uint8_t count = 0;
  for (size_t i = 0; i < texts.Answers.size(); ++i) {
    if (texts.Answers[i].empty()) continue;
    if (i != count) texts.Answers[count] = texts.Answers[i];
    ++count;
  }
  texts.AnswerCount = count;
}

}  // namespace kv
