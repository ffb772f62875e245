/*
 * Turns repetition histories into expected counts per day and compares them with the day records
 * of a retention file. Count adds to its maps, so it can run over one history after another before
 * RetentionDaysAmiss gets a finished map and the records of the matching file. Days are 1-based
 * map keys, while the records sit at index day - 1.
 */
#include "collection/retention_counts.h"

#include <cstdio>

namespace kv {

namespace {
void CountGrade(TRetentionCounts& c, uint8_t grade) {
  if (grade < 3)
    ++c.Failed;
  else if (grade == 3)
    ++c.Grade3;
  else if (grade == 4)
    ++c.Grade4;
  else if (grade == 5)
    ++c.Grade5;
}
}  // namespace

void TExpectedRetention::Count(const TElementHistory& history) {
  for (const TRepetitionRecord& h : history) {
    if (h.Grade > 5) continue;  // ungraded records may be uncounted (silent)
    const bool fresh = h.Repetition == 1 && h.Lapses == 0;
    if (h.Date > 0) {
      if (fresh)
        ++Ret[h.Date].NewItems;
      else
        CountGrade(Ret[h.Date], h.Grade);
    }
    // A repetition on day 100 after an interval of 30 counts under day 70. An unknown interval, 0,
    // gives the same day back and is skipped, as is a result below 1.
    const int32_t previous = h.Date - h.Interval;
    if (previous != h.Date && previous > 0) CountGrade(Back[previous], h.Grade);
  }
}

std::vector<TRetentionRecord> ReadRetention(const std::filesystem::path& path) {
  std::vector<TRetentionRecord> records;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    TRetentionRecord r;
    while (std::fread(&r, sizeof r, 1, f) == 1) records.push_back(r);
    std::fclose(f);
  }
  return records;
}

TRetentionDaysAmiss RetentionDaysAmiss(const std::vector<TRetentionRecord>& actual,
                                       const std::map<int32_t, TRetentionCounts>& expected, bool exact) {
  TRetentionDaysAmiss days;
  auto bad = [&](int64_t want, uint16_t got) { return exact ? got != want : got < want; };
  for (const auto& [day, want] : expected) {
    // A day outside the file compares as all zeros, so with anything expected on it the day is
    // listed as disagreeing.
    TRetentionRecord got{};
    if (day >= 1 && day <= static_cast<int32_t>(actual.size())) got = actual[day - 1];
    if (bad(want.NewItems, got.NewItems) || bad(want.Grade5, got.Grade5) || bad(want.Grade4, got.Grade4) ||
        bad(want.Grade3, got.Grade3) || bad(want.Failed, got.Failed))
      days.Disagreeing.push_back(day);
  }
  if (!exact) return days;
  for (size_t i = 0; i < actual.size(); ++i) {
    const TRetentionRecord& r = actual[i];
    const bool counted = r.NewItems || r.Grade5 || r.Grade4 || r.Grade3 || r.Failed;
    if (counted && !expected.count(static_cast<int32_t>(i + 1))) days.Unexplained.push_back(static_cast<int32_t>(i + 1));
  }
  return days;
}

}  // namespace kv
