#include "platform/scattered_runs.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace kv {

void ReadScatteredRuns(std::span<const int64_t> indices, uint32_t recordSize, void* records,
                       const TReadRecordRun& read) {
  // Records within this many bytes of a run's first share its read: reading
  // a few KB more is cheaper than a system call each.
  constexpr int64_t kRunBytes = 8192;
  std::vector<size_t> order(indices.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return indices[a] < indices[b]; });
  auto* bytes = static_cast<std::byte*>(records);
  std::vector<std::byte> run;
  for (size_t a = 0; a < order.size();) {
    const int64_t first = indices[order[a]];
    size_t b = a + 1;
    while (b < order.size() && (indices[order[b]] - first + 1) * recordSize <= kRunBytes) ++b;
    const int64_t count = indices[order[b - 1]] - first + 1;
    run.resize(static_cast<size_t>(count) * recordSize);
    read(first, count, run.data());
    for (size_t k = a; k < b; ++k)
      std::memcpy(bytes + order[k] * recordSize, run.data() + (indices[order[k]] - first) * recordSize, recordSize);
    a = b;
  }
}

}  // namespace kv
