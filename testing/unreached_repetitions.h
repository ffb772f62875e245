#pragma once
// The records of the open collection's repetition history that hold a
// repetition (name an element) and that no live element's chain reaches:
// what the repair would take for a lost piece of a history and put back
// into it. A collection that a change left behind (stopped or cut off) and
// that its next opening set right holds none.
#include <cstdint>
#include <vector>

#include "collection/database.h"

namespace kv::testing {

inline std::vector<int64_t> UnreachedRepetitions(TDatabase& db) {
  TRepetitionHistory& history = db.RepetitionHistory();
  TRepHistGuard guard(history);
  const int64_t count = history.RecordCount();
  std::vector<bool> reached(static_cast<size_t>(count) + 1, false);
  for (int32_t e = 1; e <= db.GetElementCount(); ++e) {
    const TItemInfo r = db.ReadItemInfo(e);
    if (r.Status == esDeleted) continue;
    for (int64_t p = r.HistoryHead; p >= 1 && p <= count && !reached[static_cast<size_t>(p)];) {
      const TRepetitionRecord link = history.StoredRecord(p);
      if (link.Element != e) break;
      reached[static_cast<size_t>(p)] = true;
      p = link.Next;
    }
  }
  std::vector<int64_t> unreached;
  for (int64_t p = 1; p <= count; ++p)
    if (!reached[static_cast<size_t>(p)] && history.StoredRecord(p).Element != 0) unreached.push_back(p);
  return unreached;
}

}  // namespace kv::testing
