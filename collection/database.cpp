// The collection object: creating, verifying, opening and closing a
// collection, its folder, its lock and the learning days.
#include "collection/database.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "collection/database_services.h"
#include "collection/file_guard.h"
#include "collection/planning_services.h"
#include "foundation/clock.h"
#include "foundation/collection_info.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"

namespace fs = std::filesystem;

namespace kv {

uint8_t MidnightShift = 0;
bool FutureStatisticsConfirmed = false;
TDatabase* Database = nullptr;

// ---- fallbacks of the outward services ----------------------------------------

namespace {
class THeadlessAlgorithm final : public IAlgorithmServices {
 public:
  uint32_t OptimizationRecordSize() override { return DefaultOptimizationRecordSize; }
  void CreateOptimizationRecord(void* record) override { std::fill_n(static_cast<uint8_t*>(record), DefaultOptimizationRecordSize, 0); }
  void AllocateOptimizationRecord(void*) override {}
  void FreeOptimizationRecord() override {}
  bool LoadPlugIn(const std::string& library, const std::string&, bool) override {
    ShowError("Cannot initialize plug-in DLL\r\n" + library);
    return false;
  }
  void UnloadPlugIn() override {}
  void EnsureRetentionData() override {}
};

bool haltRequested = false;

class THeadlessShell final : public IShellServices {
 public:
  void HaltProgram() override { haltRequested = true; }
  bool CopyCollection(const std::string&, const std::string&) override { return false; }
  void SetKnoFileDate(TDateTime) override {}
  void SetOpenedAt(TDateTime) override {}
  void CheckKnoFileDate() override {}
  void SetTitles(const std::string&, const std::string&) override {}
  void LoadInterfaceTranslation() override {}
  std::string ProgramVersion() override { return "Kelvandor"; }
  void SetPlugInColour(bool) override {}
  bool PlugInApproved(const std::string& library) override { return approved_.count(library) > 0; }
  void ApprovePlugIn(const std::string& library) override { approved_.insert(library); }
  std::string UserFontFolder() override {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return std::string(data) + "/fonts";
    const char* home = std::getenv("HOME");
    return home ? std::string(home) + "/.local/share/fonts" : std::string();
  }
  std::string SystemsFolder() override { return {}; }

 private:
  std::set<std::string> approved_;
};

class TNoPlanning final : public IPlanningServices {
 public:
  void LoadTimelineFile(const std::string&) override {}
  void SaveTimelineFile(const std::string&) override {}
  void CloseActivityBlock() override {}
  bool TimelineInUse() override { return false; }
};

THeadlessAlgorithm headlessAlgorithm;
THeadlessShell headlessShell;
TNoPlanning noPlanning;
}  // namespace

TSeam<IAlgorithmServices> AlgorithmServicesSeam(&headlessAlgorithm);
TSeam<IShellServices> ShellServicesSeam(&headlessShell);
TSeam<IPlanningServices> PlanningServicesSeam(&noPlanning);
bool HaltRequested() { return haltRequested; }
void ClearHaltRequest() { haltRequested = false; }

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
// Finds an existing entry whatever its letter case; otherwise the name as given.
fs::path MatchCase(const fs::path& folder, const std::string& name) {
  fs::path exact = folder / name;
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  const std::string want = Upper(name);
  for (const auto& entry : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec)) {
    if (Upper(entry.path().filename().string()) == want) return folder / entry.path().filename();
  }
  return exact;
}
int64_t FileSize(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(size);
}
}  // namespace

// The collection object as the foundation sees it.
class TDatabase::TInfoAdapter final : public ICollectionInfo {
 public:
  explicit TInfoAdapter(TDatabase& db) : db_(db) {}
  bool CollectionOpen() override { return db_.CollectionOpen; }
  std::string CollectionPath() override { return db_.CollectionPath; }

 private:
  TDatabase& db_;
};

// ---- construction ----------------------------------------------------------------

