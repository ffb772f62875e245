#pragma once
// Fixed-size records at scattered indices read a run at a time: indices
// that lie within a few KB of a run's first share one read of the records
// from the first to the last of them, so that records in clusters cost a
// system call a cluster, not one a record. The indices come in any order
// (repeats allowed); the records land in that order.
#include <cstdint>
#include <functional>
#include <span>

namespace kv {

// Reads count records from index first into buffer; throws on a failure.
using TReadRecordRun = std::function<void(int64_t first, int64_t count, void* buffer)>;

// records holds indices.size() records of recordSize bytes.
void ReadScatteredRuns(std::span<const int64_t> indices, uint32_t recordSize, void* records,
                       const TReadRecordRun& read);

}  // namespace kv
