#pragma once
// Which life of the system's file cache holds a file's writes. A process
// killed leaves every write that returned in that cache, and reading the
// files again shows them all, in the order the process made them; a power
// loss, a crash of the system or a disk pulled out before the cache reached
// it may keep a later write and lose an earlier one. An identity read from
// an open file when it is written, and read again from it later, is the
// same only while no such loss can lie between the two: the same start of
// the system (its boot id), the same mounting of the file system (a disk
// mounted again gets a new one) and the same file (a copy of it, beside it
// or over it, is another file or holds another's identity).
#include <cstdint>
#include <optional>

#include "platform/file_handle.h"

namespace kv {

// Kept as it is in a file: fixed size, no padding.
struct TFileCacheIdentity {
  char Boot[36] = {};  // the system's boot id, as its text
  uint32_t Reserved = 0;
  uint64_t Mount = 0;  // the mount id of the file's file system
  uint64_t Inode = 0;

  bool operator==(const TFileCacheIdentity&) const = default;
};
static_assert(sizeof(TFileCacheIdentity) == 56);

// The identity of the open file now; none where the system does not tell
// (no boot id to read, a kernel without mount ids).
std::optional<TFileCacheIdentity> FileCacheIdentityOf(const TFileHandle& file);

}  // namespace kv
