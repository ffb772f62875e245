// The registry's life: construction, the files made, opened, closed and
// removed with it.
#include "registries/registry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "collection/registry_upgrade.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/queue.h"
#include "platform/atomic_replace.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "registries/folder_names.h"
#include "registries/registry_detail.h"
#include "platform/file_changes.h"

namespace kv {

namespace fs = std::filesystem;
using namespace registry_detail;

bool UnattendedRegistryAdd = false;
// ---------------------------------------------------------------- lifecycle

TRegistry::TRegistry(TRegistryKind kind, std::string stem, std::string collectionFolder, std::string programFolder)
    : kind_(kind), stem_(std::move(stem)), collectionFolder_(std::move(collectionFolder)),
      programFolder_(std::move(programFolder)) {
  // Room for the three templates a category names, which every new element
  // of the category looks at.
  recent_.Resize(4, sizeof(TRegistryMemberRecord));
  if (!IsPlainFileName(stem_))
    throw std::invalid_argument("Cannot create registry: \"" + stem_ + "\" is not a plain file name");
  recoveryCopy_ = CreatingRecoveryRegistries;
  if (recoveryCopy_) stem_ = "R" + stem_;
  fs::path base;
  if (collectionFolder_.empty()) base = programFolder_;
  else if (kind_ == rkTranslation) base = fs::path(collectionFolder_) / "translat";
  else if (kind_ == rkPhoneticWord || kind_ == rkPhoneticTranscription) base = fs::path(programFolder_) / "phonetic";
  else base = fs::path(collectionFolder_) / "registry";
  stemPath_ = base / stem_;
  inside_.emplace(base);
  journal_ = std::make_unique<TNameIndexJournal>(FileWithExtension(NameIndexJournalExtension));
}

void TRegistry::Initialize() {
  // Construction continues here once the derived object exists, so that the
  // kind's own files are made with the base ones.
  SurveyFiles();
  if (!OwnFileExists(FileWithExtension(".mem")) && CollectionAccess != amReadOnly) {
    // Files of the older versions are converted in place.
    std::error_code ec;
    if (OwnFileExists(FileWithExtension(".iti"))) {
      ForgetSurvey();
      UpgradeRegistryItiFile(stemPath_.string());
      if (kind_ == rkFont && !collectionFolder_.empty() && !fs::exists(Folder() / "font.dat", ec))
        UpgradeFontFile(collectionFolder_);
    }
    if (OwnFileExists(FileWithExtension(".inf"))) {
      ForgetSurvey();
      UpgradeRegistryInfFile(stemPath_.string());
    }
  }
  bool hasMembers = OwnFileExists(FileWithExtension(".mem"));
  const int64_t textsSize = SizeOfOwnFile(FileWithExtension(".reg"));
  const bool hasTexts = textsSize >= 0;
  if (hasMembers && !hasTexts && CollectionAccess != amReadOnly && !HasLiveMemberRecords()) {
    // A removal of the registry (its member file goes last) was cut off, or
    // the names of a registry without a live member are gone: nothing of
    // the rest is used, and the registry is made again.
    DeleteRegistryFiles();
    hasMembers = false;
  }
  if (hasMembers && !hasTexts) {
    // What is left of the registry is what the repair works from: it is
    // neither emptied now nor removed at closing.
    withoutFiles_ = true;
    // Told once: the collection's own checks say nothing more of it.
    ReportDamage(TRegistryDamage::NamesFile, "Registry file missing:" + std::string(kCrlf) +
                                                 FileWithExtension(".reg").string() + kCrlf +
                                                 "The other files of the registry are kept for the repair" + kCrlf +
                                                 "Run File > Repair collection (Ctrl+F12)");
  } else if (!hasMembers && hasTexts) {
    // The names rebuild the member file (checked below); nothing is made
    // over them. Without a name there is nothing to rebuild.
    if (textsSize == 0) {
      if (CollectionAccess == amReadOnly) withoutFiles_ = true;
      else CreateOwnFile(FileWithExtension(".mem"));
    }
  } else if (!hasMembers && CollectionAccess == amReadOnly) {
    withoutFiles_ = true;  // a registry never made reads as empty
  } else if (!hasMembers) {
    try {
      CreateRegistryFiles();
    } catch (const std::exception& e) {
      ShowFatalError(std::string("Cannot create registry") + kCrlf + stemPath_.string(), e);
      throw;
    }
  }
  // The name index is read on first use, not here: opening a collection
  // touches every registry and needs few of their indexes.
  current_ = 0;
  const int64_t membersSize = SizeOfOwnFile(FileWithExtension(".mem"));
  highest_ = membersSize < 0 || withoutFiles_ ? 0 : static_cast<int32_t>(membersSize / kRecordSize);
  KeySorted = false;
  if (!withoutFiles_) TakeOverOwnJournal();
  if (!withoutFiles_) CheckFilesAtOpening();
  if (!withoutFiles_ && !readOnlyDamage_ && !indexChecked_ && !replayOnLoad_) RecoverNameIndex();
  ownNotes_.reset();
  ForgetSurvey();
  lastEntry_.reset();
}

void TRegistry::SurveyFiles() {
  // Only plain files are answered from the listing; a link or anything else
  // of the registry's names is asked of the disk when it is asked about.
  std::unordered_map<std::string, int64_t> files;
  std::error_code ec;
  const std::optional<std::unordered_map<std::string, bool>> names = FolderNames(Folder(), ec);
  if (!names) {
    // A folder not made yet holds nothing; any other failure leaves every
    // question to the disk.
    if (ec == std::errc::no_such_file_or_directory) survey_.emplace();
    else survey_.reset();
    return;
  }
  for (const auto& [name, plain] : *names) files.emplace(name, plain ? kUnknownSize : kUnknownSize - 1);
  survey_ = std::move(files);
}

int64_t TRegistry::SizeOfOwnFile(const fs::path& file) {
  if (survey_ && file.parent_path() == Folder()) {
    const auto found = survey_->find(file.filename().string());
    if (found == survey_->end()) return -1;
    if (found->second == kUnknownSize) found->second = FileSizeOf(std::filesystem::path(file));
    if (found->second != kUnknownSize - 1) return found->second;
  }
  return FileSizeOf(std::filesystem::path(file));
}

void TRegistry::CreateOwnFile(const fs::path& file) {
  // A name the folder did not list is no link: only a listed one is checked.
  const bool listed = !survey_ || file.parent_path() != Folder() || survey_->count(file.filename().string()) != 0;
  if (listed) CheckInsideFolder(file);
  else if (file.filename().empty() || file.filename() == "." || file.filename() == "..")
    throw std::runtime_error("Cannot use " + file.string() + ": it lies outside the registry folder");
  CreateEmptyFile(file);
  if (survey_ && file.parent_path() == Folder()) (*survey_)[file.filename().string()] = 0;
}

TRegistry::~TRegistry() {
  // Closing never removes a file: a registry left without members keeps its
  // files, and an index or member file that merely reads as empty after
  // damage must not take the names, users and records of the others along.
  try {
    SaveLoadedSubsets();
    ReleaseSubsets(true);
    StoreHeldFiles();
    memFile_.Close();
    regFile_.Close();
    lstFile_.Close();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot close registry " + std::string(kCrlf) + stemPath_.string(), e);
  }
}

fs::path TRegistry::FileWithExtension(const std::string& extension) const {
  fs::path p = stemPath_;
  p += extension;
  return p;
}

void TRegistry::CheckInsideFolder(const fs::path& path) const {
  // The registry's files are named as its folder and one name: that much is
  // told from the path itself. Only a symbolic link there leads elsewhere;
  // it must lead inside the folder. A link to nothing is refused: opening
  // it to create the file would create its target, wherever that is.
  const fs::path file = path.lexically_normal();
  const fs::path name = file.filename();
  if (file.parent_path() != Folder().lexically_normal() || name.empty() || name == "." || name == "..")
    throw std::runtime_error("Cannot use " + path.string() + ": it lies outside the registry folder");
  if (std::string why = inside_->Refusal(file); !why.empty())
    throw std::runtime_error("Cannot use " + path.string() + ": it lies outside the registry folder (" + why + ")");
}

void TRegistry::CreateRegistryFiles() {
  unloadedIndexCount_ = -1;
  fs::create_directories(Folder());
  for (const char* ext : {".ptr", ".mem", ".reg", ".lst"}) CreateOwnFile(FileWithExtension(ext));
  CreateKindFiles();
}

bool TRegistry::HasLiveMemberRecords() {
  bool live = false;
  ForEachMemberRecord([&](int32_t, const TRegistryMemberRecord& r) { live |= r.TextOffset != 0; });
  return live;
}

void TRegistry::DeleteRegistryFiles() {
  ForgetSurvey();
  const std::string prefix = stem_ + ".";
  std::error_code ec;
  // The member file goes last: a crash on the way leaves it without its
  // texts, which the next opening recognises as a removal cut off when it
  // holds no live member.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(Folder(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size()) continue;
    if (UpperCp1252(name.substr(0, prefix.size())) != UpperCp1252(prefix)) continue;
    CheckInsideFolder(entry.path());
    files.push_back(entry.path());
  }
  std::stable_partition(files.begin(), files.end(),
                        [](const fs::path& f) { return UpperCp1252(f.extension().string()) != ".MEM"; });
  for (const fs::path& f : files) RemoveFile(f, ec);
}

