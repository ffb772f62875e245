#pragma once
// The record of the .kno file: 790 bytes, little-endian, no header. Reserved
// ranges are carried through unchanged.
#include <cstdint>
#include <climits>
#include <string>

#include "foundation/codecs.h"

namespace kv {

inline constexpr uint8_t CurrentFormatVersion = 14;
inline constexpr int DataRecordSize = 790;
// Older formats are accepted from this many bytes on; the rest stays zero.
inline constexpr int MinimumOlderDataRecordSize = 150;
// Whether a .kno file can hold a collection record by its size and format
// version (the byte at offset 12): the current format is exactly
// DataRecordSize bytes, older ones from MinimumOlderDataRecordSize up to it.
// False for a file that cannot be read.
bool KnoFileCanHoldRecord(const std::string& path);
// The size of a .kno file whose record the opening would refuse as cut
// short (emptied, or a current format below DataRecordSize bytes); -1 for a
// file whose record is whole or that cannot be read.
int64_t CutKnoFileSize(const std::string& path);
// 1 January 1987: no collection was started before; an earlier first day
// is damage.
inline constexpr TDayNumber EarliestFirstDay = 2557;
// How the first day of a collection that has memorized elements stands.
enum class TFirstDayCheck : uint8_t {
  Plausible,
  BeforeAnyCollection,  // before EarliestFirstDay: the record is damaged
  AfterToday,           // today's learning day would be below 1
};
// Counters of running averages stop here.
inline constexpr uint16_t AverageCountLimit = 60000;

#pragma pack(push, 1)
struct TDataRecord {
  int32_t TotalElements;                      // 0
  int32_t MemorizedElements;                  // 4
  int32_t LastSlot;                           // 8
  uint8_t FormatVersion;                      // 12
  TReal48 ItemBurden;                         // 13
  TDayNumber FirstDay;                        // 19
  uint16_t FirstWorkloadDay;                  // 21
  uint8_t DefaultForgettingIndex;             // 23
  TReal48 MeasuredForgettingIndex;            // 24
  uint16_t MeasuredForgettingIndexCount;      // 30
  uint8_t Reserved32[6];                      // 32
  TReal48 AverageLastRepetition;              // 38
  TReal48 AverageForgettingIndex;             // 44
  TReal48 AverageRepetitions;                 // 50
  TReal48 AverageLapses;                      // 56
  TReal48 AverageInterval;                    // 62
  TReal48 AverageAFactor;                     // 68
  TReal48 AverageResponseTime;                // 74
  TReal48 Reserved80;                         // 80
  uint16_t ItemAFactorDistribution[20];       // 86
  uint16_t ItemIntervalDistribution[13];      // 126
  uint16_t LapsesDistribution[15];            // 152
  uint16_t ItemRepetitionsDistribution[20];   // 182
  uint8_t Reserved222[277];                   // 222
  double TotalTime;                           // 499
  int32_t RepetitionCount;                    // 507
  uint16_t ResponseTimeCount;                 // 511
  uint8_t Reserved513[95];                    // 513
  int32_t TotalItems;                         // 608
  int32_t MemorizedItems;                     // 612
  TReal48 TopicBurden;                        // 616
  uint8_t Reserved622[48];                    // 622
  uint16_t TopicAFactorDistribution[20];      // 670
  uint16_t TopicIntervalDistribution[13];     // 710
  uint16_t TopicRepetitionsDistribution[20];  // 736
  uint8_t Reserved776[14];                    // 776
};
#pragma pack(pop)
static_assert(sizeof(TDataRecord) == DataRecordSize);

// The record of a new collection whose first day is `firstDay`.
TDataRecord NewDataRecord(TDayNumber firstDay);

// A count of the record (elements, items, repetitions) changed by delta. A
// damaged count (reported at opening) stops at the limits of its type
// rather than overflowing. By value: the record's fields are unaligned.
inline int32_t ChangedCount(int32_t count, int32_t delta) {
  int32_t sum;
  if (__builtin_add_overflow(count, delta, &sum)) return delta > 0 ? INT32_MAX : INT32_MIN;
  return sum;
}

// Adds one to a running-average counter, stopping at AverageCountLimit.
inline uint16_t CountUpToLimit(uint16_t count) {
  return count < AverageCountLimit ? static_cast<uint16_t>(count + 1) : count;
}

}  // namespace kv
