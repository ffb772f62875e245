#pragma once
// A queue's items in order, for comparing with an expected list.
#include <cstdint>
#include <vector>

#include "foundation/queue.h"

namespace kv::testing {

inline std::vector<int32_t> QueueValues(const TQueue& q) {
  std::vector<int32_t> v;
  for (int32_t i = 1; i <= q.Count(); ++i) v.push_back(q.GetItem(i));
  return v;
}

}  // namespace kv::testing
