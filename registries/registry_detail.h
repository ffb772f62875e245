#pragma once
// What the files of the registry object share: the record size, the bound
// on user chains and the marker of an unsaved name index.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "foundation/collection_access.h"
#include "foundation/stepwise_change.h"
#include "registries/registry.h"

namespace kv::registry_detail {

inline constexpr int32_t kRecordSize = sizeof(TRegistryMemberRecord);
inline constexpr int32_t kMaxUserLinks = 1500;  // longer chains are damaged (circular)
inline constexpr const char* kCrlf = "\r\n";

// Marks a name index written with changes not yet in its file.
inline constexpr const char* kUnsavedIndexExtension = ".unsaved";

// The sum of two use counts as stored. A negative count (only a damaged file
// holds one) adds nothing, and a sum beyond the top of the range stays there
// rather than wrapping to a negative count, which would release a member
// that is still used.
inline int32_t AddedUseCount(int32_t a, int32_t b) {
  const int64_t sum = int64_t{std::max(a, 0)} + std::max(b, 0);
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

// Writes count bytes of value fill at offset, a megabyte at a time.
void WriteFill(TRegistryFile& file, int64_t offset, int64_t count, char fill);

// Calls f(position, record) for every whole member record of an open member
// file, read in large chunks.
void ForEachRecordOf(const TRegistryFile& mem, const std::function<void(int32_t, const TRegistryMemberRecord&)>& f);

// The positions (each inside the open member file) with their member
// records, in the order given, read in runs in file order; throws on a
// failure.
std::vector<std::pair<int32_t, TRegistryMemberRecord>> ReadRecordsAt(const TRegistryFile& mem,
                                                                     const std::vector<int32_t>& positions);

}  // namespace kv::registry_detail
