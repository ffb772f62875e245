#pragma once
// Mends the links between the two phonetic registries: every member is made
// a user of each twin member it names (by its users or its slot). Only
// missing user links are added; slots and members without an association
// stay as they are. Each added link is an error of the report "rectwin",
// each member without an association a warning.
#include <cstdint>

namespace kv {

class TProgressBox;
class TRegistry;
class TTwinRegistries;

// first: 1 from the source-word window, 2 from the transcription window.
void RecoverTwinRegistries(TTwinRegistries& twins, int first);
// One direction: registry's members checked among the users of their twins
// in twin; the progress counts from base. False when cancelled.
bool CheckTwinAssociations(TRegistry& registry, TRegistry& twin, int64_t base, TProgressBox& box);

}  // namespace kv
