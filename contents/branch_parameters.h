#pragma once
// The parameter an operation of the process menu asks before it runs over a
// branch or a browsed set.
#include <cstdint>

#include "collection/branch_operations.h"

namespace kv {

class TDatabase;

// Asks the operation's parameter (ordinal, range, blend subset and weight,
// A-Factor, forgetting index, title) and leaves it in SubsetOperation; an
// operation without one asks nothing. The title is prefilled with that of
// element titled (none for 0). False when the user cancels.
bool AskBranchParameters(TDatabase& db, int32_t titled, TBranchOperation operation);

}  // namespace kv
