#include "collection/registry_box_entries.h"

#include "collection/registry_services.h"
#include "foundation/errors.h"

namespace kv {

std::vector<TRegistryBoxEntry> RegistryBoxEntries(IRegistry* registry, int32_t currentPosition, int& current) {
  std::vector<TRegistryBoxEntry> entries;
  current = -1;
  if (!registry) return entries;
  try {
    for (int32_t position = 1; position <= registry->CountMemberRecords(); ++position) {
      if (registry->IsMemberDeleted(position)) continue;
      int32_t p = position;
      std::string name;
      registry->GetMemberName(p, name);
      if (position == currentPosition) current = static_cast<int>(entries.size());
      entries.push_back({name, position});
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error filling the list of " + registry->Name() + " members", e);
  }
  return entries;
}

}  // namespace kv
