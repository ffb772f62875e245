// Reads a damaged search.ini as the "Find elements" dialog does: the list
// of saved definitions and each definition; a definition read is saved
// again under its name and must read back the same.
#include <cstdint>
#include <string>

#include "contents/search_settings.h"
#include "foundation/collection_access.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("two", "[Search definitions]\r\nDef 1=Last used\r\nDef 2=Birds\r\n[Last used]\r\n"
                     "Search string=été\r\nMay find 1=ÉTÉ\r\nMay find 2=summer\r\nCase sensitive=0\r\n"
                     "Match words=1\r\n[Birds]\r\nSearch string=\r\nMust find 1=wing\r\nMust find 2=beak\r\n"
                     "Must not find 1=bat\r\nCase sensitive=1\r\nMatch words=0\r\n");
    WriteSeed("gap", "[Search definitions]\r\nDef 1=A\r\nDef 3=B\r\n[A]\r\nMust find 1=x\r\nMust find 3=y\r\n");
  }
  return 0;
}

namespace {

bool Same(const kv::TSearchDefinition& a, const kv::TSearchDefinition& b) {
  return a.SearchText == b.SearchText && a.MustFind == b.MustFind && a.MayFind == b.MayFind &&
         a.MustNotFind == b.MustNotFind && a.CaseSensitive == b.CaseSensitive && a.MatchWords == b.MatchWords;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  const auto file = ResetWorkFolder() / "search.ini";
  WriteBytes(file, data, size);
  kv::CollectionAccess = kv::amFullAccess;
  try {
    kv::TSearchDefinitions definitions(file.string());
    for (const std::string& name : definitions.List()) {
      kv::TSearchDefinition read;
      if (!definitions.Load(name, read)) continue;
      if (read.SearchText.size() > kv::MaxSearchText) __builtin_trap();
      if (!definitions.Save(name, read)) continue;  // a name no section can carry, reported
      kv::TSearchDefinition again;
      if (!definitions.Load(name, again) || !Same(read, again)) __builtin_trap();
    }
  } catch (const std::exception&) {
    // A failure reported through the error path ends the reading.
  }
  return 0;
}
