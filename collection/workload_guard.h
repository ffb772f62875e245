#pragma once
// Holds info/workload.dat open for a scope with the nesting rule.
#include "collection/database.h"
#include "collection/typed_file.h"

namespace kv {

using TWorkloadGuard = TNestedOpenGuard<TDatabase, &TDatabase::OpenWorkloadFile, &TDatabase::CloseWorkloadFile>;

}  // namespace kv
