// The lists a registry keeps beside its files for the next time: the last
// sort result (S.SRT, "Use old sort result?"), the last selection of
// untranslated members (S.UNT, "Use old selection?") and the key order of a
// search result (S.ord, which sorts the result's subset). Each is read as
// the program reads it, in the text registry of a collection: the registry
// window's sort and selection taken from the old file, the subset it made
// walked and shown; the search's subset sorted by the keys and walked. A
// damaged list must end in a message, never a crash, a hang or a sanitizer
// report. Linked once per file (KV_FUZZ_KEPT: SRT, UNT or ord); the input
// is the whole file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/message_box.h"
#include "fuzz/collection_fuzz_support.h"
#include "registries/html_members.h"
#include "registries/member_controls.h"
#include "registries/registry.h"
#include "registries/registry_window.h"
#include "registries/registry_window_commands.h"
#include "registries/translation_registry.h"
#include "scheduling/subset_algebra.h"

#ifndef KV_FUZZ_KEPT
#error "KV_FUZZ_KEPT names the kept list under test"
#endif

namespace kv::fuzz {
namespace {

namespace fs = std::filesystem;

const std::string Kept = KV_FUZZ_KEPT;
TDatabase* db = nullptr;

// The window's controls, which show nothing.
class TQuietWeb final : public IWebText {
 public:
  void ClearDocument() override { LoadedMember = 0; }
  void LoadFile(const std::string&) override {}
  void ShowPlainText(const std::string&) override {}
  void ShowRtf(const std::string&) override {}
  std::string PageText() override { return {}; }
  TPageSave SaveToFile(const std::string&) override { return TPageSave::NoMarkup; }
};
class TQuietImage final : public IImageView {
 public:
  void ClearPicture() override {}
  void LoadPicture(const std::string&, int) override {}
};
class TQuietPlayer final : public IMediaPlayerControl {
 public:
  void SetFileName(const std::string&) override {}
  void Play() override {}
  void Close() override {}
};
class TQuietView final : public IRegistryWindowView {
 public:
  void ShowList() override {}
  int VisibleRows() override { return 20; }
  void ShowUsers(const std::vector<std::pair<std::string, int32_t>>&, int) override {}
  void ShowLabels(const TRegistryLabels&) override {}
  IWebText& Web() override { return web_; }
  IImageView& Image() override { return image_; }
  IMediaPlayerControl& Player() override { return player_; }
  void ShowPlainPreview(const std::string&) override {}
  void ClearPreview() override {}
  bool WebModified() override { return false; }
  void SetWebModified(bool) override {}
  void SetWebReadOnly(bool) override {}
  std::string WebRtf() override { return {}; }
  void FocusEditor() override {}
  void FocusUsers() override {}
  void CloseWindow() override {}
  void OpenFindDialog(TRegistryFindMode, const std::string&) override {}
  void OpenReplaceDialog(const std::string&) override {}
  void CloseFindDialogs() override {}
  void SetSortedView(bool) override {}
  void SetFindBoxText(const std::string&) override {}
  void FocusList() override {}

 private:
  TQuietWeb web_;
  TQuietImage image_;
  TQuietPlayer player_;
};

// Takes the old sort result and the old selection, as a person who wants
// them; every other message as the quiet box of the process.
class TTakingOldListsBox final : public IMessageBox {
 public:
  explicit TTakingOldListsBox(IMessageBox& quiet) : quiet_(quiet) {}
  TModalResult Show(const TMsgRequest& r) override {
    return r.Text == "Use old sort result?" || r.Text == "Use old selection?" ? mrYes : quiet_.Show(r);
  }
  TModalResult Confirm(const std::string& text, unsigned buttons) override { return quiet_.Confirm(text, buttons); }
  void PlainMessage(const std::string& text) override { quiet_.PlainMessage(text); }
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    return quiet_.InputQuery(caption, prompt, value);
  }

