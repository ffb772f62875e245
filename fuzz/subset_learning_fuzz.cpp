// Reads a damaged record of a suspended branch or subset learning: the
// "Learning" section of a collection's settings as the collection reads it
// when it opens, written back and read again, and the input itself as a
// stored subset date. The date read is always empty or "yyyy-mm-dd", and
// reading it again changes nothing.
#include <cstdint>
#include <string>

#include "collection/collection_ini.h"
#include "collection/subset_date.h"
#include "fuzz/fuzz_support.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("branch", "[Learning]\r\nBranch root=7\r\nSubset title=Verbs\r\nSubset date=2024-03-01\r\n"
                        "Subset file=\r\nLearning mode=4\r\n");
    WriteSeed("older-date", "[Learning]\r\nBranch root=0\r\nSubset title=Nouns\r\nSubset date=1.3.24\r\n"
                            "Subset file=subsets/nouns.sub\r\nLearning mode=3\r\n");
    WriteSeed("us-date", "[Learning]\r\nSubset date=12/31/99\r\nLearning mode=5\r\n");
  }
  return 0;
}

namespace {

// Breaks the run where the reader hands on a date it must not.
void CheckDate(const std::string& date) {
  if (date.empty()) return;
  if (date.size() != 10 || date[4] != '-' || date[7] != '-' || kv::ReadSubsetDate(date) != date) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  if (size <= 64) CheckDate(kv::ReadSubsetDate(std::string(reinterpret_cast<const char*>(data), size)));
  const auto file = ResetWorkFolder() / "collection.ini";
  WriteBytes(file, data, size);
  try {
    kv::TSettingsContext context;
    context.Today = 100;
    context.Now = 45352.5;
    context.CollectionPath = "/collection";
    kv::TCollectionSettings settings;
    {
      kv::TIniFile ini(file.string());
      kv::ReadCollectionIni(ini, settings, context);
      CheckDate(settings.SubsetDate);
      kv::WriteCollectionIni(ini, settings, context);
    }
    kv::TIniFile again(file.string());
    kv::TCollectionSettings read;
    kv::ReadCollectionIni(again, read, context);
    // A line break inside a value is stored as a space: the file keeps one
    // line per key.
    // A line break inside a value is stored as a space, and an ini value
    // keeps no blanks at its ends.
    auto stored = [](std::string t) {
      for (char& c : t)
        if (c == '\r' || c == '\n') c = ' ';
      const size_t first = t.find_first_not_of(" \t");
      if (first == std::string::npos) return std::string();
      return t.substr(first, t.find_last_not_of(" \t") - first + 1);
    };
    if (read.SubsetDate != settings.SubsetDate || read.BranchRoot != settings.BranchRoot ||
        read.LearningMode != settings.LearningMode || stored(read.SubsetTitle) != stored(settings.SubsetTitle))
      __builtin_trap();
  } catch (const std::exception&) {
    // A failure reported through the error path ends the reading.
  }
  return 0;
}
