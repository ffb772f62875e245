#pragma once
// Holds one of the collection's typed files open for a scope with the nesting
// rule: only the guard whose open call opened the file closes it.
#include "collection/database.h"
#include "collection/nested_open.h"

namespace kv {

using TElementInfoGuard =
    TNestedOpenGuard<TDatabase, &TDatabase::OpenElementInfoFile, &TDatabase::CloseElementInfoFile>;
using TContentsGuard = TNestedOpenGuard<TDatabase, &TDatabase::OpenContentsFile, &TDatabase::CloseContentsFile>;

}  // namespace kv
