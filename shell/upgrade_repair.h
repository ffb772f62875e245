#pragma once
// After an upgrade of an older collection structure, the collection repair
// completes the conversion. It runs again only while it helps: the loop ends
// when the collection no longer needs it, when the user cancelled a run, or
// when a run left the collection as it found it.
#include <cstdint>
#include <functional>

namespace kv {

// needed: the collection still waits for the repair; formatVersion: its
// record's format version (the repair runs in mode 1 below 13, else 0);
// repair: one run. Returns the number of runs.
int RunUpgradeRepairs(const std::function<bool()>& needed, const std::function<uint8_t()>& formatVersion,
                      const std::function<void(int mode)>& repair);

}  // namespace kv
