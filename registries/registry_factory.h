#pragma once
// The registries module's maker of registry objects for the collection.
#include "collection/registry_services.h"

namespace kv {

class TRegistryFactory final : public IRegistryFactory {
 public:
  std::unique_ptr<IRegistry> CreateRegistry(TRegistryKind kind, const std::string& collectionFolder,
                                            const std::string& stem, IRegistry* lexicon) override;
  std::unique_ptr<ITwinRegistries> CreateTwinRegistries(const std::string& programFolder,
                                                        const std::string& language) override;
};

// Installs the factory in RegistryFactorySeam (the shell calls it at start-up).
void InstallRegistryFactory();

}  // namespace kv
