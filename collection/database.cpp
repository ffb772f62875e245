// The collection object: creating, verifying, opening and closing a
// collection, its folder, its lock and the learning days.
#include "collection/database.h"
#include "collection/older_structures.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

#include "collection/collection_write_access.h"
#include "collection/component_data.h"
#include "collection/damaged_copy.h"
#include "collection/element_state.h"
#include "collection/file_guard.h"
#include "collection/kno_rebuild.h"
#include "collection/password_marker.h"
#include "collection/planning_services.h"
#include "collection/element_links.h"
#include "collection/element_sets.h"
#include "collection/scheduling_services.h"
#include "collection/opening_checks.h"
#include "collection/record_mappings.h"
#include "collection/refused_journals.h"
#include "collection/repair_switch.h"
#include "collection/repair_undo.h"
#include "collection/session_journal.h"
#include "collection/session_recovery.h"
#include "collection/tree_journal.h"
#include "collection/workload_guard.h"
#include "platform/atomic_replace.h"
#include "foundation/clock.h"
#include "foundation/collection_info.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/help_pages.h"
#include "foundation/message_box.h"
#include "foundation/shell_services.h"
#include "platform/paths.h"
#include "platform/private_temp.h"
#include "foundation/text_utils.h"

namespace fs = std::filesystem;

namespace kv {

uint8_t MidnightShift = 0;
bool FutureStatisticsConfirmed = false;
TDatabase* Database = nullptr;

// ---- fallbacks of the outward services ----------------------------------------

namespace {
class TNoPlanning final : public IPlanningServices {
 public:
  void LoadTimelineFile(const std::string&) override {}
  void SaveTimelineFile(const std::string&) override {}
  void CloseActivityBlock() override {}
  bool TimelineInUse() override { return false; }
  void LoadSelectedSchedule() override {}
};

TNoPlanning noPlanning;
}  // namespace

TSeam<IPlanningServices> PlanningServicesSeam(&noPlanning);

std::string LockedCollectionHelpPage = HelpTopicLink("locked");
std::string ProductWebSite = "https://kelvandor.org";

// ---- helpers -------------------------------------------------------------------

namespace {
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}
bool EndsWithKno(const std::string& path) {
  return path.size() >= 4 && Upper(path.substr(path.size() - 4)) == ".KNO";
}
std::string WithoutExtension(const std::string& path) {
  fs::path p(path);
  return (p.parent_path() / p.stem()).string();
}
// An existing entry of the folder whatever its letter case; otherwise the name as given.
fs::path MatchCase(const fs::path& folder, const std::string& name) { return ResolveCaseInsensitive(folder / name); }
int64_t FileSize(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(size);
}
uint64_t TreeSize(const fs::path& folder) {
  uint64_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec) && __builtin_add_overflow(total, it->file_size(ec), &total))
      throw std::overflow_error("Integer overflow");
  }
  return total;
}
// The user's own collections made without a name (the default collection).
fs::path SystemsFolder() { return UserProgramDataFolder() / "systems"; }
// Where this user's fonts are installed.
fs::path UserFontFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data) return fs::path(data) / "fonts";
  const char* home = std::getenv("HOME");
  return home ? fs::path(home) / ".local/share/fonts" : fs::path();
}
}  // namespace

// ---- construction ----------------------------------------------------------------

TDatabase::TDatabase()
    : view_(MakeView()), history_(std::make_unique<TRepetitionHistory>(*view_)) {
  ResetFileFlags();
  ComponentData = std::make_unique<TComponentData>(view_.get());
  OptimizationDataSize = SchedulingServicesSeam->OptimizationRecordSize();
  OptimizationData.assign(OptimizationDataSize, 0);
  // Highlighted text is red and bold until the settings say otherwise.
  Settings.HighlighterFont.Color = clRed;
  Settings.HighlighterFont.Style = fsBold;
}

TDatabase::~TDatabase() {
  EndSessionJournal(*this);
  ForgetRecordMappings(*this);
  // Before the hosts they call.
  ComponentData.reset();
  history_.reset();
  if (ViewInstalled()) InstallCollectionView(nullptr);
}

void TDatabase::ReportError(const std::string& text) { ShowInformation(text); }

void TDatabase::ResetFileFlags() {
  StartUpOpen = false;
  ElementInfoOpen = false;
  ContentsOpen = false;
  WorkloadOpen = false;
}

// ---- folder ------------------------------------------------------------------------

std::string TDatabase::CollectionFile(const std::string& relative) const {
  const auto known = resolved_.find(relative);
  if (known != resolved_.end()) return known->second;
  std::string path = ResolveCaseInsensitive(fs::path(CollectionPath) / NativePath(relative)).string();
  // A name that finds no file is resolved again next time: the file may be
  // made under another case meanwhile.
  std::error_code ec;
  if ((CollectionOpen || namesSettled_) && fs::exists(path, ec)) resolved_.emplace(relative, path);
  return path;
}

std::string TDatabase::GetInfoFolder() const { return CollectionFile("info"); }

