#pragma once
// The day schedule: info/workload.dat holds one 8-byte record per learning
// day (day D is record D-1) with the day's counts and the head of the chain
// that links the elements due that day through their NextScheduled fields.
#include <cstdint>

namespace kv {

inline constexpr int WorkloadRecordSize = 8;

#pragma pack(push, 1)
struct TWorkloadRecord {
  uint16_t ScheduledItems;   // items due on the day
  uint16_t ScheduledTopics;  // all other elements due on the day
  int32_t FirstScheduled;    // head of the day's chain; 0 = none
};
#pragma pack(pop)
static_assert(sizeof(TWorkloadRecord) == WorkloadRecordSize);

// Corrections the element window sets while the shown element has been
// graded but not committed, so that displayed counts already show the
// repetition's effect. All zero outside that time.
struct TGradingPreview {
  int8_t PreviewItemCorrection = 0;   // outstanding items: 0 or -1
  int8_t PreviewTopicCorrection = 0;  // outstanding topics: 0 or -1
  int8_t MemorizedItemsCorrection = 0;  // memorized: +1 for a new element
  int8_t PendingCorrection = 0;         // pending: -1 for a new element
  uint8_t NewElements = 0;              // 1 for a new element
  // +1 when the pending grade puts the shown element into the final drill,
  // -1 when it takes it out.
  int8_t DrillCorrection = 0;
  double ItemBurdenChange = 0;
  double TopicBurdenChange = 0;
  double AverageLapsesChange = 0;
  uint8_t LapseFlag = 0;       // the grade is a failure
  uint8_t RepetitionFlag = 0;  // counted as one of today's repetitions
};

// The name of an element status in messages.
inline const char* StatusName(uint8_t status) {
  switch (status) {
    case 0:
      return "Pending";
    case 1:
      return "Memorized";
    case 2:
      return "Dismissed";
    case 3:
      return "Deleted";
    default:
      return "Unknown";
  }
}

// Kind filters of CollectOutstandingForDay.
inline bool KindAdmits(int kind, uint8_t elementType) {
  switch (kind) {
    case 0:
    case 3:
    case 4:
      return true;
    case 1:
    case 5:
      return elementType == 1;
    case 2:
      return elementType != 1;
    default:
      return false;
  }
}

}  // namespace kv
