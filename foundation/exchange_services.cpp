/*
 * Holds the default import settings and the fallback behind ExchangeSeam. The fallback is defined
 * before the seam that takes its address, so it is constructed first.
 */
#include "foundation/exchange_services.h"

#include "foundation/errors.h"

namespace kv {

uint8_t QAQuestionComponent = 1;
uint8_t QAAnswerComponent = 2;
uint8_t QAChoiceCount = 0;
uint8_t QATemplateMode = 0;
uint8_t MCTTemplateMode = 0;
int32_t QATemplateSlot = 0;
int32_t MCTTemplateSlot = 0;

int32_t TNoExchange::DateTextToDay(const std::string& dateText, uint16_t&, int32_t, uint8_t) {
  // "0" means no date, so it gives 0 without an error.
  if (dateText != "0") ShowError("Cannot convert date: " + dateText);
  return 0;
}

void TNoExchange::ReadElementList(std::istream&, std::vector<std::string>& lines) {
  lines.clear();
  ShowError("Error reading element list");
}

namespace {
TNoExchange noExchange;
}  // namespace

TSeam<IExchangeServices> ExchangeSeam(&noExchange);

}  // namespace kv
