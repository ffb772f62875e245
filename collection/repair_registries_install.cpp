// The registry step of the repair: the rebuilt copies compared with the live
// registries, the new component store installed, then the copies' files.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/component_store.h"
#include "collection/file_guard.h"
#include "collection/repair_database.h"
#include "collection/repair_registries.h"
#include "collection/repair_switch.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/progress_box.h"
#include "platform/atomic_replace.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

std::string CapitalFirst(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

int64_t PointerEntries(const std::string& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  return ec ? 0 : static_cast<int64_t>(size / 4);
}

}  // namespace

void TRegistryRepair::CompareRegistries() {
  static const TRecoveryRegistry pairs[] = {rrText,    rrOLE,      rrImage,    rrSound,    rrVideo,  rrScript,
                                            rrProgram, rrTemplate, rrTasklist, rrCategory, rrComment};
  for (TRecoveryRegistry i : pairs) {
    IRegistry* copy = db_.RecoveryRegistries[i].get();
    IRegistry* live = LiveField(i).get();
    if (copy && live) CompareRegistry(*copy, *live);
  }
  if (IRegistry* fonts = db_.Registries.FontRegistry.get())
    db_.ProgressDone += 2 * static_cast<uint32_t>(std::max(fonts->CountMemberRecords(), 0));
}

void TRegistryRepair::CompareRegistry(IRegistry& copy, IRegistry& live) {
  try {
    TRegistryFiles copyFiles(&copy), liveFiles(&live);
    AddRepairLine(db_, "Verifying " + live.Name() + " registry");
    const TRegistryKind kind = live.Kind();
    const std::string kindName = RegistryKindName(kind);
    const bool plain = kind == rkFont || kind == rkComment || kind == rkCategory;
    IRegistry* translations = nullptr;
    if (kind == rkText && RepairOptions.VerifyTranslation) translations = db_.Registries.TranslationRegistry.get();
    std::unique_ptr<TRegistryFiles> translationFiles;
    if (translations) translationFiles = std::make_unique<TRegistryFiles>(translations);
    const int32_t translated = translations ? translations->CountMemberRecords() : 0;
    int missing = 0;
    std::vector<int32_t> oldUsers, newUsers;
    const int32_t n = copy.CountMemberRecords();
    for (int32_t p = 1; p <= n; ++p) {
      if (copy.IsMemberDeleted(p)) continue;
      db_.ProgressDone += 2;
      if (db_.ProgressDone % 350 == 0) db_.AddProgress(0);
      const int32_t found = copy.GetUseCount(p);
      const int32_t reported = live.GetUseCount(p);
      if (found != reported) {
        const std::string text = "Wrong reference count for " + copy.DescribeMember(p) + RepairNewLine +
                                 "Count: reported=" + std::to_string(reported) + " found=" + std::to_string(found) +
                                 RepairNewLine + "Registry: " + kindName;
        if (plain) AddRepairLine(db_, text);
        else db_.ReportError(text);
      }
      const int32_t limit = IRegistry::MaxListedUsers;
      if (found > limit || reported > limit)
        ShowInformation("Warning! " + CapitalFirst(kindName) + " registry reference list cut to " +
                        std::to_string(limit) + " members" + RepairNewLine + copy.DescribeMember(p) + RepairNewLine +
                        "Members listed: " + std::to_string(reported));
      // What the new count finds decides: the old count is the one under test.
      if (found == 0 && kind != rkTemplate)
        ShowInformation(std::string("Warning! Registry member not used") + RepairNewLine + copy.DescribeMember(p));
      if (translations) {
        std::string translation;
        if (p <= translated) {
          int32_t q = p;
          translations->GetMemberName(q, translation);
        }
        if (translation.empty() || translation == "?") {
          ++missing;
          if (missing <= 50) AddRepairLine(db_, "Warning! Missing translation for " + copy.DescribeMember(p));
          else if (missing == 51) AddRepairLine(db_, "Warning! Only first 50 missing translation have been reported");
        }
      }
      if (found < limit && reported < limit) {
        live.GetNoOfUser(p, oldUsers, false);
        copy.GetNoOfUser(p, newUsers, false);
        CompareUserLists(copy, p, oldUsers, newUsers);
      }
    }
    if (missing > 1) AddRepairLine(db_, "Warning! " + std::to_string(missing) + " translations are missing");
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot compare " + live.Name() + " registry", e);
  }
}

void TRegistryRepair::CompareUserLists(IRegistry& registry, int32_t position, const std::vector<int32_t>& oldUsers,
                                       const std::vector<int32_t>& newUsers) {
  try {
    const TRegistryKind kind = registry.Kind();
    const bool plain = kind == rkFont || kind == rkLexicon || kind == rkCategory;
    const auto report = [&](const std::string& text) {
      if (plain) AddRepairLine(db_, text);
      else db_.ReportError(text);
    };
    const std::string kindName = RegistryKindName(kind);
    if (oldUsers.size() != newUsers.size())
      report("Wrong length of registry reference list for " + registry.DescribeMember(position) + RepairNewLine +
             "Count: reported=" + std::to_string(oldUsers.size()) + " found=" + std::to_string(newUsers.size()) +
             RepairNewLine + "Registry: " + kindName);
    std::vector<int32_t> sorted = oldUsers;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t user : newUsers)
      if (!std::binary_search(sorted.begin(), sorted.end(), user))
        report("Missing reference to " + db_.ElementCaption(user) + RepairNewLine + "on registry list for " +
               registry.DescribeMember(position) + RepairNewLine + "Registry: " + kindName);
  } catch (const std::exception&) {
    ShowError("Cannot compare item reference lists");
  }
}

