#pragma once
// What the file layer writes while an operation runs, in order: each
// write's file name, where it falls and how many bytes, as the write
// watcher sees them (kill_points.h). The watcher is taken away again when
// the operation ends.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/kill_points.h"

namespace kv::testing {

struct TSeenWrite {
  std::string File;
  int64_t Offset;
  size_t Bytes;
};

inline std::vector<TSeenWrite> WritesOf(const std::function<void()>& operation) {
  static std::vector<TSeenWrite> seen;
  seen.clear();
  WatchWrites([](const std::filesystem::path& file, int64_t offset, size_t bytes) {
    seen.push_back({file.filename().string(), offset, bytes});
  });
  operation();
  WatchWrites(nullptr);
  return seen;
}

}  // namespace kv::testing
