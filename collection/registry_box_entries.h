#pragma once
// The boxes that offer registry members (the main window's tasklist and
// category boxes, the element parameters dialog's category and template
// boxes): the live members of the registry with their positions, in
// position order, and the index of the current one (-1 when it is not among
// them).
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class IRegistry;

struct TRegistryBoxEntry {
  std::string Name;
  int32_t Position = 0;
};
std::vector<TRegistryBoxEntry> RegistryBoxEntries(IRegistry* registry, int32_t currentPosition, int& current);

}  // namespace kv
