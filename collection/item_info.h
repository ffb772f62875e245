#pragma once
// The element record of info/elinfo.dat: 47 bytes, element N is record N-1.
#include <cstdint>

#include "foundation/codecs.h"

namespace kv {

enum TElementType : uint8_t { etTopic = 0, etItem = 1, etTask = 2, etNeutral = 3 };
enum TElementStatus : uint8_t { esPending = 0, esMemorized = 1, esDismissed = 2, esDeleted = 3 };

inline constexpr int ItemInfoSize = 47;
inline constexpr uint8_t NoGrade = 6;

#pragma pack(push, 1)
struct TItemInfo {
  uint8_t ElementType;        // 0  TElementType
  uint8_t Status;             // 1  TElementStatus
  uint8_t FirstGrade;         // 2  NoGrade until the first repetition
  TReal48 Ordinal;            // 3
  int32_t Title;              // 9  text member; 0 none, -1 deleted
  int32_t ComponentPosition;  // 13 slot in compon.dat; -1 none
  uint16_t ComponentSize;     // 17
  int32_t NextScheduled;      // 19 chain of the day of the next repetition
  uint8_t Repetitions;        // 23
  uint8_t Lapses;             // 24
  uint16_t Interval;          // 25
  int16_t LastRepetition;     // 27 learning day
  uint16_t AFactor;           // 29 x 1000
  uint16_t UFactor;           // 31 x 1000
  int32_t HistoryHead;        // 33
  uint8_t Postpones;          // 37
  uint8_t ForgettingIndex;    // 38 0 = the collection's default
  int32_t Comment;            // 39 comment member
  int32_t Template;           // 43 template member
};
#pragma pack(pop)
static_assert(sizeof(TItemInfo) == ItemInfoSize);

}  // namespace kv
