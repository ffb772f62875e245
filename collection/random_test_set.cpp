/*
 * Draws from a list that shrinks as elements are removed, beside a starting count that does not
 * change.
 */
#include "collection/random_test_set.h"

#include "foundation/clock.h"

namespace kv {

std::unique_ptr<TRandomTestSet> RandomTestSet;

// start_ counts elements_, not the moved-from parameter, and relies on elements_ being declared
// first.
TRandomTestSet::TRandomTestSet(std::vector<int32_t> elements)
    : elements_(std::move(elements)), start_(static_cast<int32_t>(elements_.size())) {}

int32_t TRandomTestSet::RandomElement(int32_t avoid, bool remove) {
  if (elements_.empty()) return 0;
  size_t at = 0;
  for (int draw = 0; draw < 50; ++draw) {
    at = Random(static_cast<uint32_t>(elements_.size()));
    if (elements_[at] != avoid) break;
  }
  const int32_t element = elements_[at];
  if (remove) elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(at));
  return element;
}

}  // namespace kv
