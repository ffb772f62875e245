#pragma once
// The main window's browsing commands as far as they need no window: the
// element number question of "Go to element no", and the first day of the
// outstanding browser.
#include <cstdint>

namespace kv {

class TDatabase;

// Asks for an element number in 1..the element count, preset with
// defaultElement; asks again after a text that is no number in range. 0
// when cancelled or when the element is deleted (reported).
int32_t AskElementNumber(TDatabase& db, int32_t defaultElement);

// Moves the collection's first workload day past the days without
// scheduled repetitions, never beyond today; the day it stops at.
int32_t AdvanceFirstWorkloadDay(TDatabase& db);

}  // namespace kv
