#pragma once
// One element's repetition as the collection object and the algorithm pass it
// between them: the inputs filled from the element record, then the results.
#include <cstddef>
#include <cstdint>

#include "collection/item_info.h"

namespace kv {

#pragma pack(push, 1)
struct TRepetitionData {
  uint16_t Today = 0;
  uint8_t Grade = NoGrade;
  uint8_t FirstGrade = NoGrade;
  int32_t LastRepetition = 0;
  int32_t NextRepetition = 0;
  int32_t Interval = 0;
  int32_t UsedInterval = 0;
  int32_t SpacedInterval = 0;
  int32_t OptimumInterval = -1;
  int32_t NewInterval = 0;
  uint8_t Repetitions = 0;
  uint8_t NewRepetitions = 0;
  uint8_t Lapses = 0;
  uint8_t NewLapses = 0;
  uint8_t ForgettingIndex = 10;
  double Ordinal = 0;
  double AFactor = 0;
  double NewAFactor = 0;
  double UFactor = 0;
  double NewUFactor = 0;
  double RFactor = -1;
  double NewRFactor = -1;
  double OFactor = -1;
  double NewOFactor = -1;
  uint16_t Cases = 0;
  double EstimatedFI = -1;
  double ExpectedFI = -1;
  double NormalizedGrade = -1;
  double MinNormalizedGrade = 0;
  double MaxNormalizedGrade = 0;
  double RepetitionsCategory = 0;
  int32_t HistoryHead = 0;
};
#pragma pack(pop)

static_assert(sizeof(TRepetitionData) == 163);
static_assert(offsetof(TRepetitionData, NewInterval) == 28);
static_assert(offsetof(TRepetitionData, Ordinal) == 37);
static_assert(offsetof(TRepetitionData, Cases) == 109);
static_assert(offsetof(TRepetitionData, HistoryHead) == 159);

// The last step of a commit: the new values become the current ones and the
// repetition took place today.
inline void TakeNewRepetitionValues(TRepetitionData& d) {
  d.Repetitions = d.NewRepetitions;
  d.Lapses = d.NewLapses;
  d.Interval = d.NewInterval;
  d.AFactor = d.NewAFactor;
  d.UFactor = d.NewUFactor;
  d.LastRepetition = d.Today;
}

}  // namespace kv
