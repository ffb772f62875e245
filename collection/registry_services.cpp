#include "collection/registry_services.h"

#include <stdexcept>

#include "collection/database.h"
#include "foundation/errors.h"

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

int32_t IRegistryStorage::CopyToFilespace(const std::string& source, int32_t) {
  throw std::runtime_error("Cannot copy to filespace " + source);
}

void IRegistryStorage::AddEmptySlot(int32_t slot) {
  throw std::runtime_error("Cannot list slot #" + std::to_string(slot) + " as empty");
}

int32_t IRegistryStorage::LastSlot() {
  return Database != nullptr && Database->CollectionOpen ? Database->DataRecord.LastSlot : 0;
}

void IRegistryStorage::SetLastSlot(int32_t slot) {
  throw std::runtime_error("Cannot extend the filespace to slot #" + std::to_string(slot));
}

bool IRegistryStorage::VerifySlotAllocation(int32_t slot) { return slot > LastSlot(); }

void IRegistryStorage::TakeEmptySlot(int32_t slot) {
  throw std::runtime_error("Cannot take slot #" + std::to_string(slot) + " out of the empty slots");
}

std::string IRegistryStorage::SlotPathFromSlot(int32_t from, int32_t to) {
  throw std::runtime_error("Cannot find the path from slot #" + std::to_string(from) + " to slot #" +
                           std::to_string(to));
}

void IRegistryStorage::ReportRepairError(const std::string& text) {
  if (Database != nullptr) Database->ReportError(text);
  else ShowError(text);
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
