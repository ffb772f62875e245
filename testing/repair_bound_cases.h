#pragma once
// The bounds the repair keeps an element's learning data within, as a table
// of cases that damage an element each just beyond a bound or just inside
// it: one repair must mend the first kind, with its line in the report, and
// leave the second as it was. The repair's own test and the program's test
// of File > Repair collection run such tables.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "collection/database.h"
#include "collection/repair_database.h"
#include "testing/scratch_collection.h"

namespace kv::testing {

// What the report says of element n.
using TReportLine = std::function<std::string(int32_t)>;

inline TReportLine AFactorLine(const char* value, const char* kind) {
  return [=](int32_t n) { return "Wrong A-Factor: " + std::string(value) + " at " + kind + " #" + std::to_string(n); };
}
inline TReportLine UFactorLine(TDatabase& db, const char* value) {
  return [value, &db](int32_t n) { return " Wrong U-Factor: " + std::string(value) + " at " + db.ElementCaption(n); };
}
inline TReportLine TooLongIntervalLine(int32_t interval) {
  return [=](int32_t n) {
    return "Too long interval of " + std::to_string(interval) + " days in item " + std::to_string(n);
  };
}
// Read before the repair: the day it names is the damaged one.
inline TReportLine DueTooLateLine(TDatabase& db) {
  return [&db](int32_t n) {
    const TItemInfo r = db.ReadItemInfo(n);
    return "Too long interval before next repetition on " + db.DayToString(r.LastRepetition + r.Interval) +
           " for item #" + std::to_string(n);
  };
}
inline TReportLine LastRepetitionInFutureLine() {
  return [](int32_t n) {
    return "Wrong last repetition date" + std::string(RepairNewLine) + "Item:  " + std::to_string(n);
  };
}

struct TLearningBoundCase {
  const char* Name;
  TElementType Type;
  int32_t Interval;  // memorized with it; 0: left pending
  std::function<void(TItemInfo&)> Damage;
  TReportLine Said;    // what the report says of the element; empty: nothing
  TReportLine Unsaid;  // what a bound moved by one would have said
  std::function<void(const TItemInfo&)> Mended;
};

// The cases' elements, made and damaged, and the lines expected of each.
struct TDamagedBounds {
  std::vector<int32_t> Elements;
  std::vector<std::string> Said, Unsaid;
};

inline TDamagedBounds DamageBounds(TDatabase& db, std::span<const TLearningBoundCase> cases) {
  TDamagedBounds damaged;
  for (const TLearningBoundCase& c : cases) damaged.Elements.push_back(AddPendingElement(db, c.Type));
  for (size_t i = 0; i < cases.size(); ++i) {
    const TLearningBoundCase& c = cases[i];
    const int32_t e = damaged.Elements[i];
    if (c.Interval > 0) EXPECT_TRUE(db.CommitElement(e, c.Interval, false)) << c.Name;
    TItemInfo r = db.ReadItemInfo(e);
    c.Damage(r);
    db.WriteItemInfo(e, r);
    damaged.Said.push_back(c.Said ? c.Said(e) : std::string());
    damaged.Unsaid.push_back(c.Unsaid ? c.Unsaid(e) : std::string());
  }
  return damaged;
}

// After the repair, with its report.
inline void ExpectBoundsMended(TDatabase& db, std::span<const TLearningBoundCase> cases, const TDamagedBounds& damaged,
                               const std::string& report) {
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Name);
    // A line ends where the next begins: #1 is not #12.
    if (!damaged.Said[i].empty()) {
      EXPECT_NE(report.find(damaged.Said[i] + "\r\n"), std::string::npos) << damaged.Said[i];
    }
    if (!damaged.Unsaid[i].empty()) {
      EXPECT_EQ(report.find(damaged.Unsaid[i] + "\r\n"), std::string::npos) << damaged.Unsaid[i];
    }
    cases[i].Mended(db.ReadItemInfo(damaged.Elements[i]));
  }
}

}  // namespace kv::testing
