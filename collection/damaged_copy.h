#pragma once
// A damaged file copied aside before anything is written over it, so that
// the bytes the program could not use stay for the repair or the user: the
// copy is named after the file with "-damaged" (then "-damaged-2" and on)
// before its extension, synced, and never replaces an earlier copy. Opened
// again before the file was written, the copy made then is found and used.
#include <filesystem>

namespace kv {

// The copy's path; throws when no copy can be made (no copy is left then).
std::filesystem::path KeepDamagedCopy(const std::filesystem::path& file);

}  // namespace kv