namespace {
bool EnsureFolder(const std::string& folder) {
  std::error_code ec;
  return fs::is_directory(folder, ec) || MakeDirectory(folder);
}
}  // namespace

bool TDatabase::GetTempFolder(std::string& folder) const {
  // A read-only collection gets no temp folder of its own.
  if (IsReadOnly()) {
    try {
      folder = PrivateTempFolder().string();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  folder = CollectionFile("temp");
  return EnsureFolder(folder);
}
bool TDatabase::GetReportsFolder(std::string& folder) const {
  folder = CollectionFile("reports");
  return EnsureFolder(folder);
}
bool TDatabase::GetSubsetsFolder(std::string& folder) const {
  folder = CollectionFile("subsets");
  return EnsureFolder(folder);
}

uint64_t TDatabase::GetCollectionSize() const {
  return std::max<int64_t>(FileSize(KnoPath()), 0) + TreeSize(CollectionPath);
}

uint64_t TDatabase::GetWorkFoldersSize() const {
  uint64_t total = 0;
  for (const char* folder : {"temp", "html", "reports", "subsets"})
    if (__builtin_add_overflow(total, TreeSize(CollectionFile(folder)), &total)) throw std::overflow_error("Integer overflow");
  return total;
}

bool TDatabase::ReadOnlyMedium() const {
  if (WritesStopped()) return true;
  if (writableMedium_ >= 0 && KnoFile) return writableMedium_ == 0;
  return ::access(KnoPath().c_str(), W_OK) != 0;
}

bool TDatabase::IsReadOnly() const { return CollectionAccess == amReadOnly || ReadOnlyMedium(); }

bool TDatabase::IsKnoFileReadOnly() const {
  const TDatabase& db = Database ? *Database : *this;
  // The opening's finding, and the file as it is now.
  return db.ReadOnlyMedium() || ::access(db.KnoPath().c_str(), W_OK) != 0;
}

// ---- creating and verifying ----------------------------------------------------------

bool TDatabase::GuessCollectionPath(std::string& path) {
  try {
    std::error_code ec;
    if (Upper(path).find(".KNO") != std::string::npos && fs::is_regular_file(path, ec)) return true;
    fs::path p(path);
    std::string d = p.parent_path().string();
    std::string n = EndsWithKno(path) ? p.stem().string() : p.filename().string();
    if (!n.empty()) {
      std::vector<fs::path> candidates;
      candidates.push_back(MatchCase(d, n + ".Kno"));
      candidates.push_back(MatchCase(SystemsFolder(), n + ".Kno"));
      candidates.push_back(fs::absolute(MatchCase(d, n + ".Kno"), ec));
      candidates.push_back(fs::path(n));
      for (const auto& c : candidates) {
        if (!c.empty() && fs::is_regular_file(c, ec)) {
          path = c.string();
          return true;
        }
      }
    }
    if (d.empty()) d = SystemsFolder().string();
    if (n.empty()) n = "noname";
    path = (fs::path(d) / (n + ".Kno")).string();
    return false;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot guess the likeliest path for: " + path, e);
    return false;
  }
}

bool TDatabase::ConfirmCollectionPath(std::string& path) {
  try {
    if (path.empty()) path = "ABC";
    for (;;) {
      const std::string tried = path;
      if (GuessCollectionPath(path)) return true;
      fs::path p(tried);
      std::string bare = Upper(EndsWithKno(tried) ? p.stem().string() : p.filename().string());
      std::string next;
      if (bare == "ABC") next = "Guide";
      else if (bare == "GUIDE") next = "Digest";
      else if (bare == "DIGEST") next = "Noname";
      else return false;
      path = (p.parent_path() / next).string();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot confirm path: " + path, e);
    return false;
  }
}

namespace {

// The sizes of the main files of the collection folder of a .kno path (-1:
// missing).
struct TMainFiles {
  fs::path Components, Texts;
  int64_t ComponentsSize = -1, TextsSize = -1, TextMembersSize = -1;
};

TMainFiles MainFilesOf(const std::string& path) {
  TMainFiles m;
  const fs::path folder = ResolveCaseInsensitive(WithoutExtension(path));
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return m;
  const fs::path info = MatchCase(folder, "info"), registry = MatchCase(folder, "registry");
  m.Components = MatchCase(info, "compon.dat");
  m.Texts = MatchCase(registry, "text.reg");
  m.ComponentsSize = FileSize(m.Components.string());
  m.TextsSize = FileSize(m.Texts.string());
  m.TextMembersSize = FileSize(MatchCase(registry, "text.mem").string());
  return m;
}

}  // namespace

bool TDatabase::VerifyCollectionFiles(const std::string& path) {
  try {
    const TMainFiles m = MainFilesOf(path);
    // An empty text registry (no member records) is a registry that has lost
    // nothing: it is made again when the collection opens.
    return m.ComponentsSize > 0 && (m.TextsSize > 0 || m.TextMembersSize <= 0);
  } catch (const std::exception& e) {
    ShowExceptionError("Error verifying presence of collection files", e);
    return false;
  }
}

std::string TDatabase::EmptyCollectionFile(const std::string& path) {
  try {
    const TMainFiles m = MainFilesOf(path);
    if (m.ComponentsSize == 0) return m.Components.string();
    if (m.TextsSize == 0 && m.TextMembersSize > 0) return m.Texts.string();
  } catch (const std::exception&) {
    // Reported by VerifyCollectionFiles, which asked first.
  }
  return {};
}

bool TDatabase::CreateKnoFile(const std::string& path) {
  try {
    fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
      ShowError("Cannot locate collection path\r\n" + path);
      return false;
    }
    // A file of the user's where the collection folder goes stays: the
    // collection is not made rather than the file deleted.
    const std::string base = WithoutExtension(path);
    if (fs::exists(base, ec) && !fs::is_directory(base, ec)) {
      ShowError("Cannot create the collection folder: a file of that name exists\r\n" + base);
      return false;
    }
    CollectionAccess = amFullAccess;
    InitDataRecord();
    {
      TFileHandle kno = TFileHandle::Open(path, TOpenMode::Create);
      kno.WriteAt(0, &DataRecord, sizeof DataRecord);
      kno.Close();
    }
    SchedulingServicesSeam->CreateOptimizationRecord(OptimizationData.data());
    const std::string keep = CollectionPath;
    CollectionPath = base;
    bool ok = WriteOptimizationRecord(true);
    CollectionPath = keep;
    return ok;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot create collection\r\n" + path, e);
    return false;
  }
}

bool TDatabase::RebuildKnoFile(const std::string& path, const std::string& folder, int64_t cutSize) {
  const std::string fault = cutSize < 0 ? "Collection file missing:\r\n" + path
                                        : "Collection file damaged: it holds " + std::to_string(cutSize) + " of the " +
                                              std::to_string(DataRecordSize) + " bytes of its record:\r\n" + path;
  if (AskYesNoCancelDefaultNo(fault + "\r\nIts folder holds a collection:\r\n" + folder +
                              "\r\nDo you want to make the collection file anew from its folder?") != mrYes)
    return false;
  TDataRecord record = RebuildDataRecord(folder, Now(), MidnightShift);
  // A protected collection stays protected: made anew without its marker it
  // would open without asking.
  std::string password;
  switch (RebuiltPassword(path, cutSize, folder)) {
    case TRebuiltPassword::None:
      break;
    case TRebuiltPassword::Marked:
      SetPasswordMarker(record, true);
      break;
    case TRebuiltPassword::Unknown:
      password = "\r\nIts settings file is missing too: if the collection had a password, set it again in the options";
      break;
  }
  std::string kept;
  if (cutSize < 0) {
    // Only the collection file is written; the folder stays as it is.
    TFileHandle kno = TFileHandle::Open(path, TOpenMode::CreateExclusive);
    kno.WriteAt(0, &record, sizeof record);
    kno.Sync();
    kno.Close();
    SyncFolder(fs::path(path).parent_path());
  } else {
    // Never under a running copy that holds the file; what is left of the
    // damaged record stays beside it.
    const TFileHandle held = TFileHandle::Open(path, TOpenMode::Read);
    if (::flock(held.Fd(), LOCK_EX | LOCK_NB) != 0)
      throw std::runtime_error("The collection file is locked by another Kelvandor");
    if (cutSize > 0) kept = "\r\nThe damaged file is kept as " + KeepDamagedCopy(path).string();
    ReplaceFile(path, &record, sizeof record);
  }
  ShowInformation("The collection file was made anew from its folder:\r\n" + path + "\r\nFirst day: " +
                  FormatDateTime("c", DayZero + record.FirstDay) + "\r\nElements: " +
                  std::to_string(record.TotalElements) + ", memorized: " + std::to_string(record.MemorizedElements) +
                  kept + password);
  return true;
}

bool TDatabase::CreateAbsent(std::string& path, bool ask, bool& created) {
  created = false;
  try {
    if (CollectionOpen) {
      ShowError("Database not closed in CreateAbsent");
      return false;
    }
    if (ConfirmCollectionPath(path)) return true;
    // A lost collection file beside a folder that still holds a collection:
    // a new collection there would start over what was learned (a new first
    // day, start values over the learned matrices). Asked even at start-up.
    if (const fs::path folder = ResolveCaseInsensitive(WithoutExtension(path)); FolderHoldsCollection(folder))
      return RebuildKnoFile(path, folder.string());
    if (ask && AskYesNoCancelDefaultNo("Collection " + path + " does not exist\r\nDo you want to create it?") != mrYes)
      return false;
    if (!CreateKnoFile(path)) return false;
    created = true;
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot create collection at: " + path, e);
    return false;
  }
}

bool TDatabase::VerifyCollectionPath(std::string& path, bool verifyFiles) {
  try {
    CloseKnoFile();
    if (path.size() > static_cast<size_t>(MaxCollectionPathLength)) {
      ShowError("Path too long: " + path);
      return false;
    }
    bool created = false;
    if (!CreateAbsent(path, !StartUpOpen, created)) return false;
    if (verifyFiles && !created && !VerifyCollectionFiles(path)) {
      // Without the collection's files, a file that cannot hold a collection
      // record was never a collection.
      if (!KnoFileCanHoldRecord(path)) {
        ShowError("Not a collection file:\r\n" + path);
        return false;
      }
      // A file that is there but empty is named: it was not moved or deleted.
      if (const std::string empty = EmptyCollectionFile(path); !empty.empty()) {
        ShowError("Collection file empty!\r\nFile=" + empty +
                  "\r\nIt holds nothing of the collection: try to restore it from a copy of the collection");
        return false;
      }
      path = WithoutExtension(path);
      ShowError("Collection files missing!\r\nFolder=" + path +
                "/\r\nTry to restore files that you have moved or deleted");
      return false;
    }
    // A collection file cut short beside a folder that holds the collection
    // is offered what a lost one is. Declined, the opening stops there: the
    // question said what is wrong, and the file stays as it is.
    if (const int64_t cut = created ? -1 : CutKnoFileSize(path); cut >= 0) {
      const fs::path folder = ResolveCaseInsensitive(WithoutExtension(path));
      if (FolderHoldsCollection(folder) && CollectionFilesWritable(path, folder) &&
          !RebuildKnoFile(path, folder.string(), cut))
        return false;
    }
    // The lock: an exclusive flock on the open .kno file, held until the
    // collection closes and released by the system when the process ends.
    // Whether anything may be written is learned here, from the collection's
    // own files, so that no write of the opening meets a refusing file.
    const bool writable = CollectionFilesWritable(path, WithoutExtension(path));
    TFileHandle kno;
    try {
      kno = TFileHandle::Open(path, writable ? TOpenMode::ReadWrite : TOpenMode::Read);
    } catch (const std::exception&) {
    }
    if (!kno || ::flock(kno.Fd(), LOCK_EX | LOCK_NB) != 0) {
      ShowErrorWithLink("Access denied!\r\nSystem locked by another Kelvandor: " + path, LockedCollectionHelpPage);
      return false;
    }
    KnoFile = std::move(kno);
    writableMedium_ = writable ? 1 : 0;
    // The writes a change stopped in the session before go on (another
    // collection object, opened meanwhile to read another collection, keeps
    // them stopped).
    if (!Database || Database == this) ResumeWrites();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open collection\r\n" + path, e);
    return false;
  }
}

void TDatabase::CloseKnoFile() {
  knoRecordOnDisk_.reset();
  ForgetRecordMappings(*this);
  try {
    KnoFile.Close();
  } catch (const std::exception& e) {
    ShowExceptionError("Error closing kno file", e);
  }
}

// ---- the collection's files ------------------------------------------------------------

void TDatabase::EnsureCollectionFiles() {
  ResetFileFlags();
  std::error_code ec;
  const auto missing = [&](const char* file) { return !fs::exists(CollectionFile(file), ec); };
  // A collection that has elements has a tree, a schedule and, once
  // something was memorized, a history: without one of them its elements
  // cannot be reached or scheduled as they were. The file is made anew so
  // that the collection opens, but not silently: the loss is reported with
  // the opening's checks.
  lostFiles_.clear();
  if (!missing("info\\elinfo.dat")) {
    std::vector<const char*> lost;
    for (const char* file : {"info\\contents.dat", "info\\workload.dat"})
      if (missing(file)) lost.push_back(file);
    if (DataRecord.MemorizedElements > 0 && missing("info\\RepHist.dat")) lost.push_back("info\\RepHist.dat");
    for (const char* file : lost)
      lostFiles_.push_back(CollectionFile(file) + " is missing: the elements cannot be reached and learned as before");
  }
  if (IsReadOnly()) return;  // nothing is made in a read-only collection
  fs::create_directories(CollectionPath, ec);
  if (missing("info\\elinfo.dat")) CreateElementInfoFile();
  if (missing("info\\contents.dat")) CreateContentsFile();
  if (missing("info\\compon.dat")) CreateComponentFile();
  if (!missing("registry\\title.reg")) TransferTitleRegistry();
  if (missing("info\\workload.dat")) CreateWorkloadFile();
}

void TDatabase::CreateRegistries() {
  // A learn-only collection makes its missing registries; a read-only one
  // makes no file.
  TAccessModeGuard access(IsReadOnly() ? amReadOnly : amFullAccess);
  ReleaseRegistryFiles();
  IRegistryFactory& f = *RegistryFactorySeam;
  const std::string folder = CollectionPath;
  Registries.LexiconRegistry = f.CreateRegistry(rkLexicon, folder, "", nullptr);
  Registries.TextRegistry = f.CreateRegistry(rkText, folder, "text", Registries.LexiconRegistry.get());
  Registries.CommentRegistry = f.CreateRegistry(rkComment, folder, "comment", nullptr);
  Registries.FontRegistry = f.CreateRegistry(rkFont, folder, "", nullptr);
  Registries.OLERegistry = f.CreateRegistry(rkOLE, folder, "", nullptr);
  Registries.ImageRegistry = f.CreateRegistry(rkImage, folder, "", nullptr);
  Registries.SoundRegistry = f.CreateRegistry(rkSound, folder, "", nullptr);
  Registries.VideoRegistry = f.CreateRegistry(rkVideo, folder, "", nullptr);
  Registries.ScriptRegistry = f.CreateRegistry(rkScript, folder, "", nullptr);
  Registries.ProgramRegistry = f.CreateRegistry(rkProgram, folder, "", nullptr);
  Registries.TemplateRegistry = f.CreateRegistry(rkTemplate, folder, "", nullptr);
  CreateTranslationRegistry();
  CreatePhoneticRegistries();
  Registries.TasklistRegistry = f.CreateRegistry(rkTasklist, folder, "", nullptr);
  Registries.CategoryRegistry = f.CreateRegistry(rkCategory, folder, "", nullptr);
  if (!IsReadOnly() && fs::exists(CollectionFile("info\\appnodes.dat"))) UpgradeAppNodesFile(*this);
  if (DataRecord.FormatVersion <= 10)
    if (auto* templates = dynamic_cast<ITemplateRegistry*>(Registries.TemplateRegistry.get())) templates->AddPredefinedTemplates();
  Tasklist.reset();
}

void TDatabase::CreateTranslationRegistry() {
  Registries.TranslationRegistry.reset();
  if (Settings.TranslationLanguage.empty() || Upper(Settings.TranslationLanguage) == "NONE") return;
  try {
    // A missing registry is made only where the collection may be written.
    const std::string file = CollectionFile("translat\\" + Settings.TranslationLanguage + ".reg");
    std::error_code ec;
    if (!fs::exists(file, ec) && CollectionAccess != amFullAccess) {
      ShowInformation("Cannot find translation registry\r\n" + file);
      Settings.TranslationLanguage = "NONE";
      return;
    }
    Registries.TranslationRegistry =
        RegistryFactorySeam->CreateRegistry(rkTranslation, CollectionPath, Settings.TranslationLanguage, nullptr);
  } catch (const std::exception& e) {
    Registries.TranslationRegistry.reset();
    ShowExceptionError("Cannot create translation registry\r\n" + Settings.TranslationLanguage, e);
  }
}

void TDatabase::CreatePhoneticRegistries() {
  Registries.PhoneticRegistries.reset();
  if (Settings.PhoneticLanguage.empty() || Upper(Settings.PhoneticLanguage) == "NONE") return;
  try {
    // The factory finds the pair (or nothing) in the user's or the shipped folder.
    Registries.PhoneticRegistries = RegistryFactorySeam->CreateTwinRegistries(ProgramFolder().string(), Settings.PhoneticLanguage);
    if (Registries.PhoneticRegistries) OfferFonts(MatchCase(ProgramFolder(), "phonetic").string(), true);
  } catch (const std::exception& e) {
    Registries.PhoneticRegistries.reset();
    ShowExceptionError("Cannot create phonetic registry\r\n" + Settings.PhoneticLanguage, e);
  }
}

void TDatabase::FreeRegistries() {
  ReleaseRegistryFiles();
  Tasklist.reset();
  Registries.Free();
}

IRegistry* TDatabase::GetRegistry(int kind) { return Registries.Get(kind); }

void TDatabase::UpdateApplicationTitle() {
  try {
    ShellSeam->SetMainCaption("Kelvandor 2004 Freeware [" + CollectionPath + "]");
    SchedulingServicesSeam->SetStatisticsCaption("Statistics [" + CollectionName + "]");
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot update application title", e);
  }
}

// ---- plug-in and fonts ------------------------------------------------------------------

void TDatabase::LoadPlugIn() {
  // Which library that names, and whether it may run, the algorithm decides.
  if (SchedulingServicesSeam->LoadPlugIn(Settings.PluginPath, CollectionPath, true)) ShellSeam->SetPluginInUse(true);
}

void TDatabase::InstallCollectionFonts() { OfferFonts(CollectionFile("font"), !IsReadOnly()); }

void TDatabase::OfferFonts(const std::string& folder, bool markOffered) {
  std::error_code ec;
  const fs::path source = folder;
  if (!fs::is_directory(source, ec)) return;
  const fs::path target = UserFontFolder();
  if (target.empty()) return;
  std::vector<fs::path> missing;
  for (const auto& entry : fs::directory_iterator(source, ec)) {
    const std::string ext = Upper(entry.path().extension().string());
    if (!entry.is_regular_file(ec) || (ext != ".TTF" && ext != ".OTF" && ext != ".TTC" && ext != ".FON")) continue;
    if (entry.path().filename().string().rfind('_', 0) == 0) continue;  // a font already offered
    if (!fs::exists(target / entry.path().filename(), ec)) missing.push_back(entry.path());
  }
  if (missing.empty()) return;
  std::string names;
  for (const auto& m : missing) names += "\r\n   " + m.filename().string();
  // Fonts go to this user's font folder only, and only when the user agrees.
  // Installing grants the collection's files a place in every program of
  // this user: the question defaults to No.
  if (AskYesNoCancelDefaultNo("This collection brings fonts that are not installed:" + names +
                              "\r\nInstall them for you?") == mrYes) {
    fs::create_directories(target, ec);
    for (const auto& m : missing) {
      fs::copy_file(m, target / m.filename(), fs::copy_options::skip_existing, ec);
      if (ec) ShowError("Cannot install font " + m.string() + "\r\n" + ec.message());
    }
  }
  // Whatever the answer, each font is offered once: it keeps its place
  // under a name that marks it as offered. A folder that may not be
  // written offers it again next time.
  if (!markOffered) return;
  for (const auto& m : missing) fs::rename(m, m.parent_path() / ("_" + m.filename().string()), ec);
}

// ---- open and close ------------------------------------------------------------------------

void TDatabase::CloseRecordFiles() {
  ReleaseLearningFiles();
  if (history_->IsOpen()) history_->CloseRepHist(true);
  bool opened = ElementInfoOpen, tree = ContentsOpen, workload = WorkloadOpen;
  CloseElementInfoFile(opened);
  CloseContentsFile(tree);
  CloseWorkloadFile(workload);
}

void TDatabase::OpenCollection(std::string& path, bool verifyFiles) {
  bool lockTaken = false;
  // A failed opening leaves nothing behind: no objects, no file, no lock, so
  // that trying again does not find the collection locked by itself.
  auto unwind = [&] {
    if (!lockTaken) return;
    SchedulingServicesSeam->UnloadPlugIn();
    FreeOptimizationRecord();
    History.reset();
    FreeRegistries();
    ReleasePendingQueueFile();
    PendingQueue.reset();
    FinalDrillQueue.reset();
    EmptySlots.reset();
    CollectionIni.reset();
    CloseRecordFiles();
    EndSessionJournal(*this);
    CloseKnoFile();
    if (ViewInstalled()) InstallCollectionView(nullptr);
    CollectionOpen = false;
    writeSession_ = false;
    namesSettled_ = false;
    ForgetResolvedFiles();
  };
  try {
    if (path.empty()) path = DefaultCollectionName;
    if (CollectionOpen) CloseCollection();
    ForgetResolvedFiles();
    namesSettled_ = false;
    repairWanted_ = false;
    damageReported_ = false;
    pendingLeftOutChecked_ = false;
    optimizationFileHold_ = TOptimizationFileHold::None;
    ReadMidnightShift();
    if (!VerifyCollectionPath(path, verifyFiles)) return;
    lockTaken = true;
    // A repair cut off anywhere is undone before anything of the collection
    // is read (its settings included, so the medium alone decides): its
    // files are put back as they were before it. Putting back what a repair
    // began is no edit; a collection on a medium that cannot be written is
    // only told (below).
    // Journals that would have it write outside the collection folder are
    // set aside first, and said with the damage.
    const TUndoPlace undoPlace = UndoPlaceOf(path);
    std::vector<std::string> refused = RefuseLinksOut(undoPlace.Folder, ReadOnlyMedium());
    std::string undone;
    bool undoRefused = false;
    try {
      if (!ReadOnlyMedium()) undone = UndoInterruptedRepair(undoPlace);
      else VerifyRepairUndo(undoPlace);
    } catch (const TRefusedJournal& e) {
      refused.push_back(SetAsideJournal(e, ReadOnlyMedium()));
      undoRefused = true;
    }
    TodayCache = 0;
    if (!ReadKnoFile(path)) {
      CloseKnoFile();
      return;
    }
    UpdateApplicationTitle();
    EnsureCollectionFiles();
    History = std::make_unique<THistory>(CollectionFile("info\\history.sub"));
    LoadCollectionIni();
    // A repair cut off while it put its rebuilt files in place is finished
    // or undone before anything reads those files (the access is known from
    // the settings on); a read-only collection is only told.
    const TSwitchPlace switchPlace{CollectionPath, CollectionFile("info\\elinfo.dat")};
    std::vector<std::string> recovered;
    if (!undone.empty()) recovered.push_back(std::move(undone));
    bool repairPending = false;
    const bool undoPending = RepairUndoPending(undoPlace) && !undoRefused;
    try {
      if (!IsReadOnly()) {
        if (std::string line = FinishRepairSwitch(switchPlace); !line.empty()) recovered.push_back(std::move(line));
      } else {
        repairPending = PendingRepairSwitch(switchPlace) == TSwitchFound::Switching;
      }
    } catch (const TRefusedJournal& e) {
      refused.push_back(SetAsideJournal(e, IsReadOnly()));
    }
    namesSettled_ = true;
    ShellSeam->LoadInterfaceTranslation("", false);  // the main window's current language
    ShellSeam->ApplyInterfaceTexts();
    // The registries made now reach the collection through its view.
    InstallCollectionView(view_.get());
    CreateRegistries();
    PendingQueue = std::make_unique<TQueue>(CollectionFile("info\\intact.dat"), true);
    FinalDrillQueue = std::make_unique<TQueue>(CollectionFile("info\\drill.dat"), true);
    std::vector<std::string> damage = std::exchange(lostFiles_, {});
    damage.insert(damage.end(), refused.begin(), refused.end());
    TDamageRemedy remedy = TDamageRemedy::Repair;
    if (!IsReadOnly()) {
      // Finishing what an interrupted session began is no edit: a learn-only
      // collection is set right too.
      TAccessModeGuard access(amFullAccess);
      if (SessionWasInterrupted(*this))
        for (std::string& line : RecoverInterruptedSession(*this)) recovered.push_back(std::move(line));
      ReportSessionRecovery(*this, recovered);
      MarkSessionOpen(*this);
      writeSession_ = true;
    } else {
      if (SessionWasInterrupted(*this)) damage.push_back(InterruptedReadOnlySession);
      if (repairPending) damage.push_back(InterruptedReadOnlyRepair);
      if (undoPending) damage.push_back(InterruptedReadOnlyRepairUndo);
      if (SessionWasInterrupted(*this) || repairPending || undoPending) remedy = TDamageRemedy::RecoveryWithWriteAccess;
    }
    // The registries the rest of the opening asks (categories, tasklists,
    // templates) keep their files open from here on, as learning has them,
    // instead of opening four files for every question.
    for (IRegistry* registry : RegistriesOfAdditions()) {
      try {
        registry->HoldFiles();  // a failure is reported there
      } catch (const std::exception&) {
      }
    }
    const bool countsSound = CheckElementCounts();
    for (std::string& line : CheckOpeningFiles(*this, countsSound)) damage.push_back(std::move(line));
    // No question while the repair itself opens the collection, nor where
    // the repair could not write.
    repairWanted_ = ReportCollectionDamage(damage, remedy, !IsReadOnly() && !RepairRunning);
    damageReported_ = !damage.empty();
    CheckLinkedFilespace();
    InitializeCollectionVariables();
    if (!Settings.PluginPath.empty()) LoadPlugIn();
    InstallCollectionFonts();
    LoadEmptySlots();
    UpdateUseStatistics();
    PlanningServicesSeam->LoadTimelineFile(CollectionFile("stats\\time.tim"));
    SchedulingServicesSeam->EnsureRetentionData();
    if (TSessionJournal* journal = SessionJournalOf(*this)) journal->Rebase(DataRecord);
    CollectionOpen = true;
    HoldLearningFiles();
    Sync.Start(*this);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open collection files at " + path, e);
    unwind();
  } catch (...) {
    // A halt of the program unwinds through here: the lock goes first.
    unwind();
    throw;
  }
}

void TDatabase::ReportDamageMet(const std::string& text) {
  // The repair finds and logs the damage itself.
  if (RepairRunning || damageReported_) return;
  ShowError(text);
}

void TDatabase::CloseCollection() {
  if (!CollectionOpen) return;
  // A session opened for writing ends as one, whatever access the person
  // chose since: what it holds reaches its files and its marker goes. The
  // access chosen governs the person's changes, and the settings keep it.
  // After a change stopped halfway nothing is written, and the marker
  // stays for the next opening.
  const TAccessMode chosen = CollectionAccess;
  std::optional<TAccessModeGuard> closing;
  const bool endsSession = writeSession_ && !WritesStopped();
  if (endsSession) closing.emplace(amFullAccess);
  try {
    // The next slot stays reserved, so that its file is never taken for a
    // stray one.
    if (!IsReadOnly()) ReserveNextSlot();
    EmptySlots.reset();
    WriteKnoFile(true);
    FreeOptimizationRecord();
    WriteCollectionIni(chosen);
    PlanningServicesSeam->CloseActivityBlock();
    if (PlanningServicesSeam->TimelineInUse() && !IsReadOnly())
      PlanningServicesSeam->SaveTimelineFile(CollectionFile("stats\\time.tim"));
    History.reset();
    FreeRegistries();
    EndSubsetLearning();
    ReleasePendingQueueFile();
    PendingQueue.reset();
    FinalDrillQueue.reset();
    CollectionIni.reset();
    // A tree change still open writes its journal before the tree file
    // writes what it holds.
    TreeJournal.reset();
    TreeCounts = THeldTreeCounts{};
    CloseRecordFiles();
    EndSessionJournal(*this);
    if (endsSession && !WritesStopped()) {
      Sync.SyncChangedFiles(*this);
      // Last: everything before has reached the disk.
      MarkSessionClosed(*this);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot close " + CollectionPath + ".Kno", e);
  }
  closing.reset();
  // The session is over (its marker stays after a change stopped): the
  // collection opened next writes again.
  if (writeSession_) ResumeWrites();
  writeSession_ = false;
  Sync.Reset();
  namesSettled_ = false;
  ForgetResolvedFiles();
  // The lock goes in every case.
  CloseKnoFile();
  CollectionOpen = false;
  if (ViewInstalled()) InstallCollectionView(nullptr);
  // Also a library installed while the collection was open.
  SchedulingServicesSeam->UnloadPlugIn();
  ShellSeam->SetPluginInUse(false);
}

// ---- steps of the opening ----------------------------------------------------------------

void TDatabase::InitializeCollectionVariables() {
  StartUpOpen = false;
  DrillRandomized = false;
  CountOutstanding(OutstandingItems, OutstandingTopics);
  GradingPreview = TGradingPreview{};
  CurrentCategory = Settings.CurrentCategory;
  RefreshCurrentCategory(false);
  int32_t tasklist = Settings.CurrentTasklist;
  SetCurrentTasklist(tasklist, false);
  ElementWindowSeam->StopLearning(false);
  ArrangingFolders = false;
}

namespace {
// "0.#######": up to seven decimals, no trailing zeros.
std::string BurdenText(double b) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7f", b);
  std::string t = buf;
  while (!t.empty() && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}
}  // namespace

double TDatabase::GetBurdenChange(int32_t oldInterval, int32_t newInterval) {
  return (newInterval != 0 ? 1.0 / newInterval : 0.0) - (oldInterval != 0 ? 1.0 / oldInterval : 0.0);
}

bool TDatabase::CheckElementCounts() {
  const TDataRecord& r = DataRecord;
  const std::string kno = CollectionPath + ".Kno";
  const int32_t records = GetElementCount();
  if (r.TotalElements < 10 && records > 100)
    ShowInformation("Warning! Only " + Num(r.TotalElements) + " element reported in\r\na collection with " +
                    Num(records) + " element records!");
  // What is wrong is said in one box. Totals that no collection can have
  // are said at once, all of them (the count checks would say it again in
  // parts); they stay as they are until the repair recounts them, and every
  // sum over them keeps within its type.
  if (r.TotalElements < 0 || r.TotalItems < 0 || r.MemorizedElements < 0 || r.MemorizedItems < 0 ||
      r.TotalElements > records || r.TotalItems > r.TotalElements || r.MemorizedItems > r.MemorizedElements ||
      r.MemorizedItems > r.TotalItems) {
    ShowFatalError("KNO file is damaged!\r\nTotal=" + Num(r.TotalElements) + "\r\nItems=" + Num(r.TotalItems) +
                   "\r\nMemorized=" + Num(r.MemorizedElements) + "\r\nMemorized items=" + Num(r.MemorizedItems) +
                   "\r\nElement records=" + Num(records) + "\r\n" + kno);
    return false;
  }
  std::vector<std::string> faults;
  if (r.TotalElements == 0) faults.push_back("KNO file is damaged!\r\nTotal=0\r\n" + kno);
  const int32_t pending = PendingQueue ? PendingQueue->Count() : 0;
  if (r.TotalElements < pending)
    faults.push_back("Total is less than Pending\r\nTotal=" + Num(r.TotalElements) + "\r\nPending=" + Num(pending) +
                     "\r\n" + kno);
  if (r.TotalElements < r.MemorizedElements)
    faults.push_back("Total is less than Memorized\r\nTotal=" + Num(r.TotalElements) + "\r\nMemorized=" +
                     Num(r.MemorizedElements) + "\r\n" + kno);
  const double burden = Real48ToDouble(r.ItemBurden) + Real48ToDouble(r.TopicBurden);
  if (r.MemorizedElements + 0.0001 < burden)
    faults.push_back("Burden greater than Memorized!\r\nMemorized=" + Num(r.MemorizedElements) + "\r\nBurden=" +
                     BurdenText(burden));
  if (burden < 0.0001 && r.MemorizedElements > 0)
    faults.push_back("Burden is zero in a collection with " + Num(r.MemorizedElements) + " memorized elements!");
  if (faults.empty()) return true;
  std::string text = faults.front();
  for (size_t i = 1; i < faults.size(); ++i) text += "\r\n\r\n" + faults[i];
  ShowFatalError(text);
  return false;
}

int32_t TDatabase::GetLastWorkloadDay() {
  try {
    TWorkloadGuard workload(*this);
    for (int64_t d = WorkloadFile.RecordCount(); d >= 1; --d) {
      int32_t items = 0, topics = 0;
      GetWorkload(static_cast<int32_t>(d), items, topics);
      if (items + topics > 0) return static_cast<int32_t>(d);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot find the last day of the schedule", e);
  }
  return 1;
}

void TDatabase::ClearDeletedCategoryLinks(int32_t tasklistPosition, TTasklistRecord& record) {
  try {
    if (!Registries.CategoryRegistry) return;
    bool changed = false;
    for (int32_t* link : {&record.Category, &record.ArchiveCategory}) {
      int32_t category = *link;
      if (category != 0 && Registries.CategoryRegistry->IsMemberDeleted(category)) {
        *link = 0;
        changed = true;
      }
    }
    if (changed && tasklistPosition != 0)
      if (auto* tasklists = dynamic_cast<ITasklistRegistry*>(Registries.TasklistRegistry.get()))
        tasklists->WriteTasklist(tasklistPosition, record);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot clear deleted category links", e);
  }
}

}  // namespace kv