TDatabase::TDatabase() : info_(std::make_unique<TInfoAdapter>(*this)) {
  ResetFileFlags();
  OptimizationDataSize = AlgorithmServicesSeam->OptimizationRecordSize();
  OptimizationData.assign(OptimizationDataSize, 0);
}

TDatabase::~TDatabase() {
  if (CollectionInfoSeam.Get() == info_.get()) CollectionInfoSeam.Install(nullptr);
  // The lock must not outlive the object even when the caller forgot to close.
  if (KnoFile >= 0) ::close(KnoFile);
}

void TDatabase::ReportError(const std::string& text) { ShowInformation(text); }

void TDatabase::ResetFileFlags() {
  StartUpOpen = false;
  ElementInfoOpen = false;
  ContentsOpen = false;
}

// ---- folder ------------------------------------------------------------------------

std::string TDatabase::CollectionFile(const std::string& relative) const {
  fs::path p(CollectionPath);
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("\\/", start);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(start, end - start);
    if (!part.empty()) p = MatchCase(p, part);
    start = end + 1;
  }
  return p.string();
}

std::string TDatabase::GetInfoFolder() const { return CollectionFile("info"); }

namespace {
bool EnsureFolder(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec);
}
}  // namespace

bool TDatabase::GetTempFolder(std::string& folder) const {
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
  uint64_t total = std::max<int64_t>(FileSize(KnoPath()), 0);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(CollectionPath, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  }
  return total;
}

bool TDatabase::ReadOnlyMedium() const { return ::access(KnoPath().c_str(), W_OK) != 0; }

bool TDatabase::IsReadOnly() const { return CollectionAccess == amReadOnly || ReadOnlyMedium(); }

bool TDatabase::IsKnoFileReadOnly() const {
  const TDatabase& db = Database ? *Database : *this;
  return ::access(db.KnoPath().c_str(), W_OK) != 0;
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
      std::string systems = ShellServicesSeam->SystemsFolder();
      std::vector<fs::path> candidates;
      candidates.push_back(MatchCase(d, n + ".Kno"));
      if (!systems.empty()) candidates.push_back(MatchCase(systems, n + ".Kno"));
      candidates.push_back(fs::absolute(MatchCase(d, n + ".Kno"), ec));
      candidates.push_back(fs::path(n));
      for (const auto& c : candidates) {
        if (!c.empty() && fs::is_regular_file(c, ec)) {
          path = c.string();
          return true;
        }
      }
    }
    if (d.empty()) d = ShellServicesSeam->SystemsFolder();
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

bool TDatabase::VerifyCollectionFiles(const std::string& path) {
  try {
    const std::string folder = WithoutExtension(path);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    fs::path info = MatchCase(folder, "info"), registry = MatchCase(folder, "registry");
    return FileSize(MatchCase(info, "compon.dat").string()) > 0 && FileSize(MatchCase(registry, "text.reg").string()) > 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Error verifying presence of collection files", e);
    return false;
  }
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
    CollectionAccess = amFullAccess;
    InitDataRecord();
    {
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0) throw std::runtime_error("Cannot create " + path);
      ssize_t n = ::write(fd, &DataRecord, sizeof DataRecord);
      ::close(fd);
      if (n != static_cast<ssize_t>(sizeof DataRecord)) throw std::runtime_error("Cannot write " + path);
    }
    AlgorithmServicesSeam->CreateOptimizationRecord(OptimizationData.data());
    const std::string base = WithoutExtension(path);
    if (fs::exists(base, ec) && !fs::is_directory(base, ec) && !fs::remove(base, ec)) return false;
    const std::string keep = CollectionPath;
    CollectionPath = base;
    bool ok = WriteOptimizationRecord();
    CollectionPath = keep;
    return ok;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot create collection\r\n" + path, e);
    return false;
  }
}

