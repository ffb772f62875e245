#pragma once
// The statistics of one registry's members and files: 92 unsigned 32-bit
// counters in this order. "Format" is the member's Format (for programs 1
// when verified, else 0); the text registry counts its RTF store as one
// primary file of format 1. A counter that would overflow fails the
// collection.
#include <cstdint>

namespace kv {

struct TRegistryStatistics {
  uint32_t Members[10];         // live members per format 0 to 9
  uint32_t TextLength;          // of all decoded texts
  uint32_t TextLengths[10];     // per format
  uint32_t PrimaryFiles[11];    // files in the primary filespace per format
  uint32_t SecondaryFiles[11];  // in the secondary filespace
  uint32_t LinkedFiles[11];     // outside files reached through link files
  uint32_t PrimaryBytes;        // total, then per format
  uint32_t PrimaryFormatBytes[11];
  uint32_t SecondaryBytes;
  uint32_t SecondaryFormatBytes[11];
  uint32_t LinkedBytes;
  uint32_t LinkedFormatBytes[11];
  uint32_t PrimaryFolderBytes;    // "_files" folders of HTML members (theirs and their links')
  uint32_t SecondaryFolderBytes;  // the same in the secondary filespace
};
static_assert(sizeof(TRegistryStatistics) == 92 * 4);

// Adds to a counter; std::overflow_error when it would pass 2^32 - 1.
void AddToCounter(uint32_t& counter, uint64_t amount);

}  // namespace kv
