#pragma once
// The open collection and the registries' dialogs for tests of the
// registries, installed for its lifetime: registries by kind as the test
// hands them in, a default font, a font dialog that answers from a queue,
// and a record of the windows the registries asked for.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "collection/collection_view.h"
#include "foundation/font_record.h"
#include "foundation/seam.h"
#include "registries/registry_dialogs.h"

namespace kv::testing {

class TTestRegistryHost final : public ICollectionView, public IRegistryDialogs {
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

  bool OpenElementBrowser(const std::string& file, const std::string& title) override {
    Log.push_back("browse " + file + " " + title);
    return true;
  }
  bool ChooseFont(TFontRecord& font) override {
    if (Fonts.empty()) return false;
    font = Fonts.front();
    Fonts.pop_front();
    return true;
  }

  std::map<int, IRegistry*> Registries;
  TFontRecord DefaultFont{};
  int32_t TextFontMember = 0;
  std::deque<TFontRecord> Fonts;  // answers of the font dialog
  std::string Subsets;
  std::vector<std::string> Log;

 private:
  TCollectionViewGuard viewGuard_{this};
  TSeamGuard<IRegistryDialogs> dialogsGuard_{RegistryDialogsSeam, this};
};

}  // namespace kv::testing