bool TDatabase::CreateAbsent(std::string& path, bool ask, bool& created) {
  created = false;
  try {
    if (CollectionOpen) {
      ShowError("Database not closed in CreateAbsent");
      return false;
    }
    if (ConfirmCollectionPath(path)) return true;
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
      path = WithoutExtension(path);
      ShowError("Collection files missing!\r\nFolder=" + path + "/\r\nTry to restore files that you have moved or deleted");
      return false;
    }
    // The lock: an exclusive flock on the open .kno file, held until the
    // collection closes and released by the system when the process ends.
    const bool writable = ::access(path.c_str(), W_OK) == 0;
    int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      fd = -1;
    }
    if (fd < 0) {
      ShowErrorWithLink("Access denied!\r\nSystem locked by another Kelvandor: " + path, "help/locked-collection.htm");
      return false;
    }
    KnoFile = fd;
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open collection\r\n" + path, e);
    return false;
  }
}

void TDatabase::CloseKnoFile() {
  if (KnoFile < 0) return;
  int fd = KnoFile;
  KnoFile = -1;
  if (::close(fd) != 0) ShowError("Error closing kno file");
}

// ---- the collection's files ------------------------------------------------------------

void TDatabase::EnsureCollectionFiles() {
  ResetFileFlags();
  std::error_code ec;
  fs::create_directories(CollectionPath, ec);
  if (!fs::exists(CollectionFile("info\\elinfo.dat"), ec)) CreateElementInfoFile();
  if (!fs::exists(CollectionFile("info\\contents.dat"), ec)) CreateContentsFile();
  // A new component store is one empty slot (marker 54321, length 0).
  if (!fs::exists(CollectionFile("info\\compon.dat"), ec)) {
    fs::create_directories(GetInfoFolder(), ec);
    TTypedFile f(4);
    f.Create(CollectionFile("info\\compon.dat"));
    const uint8_t slot[4] = {0x31, 0xD4, 0, 0};
    f.Write(0, slot);
    f.Close();
  }
  if (!fs::exists(CollectionFile("info\\workload.dat"), ec)) {
    try {
      TTypedFile f(8);
      f.Create(CollectionFile("info\\workload.dat"));
      f.Close();
    } catch (const std::exception& e) {
      ShowFatalError("Cannot create Workload.dat file", e);
    }
  }
}

void TDatabase::CreateRegistries() {
  TAccessModeGuard full(amFullAccess);
  IRegistryFactory& f = *RegistryFactorySeam;
  const std::string folder = CollectionPath;
  LexiconRegistry = f.CreateRegistry(rkLexicon, folder, "", nullptr);
  TextRegistry = f.CreateRegistry(rkText, folder, "text", LexiconRegistry.get());
  CommentRegistry = f.CreateRegistry(rkComment, folder, "comment", nullptr);
  FontRegistry = f.CreateRegistry(rkFont, folder, "", nullptr);
  OLERegistry = f.CreateRegistry(rkOLE, folder, "", nullptr);
  ImageRegistry = f.CreateRegistry(rkImage, folder, "", nullptr);
  SoundRegistry = f.CreateRegistry(rkSound, folder, "", nullptr);
  VideoRegistry = f.CreateRegistry(rkVideo, folder, "", nullptr);
  ScriptRegistry = f.CreateRegistry(rkScript, folder, "", nullptr);
  ProgramRegistry = f.CreateRegistry(rkProgram, folder, "", nullptr);
  TemplateRegistry = f.CreateRegistry(rkTemplate, folder, "", nullptr);
  if (Upper(TranslationLanguage) != "NONE" && !TranslationLanguage.empty())
    TranslationRegistry = f.CreateRegistry(rkTranslation, folder, TranslationLanguage, nullptr);
  TasklistRegistry = f.CreateRegistry(rkTasklist, folder, "", nullptr);
  CategoryRegistry = f.CreateRegistry(rkCategory, folder, "", nullptr);
  if (DataRecord.FormatVersion <= 10)
    if (auto* templates = dynamic_cast<ITemplateRegistry*>(TemplateRegistry.get())) templates->AddPredefinedTemplates();
}

void TDatabase::FreeRegistries() {
  TranslationRegistry.reset();
  PhoneticRegistries.reset();
  for (auto* r : {&CategoryRegistry, &TasklistRegistry, &TemplateRegistry, &ProgramRegistry, &ScriptRegistry,
                  &VideoRegistry, &SoundRegistry, &ImageRegistry, &OLERegistry, &FontRegistry, &CommentRegistry,
                  &TextRegistry, &LexiconRegistry})
    r->reset();
}

