/*
 * Answers what the registries ask about the open collection and the main window by passing each
 * question on to global state: the collection object, the current category and tasklist, and the
 * shell seam. Calls that act on elements or on the tasklist object go through OpenCollection, so
 * without an open collection they do nothing or answer false. The methods are virtual, and the one
 * plain object defined at the end is what the seam starts with.
 */
#include "registries/registry_host.h"

#include <QLibrary>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "collection/database.h"
#include "collection/element_state.h"
#include "collection/element_links.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"
#include "platform/paths.h"

namespace kv {

namespace {
// The collection object when one is open.
TDatabase* OpenCollection() { return Database != nullptr && Database->CollectionOpen ? Database : nullptr; }
}  // namespace

// The collection being opened names its registries' defaults before it
// counts as open.
std::string IRegistryHost::CollectionName() { return Database ? Database->CollectionName : std::string(); }

std::string IRegistryHost::CollectionFolder() { return Database ? Database->CollectionPath : std::string(); }

// The kv:: is needed: inside the class the bare name would find this method instead of the global.
int32_t IRegistryHost::CurrentCategory() { return kv::CurrentCategory; }

void IRegistryHost::SetCurrentCategory(int32_t position, const TCategoryRecord& record) {
  kv::CurrentCategory = position;
  CurrentCategoryRecord = record;
}

// The two tests are independent: when category 3 is both the current one and the tasklist's,
// writing it replaces both cached records.
void IRegistryHost::CategoryWritten(int32_t position, const TCategoryRecord& record) {
  if (position == kv::CurrentCategory) CurrentCategoryRecord = record;
  if (position == TasklistCategory) TasklistCategoryRecord = record;
}

int32_t IRegistryHost::CurrentTasklist() { return kv::CurrentTasklist; }

void IRegistryHost::SetCurrentTasklist(int32_t position) { kv::CurrentTasklist = position; }

// The element itself counts as in its branch before the collection is looked at, so equal numbers
// give true even with none open.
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
    // Releasing resets only the object and assigns no position here, so the global still tells
    // which tasklist to open again.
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
    // The record lives in this call's stack frame, so the procedure may use its address only while
    // it runs.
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

namespace {
IRegistryHost defaultHost;
}  // namespace

// Defined after defaultHost, so it is destroyed before the object it points to.
TSeam<IRegistryHost> RegistryHostSeam(&defaultHost);

}  // namespace kv
