#pragma once
// The open collection, the registries' dialogs, the main window's boxes and
// the library calls for tests of the registries, installed for its
// lifetime: registries by kind as the test hands them in, a default font, a
// font dialog that answers from a queue, and a record of what the registries
// asked the collection and the windows to do.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "collection/collection_view.h"
#include "foundation/font_record.h"
#include "foundation/seam.h"
#include "foundation/shell_services.h"
#include "registries/library_calls.h"
#include "registries/registry_dialogs.h"

namespace kv::testing {

class TTestRegistryHost final : public ICollectionView, public IRegistryDialogs, public ILibraryCalls {
 public:
  TTestRegistryHost() = default;
  TTestRegistryHost(const TTestRegistryHost&) = delete;
  TTestRegistryHost& operator=(const TTestRegistryHost&) = delete;

  IRegistry* GetRegistry(int kind) override { return Registries.count(kind) ? Registries[kind] : nullptr; }
  std::string ElementTitle(int32_t element) override { return "Title " + std::to_string(element); }
  std::string SubsetsFolder() override { return Subsets; }
  bool CollectionFont(bool, TFontRecord& font) override {
    font = DefaultFont;
    return true;
  }
  int32_t DefaultTextFontMember() override { return TextFontMember; }
  void ClearDefaultTextFontMember() override { TextFontMember = 0; }
  void SetDefaultFont(const TFontRecord& font) override { DefaultFont = font; }

  bool OpenElementBrowser(const std::string& file, const std::string& caption) override {
    Log.push_back("browse " + file + (caption.empty() ? "" : " as " + caption));
    return true;
  }
  bool ChooseFont(TFontRecord& font) override {
    if (Fonts.empty()) return false;
    font = Fonts.front();
    Fonts.pop_front();
    return true;
  }
  std::string CollectionName() override { return Name; }
  int32_t CurrentCategory() override { return Category; }
  void SetCurrentCategory(int32_t position, const TCategoryRecord& record) override {
    Category = position;
    CategoryRecord = record;
  }
  void CategoryWritten(int32_t position, const TCategoryRecord& record) override {
    if (position == Category) CategoryRecord = record;
  }
  int32_t CurrentTasklist() override { return Tasklist; }
  void SetCurrentTasklist(int32_t position) override { Tasklist = position; }
  bool IsInBranch(int32_t element, int32_t root) override {
    for (int32_t e = element; e > 0; e = Parents.count(e) ? Parents[e] : 0)
      if (e == root) return true;
    return false;
  }
  TReferencePass RemoveCategoryReferences(int32_t category) override {
    Log.push_back("uncategorize " + std::to_string(category));
    return TReferencePass::Done;
  }
  TReferencePass RemoveTasklistReferences(int32_t tasklist) override {
    Log.push_back("untask " + std::to_string(tasklist));
    return TReferencePass::Done;
  }
  void ReleaseCurrentTasklist() override { Log.push_back("release tasklist"); }
  void ReopenCurrentTasklist() override { Log.push_back("reopen tasklist"); }
  std::string CollectionPath() override { return Folder; }
  bool CallLibraryProcedure(const std::string& library, const std::string& procedure) override {
    Log.push_back("library " + library + " " + procedure);
    return true;
  }
  TReferencePass ImposeOrDetachTemplate(int32_t templ, bool impose) override {
    Log.push_back((impose ? "impose " : "detach ") + std::to_string(templ));
    return TReferencePass::Done;
  }

  std::map<int, IRegistry*> Registries;
  TFontRecord DefaultFont{};
  int32_t TextFontMember = 0;
  std::deque<TFontRecord> Fonts;  // answers of the font dialog
  std::string Name = "Scratch", Subsets, Folder;
  int32_t Category = 0, Tasklist = 0;
  TCategoryRecord CategoryRecord{};
  std::map<int32_t, int32_t> Parents;  // element -> parent, for IsInBranch
  std::vector<std::string> Log;

 private:
  // The main window's category and task boxes.
  class TBoxes final : public TNoShell {
   public:
    explicit TBoxes(std::vector<std::string>& log) : log_(log) {}
    void FillCategoryCombo() override { log_.push_back("category box"); }
    void FillTasklistCombo() override { log_.push_back("task box"); }

   private:
    std::vector<std::string>& log_;
  };
  TBoxes boxes_{Log};
  TSeamGuard<IShellServices> shellGuard_{ShellSeam, &boxes_};
  // The foundation's part of the open collection stays the test's own.
  TSeamGuard<ICollectionView> viewGuard_{CollectionViewSeam, this};
  TSeamGuard<ILibraryCalls> libraryGuard_{LibraryCallsSeam, this};
  TSeamGuard<IRegistryDialogs> dialogsGuard_{RegistryDialogsSeam, this};
};

}  // namespace kv::testing
