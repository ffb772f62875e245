#pragma once
// One record of the repetition history (info\RepHist.dat): one repetition of
// an element, as the learning process hands it on and the file keeps it. The
// records of an element form a chain, newest first, whose head is the
// element record's HistoryHead.
#include <cstdint>
#include <vector>

namespace kv {

#pragma pack(push, 1)
struct TRepetitionRecord {
  int32_t Element;  // 0 = free record
  uint8_t Repetition;
  uint8_t Lapses;
  uint16_t Interval;  // 0 = unknown
  int16_t Date;       // learning day
  uint8_t Grade;      // 0-5; 6 unknown; 255 topic review
  uint16_t AFactor;   // x 1000
  int32_t Next;       // older record of the chain (1-based), 0 ends it
  int8_t ForgettingIndex;
  uint16_t UFactor;   // x 1000
};
#pragma pack(pop)
static_assert(sizeof(TRepetitionRecord) == 20);

// Oldest first; the Next fields mean nothing in memory.
using TElementHistory = std::vector<TRepetitionRecord>;

inline constexpr int MaxHistoryChain = 500;
inline constexpr uint8_t GradeUnknown = 6;
inline constexpr uint8_t GradeNone = 255;

}  // namespace kv
