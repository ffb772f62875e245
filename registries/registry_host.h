#pragma once
// Services of the collection object, the element window and import/export
// that the registries call. The higher modules install their implementations;
// the fallbacks ask the open collection object, and serve a registry used on
// its own (tools, tests) without one.
#include <cstdint>
#include <ostream>
#include <string>

#include "collection/registry_services.h"
#include "foundation/font_record.h"
#include "foundation/seam.h"

namespace kv {

class IRegistryHost {
 public:
  virtual ~IRegistryHost() = default;
  // The element as messages name it ("Item #12: title").
  virtual std::string ElementCaption(int32_t element);
  virtual std::string ElementTitle(int32_t element);
  // Element 0 counts as deleted.
  virtual bool IsElementDeleted(int32_t element);
  // The open collection's registry of a kind; nullptr when it has none.
  virtual IRegistry* GetRegistry(int kind);
  // The shown element must be saved again (a member it named went away).
  virtual void MarkElementModified() {}
  // Appends a text to the element's comment.
  virtual void AddToElementComment(int32_t element, const std::string& text);
  // The collection's answer font (answer set) or default font; false when
  // there is none to give.
  virtual bool CollectionFont(bool answer, TFontRecord& font);
  // The element window reloads its components (a member changed format).
  virtual void SetReloadPending() {}
  // The shown element was changed by a registry operation (UM_SetModified).
  virtual void PostSetModified() {}

  // The collection's subsets folder (made when missing); "" when none.
  virtual std::string SubsetsFolder();
  // The main window opens an element browser on a subset file; false when
  // none was opened.
  virtual bool OpenElementBrowser(const std::string& subsetFile, const std::string& title) { return false; }

  // --- Fonts ---
  // The default text font member (setting "Text Font" of section
  // "Defaults"; 0 none) and the clearing of that setting; the collection's
  // default font set from the font dialog.
  virtual int32_t DefaultTextFontMember();
  virtual void ClearDefaultTextFontMember();
  virtual void SetDefaultFont(const TFontRecord& font);
  // The font dialog, starting at font; false when cancelled.
  virtual bool ChooseFont(TFontRecord& font) { return false; }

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

// The replace filter and the translation export's line writers of the
// import/export module.
class IRegistryExchange {
 public:
  virtual ~IRegistryExchange() = default;
  // Applies the loaded replace filter; true when the text changed. May cut a
  // tagged part out (cutText) and name its tag (tagName).
  virtual bool FilterString(std::string& text, int mode, std::string& cutText, std::string& tagName) {
    return false;
  }
  // One block of the translation export for a text/translation member.
  virtual void WriteTranslationTextLine(std::ostream& out, int32_t position, bool flag, int32_t& count, int mode);
  // One block for a lexicon or phonetic-word member.
  virtual void WriteTranslationWordLine(std::ostream& out, int kind, int32_t position, int32_t& count, int mode);
};

extern TSeam<IRegistryExchange> RegistryExchangeSeam;

}  // namespace kv
