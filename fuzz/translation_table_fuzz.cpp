// Reads a damaged interface translation table (<LANGUAGE>.tra: the section
// "Translation" of English texts and their translations, the section
// "Font") as the program loads one, shipped or imported; writes it out as
// the program saves one and reads that back: it reads as the first reading
// did (every text cut to its 42 characters), and writing it once more
// leaves the same file.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "shell/interface_translation.h"

namespace {

namespace fs = std::filesystem;

// A table as the program saves one.
fs::path WriteSample(const fs::path& folder) {
  kv::TInterfaceTranslation table;
  table.Texts[3] = "&Neue Sammlung";
  table.Texts[5] = "Wiederholen";
  table.Font.Name = "DejaVu Sans";
  table.SaveTo((folder / "GERMAN.tra").string());
  return folder / "GERMAN.tra";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  using namespace std::string_literals;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSettingsSeeds(WriteSample, "Translation", "Learn");
    WriteSeed("long-texts", "[Translation]\r\nLearn=" + std::string(65536, 'L') + "\r\n" + std::string(65536, 'k') +
                                "=v\r\n[Font]\r\nInterface Font Name=" + std::string(65536, 'f') + "\r\n");
    WriteSeed("nul-and-invalid-utf8",
              "[Translation]\r\nLearn=Le\0rnen\r\nNext=\xC3\x28\xE2\x82\r\n[Font]\r\nInterface Font Size=-2147483648\r\n"
              "Interface Font Color=4294967295\r\nInterface Font Style=2147483647\r\n"s);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  const fs::path work = ResetWorkFolder();
  const fs::path file = work / "IMPORTED.tra", saved = work / "SAVED.tra", again = work / "AGAIN.tra";
  WriteBytes(file, data, size);
  kv::TInterfaceTranslation table;
  if (!table.LoadFrom(file.string())) return 0;
  for (const std::string& text : table.Texts)
    if (text != kv::CutTranslatedText(text)) __builtin_trap();
  try {
    table.SaveTo(saved.string());
    kv::TInterfaceTranslation read;
    if (!read.LoadFrom(saved.string()) || read.Texts != table.Texts) __builtin_trap();
    read.SaveTo(again.string());
    if (ReadBytes(again) != ReadBytes(saved)) __builtin_trap();
  } catch (const std::exception&) {
    // A text that cannot be stored is refused whole.
  }
  return 0;
}