IRegistry* TDatabase::GetRegistry(int kind) {
  switch (kind) {
    case rkText: return TextRegistry.get();
    case rkFont: return FontRegistry.get();
    case rkLexicon: return LexiconRegistry.get();
    case rkImage: return ImageRegistry.get();
    case rkSound: return SoundRegistry.get();
    case rkVideo: return VideoRegistry.get();
    case rkScript: return ScriptRegistry.get();
    case rkProgram: return ProgramRegistry.get();
    case rkTemplate: return TemplateRegistry.get();
    case rkTranslation: return TranslationRegistry.get();
    case rkPhoneticWord: return PhoneticRegistries ? PhoneticRegistries->Words() : nullptr;
    case rkPhoneticTranscription: return PhoneticRegistries ? PhoneticRegistries->Transcriptions() : nullptr;
    case rkComment: return CommentRegistry.get();
    case rkOLE: return OLERegistry.get();
    case rkCategory: return CategoryRegistry.get();
    case rkTasklist: return TasklistRegistry.get();
    default: return nullptr;
  }
}

void TDatabase::UpdateApplicationTitle() {
  try {
    ShellServicesSeam->SetTitles("Kelvandor 2004 Freeware [" + CollectionPath + "]", "Statistics [" + CollectionName + "]");
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot update application title", e);
  }
}

// ---- plug-in and fonts ------------------------------------------------------------------

void TDatabase::LoadApprovedPlugIn() {
  // Native code named by the collection's own settings runs only with this
  // user's consent: asked once, unless the user installed it here.
  IShellServices& shell = *ShellServicesSeam;
  std::error_code ec;
  std::string library = fs::weakly_canonical(PluginPath, ec).string();
  if (library.empty()) library = PluginPath;
  if (!shell.PlugInApproved(library)) {
    if (AskYesNo("This collection uses the algorithm plug-in library:\r\n" + library +
                 "\r\nA plug-in runs as part of the program with your rights.\r\nLoad it?") != mrYes)
      return;
    shell.ApprovePlugIn(library);
  }
  if (AlgorithmServicesSeam->LoadPlugIn(library, CollectionPath, true)) {
    plugInLoaded_ = true;
    shell.SetPlugInColour(true);
  }
}

void TDatabase::InstallCollectionFonts() {
  std::error_code ec;
  const fs::path source = CollectionFile("font");
  if (!fs::is_directory(source, ec)) return;
  const fs::path target = ShellServicesSeam->UserFontFolder();
  if (target.empty()) return;
  std::vector<fs::path> missing;
  for (const auto& entry : fs::directory_iterator(source, ec)) {
    const std::string ext = Upper(entry.path().extension().string());
    if (!entry.is_regular_file(ec) || (ext != ".TTF" && ext != ".OTF" && ext != ".TTC" && ext != ".FON")) continue;
    if (!fs::exists(target / entry.path().filename(), ec)) missing.push_back(entry.path());
  }
  if (missing.empty()) return;
  std::string names;
  for (const auto& m : missing) names += "\r\n   " + m.filename().string();
  // Fonts go to this user's font folder only, and only when the user agrees.
  if (AskYesNo("This collection brings fonts that are not installed:" + names + "\r\nInstall them for you?") != mrYes)
    return;
  fs::create_directories(target, ec);
  for (const auto& m : missing) {
    fs::copy_file(m, target / m.filename(), fs::copy_options::skip_existing, ec);
    if (ec) ShowError("Cannot install font " + m.string() + "\r\n" + ec.message());
  }
}

// ---- open and close ------------------------------------------------------------------------