 private:
  IMessageBox& quiet_;
};

TRegistry& Texts() { return dynamic_cast<TRegistry&>(*db->Registries.Get(rkText)); }
fs::path KeptFile() { return Texts().GetFileStem() + "." + Kept; }

// Every member of the subset shown, walked as the list shows them.
void Walk(TRegistryWindow& window) {
  const int32_t count = std::min(window.Count(), 200);
  for (int32_t i = 1; i <= count; ++i) {
    (void)window.PositionAt(i);
    (void)window.TitleAt(i);
  }
  window.ShowMembers(1, 1);
  window.ShowMembers(std::max(count - 5, 1), count);
}

// A text registry of members of many names, a few deleted, and a search's
// result: the template of every run.
void BuildTemplate() {
  if (!OpenFuzzCollection(*db, TemplateFolder())) throw std::runtime_error("cannot create the template collection");
  IRegistry& texts = *db->Registries.Get(rkText);
  for (int n = 0; n < 60; ++n) texts.AddMember((n % 3 ? "word " : "Phrase ") + std::to_string(n * 7919 % 101));
  for (int32_t p : {4, 9, 30}) dynamic_cast<TRegistry&>(texts).DeleteMember(p, false);
  // A translation of every fourth member: the others are untranslated.
  db->Settings.TranslationLanguage = "German";
  db->CreateTranslationRegistry();
  if (auto* translations = dynamic_cast<TRegistry*>(db->Registries.Get(rkTranslation)))
    for (int32_t p = 1; p <= texts.CountMemberRecords(); p += 4) SetTranslation(*translations, p, "Wort " + std::to_string(p));
  db->CloseCollection();
}

// The search's end as the registry search leaves a result: the hits stored
// as the next subset, the key file beside them put in name order.
std::vector<int32_t> SearchHits() {
  std::vector<int32_t> hits;
  for (int32_t i = 1; i <= std::min(Texts().SubsetCount(0), 40); i += 2) hits.push_back(Texts().PositionAtIndex(i));
  return hits;
}

std::string Ints(const std::vector<int32_t>& values) {
  return {reinterpret_cast<const char*>(values.data()), values.size() * sizeof(int32_t)};
}

void WriteSeeds() {
  if (!OpenFuzzCollection(*db, TemplateFolder())) return;
  TRegistry& texts = Texts();
  const int32_t highest = texts.HighestPosition();
  std::vector<int32_t> engine;
  if (Kept == "ord") {
    texts.SetSubset(0);
    for (int32_t p : SearchHits()) engine.push_back(highest - texts.IndexOfPosition(p) + 1);
  } else {
    // The program's own list: every member in name order, as a sort result
    // or a selection holds them.
    for (int32_t i = 1; i <= texts.SubsetCount(0); ++i) engine.push_back(texts.PositionAtIndex(i));
    if (Kept == "SRT") std::reverse(engine.begin(), engine.end());
  }
  db->CloseCollection();
  WriteSeed("engine", Ints(engine));
  WriteSeed("cut-in-a-number", Ints(engine).substr(0, engine.size() * 2 + 1));
  std::vector<int32_t> hostile;
  for (const int32_t v : {0, -1, INT32_MIN, INT32_MAX, highest, highest + 1, 1, 1}) hostile.push_back(v);
  WriteSeed("hostile-values", Ints(hostile));
  // Large: 64 K entries, each member many times over; one member as often.
  std::vector<int32_t> large, same(65536, engine.empty() ? 1 : engine.front());
  for (int32_t n = 0; n < 65536; ++n) large.push_back(Kept == "ord" ? 65536 - n : 1 + n % std::max(highest, 1));
  WriteSeed("large", Ints(large));
  WriteSeed("one-entry-repeated", Ints(same));
}

void Exercise(const fs::path& work, const uint8_t* data, size_t size) {
  if (!OpenFuzzCollection(*db, work)) return;
  TRegistry& texts = Texts();
  if (Kept == "ord") {
    // As the registry search ends: the hits as subset 1, sorted by the keys.
    texts.SetSubset(0);
    texts.StoreSubset(1, SearchHits());
    WriteBytes(KeptFile(), data, size);
    SortSubsetFile(texts.GetSubsetFileName(1).string(), KeptFile().string());
    texts.ReloadMembers(1);
    fs::remove(KeptFile());
    texts.SetSubset(1);
    for (int32_t i = 1; i <= std::min(texts.SubsetCount(1), 200); ++i) (void)texts.PositionAtIndex(i);
    texts.SetSubset(0);
  } else {
    WriteBytes(KeptFile(), data, size);
    TQuietView view;
    TRegistryWindow window(rkText, view);
    if (!window.Setup()) return;
    static TTakingOldListsBox taking(*MessageBoxSeam);
    TSeamGuard<IMessageBox> guard(MessageBoxSeam, &taking);
    window.Run(Kept == "SRT" ? TRegistryCommand::SortForFrequency : TRegistryCommand::SelectUntranslated);
    Walk(window);
    // The subset made is kept beside the others: the next one is taken.
    window.Run(Kept == "SRT" ? TRegistryCommand::SortForFrequency : TRegistryCommand::SelectUntranslated);
    Walk(window);
  }
  db->CloseCollection();
}

}  // namespace
}  // namespace kv::fuzz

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
  const auto work = ResetWorkFolder();
  RunAndClose(*db, [&] { Exercise(work, data, size); });
  return 0;
}
