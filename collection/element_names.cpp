/*
 * Turns the codes of element types and statuses into names and back, names tri-states, picks tree
 * images, rescales A-Factors and builds the text of the outstanding counts. The name functions
 * share one bounded table lookup, and ConvertElementAFactor applies ConvertAFactor to a record.
 * Nothing is kept between calls.
 */
#include "collection/element_names.h"

#include <algorithm>
#include <cmath>

#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/rounding.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
// The value is unsigned, so the upper bound is the only check needed: with a count of 4, the value
// 4 already gives `otherwise`.
std::string NameAt(const char* const* names, int count, unsigned value, const std::string& otherwise) {
  return value < static_cast<unsigned>(count) ? names[value] : otherwise;
}
}  // namespace

std::string ElementTypeName(uint8_t type, const std::string& otherwise) {
  static const char* const names[] = {"Topic", "Item", "Task", "Neutral"};
  return NameAt(names, 4, type, otherwise);
}

std::string ElementStatusName(uint8_t status, const std::string& otherwise) {
  static const char* const names[] = {"Pending", "Memorized", "Dismissed", "Deleted"};
  return NameAt(names, 4, status, otherwise);
}

std::string TriStateName(uint8_t value, const std::string& otherwise) {
  static const char* const names[] = {"-", "False", "True"};
  return NameAt(names, 3, value, otherwise);
}

uint8_t StrToElementType(const std::string& text) {
  const std::string s = UpperCaseAscii(text);
  if (s == "ITEM") return etItem;
  if (s == "TOPIC") return etTopic;
  if (s == "TASK") return etTask;
  ReportBug("Wrong element type: " + text);
  return etItem;
}

uint8_t StrToElementStatus(const std::string& text) {
  const std::string s = UpperCaseAscii(text);
  if (s == "PENDING") return esPending;
  if (s == "MEMORIZED") return esMemorized;
  if (s == "DISMISSED") return esDismissed;
  if (s == "DELETED") return esDeleted;
  ReportBug("Wrong element status: " + text);
  return esDismissed;
}

int ElementStateIndex(uint8_t status, uint8_t type) {
  // Tested before the status, so a deleted task still gives 7.
  if (type == etTask) return 7;
  // Keeps the status inside the two four-entry tables it indexes.
  if (status > esDeleted) return 2;
  static const int items[] = {2, 1, 3, 2}, topics[] = {5, 4, 6, 2};
  if (type == etItem) return items[status];
  if (type == etTopic) return topics[status];
  return 2;
}

double ConvertAFactor(uint8_t oldType, uint8_t newType, double a) {
  const auto topicScale = [](uint8_t t) { return t == etTopic || t == etTask; };
  if (oldType == newType || (topicScale(oldType) && topicScale(newType))) return a;
  // Clamping first keeps the result within 1.3..6.5: 1.525 gives 0.475 / 0.95 * 5.2 + 1.3 = 3.9,
  // and 3.0 counts as 2.0.
  if (newType == etItem) return (std::clamp(a, 1.05, 2.0) - 1.05) / 0.95 * 5.2 + 1.3;
  if (topicScale(newType)) return (std::clamp(a, 1.3, 6.5) - 1.3) / 5.2 * 0.95 + 1.05;
  return a;
}

void ConvertElementAFactor(TItemInfo& info, uint8_t newType) {
  // The record holds thousandths: 1525 is read as 1.525, becomes 3.9 and is stored as 3900.
  const double converted = ConvertAFactor(info.ElementType, newType, info.AFactor / 1000.0);
  info.AFactor = static_cast<uint16_t>(RoundHalfEven(converted * 1000));
}

std::string GetOutstandingText(TDatabase& db) {
  const TGradingPreview& p = db.GradingPreview;
  std::string text = std::to_string(int64_t{db.OutstandingItems} + p.PreviewItemCorrection) + "+" +
                     std::to_string(int64_t{db.OutstandingTopics} + p.PreviewTopicCorrection);
  // A null queue counts as 0. One element with a correction of -1 makes 0, which hides the drill
  // part.
  const int64_t drill = (db.FinalDrillQueue ? db.FinalDrillQueue->Count() : 0) + int64_t{p.DrillCorrection};
  if (drill > 0) text += "+" + std::to_string(drill);
  return text;
}

}  // namespace kv
