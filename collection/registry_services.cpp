#include "collection/registry_services.h"

#include <stdexcept>

#include "collection/database.h"

namespace kv {

bool CreatingRecoveryRegistries = false;
bool RegistriesSwapped = false;
bool SaveRegistryIndexes = true;

std::string GetStandardTemplateName(int kind) {
  static const char* const kNames[] = {"RTF Item",       "Classic", "Item Picture", "Occlusion", "RTF Article",
                                       "Task",           "Multiple Choice", "Sound", "Spelling", "Pronunciation",
                                       "Article",        "Article Picture", "Item"};
  if (kind < 1 || kind > 13) return {};
  return kNames[kind - 1];
}

namespace {

class TMissingRegistryFactory final : public IRegistryFactory {
 public:
  std::unique_ptr<IRegistry> CreateRegistry(TRegistryKind, const std::string&, const std::string&,
                                            IRegistry*) override {
    throw std::runtime_error("Cannot create registry: no registry module installed");
  }
  std::unique_ptr<ITwinRegistries> CreateTwinRegistries(const std::string&, const std::string&) override {
    throw std::runtime_error("Cannot create phonetic registry: no registry module installed");
  }
};

TMissingRegistryFactory missingFactory;

}  // namespace

TSeam<IRegistryFactory> RegistryFactorySeam(&missingFactory);

std::string IRegistryStorage::GetFilespacePath(int32_t slot, const std::string&, int) {
  throw std::runtime_error("Cannot get filespace path for slot #" + std::to_string(slot));
}

int32_t IRegistryStorage::AllocateSlot() { throw std::runtime_error("Cannot allocate a filespace slot"); }

void IRegistryStorage::MakeSlotFolder(int32_t slot) {
  throw std::runtime_error("Cannot make the folder of slot #" + std::to_string(slot));
}

std::string IRegistryStorage::GetSlotFileName(int32_t slot, int) {
  throw std::runtime_error("Cannot find the file of slot #" + std::to_string(slot));
}

std::string IRegistryStorage::OldMediaFolder() {
  if (Database == nullptr || !Database->CollectionIni) return {};
  return Database->CollectionIni->ReadString("Path", "KV7 AV", "");
}

namespace {
IRegistryStorage fallbackStorage;
}  // namespace

TSeam<IRegistryStorage> RegistryStorageSeam(&fallbackStorage);

}  // namespace kv