void TDatabase::OpenCollection(std::string& path, bool verifyFiles) {
  bool lockTaken = false;
  try {
    if (path.empty()) path = DefaultCollectionName;
    if (CollectionOpen) CloseCollection();
    if (!VerifyCollectionPath(path, verifyFiles)) return;
    lockTaken = true;
    if (!ReadKnoFile(path)) {
      CloseKnoFile();
      return;
    }
    UpdateApplicationTitle();
    EnsureCollectionFiles();
    LoadCollectionSettings();
    ShellServicesSeam->LoadInterfaceTranslation();
    CreateRegistries();
    PendingQueue = std::make_unique<TQueue>(CollectionFile("info\\intact.dat"), true);
    FinalDrillQueue = std::make_unique<TQueue>(CollectionFile("info\\drill.dat"), true);
    DrillRandomized = false;
    StartUpOpen = false;
    ArrangingFolders = false;
    CollectionInfoSeam.Install(info_.get());
    if (!PluginPath.empty()) LoadApprovedPlugIn();
    InstallCollectionFonts();
    PlanningServicesSeam->LoadTimelineFile(CollectionFile("stats\\time.tim"));
    AlgorithmServicesSeam->EnsureRetentionData();
    CollectionOpen = true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open collection files at " + path, e);
    // A failed opening leaves nothing behind: no objects, no file, no lock,
    // so that trying again does not find the collection locked by itself.
    if (lockTaken) {
      if (plugInLoaded_) AlgorithmServicesSeam->UnloadPlugIn();
      plugInLoaded_ = false;
      FreeRegistries();
      PendingQueue.reset();
      FinalDrillQueue.reset();
      CollectionIni.reset();
      bool opened = ElementInfoOpen, tree = ContentsOpen;
      CloseElementInfoFile(opened);
      CloseContentsFile(tree);
      CloseKnoFile();
      if (CollectionInfoSeam.Get() == info_.get()) CollectionInfoSeam.Install(nullptr);
      CollectionOpen = false;
    }
  }
}

void TDatabase::CloseCollection() {
  if (!CollectionOpen) return;
  try {
    WriteKnoFile(true);
    AlgorithmServicesSeam->FreeOptimizationRecord();
    WriteCollectionSettings();
    PlanningServicesSeam->CloseActivityBlock();
    if (PlanningServicesSeam->TimelineInUse() && !IsReadOnly())
      PlanningServicesSeam->SaveTimelineFile(CollectionFile("stats\\time.tim"));
    FreeRegistries();
    PendingQueue.reset();
    FinalDrillQueue.reset();
    CollectionIni.reset();
    bool opened = ElementInfoOpen, tree = ContentsOpen;
    CloseElementInfoFile(opened);
    CloseContentsFile(tree);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot close " + CollectionPath + ".Kno", e);
  }
  // The lock goes in every case.
  CloseKnoFile();
  CollectionOpen = false;
  if (CollectionInfoSeam.Get() == info_.get()) CollectionInfoSeam.Install(nullptr);
  if (plugInLoaded_) {
    plugInLoaded_ = false;
    AlgorithmServicesSeam->UnloadPlugIn();
    ShellServicesSeam->SetPlugInColour(false);
  }
}

// ---- learning days ---------------------------------------------------------------------------

int32_t TDatabase::WordDate(TDateTime x) {
  try {
    double days = std::floor(x) - std::floor(DayZero) - DataRecord.FirstDay + 1;
    if (!std::isfinite(days) || std::fabs(days) > 2147483647.0) throw std::range_error("date out of range");
    return static_cast<int32_t>(days);
  } catch (const std::exception&) {
    ShowError("Wrong date conversion at WordDate: " + std::to_string(x));
    return 1;
  }
}

TDateTime TDatabase::DayToDate(int32_t day) { return DayZero + DataRecord.FirstDay + day - 1; }

int32_t TDatabase::GetToday() {
  if (TodayCache != 0) return TodayCache;
  try {
    int32_t today = WordDate(Now() - MidnightShift / 24.0);
    TodayCache = today == 0 ? 1 : today;
    return TodayCache;
  } catch (const std::exception& e) {
    ShowExceptionError("Error determining today's date", e);
    return 1;
  }
}

}  // namespace kv
