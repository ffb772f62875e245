#pragma once
// Holds info/workload.dat open for a scope with the nesting rule.
#include "collection/database.h"
#include "collection/nested_open.h"

namespace kv {

using TWorkloadGuard = TNestedOpenGuard<TDatabase, &TDatabase::OpenWorkloadFile, &TDatabase::CloseWorkloadFile>;

}  // namespace kv
