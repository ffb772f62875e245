#pragma once
// The element number question of "Go to element no" and of the HTML link to
// an element by its number.
#include <cstdint>

namespace kv {

class TDatabase;

// Asks for an element number in 1..the element count, preset with
// defaultElement; asks again after a text that is no number in range. 0
// when cancelled or when the element is deleted (reported).
int32_t AskElementNumber(TDatabase& db, int32_t defaultElement);

}  // namespace kv
