#include "registries/registry_host.h"

#include <filesystem>
#include <stdexcept>

#include "collection/database.h"
#include "collection/element_state.h"
#include "foundation/conversions.h"
#include "platform/paths.h"
#include "registries/safe_file_name.h"

namespace kv {

namespace {
// The collection object when one is open.
TDatabase* OpenCollection() { return Database != nullptr && Database->CollectionOpen ? Database : nullptr; }
}  // namespace

std::string IRegistryHost::ElementCaption(int32_t element) {
  if (TDatabase* db = OpenCollection()) return db->ElementCaption(element);
  return "Element #" + std::to_string(element);
}

std::string IRegistryHost::ElementTitle(int32_t element) {
  if (TDatabase* db = OpenCollection()) return db->GetTitleText(element);
  return ElementCaption(element);
}

bool IRegistryHost::IsElementDeleted(int32_t element) {
  if (element <= 0) return true;
  if (TDatabase* db = OpenCollection()) return element > db->GetElementCount() || db->IsDeleted(element);
  return false;
}

void IRegistryHost::AddToElementComment(int32_t element, const std::string& text) {
  if (TDatabase* db = OpenCollection()) db->AddComment(element, text);
}

IRegistry* IRegistryHost::GetRegistry(int kind) {
  TDatabase* db = OpenCollection();
  return db ? db->GetRegistry(kind) : nullptr;
}

std::string IRegistryHost::SubsetsFolder() {
  std::string folder;
  TDatabase* db = OpenCollection();
  if (db == nullptr || !db->GetSubsetsFolder(folder)) return {};
  return folder;
}

bool IRegistryHost::CollectionFont(bool answer, TFontRecord& font) {
  TDatabase* db = OpenCollection();
  if (!db) return false;
  FontToFontRecord(answer ? db->AnswerFont : db->QuestionFont, font);
  return true;
}

int32_t IRegistryHost::DefaultTextFontMember() {
  TDatabase* db = OpenCollection();
  return db ? db->TextFont : 0;
}

void IRegistryHost::ClearDefaultTextFontMember() {
  if (TDatabase* db = OpenCollection()) db->TextFont = 0;
}

void IRegistryHost::SetDefaultFont(const TFontRecord& font) {
  if (TDatabase* db = OpenCollection()) {
    TFont f;
    FontRecordToFont(f, font);
    db->SetDefaultFont(f, false);
  }
}

std::string IRegistryHost::CollectionName() {
  TDatabase* db = OpenCollection();
  return db ? db->CollectionName : std::string();
}

int32_t IRegistryHost::CurrentCategory() { return kv::CurrentCategory; }

void IRegistryHost::SetCurrentCategory(int32_t position, const TCategoryRecord&) { kv::CurrentCategory = position; }

int32_t IRegistryHost::CurrentTasklist() {
  TDatabase* db = Database;
  return db ? db->Settings.CurrentTasklist : 0;
}

void IRegistryHost::SetCurrentTasklist(int32_t position) {
  if (Database != nullptr) Database->Settings.CurrentTasklist = position;
}

bool IRegistryHost::IsInBranch(int32_t element, int32_t root) {
  if (element == root) return true;
  TDatabase* db = OpenCollection();
  return db != nullptr && element > 0 && db->IsDescendant(element, root);
}

std::string IRegistryHost::CollectionFolder() {
  TDatabase* db = OpenCollection();
  return db ? db->CollectionPath : std::string();
}

std::string IRegistryHost::TasklistFileBase(const std::string& name) {
  const std::string collection = CollectionFolder();
  if (collection.empty()) throw std::runtime_error("No collection is open");
  const std::filesystem::path folder = std::filesystem::path(collection) / "tasks";
  const std::filesystem::path base = folder / SafeFileName(name);
  if (!PathIsInside(folder, base.string() + ".dat"))
    throw std::runtime_error("The tasklist " + name + " would lie outside " + folder.string());
  return base.string();
}

void IRegistryExchange::WriteTranslationTextLine(std::ostream&, int32_t, bool, int32_t&, int) {
  throw std::runtime_error("Translation export is not available");
}
void IRegistryExchange::WriteTranslationWordLine(std::ostream&, int, int32_t, int32_t&, int) {
  throw std::runtime_error("Translation export is not available");
}

namespace {
IRegistryHost defaultHost;
IRegistryExchange defaultExchange;
}  // namespace

TSeam<IRegistryHost> RegistryHostSeam(&defaultHost);
TSeam<IRegistryExchange> RegistryExchangeSeam(&defaultExchange);

}  // namespace kv