std::string TRegistry::CapitalStem() const {
  std::string s = recoveryCopy_ ? stem_.substr(1) : stem_;
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// ---------------------------------------------------------------- files

void TRegistry::OpenFiles(bool& openedHere) {
  openedHere = !filesOpen_;
  if (filesOpen_) {
    if (filesHeld_) ++bracketsInHold_;
    return;
  }
  // The free records stay known while the member file is as this object
  // left it; another writer (a repair, a copy) makes them read again.
  if (freeKnown_ && MemberFileStamp() != freeStamp_) freeKnown_ = false;
  recent_.Clear();  // another writer may have changed them since
  if (withoutFiles_) {
    highest_ = 0;
    filesOpen_ = true;
    return;
  }
  const bool writable = WritesFiles();
  try {
    // Without its member file a registry cannot be used: the opening fails.
    try {
      memFile_.Open(FileWithExtension(".mem"), writable, false);
    } catch (const std::exception& e) {
      ShowExceptionError(std::string("Error accessing file") + kCrlf + FileWithExtension(".mem").string(), e);
      throw;
    }
    regFile_.Open(FileWithExtension(".reg"), writable, false);
    // A user file lost in a read-only collection leaves the chains unread
    // (reported once as the registry opened).
    const bool hasUsers = OwnFileExists(FileWithExtension(".lst"));
    if (!hasUsers && writable) CreateOwnFile(FileWithExtension(".lst"));
    if (hasUsers || writable) lstFile_.Open(FileWithExtension(".lst"), writable, false);
    highest_ = static_cast<int32_t>(memFile_.Size() / kRecordSize);
    filesOpen_ = true;
    OpenKindFiles();
  } catch (const std::exception& e) {
    memFile_.Close();
    regFile_.Close();
    lstFile_.Close();
    filesOpen_ = false;
    openedHere = false;
    ShowFatalError(std::string("Cannot open registry files") + kCrlf + "Registry=" + stemPath_.string(), e);
    throw std::runtime_error("Cannot open registry files of " + stemPath_.string());
  }
}

std::pair<int64_t, int64_t> TRegistry::MemberFileStamp() const {
  struct stat st {};
  if (::stat(FileWithExtension(".mem").c_str(), &st) != 0) return {-1, -1};
  return {st.st_size, static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

void TRegistry::SaveChangedSubsets() {
  for (int n = 1; n <= 5; ++n)
    if (subsets_[n].Loaded) SaveMembers(n);
}

void TRegistry::HoldFiles() {
  if (filesHeld_) return;
  bool opened = false;
  OpenFiles(opened);
  filesHeld_ = opened;
  bracketsInHold_ = 0;
}

void TRegistry::HoldFilesInMemory() {
  HoldFiles();
  if (!filesOpen_) return;
  memFile_.KeepInMemory();
  regFile_.KeepInMemory();
  lstFile_.KeepInMemory();
}

void TRegistry::StoreHeldFiles() {
  // The records last: they point into the other two. After a failure the
  // rest is not written either, so that no record leads into a file that
  // was left as it was.
  TRegistryFile* const files[] = {&regFile_, &lstFile_, &memFile_};
  for (size_t i = 0; i < std::size(files); ++i) {
    try {
      files[i]->StoreInMemory();
    } catch (...) {
      for (size_t j = i + 1; j < std::size(files); ++j) files[j]->DropInMemory();
      throw;
    }
  }
}

void TRegistry::HoldFilesForReading() {
  HoldFiles();
  if (!filesOpen_) return;
  memFile_.ReadThroughWindow();
  regFile_.ReadThroughWindow();
  lstFile_.ReadThroughWindow();
}

void TRegistry::StoreHeldNames() {
  // The member records point into the names file: it is written as they
  // stand, and they follow with the rest.
  regFile_.StoreInMemory();
}

void TRegistry::HoldAdditions(std::function<void()> beforeWrite) {
  if (!filesOpen_ || withoutFiles_ || !FullAccess()) return;
  beforeHeldWrite_ = std::move(beforeWrite);
  additionsHeld_ = true;
  // What is appended waits; a change of bytes on the disk in the names or
  // the user links (a rename, a user taken off) puts what is held on the
  // files first and then goes to its file itself, so that the steps of a
  // change reach the disk in the order they are made. The member records
  // hold every write: a member counted again (an answer many items share)
  // changes its record alone, after the link it names was appended, and
  // its record reaches the disk with the others, after the notes of the
  // uses, the links and the names. Writing all that was held before each
  // such record cost four writes to the disk per reused member.
  const auto writeHeld = [this] { WriteHeldAdditions(); };
  lstFile_.HoldWrites(writeHeld);
  regFile_.HoldWrites(writeHeld);
  memFile_.HoldWrites();
}

void TRegistry::WriteHeldAdditions() {
  // The records last: they point into the other two. A failure leaves the
  // records held, so that none leads into a file that lacks its part.
  if (beforeHeldWrite_ && (lstFile_.HasHeldWrites() || regFile_.HasHeldWrites() || memFile_.HasHeldWrites()))
    beforeHeldWrite_();
  lstFile_.WriteHeld();
  regFile_.WriteHeld();
  memFile_.WriteHeld();
}

void TRegistry::EndHeldAdditions() {
  WriteHeldAdditions();
  lstFile_.EndHold();
  regFile_.EndHold();
  memFile_.EndHold();
  beforeHeldWrite_ = {};
  additionsHeld_ = false;
  unusedHeld_.clear();
}

void TRegistry::DeleteUnusedHeld() {
  std::vector<int32_t> unused;
  unused.swap(unusedHeld_);
  std::sort(unused.begin(), unused.end());
  unused.erase(std::unique(unused.begin(), unused.end()), unused.end());
  TFilesBracket files(*this);
  for (int32_t p : unused) {
    // Counted again since (its name given once more), or gone: kept.
    if (p < 1 || p > highest_) continue;
    TRegistryMemberRecord r;
    ReadRecord(p, r);
    if (r.TextOffset != 0 && r.Redirected == 0 && r.UseCount == 0) DeleteMember(p, false);
  }
}

void TRegistry::ReleaseFiles() {
  if (!filesHeld_) return;
  filesHeld_ = false;
  bracketsInHold_ = 0;
  CloseFiles(true);
}

void TRegistry::CloseFiles(bool openedHere) {
  if (filesOpen_ && !openedHere && filesHeld_) {
    // The outermost bracket inside the hold writes the subsets as it would
    // on closing the files.
    if (bracketsInHold_ > 0 && --bracketsInHold_ == 0) SaveChangedSubsets();
    return;
  }
  if (!filesOpen_ || !openedHere) return;
  try {
    filesOpen_ = false;
    try {
      EndHeldAdditions();
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot write the members added to registry " + std::string(kCrlf) + stemPath_.string(), e);
    }
    StoreHeldFiles();
    memFile_.Close();
    regFile_.Close();
    lstFile_.Close();
    if (freeKnown_) freeStamp_ = MemberFileStamp();
    // The name index changes with almost every addition: it is written by
    // SaveIndexes (closing, after a batch, when idle), not here.
    SaveChangedSubsets();
    CloseKindFiles();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot close registry " + std::string(kCrlf) + stemPath_.string(), e);
  }
}

}  // namespace kv
