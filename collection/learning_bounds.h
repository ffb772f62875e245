#pragma once
// The bounds of an element's learning data: the repair holds every record
// to them, and learning data brought from outside (an import of the
// learning process, of elements with their learning data) passes them
// before it is stored, so that nothing stored is damage to the next repair.
// A value out of bounds is set to what the repair sets it to.
#include <cstdint>
#include <string>
#include <vector>

#include "collection/item_info.h"

namespace kv {

class TDatabase;

// The longest interval, and the last day a next repetition may fall on.
inline constexpr int32_t LongestInterval = 14600;

// Sets the learning data of element n's record within the bounds: lapses
// of items only, no last repetition after today (while the collection has
// memorized elements), intervals and next repetitions within
// LongestInterval, A-Factors and U-Factors in their ranges. One text per
// value set, as the repair reports it; none when all were within bounds.
std::vector<std::string> BoundLearningData(TDatabase& db, int32_t n, TItemInfo& r);
// The same for learning data of element n brought from outside, with one
// error that names the element and every value set.
void BoundImportedLearningData(TDatabase& db, int32_t n, TItemInfo& r);

}  // namespace kv
