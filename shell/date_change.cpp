/*
 * Decides from two moments, counted in days, whether opening a collection deserves a warning, and
 * builds the question text; DateChangeQuestion asks DateChangeWarningDue first, so both follow one
 * rule.
 */
#include "shell/date_change.h"

#include "foundation/day_numbers.h"
#include "foundation/rounding.h"

namespace kv {

namespace {
// Days without use, as the warning counts them.
int64_t DaysUnused(TDateTime openedAt, TDateTime lastUsedAt) { return RoundHalfEven(openedAt - lastUsedAt); }
}  // namespace

bool DateChangeWarningDue(TDateTime openedAt, TDateTime lastUsedAt) {
  // After 10.5 unused days the half rounds to the even 10 and nothing is due; 10.6 rounds to 11
  // and warns. A clock set back by 0.5 or less is tolerated.
  return lastUsedAt - 0.5 > openedAt || DaysUnused(openedAt, lastUsedAt) > 10;
}

std::string DateChangeQuestion(TDateTime openedAt, TDateTime lastUsedAt, const std::string& collectionName) {
  if (!DateChangeWarningDue(openedAt, lastUsedAt)) return {};
  std::string warning;
  if (openedAt < lastUsedAt)
    warning = "Warning! Date changed in the system!";
  else
    warning = "Warning! This collection has not been used for " +
              std::to_string(DaysUnused(openedAt, lastUsedAt)) + " days!" + "\r\n" + "Collection name: " +
              collectionName;
  const char* format = "ddd, mmm d, yyyy , hh:nn:ss";
  return warning + "\r\n" + "Current date: " + FormatDateTime(format, openedAt) + "\r\n" + "Last used: " +
         FormatDateTime(format, lastUsedAt) + "\r\n" + "Continue?";
}

}  // namespace kv
