#pragma once
// One block of the repetition timeline or of a sleep log: the 12-byte record
// of a .tim file, the same in memory. Times are timeline values: the day
// number (1 January 2000 is day 1) plus the fraction of the day.
#include <cstddef>
#include <cstdint>

#include "foundation/codecs.h"

namespace kv {

#pragma pack(push, 1)
struct TTimelineBlock {
  float Start = -1;       // timeline value of the start
  float End = -1;         // may lie on a later day than the start
  uint8_t Awakening = 0;  // 0: ended by a forced awakening; 0xFF: naturally
  uint8_t Retirement = 0; // 0: began with a delayed retirement; 0xFF: naturally
  uint16_t Reserved = 0;  // 0 in new blocks, carried unchanged otherwise
};
#pragma pack(pop)
static_assert(sizeof(TTimelineBlock) == 12);
static_assert(offsetof(TTimelineBlock, End) == 4);
static_assert(offsetof(TTimelineBlock, Awakening) == 8);
static_assert(offsetof(TTimelineBlock, Retirement) == 9);
static_assert(offsetof(TTimelineBlock, Reserved) == 10);

// A mark byte that says the sleep began or ended naturally.
inline constexpr uint8_t NaturalMark = 0xFF;
// A moment this close to a block extends it (12 minutes).
inline constexpr double TimelineJoinDistance = 1.0 / 120;
// The first length of a block opened by a repetition (5 minutes).
inline constexpr double TimelineInitialLength = 1.0 / 288;
// Day numbers are 16-bit; a day holds at most this many blocks.
inline constexpr int32_t TimelineLastDay = 65535;
inline constexpr size_t TimelineMaxDayBlocks = 255;
// 1 January 2000 as a date-time.
inline constexpr TDateTime TimelineBaseDate = 36526;

// The day of a date (at least 1) and the date of a day.
int32_t TimelineDayOf(TDateTime date);
TDateTime TimelineDateOf(int32_t day);
// The day a timeline value belongs to.
inline int32_t DayOfValue(double value) { return static_cast<int32_t>(value); }
// The hour of the clock of a timeline value.
double HourOfValue(double value);

}  // namespace kv
