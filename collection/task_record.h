#pragma once
// The record of one task in a tasklist's data file (tasks\<name>.dat): 57
// bytes, little-endian; task position p is record p-1. A deleted task keeps
// its record with the element and the description set to 0.
#include <cstddef>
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
static_assert(sizeof(TTaskRecord) == 57, "tasks\\<name>.dat holds 57-byte records");
static_assert(offsetof(TTaskRecord, Description) == 4);
static_assert(offsetof(TTaskRecord, DateAdded) == 8);
static_assert(offsetof(TTaskRecord, Reserved) == 16);
static_assert(offsetof(TTaskRecord, Value) == 24);
static_assert(offsetof(TTaskRecord, Time) == 32);
static_assert(offsetof(TTaskRecord, Deadline) == 40);
static_assert(offsetof(TTaskRecord, DeadlineType) == 48);
static_assert(offsetof(TTaskRecord, HalfTime) == 49);

}  // namespace kv
