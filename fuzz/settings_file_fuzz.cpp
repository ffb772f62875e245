// Reads a damaged settings file (the program's settings and collection.ini
// share this reader): every section, key and value, then one change written
// back and read again; then the settings of a collection as the collection
// reads them from it, written back and read again. What a collection makes
// of its settings while learning, adding and deleting is the part of the
// collection_ini target.
#include <cstdint>
#include <string>
#include <vector>

#include "collection/collection_ini.h"
#include "fuzz/fuzz_support.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("settings", "[Options]\r\nLanguage=en\r\nFontSize=10\r\nScale=1.5\r\n\r\n[Last]\r\nCollection=/a/b.Kno\r\n");
    WriteSeed("empty", "");
    WriteSeed("collection",
              "[Stats]\r\nDay=100\r\nItem Burden=2.5\r\nRepetitions=12\r\nMax outstanding=7\r\n[Access]\r\nMode=1\r\n"
              "Level=2\r\n[Registry]\r\nX=10\r\nW=300\r\n[Defaults]\r\nQuestion Font Size=12\r\nText Align=1\r\n"
              "[Language]\r\nSystem Translation=French\r\n");
  }
  return 0;
}

namespace {

// The collection's settings read, written back and read again.
void ReadAsCollectionSettings(const std::string& file) {
  kv::TSettingsContext context;
  context.Today = 100;
  context.ItemBurden = 2;
  context.Now = 45352.5;
  context.CollectionPath = "/collection";
  kv::TCollectionSettings settings;
  kv::TIniFile ini(file);
  kv::ReadCollectionIni(ini, settings, context);
  kv::WriteCollectionIni(ini, settings, context);
  kv::TIniFile again(file);
  kv::TCollectionSettings read;
  kv::ReadCollectionIni(again, read, context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  const auto file = ResetWorkFolder() / "settings.ini";
  WriteBytes(file, data, size);
  try {
    kv::TIniFile ini(file.string());
    std::vector<std::string> sections, keys, lines;
    ini.ReadSections(sections);
    for (const auto& section : sections) {
      ini.ReadSection(section, keys);
      ini.ReadSectionValues(section, lines);
      for (const auto& key : keys) {
        ini.ReadString(section, key, "");
        ini.ReadInteger(section, key, 0);
        ini.ReadFloat(section, key, 0);
        ini.ReadBool(section, key, false);
      }
    }
    ini.WriteString("Options", "Language", "de");
    if (!sections.empty()) ini.DeleteKey(sections.front(), "Language");
    ini.UpdateFile();
    kv::TIniFile again(file.string());
    again.ReadSections(sections);
  } catch (const std::exception&) {
    // A failure reported through the error path ends the operation.
  }
  WriteBytes(file, data, size);
  try {
    ReadAsCollectionSettings(file.string());
  } catch (const std::exception&) {
  }
  return 0;
}
