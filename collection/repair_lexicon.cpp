// The lexicon step of the repair: a new lexicon from all texts. It is built
// into a copy beside the live one and put in its place only when complete,
// so that a cancel or a failure leaves the old lexicon as it was.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

#include "collection/file_guard.h"
#include "collection/repair_database.h"
#include "collection/repair_registries.h"
#include "collection/repair_switch.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/progress_box.h"
#include "foundation/text_utils.h"
#include "platform/file_changes.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

const char* const kLexiconExtensions[] = {".reg", ".mem", ".lst", ".ptr"};

// Files of the lexicon's stem in the registry folder, any case: the live
// ones or those of the copy.
std::vector<fs::path> StemFiles(const fs::path& folder, const std::string& stem) {
  std::vector<fs::path> files;
  std::error_code ec;
  const std::string prefix = UpperCaseAscii(stem) + ".";
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (UpperCaseAscii(name).rfind(prefix, 0) == 0 && !entry.is_directory(ec)) files.push_back(entry.path());
  }
  return files;
}

// A registry's files held in memory for a pass, released however it ends.
class THeldInMemory {
 public:
  explicit THeldInMemory(IRegistry& registry) : registry_(registry) { registry_.HoldFilesInMemory(); }
  ~THeldInMemory() { registry_.ReleaseFiles(); }
  THeldInMemory(const THeldInMemory&) = delete;
  THeldInMemory& operator=(const THeldInMemory&) = delete;

 private:
  IRegistry& registry_;
};

void RemoveFiles(const std::vector<fs::path>& files) {
  std::error_code ec;
  for (const fs::path& file : files) RemoveFile(file, ec);  // a link goes as a link
}

}  // namespace

void TRDatabase::RebuildLexicon() {
  IRegistry* texts = Registries.TextRegistry.get();
  if (!texts) return;
  try {
    CheckWriteAccess(TWriteKind::Content);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot rebuild lexicon registry", e);
    return;
  }
  const bool compile = std::exchange(CompileLexicon, true);
  const fs::path folder = CollectionFile("registry");
  std::unique_ptr<IRegistry> fresh;
  try {
    const int32_t oldCount = Registries.LexiconRegistry ? Registries.LexiconRegistry->IndexCount() : 0;
    RemoveFiles(StemFiles(folder, "Rlexicon"));
    {
      const bool creating = std::exchange(CreatingRecoveryRegistries, true);
      try {
        fresh = RegistryFactorySeam->CreateRegistry(rkLexicon, CollectionPath, "", nullptr);
      } catch (...) {
        CreatingRecoveryRegistries = creating;
        throw;
      }
      CreatingRecoveryRegistries = creating;
    }
    auto* words = dynamic_cast<ILexiconRegistry*>(fresh.get());
    if (!words) throw std::runtime_error("The new lexicon takes no words");
    const int32_t n = texts->CountMemberRecords();
    AddRepairLine(*this, "Building new lexicon: " + std::to_string(n) + " texts");
    {
      // Every text is read and every word added: both registries' files
      // are held in memory for the pass (a file call or more per word
      // otherwise) and the new lexicon's written once at its end.
      THeldInMemory textFiles(*texts), lexiconFiles(*fresh);
      for (int32_t p = 1; p <= n; ++p) {
        ProgressDone += 400;
        if (p % 50 == 0) {
          AddProgress(0);
          if (Progress)
            Progress->SetReportText("Building new lexicon: " + std::to_string(p) + " of " + std::to_string(n) +
                                    " texts");
        }
        if (PollCancel()) break;
        if (texts->IsMemberDeleted(p)) continue;
        std::string text;
        int32_t q = p;
        texts->GetMemberName(q, text);
        words->AddWords(text, p);
      }
      if (!Cancelled) fresh->StoreHeldFiles();
    }
    if (Cancelled) {
      AddRepairLine(*this, "The lexicon is kept as it was");
    } else {
      fresh->SaveIndexes();
      const int32_t newCount = fresh->IndexCount();
      const std::string from = fresh->GetFileStem();
      fresh.reset();
      // Copied beside the live files first, so that a failed copy leaves
      // the old lexicon whole; its files then go in place in one switch,
      // which the next opening finishes after a kill.
      const std::string to = (folder / "lexicon").string();
      // No journal of the old index may be left to be replayed onto the new one.
      if (IRegistry* old = Registries.LexiconRegistry.get()) old->WriteIndexesWhole();
      TRepairSwitch change({CollectionPath, CollectionFile("info\\elinfo.dat")});
      for (const char* extension : kLexiconExtensions) change.Move(to + extension + ".repair", to + extension);
      change.BeginStaging();
      for (const char* extension : kLexiconExtensions)
        if (!CopyFileChecked(from + extension, to + extension + ".repair"))
          throw std::runtime_error(std::string("Cannot copy the new lexicon's ") + extension + " file");
      // The old lexicon goes without writing its index over the new one.
      const bool saveIndexes = std::exchange(SaveRegistryIndexes, false);
      texts->SetLexicon(nullptr);
      Registries.LexiconRegistry.reset();
      SaveRegistryIndexes = saveIndexes;
      std::vector<fs::path> oldFiles = StemFiles(folder, "lexicon");
      {
        TElementInfoGuard guard(*this);
        TElementRecordFile records(ElementInfoFile);
        change.Commit(records);
      }
      // What the old lexicon kept besides (its subsets) named old positions.
      for (const fs::path& file : oldFiles) {
        bool renewed = false;
        for (const char* extension : kLexiconExtensions)
          renewed = renewed || UpperCaseAscii(file.extension().string()) == UpperCaseAscii(extension);
        if (!renewed) RemoveFiles({file});
      }
      ForgetResolvedFiles();
      Registries.LexiconRegistry = RegistryFactorySeam->CreateRegistry(rkLexicon, CollectionPath, "", nullptr);
      texts->SetLexicon(Registries.LexiconRegistry.get());
      ReportSizeChange(*this, "Lexicon", oldCount, newCount, false);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot rebuild lexicon registry", e);
  }
  fresh.reset();
  RemoveFiles(StemFiles(folder, "Rlexicon"));
  if (!Registries.LexiconRegistry) {
    try {
      Registries.LexiconRegistry = RegistryFactorySeam->CreateRegistry(rkLexicon, CollectionPath, "", nullptr);
      texts->SetLexicon(Registries.LexiconRegistry.get());
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot open lexicon registry", e);
    }
  }
  CompileLexicon = compile;
}

}  // namespace kv
