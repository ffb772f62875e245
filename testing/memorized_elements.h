#pragma once
// Memorized elements whose last repetitions lie in the past, built as a
// learner would have left them: the scratch collection's clock moves forward
// between the memorizings, so every element is scheduled by the collection
// itself. Afterwards "today" lies the largest DaysAgo after the clock's time
// at the call.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "collection/database.h"
#include "collection/repetition_data.h"
#include "testing/scratch_collection.h"

namespace kv::testing {

struct TMemorizedSpec {
  TElementType Type = etItem;
  int32_t Interval = 1;
  int32_t DaysAgo = 0;  // of the last repetition
  int32_t Parent = 1;
};

// A new learning day as the program starts it: today moves and the
// outstanding counts are taken again.
inline void AdvanceDays(TScratchCollection& s, int32_t days) {
  s.Clock.AdvanceDays(days);
  s.Db.TodayCache = 0;
  s.Db.CountOutstanding(s.Db.OutstandingItems, s.Db.OutstandingTopics);
}

// The elements in the order of the specs.
inline std::vector<int32_t> MemorizeInThePast(TScratchCollection& s, const std::vector<TMemorizedSpec>& specs) {
  int32_t start = 0;
  for (const auto& spec : specs) start = std::max(start, spec.DaysAgo);
  std::vector<size_t> order(specs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return specs[a].DaysAgo > specs[b].DaysAgo; });
  std::vector<int32_t> elements(specs.size());
  int32_t ago = start;
  for (size_t i : order) {
    AdvanceDays(s, ago - specs[i].DaysAgo);
    ago = specs[i].DaysAgo;
    elements[i] = s.AddPendingElement(specs[i].Type, specs[i].Parent);
    s.Db.CommitElement(elements[i], specs[i].Interval, true);
  }
  AdvanceDays(s, ago);
  return elements;
}

// A learner's next day: today moves on and the element is graded.
inline void GradeNextDay(TScratchCollection& s, int32_t element, uint8_t grade) {
  s.Clock.AdvanceDays(1);
  s.Db.TodayCache = 0;
  TRepetitionData d;
  s.Db.ComputeRepetitionResults(element, grade, d, false);
  s.Db.CommitItemOptimizationData(element, d, false);
}

// The grades of an element's stored repetitions, oldest first.
inline std::vector<int> StoredGrades(TDatabase& db, int32_t element) {
  TElementHistory history;
  int32_t head = db.ReadItemInfo(element).HistoryHead;
  db.LoadElementHistory(element, history, head);
  std::vector<int> grades;
  for (const TRepetitionRecord& r : history) grades.push_back(r.Grade);
  return grades;
}

}  // namespace kv::testing
