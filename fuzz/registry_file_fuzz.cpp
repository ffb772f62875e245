// Reads one damaged file of a registry, the others whole: every reader of the
// member records, the names, the name index, the user lists, the data and
// RTF stores must end with a message, never a crash, a hang or a sanitizer
// report. Built once per file (KV_FUZZ_FILE: mem, reg, ptr, lst, dat, rtf);
// the input's first byte picks the registry, the rest is the file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/font_record.h"
#include "fuzz/fuzz_support.h"
#include "registries/registry.h"
#include "registries/registry_factory.h"
#include "registries/text_registry.h"

#ifndef KV_FUZZ_FILE
#error "KV_FUZZ_FILE names the file under test"
#endif

namespace kv::fuzz {
namespace {

namespace fs = std::filesystem;

struct TRegistryCase {
  TRegistryKind Kind;
  const char* Stem;
  const char* File;  // the damaged file, relative to the registry folder
};

// Every registry kind with a file of this target's sort.
std::vector<TRegistryCase> Cases() {
  const std::string sort = KV_FUZZ_FILE;
  const TRegistryCase all[] = {
      {rkText, "text", "text"},         {rkComment, "comment", "comment"}, {rkFont, "font", "font"},
      {rkCategory, "category", "category"}, {rkTasklist, "tasklist", "tasklist"}, {rkImage, "image", "image"},
  };
  std::vector<TRegistryCase> cases;
  for (const auto& c : all) {
    if (sort == "dat") {
      if (c.Kind == rkFont) cases.push_back({c.Kind, c.Stem, "font.dat"});
      if (c.Kind == rkCategory) cases.push_back({c.Kind, c.Stem, "category.dat"});
      if (c.Kind == rkTasklist) cases.push_back({c.Kind, c.Stem, "tasklist.dat"});
    } else if (sort == "rtf") {
      if (c.Kind == rkText) cases.push_back({c.Kind, c.Stem, "text.rtf"});
    } else {
      cases.push_back(c);
    }
  }
  return cases;
}

std::string FileName(const TRegistryCase& c) {
  const std::string sort = KV_FUZZ_FILE;
  if (sort == "dat" || sort == "rtf") return c.File;
  return std::string(c.File) + "." + sort;
}

std::unique_ptr<IRegistry> Make(const TRegistryCase& c, const fs::path& folder) {
  TRegistryFactory factory;
  return factory.CreateRegistry(c.Kind, folder.string(), c.Stem, nullptr);
}

const char kRtf[] = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 rich {\\b text}\\par}";

// A few members with users, a deleted one and, per kind, its own records.
void BuildTemplate(const TRegistryCase& c) {
  auto registry = Make(c, TemplateFolder(c.Stem));
  TRegistryFiles files(registry.get());
  const char* names[] = {"alpha", "beta", "gamma", "delta", "epsilon"};
  int32_t user = 2;
  std::vector<int32_t> positions;
  for (const char* name : names) {
    int32_t position = 0;
    if (auto* fonts = dynamic_cast<IFontRegistry*>(registry.get())) {
      TFontRecord font{};
      WriteShortString(font.Name, "Arial");
      font.Size = 10;
      position = fonts->AddFont(font, name, false);
    } else if (auto* categories = dynamic_cast<ICategoryRegistry*>(registry.get())) {
      TCategoryRecord category{};
      categories->InitCategory(category);
      position = categories->AddCategory(category, name, false);
    } else if (auto* tasklists = dynamic_cast<ITasklistRegistry*>(registry.get())) {
      TTasklistRecord tasklist{};
      tasklists->InitTasklist(tasklist);
      position = tasklists->AddTasklist(tasklist, name, false);
    } else {
      position = registry->AddItem(name, user++);
    }
    for (int k = 0; k < 3; ++k) registry->AddMemberUser(position, user++);
    positions.push_back(position);
  }
  if (auto* text = dynamic_cast<TTextRegistry*>(registry.get())) text->IntegrateRtf(positions[1], kRtf, false);
  if (auto* base = dynamic_cast<TRegistry*>(registry.get())) {
    base->DeleteMember(positions[4], false);
    base->StoreSubset(1, {positions[0], positions[2]});
  }
}

// What the program does with a registry it opens: counts, names, users,
// records of its kind, the name index, then one addition.
void Exercise(IRegistry& registry) {
  TRegistryFiles files(&registry);
  const int32_t highest = registry.CountMemberRecords();
  const int32_t count = registry.IndexCount();
  std::vector<int32_t> positions;
  for (int32_t i = 0; i < std::min<int32_t>(count, 64); ++i) positions.push_back(registry.PositionAtIndex(i));
  for (int32_t p = -1; p <= std::min<int32_t>(highest + 1, 64); ++p) positions.push_back(p);
  for (int32_t position : positions) {
    std::string name, title;
    int32_t p = position;
    registry.GetMemberName(p, name);
    p = position;
    registry.GetMemberTitle(p, title);
    registry.DescribeMember(position);
    registry.IsMemberDeleted(position);
    p = position;
    registry.GetMemberFormat(p);
    registry.GetUseCount(position);
    std::vector<int32_t> users;
    registry.GetNoOfUser(position, users, false);
    bool only = false;
    registry.GetFirstUser(position, only);
    int32_t found = 0;
    registry.FindMember(name, found);
    registry.IndexOfPosition(position);
    p = position;
    registry.ResolveRedirection(p, 0);
    if (auto* fonts = dynamic_cast<IFontRegistry*>(&registry)) {
      TFontRecord font{};
      p = position;
      fonts->GetFontRecord(p, font);
    } else if (auto* categories = dynamic_cast<ICategoryRegistry*>(&registry)) {
      TCategoryRecord category{};
      p = position;
      categories->GetCategory(p, category);
    } else if (auto* tasklists = dynamic_cast<ITasklistRegistry*>(&registry)) {
      TTasklistRecord tasklist{};
      p = position;
      tasklists->GetTasklist(p, tasklist);
    } else if (auto* text = dynamic_cast<TTextRegistry*>(&registry)) {
      text->GetMemberPlainText(position);
      std::string rtf;
      text->GetMemberRtf(position, rtf);
    }
  }
  if (auto* base = dynamic_cast<TRegistry*>(&registry)) {
    base->CountIndexOrderFaults();
    base->SetSubset(1);
    base->SetSubset(0);
  }
  registry.AddItem("zeta", 99);
}

const std::vector<TRegistryCase>& TheCases() {
  static const std::vector<TRegistryCase> cases = Cases();
  return cases;
}

}  // namespace
}  // namespace kv::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  const auto& cases = TheCases();
  for (const auto& c : cases) BuildTemplate(c);
  if (!SeedFolder().empty()) {
    for (size_t i = 0; i < cases.size(); ++i) {
      std::string seed(1, static_cast<char>(i));
      seed += ReadBytes(TemplateFolder(cases[i].Stem) / "registry" / FileName(cases[i]));
      WriteSeed(std::string(cases[i].Stem) + "-" + KV_FUZZ_FILE, seed);
    }
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  if (size == 0) return 0;
  const auto& cases = TheCases();
  const auto& c = cases[data[0] % cases.size()];
  const auto work = ResetWorkFolder(c.Stem);
  WriteBytes(work / "registry" / FileName(c), data + 1, size - 1);
  try {
    auto registry = Make(c, work);
    Exercise(*registry);
  } catch (const std::exception&) {
    // A failure reported through the error path ends the operation.
  }
  return 0;
}
