// Reads a damaged settings file (the program's settings and collection.ini
// share this reader): every section, key and value, then one change written
// back and read again.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("settings", "[Options]\r\nLanguage=en\r\nFontSize=10\r\nScale=1.5\r\n\r\n[Last]\r\nCollection=/a/b.Kno\r\n");
    WriteSeed("empty", "");
  }
  return 0;
}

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
  return 0;
}
