/*
 * Trims characters off both ends of a text and parses whole texts as numbers.
 */
#include "analysis/plan_texts.h"

#include "foundation/conversions.h"

namespace kv {

std::string TrimmedOf(std::string_view text, std::string_view set) {
  const size_t b = text.find_first_not_of(set);
  // A text made only of set characters gives an empty result.
  if (b == std::string_view::npos) return {};
  return std::string(text.substr(b, text.find_last_not_of(set) - b + 1));
}

bool ReadNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  int code = 0;
  ValDecimal(text, value, code);
  return code == 0;
}

}  // namespace kv
