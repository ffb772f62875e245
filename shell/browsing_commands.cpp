/*
 * Walks the stored first workload day forward, one day at a time, to the next day with work.
 */
#include "shell/browsing_commands.h"

#include <algorithm>
#include <filesystem>

#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"

namespace kv {

int32_t AdvanceFirstWorkloadDay(TDatabase& db) {
  const int32_t today = db.GetToday();
  int32_t day = db.DataRecord.FirstWorkloadDay;
  int32_t items = 0, topics = 0;
  while (day < today && db.GetWorkload(day, items, topics) <= 0) ++day;
  // Clamped to fit the 16-bit field; the caller gets the day unclamped.
  db.DataRecord.FirstWorkloadDay = static_cast<uint16_t>(std::clamp(day, 0, 65535));
  return day;
}

}  // namespace kv
