#pragma once
// The image of an element's state in the knowledge tree and the browser.
#include <cstdint>

namespace kv {

// Items: 1 memorized, 2 pending or deleted, 3 dismissed; topics: 4
// memorized, 5 pending, 6 dismissed, 2 deleted; tasks 7; other types 2.
int TreeStateImage(uint8_t status, uint8_t type);

}  // namespace kv
