#pragma once
// The daily record of info/Ret.dat and info/BackRet.dat (day N is record
// N - 1): what the retention counters and the collection checks read.
#include <cstdint>

namespace kv {

#pragma pack(push, 1)
struct TRetentionRecord {
  uint16_t NewItems = 0;  // Ret.dat only
  uint16_t Grade5 = 0;
  uint16_t Grade4 = 0;
  uint16_t Grade3 = 0;
  uint16_t Failed = 0;    // grades 0..2
  uint16_t Ungraded = 0;  // reviews of topics and tasks, forced repetitions
};
#pragma pack(pop)
static_assert(sizeof(TRetentionRecord) == 12);

inline constexpr const char* RetentionFileName = "Ret.dat";
inline constexpr const char* BackRetentionFileName = "BackRet.dat";

}  // namespace kv
