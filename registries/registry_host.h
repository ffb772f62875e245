#pragma once
// What the category, tasklist, template and object registries need of the
// collection object and the main window beyond the open collection's view
// (collection/collection_view.h): the current category and tasklist, the
// references elements hold to them, the main window's boxes and the calls
// into library members. The fallbacks serve the collection object (Database)
// and do nothing without one.
#include <cstdint>
#include <string>

#include "collection/registry_services.h"
#include "foundation/seam.h"

namespace kv {

class IRegistryHost {
 public:
  virtual ~IRegistryHost() = default;

  // --- Categories, tasklists and templates of the open collection ---
  // The default category is named after the collection.
  virtual std::string CollectionName();
  // The folder holding the collection's registry, tasks and temp folders.
  virtual std::string CollectionFolder();
  virtual int32_t CurrentCategory();
  // A category became current; the cached record of the current category.
  virtual void SetCurrentCategory(int32_t position, const TCategoryRecord& record);
  // A category record was written: the cached records of the current
  // category and of the current tasklist's category follow it.
  virtual void CategoryWritten(int32_t position, const TCategoryRecord& record);
  virtual int32_t CurrentTasklist();
  virtual void SetCurrentTasklist(int32_t position);
  // True when the element lies in the subtree of root (or is root).
  virtual bool IsInBranch(int32_t element, int32_t root);
  // Every element's reference to the category (tasklist) is removed.
  virtual void RemoveCategoryReferences(int32_t category);
  virtual void RemoveTasklistReferences(int32_t tasklist);
  // The open current tasklist object is closed while its files move, and
  // opened again afterwards.
  virtual void ReleaseCurrentTasklist();
  virtual void ReopenCurrentTasklist();
  // The base path (no extension) of the files of the tasklist of that name
  // in the collection's tasks folder; throws when it would lie outside it.
  virtual std::string TasklistFileBase(const std::string& name);
  // The main window's category and task boxes.
  virtual void RefreshCategoryBox();
  virtual void RefreshTaskBox();
  // Calls the procedure of a library member with the address of a record of
  // eight 32-bit values (the element window's handles and geometry); the
  // library stays loaded until the next one is. False when it could not be
  // called (reported).
  virtual bool CallLibraryProcedure(const std::string& library, const std::string& procedure);
  // The eight values handed to a library procedure; zeros without a window.
  virtual void LibraryCallRecord(int32_t (&values)[8]) {
    for (int32_t& v : values) v = 0;
  }

  // Imposes the template on (or detaches it from) every element using it.
  virtual void ImposeOrDetachTemplate(int32_t templ, bool impose);
};

extern TSeam<IRegistryHost> RegistryHostSeam;

}  // namespace kv
