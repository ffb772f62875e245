#pragma once
// The main window's random learning and random tests (contents/random_tests.h)
// and the random order of today's repetitions.
#include <cstdint>
#include <string>

#include "contents/random_tests.h"

namespace kv {

class TDatabase;

// Today's and the overdue repetitions in a random order over today: asks in
// the rescheduling of the set; "Nothing to randomize" when none is due.
void RandomizeRepetitions(TDatabase& db);

}  // namespace kv
