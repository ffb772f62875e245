#pragma once
// The files of a collection that hold records of one size each, by their
// paths within the collection folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct TRecordFileSize {
  std::string File;
  int64_t RecordSize;
};

// The element, tree and schedule files first (the collection object holds
// these open), then the queues, the repetition history, the retention
// records and the use statistics.
std::vector<TRecordFileSize> CollectionRecordFiles();
inline constexpr size_t HeldRecordFiles = 3;

}  // namespace kv
