#pragma once
// A new optimization record holding the algorithm's start values, as a fresh
// collection gets it.
#include <cstring>
#include <memory>

#include "scheduling/optimization_record.h"

namespace kv::testing {

inline std::unique_ptr<TOptimizationRecord> NewOptimizationRecord() {
  auto r = std::make_unique<TOptimizationRecord>();
  std::memset(r.get(), 0, sizeof *r);
  CreateOptimizationRecord(*r);
  return r;
}

}  // namespace kv::testing
