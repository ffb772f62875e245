#include "shell/browsing_commands.h"

#include <algorithm>
#include <filesystem>

#include "collection/database.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/shell_services.h"

namespace kv {

namespace {
std::string Num(int64_t n) { return std::to_string(n); }

}  // namespace

int32_t AskElementNumber(TDatabase& db, int32_t defaultElement) {
  try {
    const int32_t count = db.GetElementCount();
    std::string text = Num(defaultElement);
    for (;;) {
      if (!MessageBoxSeam->InputQuery("Element number", "Input element [1.." + Num(count) + "]", text)) return 0;
      // Blanks, "#", "-", "." and letters around the number do not count.
      const int32_t n = StrToIntTrimmed(text);
      if (n < 1 || n > count) continue;
      if (db.IsDeleted(n)) {
        ShowInformation("Element #" + Num(n) + " has been deleted");
        return 0;
      }
      return n;
    }
  } catch (const std::exception&) {
    ShowError("Error processing element number");
    return 0;
  }
}

int32_t AdvanceFirstWorkloadDay(TDatabase& db) {
  const int32_t today = db.GetToday();
  int32_t day = db.DataRecord.FirstWorkloadDay;
  int32_t items = 0, topics = 0;
  while (day < today && db.GetWorkload(day, items, topics) <= 0) ++day;
  db.DataRecord.FirstWorkloadDay = static_cast<uint16_t>(std::clamp(day, 0, 65535));
  return day;
}

}  // namespace kv
