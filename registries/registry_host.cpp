#include "registries/registry_host.h"

#include <QLibrary>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "collection/database.h"
#include "collection/element_state.h"
#include "foundation/conversions.h"
#include "collection/element_links.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"
#include "platform/paths.h"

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

// The collection being opened names its registries' defaults before it
// counts as open.
std::string IRegistryHost::CollectionName() { return Database ? Database->CollectionName : std::string(); }

std::string IRegistryHost::CollectionFolder() { return Database ? Database->CollectionPath : std::string(); }

int32_t IRegistryHost::CurrentCategory() { return kv::CurrentCategory; }

void IRegistryHost::SetCurrentCategory(int32_t position, const TCategoryRecord& record) {
  kv::CurrentCategory = position;
  CurrentCategoryRecord = record;
}

void IRegistryHost::CategoryWritten(int32_t position, const TCategoryRecord& record) {
  if (position == kv::CurrentCategory) CurrentCategoryRecord = record;
  if (position == TasklistCategory) TasklistCategoryRecord = record;
}

int32_t IRegistryHost::CurrentTasklist() { return kv::CurrentTasklist; }

void IRegistryHost::SetCurrentTasklist(int32_t position) { kv::CurrentTasklist = position; }

bool IRegistryHost::IsInBranch(int32_t element, int32_t root) {
  if (element == root) return true;
  TDatabase* db = OpenCollection();
  return db != nullptr && element > 0 && db->IsDescendant(element, root);
}

void IRegistryHost::RemoveCategoryReferences(int32_t category) {
  if (TDatabase* db = OpenCollection()) db->RemoveCategoryReferences(category);
}

void IRegistryHost::RemoveTasklistReferences(int32_t tasklist) {
  if (TDatabase* db = OpenCollection()) db->RemoveTasklistReferences(tasklist);
}

void IRegistryHost::ReleaseCurrentTasklist() {
  if (TDatabase* db = OpenCollection()) db->Tasklist.reset();
}

void IRegistryHost::ReopenCurrentTasklist() {
  if (TDatabase* db = OpenCollection()) {
    int32_t current = kv::CurrentTasklist;
    db->SetCurrentTasklist(current, false);
  }
}

std::string IRegistryHost::TasklistFileBase(const std::string& name) {
  const std::string collection = CollectionFolder();
  if (collection.empty()) throw std::runtime_error("No collection is open");
  return kv::TasklistFileBase(collection, name);
}

void IRegistryHost::RefreshCategoryBox() { ShellSeam->FillCategoryCombo(); }

void IRegistryHost::RefreshTaskBox() { ShellSeam->FillTasklistCombo(); }

bool IRegistryHost::CallLibraryProcedure(const std::string& library, const std::string& procedure) {
  static std::unique_ptr<QLibrary> loaded;
  try {
    // The previous library is freed when the next one is loaded.
    loaded.reset();
    auto lib = std::make_unique<QLibrary>(QString::fromStdString(FindExistingPath(library).string()));
    if (!lib->load()) throw std::runtime_error(lib->errorString().toStdString());
    using TProcedure = void (*)(int32_t*);
    auto call = reinterpret_cast<TProcedure>(lib->resolve(procedure.c_str()));
    if (call == nullptr) throw std::runtime_error("No procedure " + procedure);
    int32_t values[8];
    LibraryCallRecord(values);
    loaded = std::move(lib);
    call(values);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot run procedure " + procedure + " of " + library, e);
    return false;
  }
}

void IRegistryHost::ImposeOrDetachTemplate(int32_t templ, bool impose) {
  if (TDatabase* db = OpenCollection()) db->ImposeOrDetachTemplate(templ, impose);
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
