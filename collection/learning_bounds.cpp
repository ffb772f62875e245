/*
 * Corrects out-of-range values of one learning record in place and collects a message for each
 * failed check. BoundLearningData runs its checks in a fixed order, so later ones see values that
 * earlier ones have already set: the last repetition and the interval are settled before their sum
 * is tested. BoundImportedLearningData sends a record through the same checks and joins the
 * messages into a single error.
 */
#include "collection/learning_bounds.h"

#include <cstdio>

#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
std::string Thousandths(uint32_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value / 1000.0);
  return text;
}
}  // namespace

std::vector<std::string> BoundLearningData(TDatabase& db, int32_t n, TItemInfo& r) {
  std::vector<std::string> faults;
  const std::string nl = "\r\n   ";
  if (r.Lapses != 0 && r.ElementType != etItem) {
    faults.push_back("Non-zero lapses in non-item element" + nl + "Element: " + Num(n) + nl + "Lapses: " + Num(r.Lapses));
    r.Lapses = 0;
  }
  const int32_t today = db.GetToday();
  if (db.DataRecord.MemorizedElements > 0 && r.LastRepetition > today) {
    faults.push_back("Wrong last repetition date" + nl + "Item:  " + Num(n) + nl + "Date:  " +
                     db.DayToString(r.LastRepetition) + nl + "Today: " + db.DayToString(today));
    r.LastRepetition = static_cast<int16_t>(today);
  }
  if (r.Interval > LongestInterval) {
    faults.push_back("Too long interval of " + Num(r.Interval) + " days in item " + Num(n));
    r.Interval = 10;
  }
  // Two values that pass alone can fail together: on day 100 an interval of 14550 would end on day
  // 14650, past 14600, so the count restarts from today with 10 days.
  if (r.LastRepetition + r.Interval > LongestInterval) {
    faults.push_back("Too long interval before next repetition on " + db.DayToString(r.LastRepetition + r.Interval) +
                     " for item #" + Num(n));
    r.LastRepetition = static_cast<int16_t>(today);
    r.Interval = 10;
  }
  // Factors are in thousandths. An item below the floor is lifted above it: 1150 becomes 1300,
  // while 1200 stays.
  if (r.ElementType == etItem && r.AFactor < 1200) {
    faults.push_back("Wrong A-Factor: " + Thousandths(r.AFactor) + " at Item #" + Num(n));
    r.AFactor = 1300;
  } else if (r.ElementType == etTopic && r.AFactor < 1010) {
    faults.push_back("Wrong A-Factor: " + Thousandths(r.AFactor) + " at Topic #" + Num(n));
    r.AFactor = 1010;
  }
  if (r.Status == esMemorized) {
    if (r.UFactor < 1000) {
      faults.push_back(" Wrong U-Factor: " + Thousandths(r.UFactor) + " at " + db.ElementCaption(n));
      r.UFactor = 1600;
    } else if (r.UFactor > 60000) {
      faults.push_back(" Wrong U-Factor: " + Thousandths(r.UFactor) + " at " + db.ElementCaption(n));
      r.UFactor = 60000;
    } else if (r.Repetitions == 1 && r.Interval <= 60 && r.Interval * 1000 != r.UFactor) {
      // After one repetition the factor must equal the interval in thousandths, so 7 days need
      // 7000; the 60-day limit keeps the product within 60000.
      faults.push_back(" Wrong U-Factor: " + Thousandths(r.UFactor) + " at " + db.ElementCaption(n));
      r.UFactor = static_cast<uint16_t>(r.Interval * 1000);
    }
  }
  return faults;
}

void BoundImportedLearningData(TDatabase& db, int32_t n, TItemInfo& r) {
  const std::vector<std::string> faults = BoundLearningData(db, n, r);
  if (faults.empty()) return;
  std::string text = "Imported learning data out of bounds, set as the repair sets it\r\n" + db.ElementCaption(n);
  for (const std::string& fault : faults) text += "\r\n" + fault;
  ShowError(text);
}

}  // namespace kv
