#pragma once
// The record of one task in a tasklist's data file (tasks\<name>.dat): 57
// bytes, little-endian; task position p is record p-1. A deleted task keeps
// its record with the element and the description set to 0.
#include <cstdint>

namespace kv {

#pragma pack(push, 1)
struct TTaskRecord {
  int32_t Element;      // 0: deleted task
  int32_t Description;  // text member; the element is one of its users
  double DateAdded;     // date-time the task was added
  double Reserved;      // written as 0
  double Value;
  double Time;
  double Deadline;      // 0: none
  uint8_t DeadlineType; // 0..4
  double HalfTime;      // 0: none
};
#pragma pack(pop)
static_assert(sizeof(TTaskRecord) == 57);

}  // namespace kv