bool TRegistryRepair::FinishNewStore() {
  std::error_code ec;
  if (registrationComplete_ && newStore_) {
    try {
      newStore_->Finish();
      newStore_.reset();
      return true;
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot write newcomp.dat", e);
    }
  }
  newStore_.reset();
  fs::remove(NewStoreFile(), ec);
  return false;
}

void TRegistryRepair::InstallRecoveredRegistries() {
  // The new store, the rebuilt registries and the records' new positions
  // lead into each other: they go in place together, through one switch
  // that the next opening finishes or undoes after a kill.
  TRepairSwitch change({db_.CollectionPath, db_.CollectionFile("info\\elinfo.dat")});
  change.Move(NewStoreFile(), StoreFile());
  std::vector<TRegistryFileCopy> copies;
  try {
    for (int i = 0; i < RecoveryRegistryCount; ++i) {
      IRegistry* copy = db_.RecoveryRegistries[i].get();
      IRegistry* live = LiveField(i).get();
      if (!copy || !live) continue;
      for (TRegistryFileCopy& file : RegistryFiles(*copy, *live)) {
        change.Move(file.Staged, file.Target);
        copies.push_back(std::move(file));
      }
    }
    for (size_t n = 1; n < newPlaces_.size(); ++n)
      if (const TNewPlace& place = newPlaces_[n]; place.Set)
        change.SetPointer({static_cast<int32_t>(n), static_cast<uint8_t>(TPointerKind::Component), place.Position,
                           place.Size});
    newPlaces_ = {};  // 8 bytes an element, of no use from here on
    change.BeginStaging();
    // Every file is copied beside its target first: a failed copy leaves
    // every registry and the store as they were.
    for (const TRegistryFileCopy& file : copies) {
      if (db_.Progress) db_.Progress->SetReportText("Copying registry: " + file.Target.filename().string());
      if (!CopyFileChecked(file.Source.string(), file.Staged.string()))
        throw std::runtime_error("Cannot copy " + file.Source.string());
    }
    TElementInfoGuard guard(db_);
    TElementRecordFile records(db_.ElementInfoFile);
    change.Commit(records);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot put the rebuilt registries in place", e);
    // Not committed: the live registries keep their files and the records
    // their positions in the old store. Committed: the next opening
    // finishes the switch, and the live registries read what is there.
    if (!change.Committed()) {
      change.Abandon();  // info\newcomp.dat too, staged or not
      for (auto& copy : db_.RecoveryRegistries) copy.reset();
    }
  }
  if (change.Committed() && mendedTextFont_) db_.Settings.TextFont = *mendedTextFont_;
  db_.ForgetResolvedFiles();
  ReloadLiveRegistries();
}

std::vector<TRegistryRepair::TRegistryFileCopy> TRegistryRepair::RegistryFiles(IRegistry& copy, IRegistry& live) {
  // The copy's name index goes to its file before the file is copied; the
  // live index is written whole, so that no journal of it is left to be
  // replayed onto the copy's.
  copy.SaveIndexes();
  live.WriteIndexesWhole();
  const std::string from = copy.GetFileStem(), to = live.GetFileStem();
  std::vector<std::string> extensions = {".reg", ".mem", ".lst", ".ptr"};
  std::error_code ec;
  if (fs::exists(from + ".rtf", ec)) extensions.push_back(".rtf");
  ReportSizeChange(db_, fs::path(to).filename().string(), PointerEntries(from + ".ptr"), PointerEntries(to + ".ptr"),
                   true);
  std::vector<TRegistryFileCopy> files;
  for (const std::string& extension : extensions)
    files.push_back({from + extension, to + extension + ".repair", to + extension});
  return files;
}

void TRegistryRepair::ReloadLiveRegistries() {
  // The objects of before know neither the new files nor their indexes:
  // they go without writing anything, and new ones read the files.
  const bool saveIndexes = SaveRegistryIndexes;
  SaveRegistryIndexes = false;
  db_.ReleaseRegistryFiles();
  IRegistryFactory& factory = *RegistryFactorySeam;
  for (int i = 0; i < RecoveryRegistryCount; ++i) {
    if (!db_.RecoveryRegistries[i]) continue;
    std::unique_ptr<IRegistry>& live = LiveField(i);
    const std::string stem = i == rrText ? "text" : i == rrTranslation ? db_.Settings.TranslationLanguage : "";
    try {
      live.reset();
      live = factory.CreateRegistry(RecoveryRegistryKind(i), db_.CollectionPath, stem,
                                    i == rrText ? db_.Registries.LexiconRegistry.get() : nullptr);
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot open the rebuilt " + RegistryKindName(RecoveryRegistryKind(i)) + " registry", e);
    }
  }
  db_.ForgetResolvedFiles();
  SaveRegistryIndexes = saveIndexes;
}

}  // namespace kv
