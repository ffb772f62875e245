#pragma once
// An operation of the process menu run over every element of a browser.
#include "collection/branch_operations.h"

namespace kv {

class TBrowser;
class TDatabase;

// With full access only: the operation's parameter asked (unless
// askParameter is false: the caller set it), the run confirmed (statistics
// run unasked), the operation run over the browser's set in its order, then
// the grid refreshed and the knowledge tree rebuilt.
void ProcessBrowserElements(TBrowser& browser, TDatabase& db, TBranchOperation operation, bool askParameter = true);

}  // namespace kv
