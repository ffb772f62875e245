#pragma once
// Globals of the repetition commit (collection settings of the learning
// process).
#include <cstdint>

namespace kv {

// Newly memorized items are not added to the final drill.
extern bool SkipDrill;
// The largest outstanding count of the day; every memorization adds 1.
extern int32_t MaxOutstanding;

}  // namespace kv
