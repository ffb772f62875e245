#pragma once
// The merge of learning data that an XML file brings for elements the
// collection already holds: whether to take it, and the repetitions to
// reconstruct between the collection's last repetition and the file's.
#include <cstdint>
#include <string>

#include "collection/item_info.h"

namespace kv {

class TDatabase;

// x / (x + k): how far x has come towards k.
double SaturationShare(double x, double k);

// The weighted advice of the special case of the update decision; with
// d, e the old and new last repetition, f, g the repetitions, h, l the
// lapses and b, c the intervals.
struct TUpdateAdvice {
  double Recency = 0, IntervalBoost = 0, Sequence = 0, Advice = 0;
};
TUpdateAdvice RepetitionUpdateAdvice(const TItemInfo& old, const TItemInfo& updated);

// The interval and U-Factor kept from shrinking and from growing past what
// the used interval supports.
void ProtectInterval(int32_t used, int32_t oldInterval, int32_t& interval, uint8_t forgettingIndex, uint8_t grade,
                     int32_t repetitions, double& u);

class TLearningMerge {
 public:
  explicit TLearningMerge(TDatabase& db) : db_(db) {}

  // Whether the file's record should replace the collection's.
  bool DecideRepetitionUpdate(int32_t element, const TItemInfo& old, TItemInfo& updated);
  // The repetitions between the two records recorded, the element
  // rescheduled; false when no history fits between them.
  bool ReconstructRepetitions(int32_t element, const TItemInfo& old, TItemInfo updated);
  bool AddFirstLearningData(int32_t element, TItemInfo updated);
  void AdjustDuplicatedRepetition(int32_t element, const TItemInfo& old, TItemInfo& updated);
  bool IntegrateRepetitionData(int32_t element, const TItemInfo& old, TItemInfo& updated);

  int32_t LearningUpdated = 0;

 private:
  std::string ChangeDescription(int32_t element, const TItemInfo& old, const TItemInfo& updated);
  // Appends a repetition; head is the element's chain head before and after.
  void Record(int32_t element, const TItemInfo& state, double u, uint8_t grade, int32_t day, int32_t interval,
              int32_t& head);
  TDatabase& db_;
};

}  // namespace kv
