#pragma once
// The main window's browsing commands as far as they need no window: the
// element number question of "Go to element no" (shared with the element
// window), and the first day of the outstanding browser.
#include <cstdint>

#include "element_window/element_number_box.h"

namespace kv {

class TDatabase;

// Moves the collection's first workload day past the days without
// scheduled repetitions, never beyond today; the day it stops at.
int32_t AdvanceFirstWorkloadDay(TDatabase& db);

}  // namespace kv
