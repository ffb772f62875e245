#pragma once
// Holds info/workload.dat open for a scope with the nesting rule.
#include "collection/database.h"

namespace kv {

class TWorkloadGuard {
 public:
  explicit TWorkloadGuard(TDatabase& db) : db_(db) { db_.OpenWorkloadFile(opened_); }
  ~TWorkloadGuard() { db_.CloseWorkloadFile(opened_); }
  TWorkloadGuard(const TWorkloadGuard&) = delete;
  TWorkloadGuard& operator=(const TWorkloadGuard&) = delete;

 private:
  TDatabase& db_;
  bool opened_ = false;
};

}  // namespace kv
