// Reads one damaged file of a registry, the others whole: every reader of the
// member records, the names, the name index, the user lists, the data and
// RTF stores must end with a message, never a crash, a hang or a sanitizer
// report; the name index is rebuilt from what is left; then a member is
// added, one renamed and one deleted, and the registry closed over the
// damaged file. Linked once per file (FuzzFile:
// mem, reg, ptr, pjn, lst, su1, dat, rtf); the input's first byte picks the
// registry (its value modulo the number of registries) and, with its top bit,
// accepts the rebuild a damaged registry offers; the rest is the file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/font_record.h"
#include "foundation/message_box.h"
#include "fuzz/fuzz_support.h"
#include "registries/phonetic_registries.h"
#include "registries/registry.h"
#include "registries/registry_factory.h"
#include "registries/text_registry.h"

namespace kv::fuzz {
namespace {

namespace fs = std::filesystem;

struct TRegistryCase {
  TRegistryKind Kind;
  const char* Stem;    // also the name of the case's template
  const char* Folder;  // the registry's folder below the template
  const char* File;    // the damaged file, relative to the folder
};

bool IsPhonetic(TRegistryKind kind) { return kind == rkPhoneticWord || kind == rkPhoneticTranscription; }

// Every registry kind with a file of this target's sort. New kinds go at the
// end, so that a kept case (its first byte below the former count) keeps its
// registry.
std::vector<TRegistryCase> Cases() {
  const std::string sort = FuzzFile;
  const TRegistryCase all[] = {
      {rkText, "text", "registry", "text"},
      {rkComment, "comment", "registry", "comment"},
      {rkFont, "font", "registry", "font"},
      {rkCategory, "category", "registry", "category"},
      {rkTasklist, "tasklist", "registry", "tasklist"},
      {rkImage, "image", "registry", "image"},
      {rkTranslation, "english", "translat", "english"},
      {rkPhoneticWord, "english1", "phonetic", "english1"},
      {rkPhoneticTranscription, "english2", "phonetic", "english2"},
      {rkLexicon, "lexicon", "registry", "lexicon"},
  };
  std::vector<TRegistryCase> cases;
  for (const auto& c : all) {
    if (sort == "dat") {
      if (c.Kind == rkFont) cases.push_back({c.Kind, c.Stem, c.Folder, "font.dat"});
      if (c.Kind == rkCategory) cases.push_back({c.Kind, c.Stem, c.Folder, "category.dat"});
      if (c.Kind == rkTasklist) cases.push_back({c.Kind, c.Stem, c.Folder, "tasklist.dat"});
    } else if (sort == "rtf") {
      if (c.Kind == rkText) cases.push_back({c.Kind, c.Stem, c.Folder, "text.rtf"});
    } else {
      cases.push_back(c);
    }
  }
  return cases;
}

std::string FileName(const TRegistryCase& c) {
  const std::string sort = FuzzFile;
  if (sort == "dat" || sort == "rtf") return c.File;
  return std::string(c.File) + "." + sort;
}

// The registry of a case made over a folder: the phonetic ones as the pair
// they always are.
struct TOpenRegistry {
  std::unique_ptr<IRegistry> One;
  std::unique_ptr<TTwinRegistries> Twins;
  IRegistry& Get(const TRegistryCase& c) {
    if (!Twins) return *One;
    return c.Kind == rkPhoneticWord ? *Twins->Words() : *Twins->Transcriptions();
  }
};

TOpenRegistry Make(const TRegistryCase& c, const fs::path& folder) {
  TOpenRegistry open;
  if (IsPhonetic(c.Kind)) {
    open.Twins = std::make_unique<TTwinRegistries>(folder.string(), "english");
  } else {
    TRegistryFactory factory;
    open.One = factory.CreateRegistry(c.Kind, folder.string(), c.Stem, nullptr);
  }
  return open;
}

const char kRtf[] = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 rich {\\b text}\\par}";

const char* const kNames[] = {"alpha", "beta", "gamma", "delta", "epsilon"};

// The pair: each word with its transcription, linked both ways.
void BuildTwinTemplate(TTwinRegistries& twins) {
  const char* transcriptions[] = {"'alfa", "'bi:ta", "'gama", "'delta", "'epsilon"};
  std::vector<int32_t> words;
  for (size_t i = 0; i < std::size(kNames); ++i) words.push_back(twins.AddPair(kNames[i], transcriptions[i]));
  twins.UpdateTranscription(words[1], "'beita");
  twins.WordRegistry().DeleteTwinMember(words[4], false);
  twins.WordRegistry().StoreSubset(1, {words[0], words[2]});
  twins.WordRegistry().StoreSubset(2, {words[1]});
  twins.TranscriptionRegistry().StoreSubset(1, {1, 3});
}

// A few members with users, a deleted one, two subsets and, per kind, its
// own records.
void BuildTemplate(const TRegistryCase& c) {
  TOpenRegistry open = Make(c, TemplateFolder(c.Stem));
  if (open.Twins) return BuildTwinTemplate(*open.Twins);
  IRegistry* registry = open.One.get();
  TRegistryFiles files(registry);
  int32_t user = 2;
  std::vector<int32_t> positions;
  for (const char* name : kNames) {
    int32_t position = 0;
    if (auto* fonts = dynamic_cast<IFontRegistry*>(registry)) {
      TFontRecord font{};
      WriteShortString(font.Name, "Arial");
      font.Size = 10;
      position = fonts->AddFont(font, name, false);
    } else if (auto* categories = dynamic_cast<ICategoryRegistry*>(registry)) {
      TCategoryRecord category{};
      categories->InitCategory(category);
      position = categories->AddCategory(category, name, false);
    } else if (auto* tasklists = dynamic_cast<ITasklistRegistry*>(registry)) {
      TTasklistRecord tasklist{};
      tasklists->InitTasklist(tasklist);
      position = tasklists->AddTasklist(tasklist, name, false);
    } else {
      position = registry->AddItem(name, user++);
    }
    for (int k = 0; k < 3; ++k) registry->AddMemberUser(position, user++);
    positions.push_back(position);
  }
  if (auto* text = dynamic_cast<TTextRegistry*>(registry)) text->IntegrateRtf(positions[1], kRtf, false);
  if (auto* base = dynamic_cast<TRegistry*>(registry)) {
    base->DeleteMember(positions[4], false);
    base->StoreSubset(1, {positions[0], positions[2]});
    base->StoreSubset(2, {positions[3]});
  }
}

// What the program does with a registry it opens: counts, names, users,
// records of its kind, the name index, then one addition.
// The members of the registry's current subset and the positions around
// them: names, titles, users and records of each.
void ReadMembers(IRegistry& registry) {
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
}

// A member renamed (to a longer name, written anew, and to a shorter one,
// written in place) and one deleted: the writers of entries, records, user
// links and the name index over what the damage left.
void ChangeMembers(IRegistry& registry) {
  auto* base = dynamic_cast<TRegistry*>(&registry);
  if (base == nullptr || base->Kind() == rkTranslation) return;
  // Positions of the member file only: the comment registry grows to reach
  // a position beyond it, which a damaged index may name by the billion.
  const auto member = [&](int32_t index) {
    const int32_t p = registry.PositionAtIndex(std::min<int32_t>(index, registry.IndexCount()));
    return p <= registry.CountMemberRecords() ? p : 0;
  };
  const int32_t first = member(1), second = member(2);
  if (first > 0) {
    registry.RenameMember(first, "a much longer name than any before", true);
    registry.RenameMember(first, "eta", true);
  }
  if (second > 0) {
    int32_t at = second, user = 3;
    registry.RemoveMemberUser(at, user);
    base->DeleteMember(second, false);
  }
}

// What the program does with a registry it opens: counts, names, users,
// records of its kind, the name index and the subsets, then one addition,
// a renaming, a deletion and the changes of its kind.
void Exercise(IRegistry& registry) {
  TRegistryFiles files(&registry);
  ReadMembers(registry);
  if (auto* base = dynamic_cast<TRegistry*>(&registry)) {
    base->CountIndexOrderFaults();
    for (int subset : {1, 2}) {
      base->SetSubset(subset);
      ReadMembers(registry);
    }
    base->DeleteSubset(1);
    base->SetSubset(0);
    // The checkup's rebuild reads every record and name over the damage.
    base->Reindex(true);
  }
  registry.AddItem("zeta", 99);
  ChangeMembers(registry);
  if (registry.Kind() == rkTranslation) {
    auto& translations = dynamic_cast<TRegistry&>(registry);
    translations.FillUpToPosition(registry.CountMemberRecords() + 3);
    translations.RenameMember(1, "translated", false);
  } else if (auto* lexicon = dynamic_cast<ILexiconRegistry*>(&registry)) {
    lexicon->AddWords("alpha omega beta", 7);
    lexicon->RemoveWords("alpha gamma", 2);
  }
}

// The pair reads each other's members through the links of both.
void ExerciseTwins(TTwinRegistries& twins) {
  bool opened1 = false, opened2 = false;
  twins.OpenFiles(opened1, opened2);
  Exercise(twins.WordRegistry());
  Exercise(twins.TranscriptionRegistry());
  const int32_t highest = std::max(twins.Words()->CountMemberRecords(), twins.Transcriptions()->CountMemberRecords());
  std::vector<std::pair<std::string, int32_t>> lines;
  for (int32_t p = 0; p <= std::min<int32_t>(highest + 1, 64); ++p) {
    twins.GetTranscriptionOf(p);
    twins.GetSourceOf(p);
    twins.ListTwinUsers(1, p, lines);
    twins.ListTwinUsers(2, p, lines);
  }
  twins.GetTextTranscription("alpha Beta-gamma delta's AB unknown");
  twins.StoreTranscription("alpha", "'a:lfa");
  twins.StoreTranscription("eta", "'i:ta");
  twins.WordRegistry().DeleteTwinMember(2, false);
  twins.TranscriptionRegistry().DeleteTwinMember(3, false);
  twins.CloseFiles(opened1, opened2);
}

// Answers the rebuild a damaged registry offers with Yes, every other
// question with its safest choice, silently.
class TRebuildingBox final : public IMessageBox {
 public:
  ~TRebuildingBox() override {
    if (previous_ != nullptr) MessageBoxSeam.Install(previous_);
  }
  void Install() { previous_ = MessageBoxSeam.Install(this); }
  TModalResult Show(const TMsgRequest& r) override {
    if (r.Kind == TMsgKind::YesNo && r.Text.find("Rebuild") != std::string::npos) return mrYes;
    return previous_->Show(r);
  }
  TModalResult Confirm(const std::string& text, unsigned buttons) override { return previous_->Confirm(text, buttons); }
  void PlainMessage(const std::string& text) override { previous_->PlainMessage(text); }
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    return previous_->InputQuery(caption, prompt, value);
  }

 private:
  IMessageBox* previous_ = nullptr;
};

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
      std::string file = ReadBytes(TemplateFolder(cases[i].Stem) / cases[i].Folder / FileName(cases[i]));
      // A template closed with its index written has no journal: the seed
      // names its first members, as a session cut off after changing them,
      // and the run of additions from the second one on (negated).
      if (file.empty() && std::string(FuzzFile) == "pjn")
        for (const int32_t p : {1, 3, -2}) file.append(reinterpret_cast<const char*>(&p), sizeof p);
      seed += file;
      WriteSeed(std::string(cases[i].Stem) + "-" + FuzzFile, seed);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  if (size == 0) return 0;
  const auto& cases = TheCases();
  const auto& c = cases[data[0] % cases.size()];
  const auto work = ResetWorkFolder(c.Stem);
  WriteBytes(work / c.Folder / FileName(c), data + 1, size - 1);
  TRebuildingBox rebuilding;
  if (data[0] & 0x80) rebuilding.Install();
  try {
    TOpenRegistry open = Make(c, work);
    if (open.Twins) ExerciseTwins(*open.Twins);
    else Exercise(*open.One);
  } catch (const std::exception&) {
    // A failure reported through the error path ends the operation.
  }
  return 0;
}
