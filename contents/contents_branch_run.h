#pragma once
// The knowledge-tree window's operations over its selected branch (the
// process menu) and the arrangement of a branch in folders.
#include <cstdint>

#include "collection/branch_operations.h"

namespace kv {

class TContents;
class TDatabase;

// The operation's parameter asked (where it has one), the run confirmed,
// then the operation run over the selected branch, the top node last. Only
// with full access.
void ProcessBranch(TContents& contents, TDatabase& db, TBranchOperation operation);
// The same with the parameters already in SubsetOperation.
void RunBranchOperation(TContents& contents, TDatabase& db, int32_t top, TBranchOperation operation);
// The selected branch in folders of a size the user gives; regroup keeps
// each branch whole.
void ArrangeFolders(TContents& contents, TDatabase& db, bool regroup);

}  // namespace kv
