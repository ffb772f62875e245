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

namespace {
// The open collection object, or a failure naming what was asked.
TDatabase& OpenCollection(const std::string& what) {
  if (Database == nullptr || !Database->CollectionOpen) throw std::runtime_error(what + ": no collection is open");
  return *Database;
}
}  // namespace

std::string IRegistryStorage::GetFilespacePath(int32_t slot, const std::string& extension, int mode) {
  if (mode < fmPrimary || mode > fmSecondary) throw std::invalid_argument("Unknown filespace mode");
  return OpenCollection("Cannot get filespace path for slot #" + std::to_string(slot))
      .GetFilespacePath(slot, extension, static_cast<TFilespaceMode>(mode));
}

int32_t IRegistryStorage::AllocateSlot() {
  const int32_t slot = OpenCollection("Cannot allocate a filespace slot").AllocateSlot(true);
  if (slot == 0) throw std::runtime_error("Cannot allocate a filespace slot");
  return slot;
}

void IRegistryStorage::MakeSlotFolder(int32_t slot) {
  OpenCollection("Cannot make the folder of slot #" + std::to_string(slot)).MakeSlotFolder(slot);
}

int32_t IRegistryStorage::CopyToFilespace(const std::string& source, int32_t slot) {
  return OpenCollection("Cannot copy to filespace " + source).CopyToFilespace(source, slot);
}

void IRegistryStorage::AddEmptySlot(int32_t slot) {
  OpenCollection("Cannot list slot #" + std::to_string(slot) + " as empty").AddEmptySlot(slot);
}

std::string IRegistryStorage::GetSlotFileName(int32_t slot, int mode) {
  if (mode < fmPrimary || mode > fmSecondary) throw std::invalid_argument("Unknown filespace mode");
  return OpenCollection("Cannot find the file of slot #" + std::to_string(slot))
      .GetSlotFileName(slot, static_cast<TFilespaceMode>(mode));
}

int32_t IRegistryStorage::LastSlot() { return OpenCollection("Cannot read the filespace size").DataRecord.LastSlot; }

void IRegistryStorage::SetLastSlot(int32_t slot) {
  TDatabase& db = OpenCollection("Cannot extend the filespace to slot #" + std::to_string(slot));
  db.DataRecord.LastSlot = slot;
  db.WriteKnoFile(false);
}

bool IRegistryStorage::VerifySlotAllocation(int32_t slot) {
  return OpenCollection("Cannot verify slot #" + std::to_string(slot)).VerifySlotAllocation(slot);
}

void IRegistryStorage::TakeEmptySlot(int32_t slot) {
  TDatabase& db = OpenCollection("Cannot take slot #" + std::to_string(slot) + " out of the empty slots");
  if (db.EmptySlots && db.EmptySlots->Contains(slot)) {
    db.EmptySlots->Remove(slot);
    db.EmptySlots->SaveIfAuto();
  }
}

bool IRegistryStorage::HasSecondaryFilespace() {
  return Database != nullptr && Database->CollectionOpen && !Database->SecondaryStoragePath.empty();
}

std::string IRegistryStorage::SlotPathFromSlot(int32_t from, int32_t to) { return kv::SlotPathFromSlot(from, to); }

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
