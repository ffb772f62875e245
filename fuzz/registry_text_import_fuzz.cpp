// Imports a damaged registry text file into a collection as the registry
// window's "Import text" and the translation import read one: the texts of
// the text registry's members replaced, translations merged into the
// translation registry, transcriptions merged into the phonetic pair or
// added as new words; each with its progress box and log. The collection's
// check must then find nothing.
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "collection/consistency_check.h"
#include "exchange/registry_text_format.h"
#include "exchange/registry_text_import.h"
#include "foundation/progress_box.h"
#include "fuzz/collection_fuzz_support.h"
#include "registries/phonetic_registries.h"
#include "registries/translation_registry.h"

namespace {

namespace fs = std::filesystem;

kv::TDatabase* db = nullptr;

constexpr const char* kWords[] = {"house", "garden", "tree", "car", "car park", "dog"};
constexpr const char* kTranslations[] = {"Haus", "Garten", "Baum", "Auto / Wagen", "Parkplatz", "Hund / Rüde"};

fs::path PhoneticCopy() { return kv::fuzz::ScratchFolder() / "phonetic-template"; }
fs::path PhoneticFolder() { return kv::fuzz::ScratchFolder() / "program" / "phonetic"; }

// A collection whose text registry holds the words, their translations in
// the German translation registry, and the English phonetic pair.
void BuildTemplate() {
  using namespace kv::fuzz;
  {
    kv::TTwinRegistries twins((ScratchFolder() / "program").string(), "english");
    for (const char* word : kWords) twins.AddPair(word, std::string("'") + word);
  }
  fs::copy(PhoneticFolder(), PhoneticCopy(), fs::copy_options::recursive);
  RunAndClose(*db, [&] {
    if (!OpenFuzzCollection(*db, TemplateFolder())) throw std::runtime_error("cannot create the template collection");
    db->Settings.TranslationLanguage = "German";
    db->Settings.PhoneticLanguage = "english";
    db->CreateTranslationRegistry();
    db->CreatePhoneticRegistries();
    kv::IRegistry& texts = *db->GetRegistry(kv::rkText);
    for (size_t i = 0; i < std::size(kWords); ++i) {
      const int32_t position = texts.AddItem(kWords[i], 0);
      kv::ReplaceTranslation(texts, position, kWords[i], kTranslations[i]);
    }
  });
}

// The export of the words as the translation export writes it.
std::string TranslationSeed(kv::TRecordPart second) {
  std::ostringstream out;
  for (size_t i = 0; i < std::size(kWords); ++i) {
    const int32_t n = static_cast<int32_t>(i + 1);
    kv::WriteRecordHeader(out, n, kv::TRecordPart::Text, "Pos=" + std::to_string(n));
    kv::WriteRecordText(out, kWords[i]);
    kv::WriteRecordHeader(out, n, second, "Pos=" + std::to_string(n));
    kv::WriteRecordText(out, i % 2 ? std::string(kTranslations[i]) + " / neu" : "???");
    kv::WriteRecordEnd(out);
  }
  return out.str();
}

std::string Record(const std::string& where, const std::string& text, bool end = true) {
  std::ostringstream out;
  kv::WriteRecordHeader(out, 1, kv::TRecordPart::Text, where);
  kv::WriteRecordText(out, text);
  if (end) kv::WriteRecordEnd(out);
  return out.str();
}

void WriteSeeds() {
  using namespace kv::fuzz;
  const std::string translations = TranslationSeed(kv::TRecordPart::Translation);
  WriteSeed("translations", translations);
  WriteSeed("transcriptions", TranslationSeed(kv::TRecordPart::Transcription));
  WriteSeed("cut-in-the-middle", translations.substr(0, translations.size() / 2));
  for (const char* position : {"0", "1", "2147483647", "4294967295", "-1"})
    WriteSeed(std::string("position-") + position, Record(std::string("Pos=") + position, "a new text"));
  // Alternatives that a merge of each with all the others took the square
  // of their length for.
  std::string alternatives;
  for (int n = 0; n < 20000; ++n) alternatives += "a / ";
  WriteSeed("twenty-thousand-alternatives",
            Record("Pos=4", "car") + "***** #1 Transl (Pos=4)\r\n" + alternatives + "aab\r\n**********\r\n");
  WriteSeed("repeated-alternative", "***** #1 Text (Pos=4)\r\ncar\r\n***** #1 Transl (Pos=4)\r\n" +
                                        std::string(20000, 'a') + " / " + std::string(10000, 'a') + "b\r\n**********\r\n");
  WriteSeed("long-name", Record("Pos=1", std::string(65536, 'n')));
  WriteSeed("long-line", Record("Pos=2", std::string(1 << 20, 'l')));
  WriteSeed("nul-and-invalid-utf8", Record("Pos=3", std::string("tr\0e\xC3\x28\xFF", 7)));
  std::string headers;
  for (int n = 0; n < 20000; ++n) headers += "***** #1 Text (Pos=" + std::to_string(1 + n % 7) + ")\r\nline\r\n";
  WriteSeed("headers-without-an-end", headers);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  db = &InstallCollectionObject();
  BuildTemplate();
  if (!SeedFolder().empty()) WriteSeeds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  const fs::path work = ResetWorkFolder();
  fs::remove_all(PhoneticFolder());
  fs::copy(PhoneticCopy(), PhoneticFolder(), fs::copy_options::recursive);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  RunAndClose(*db, [&] {
    if (!OpenFuzzCollection(*db, work)) return;
    kv::TProgressBox box;
    box.Start("Importing", static_cast<int64_t>(size));
    {
      std::istringstream in(bytes);
      kv::ImportRegistryTexts(*db->GetRegistry(kv::rkText), in, box);
    }
    {
      std::istringstream in(bytes);
      kv::ImportTranslations(*db, in, box);
    }
    {
      std::istringstream in(bytes);
      kv::ImportTranscriptions(*db, in, box);
    }
    if (!kv::CheckCollectionConsistency(*db).empty()) __builtin_trap();
  });
  return 0;
}
