#include "registries/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

#include "collection/collection_view.h"
#include "collection/database.h"
#include "collection/registry_upgrade.h"
#include "foundation/clock.h"
#include "foundation/collection_access.h"
#include "foundation/cursor.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "foundation/rounding.h"
#include "foundation/text_utils.h"
#include "platform/atomic_replace.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "registries/name_order.h"
#include "registries/registry_exchange.h"

namespace kv {

namespace fs = std::filesystem;

bool UnattendedRegistryAdd = false;
bool CompileLexicon = false;

namespace {

constexpr int32_t kRecordSize = sizeof(TRegistryMemberRecord);
constexpr int32_t kMaxUserLinks = 1500;  // longer chains are damaged (circular)
const char* const kCrlf = "\r\n";

void Append32(std::string& s, int32_t v) {
  char b[4];
  std::memcpy(b, &v, 4);
  s.append(b, 4);
}

bool FullAccess() { return CollectionAccess == amFullAccess; }

// Marks a name index written with changes not yet in its file.
const char* const kUnsavedIndexExtension = ".unsaved";

// The file and its entry in the folder reach the disk.
void SyncFileAndFolder(const fs::path& file) {
  for (const fs::path& p : {file, file.parent_path()}) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("Cannot open " + p.string() + ": " + std::strerror(errno));
    const int result = ::fsync(fd);
    ::close(fd);
    if (result != 0 && p == file) throw std::runtime_error("Cannot sync " + p.string() + ": " + std::strerror(errno));
  }
}

}  // namespace

std::string StoredMemberName(const std::string& name) {
  std::string s = name;
  for (auto& c : s)
    if (c == 0 || c == 1 || c == 26) c = ' ';
  return TrimMemberName(s);
}

std::string TrimMemberName(const std::string& name) {
  size_t n = name.size();
  while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\r' || name[n - 1] == '\n')) --n;
  return name.substr(0, n);
}

std::string MemberTitleLine(const std::string& utf8) {
  // The title line works on the stored form of a text.
  std::string s = Utf8ToStored(utf8);
  MakeTitleLine(s);
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return StoredToUtf8(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// ---------------------------------------------------------------- lifecycle

TRegistry::TRegistry(TRegistryKind kind, std::string stem, std::string collectionFolder, std::string programFolder)
    : kind_(kind), stem_(std::move(stem)), collectionFolder_(std::move(collectionFolder)),
      programFolder_(std::move(programFolder)) {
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
}

void TRegistry::Initialize() {
  // Construction continues here once the derived object exists, so that the
  // kind's own files are made with the base ones.
  std::error_code ec;
  if (!fs::exists(FileWithExtension(".mem"), ec) && CollectionAccess != amReadOnly) {
    // Files of the older versions are converted in place.
    if (fs::exists(FileWithExtension(".iti"), ec)) {
      UpgradeRegistryItiFile(stemPath_.string());
      if (kind_ == rkFont && !collectionFolder_.empty() && !fs::exists(Folder() / "font.dat", ec))
        UpgradeFontFile(collectionFolder_);
    }
    if (fs::exists(FileWithExtension(".inf"), ec)) UpgradeRegistryInfFile(stemPath_.string());
  }
  const bool hasMembers = fs::exists(FileWithExtension(".mem"), ec), hasTexts = fs::exists(FileWithExtension(".reg"), ec);
  if (hasMembers != hasTexts) {
    // What is left of the registry is what the repair works from: it is
    // neither emptied now nor removed at closing.
    withoutFiles_ = true;
    ShowError("Registry file missing:" + std::string(kCrlf) + FileWithExtension(hasMembers ? ".reg" : ".mem").string() +
              kCrlf + "The other files of the registry are kept for the repair" + kCrlf +
              "Run File : Recover (Ctrl+F12)");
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
  highest_ = static_cast<int32_t>(fs::file_size(FileWithExtension(".mem"), ec) / kRecordSize);
  if (ec) highest_ = 0;
  KeySorted = false;
  if (fs::exists(FileWithExtension(kUnsavedIndexExtension), ec)) {
    // The members changed after the index file was last written and the
    // session ended without writing it: the index is built again from the
    // member records.
    ShowInformation("The name index of the " + RegistryKindName(kind_) +
                    " registry was not saved when the collection was last used" + kCrlf + "It is rebuilt now");
    Reindex();
    SaveMembers(0);
  }
}

TRegistry::~TRegistry() {
  try {
    bool empty = SubsetCount(0) == 0;
    SaveLoadedSubsets();
    ReleaseSubsets(true);
    memFile_.Close();
    regFile_.Close();
    lstFile_.Close();
    // An empty index alone does not prove an empty registry: a lost .ptr
    // must not take the members with it.
    if (empty && CollectionAccess != amReadOnly && !withoutFiles_ && !HasLiveMemberRecords()) DeleteRegistryFiles();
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
  const fs::path folder = fs::weakly_canonical(Folder());
  const fs::path file = fs::weakly_canonical(path);
  if (file.parent_path() != folder)
    throw std::runtime_error("Cannot use " + path.string() + ": it lies outside the registry folder");
}

void TRegistry::CreateRegistryFiles() {
  fs::create_directories(Folder());
  for (const char* ext : {".ptr", ".mem", ".reg", ".lst"}) {
    fs::path p = FileWithExtension(ext);
    CheckInsideFolder(p);
    CreateEmptyFile(p);
  }
  CreateKindFiles();
}

bool TRegistry::HasLiveMemberRecords() {
  std::ifstream in(FileWithExtension(".mem"), std::ios::binary);
  if (!in) return false;
  TRegistryMemberRecord r;
  char buf[kRecordSize];
  while (in.read(buf, kRecordSize)) {
    std::memcpy(&r, buf, kRecordSize);
    if (r.TextOffset != 0) return true;
  }
  return false;
}

void TRegistry::DeleteRegistryFiles() {
  const std::string prefix = stem_ + ".";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Folder(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size()) continue;
    if (UpperCp1252(name.substr(0, prefix.size())) != UpperCp1252(prefix)) continue;
    CheckInsideFolder(entry.path());
    fs::remove(entry.path(), ec);
  }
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
  if (filesOpen_) return;
  // The free records stay known while the member file is as this object
  // left it; another writer (a repair, a copy) makes them read again.
  if (freeKnown_ && MemberFileStamp() != freeStamp_) freeKnown_ = false;
  if (withoutFiles_) {
    highest_ = 0;
    filesOpen_ = true;
    return;
  }
  const bool writable = CollectionAccess != amReadOnly;
  try {
    // Without its member file a registry cannot be used: the opening fails.
    try {
      memFile_.Open(FileWithExtension(".mem"), writable, false);
    } catch (const std::exception& e) {
      ShowExceptionError(std::string("Error accessing file") + kCrlf + FileWithExtension(".mem").string(), e);
      throw;
    }
    regFile_.Open(FileWithExtension(".reg"), writable, false);
    std::error_code ec;
    if (!fs::exists(FileWithExtension(".lst"), ec) && writable) CreateEmptyFile(FileWithExtension(".lst"));
    lstFile_.Open(FileWithExtension(".lst"), writable, false);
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

void TRegistry::CloseFiles(bool openedHere) {
  if (!filesOpen_ || !openedHere) return;
  try {
    filesOpen_ = false;
    memFile_.Close();
    regFile_.Close();
    lstFile_.Close();
    if (freeKnown_) freeStamp_ = MemberFileStamp();
    // The name index changes with almost every addition: it is written by
    // SaveIndexes (closing, after a batch, when idle), not here.
    for (int n = 1; n <= 5; ++n)
      if (subsets_[n].Loaded) SaveMembers(n);
    CloseKindFiles();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot close registry " + std::string(kCrlf) + stemPath_.string(), e);
  }
}


void TRegistry::ReportAccessError(const std::string& text) {
  try {
    ShowError(CapitalStem() + " registry access error!" + kCrlf + "   " + text);
  } catch (...) {
    MessageBoxSeam->PlainMessage("Fatal error!");
  }
}

bool TRegistry::IsInvalidPosition(int32_t& position) {
  if (position == 0) return true;
  if (position < 0 || position > highest_) {
    ReportAccessError(std::string("Accessing registry member that does not exist") + kCrlf +
                      "   Position=" + std::to_string(position) + kCrlf + "   Highest position=" +
                      std::to_string(highest_));
    position = 0;
    ElementWindowSeam->MarkElementModified();
    return true;
  }
  return false;
}

int32_t TRegistry::CountMemberRecords() {
  if (filesOpen_) return highest_ = static_cast<int32_t>(memFile_.Size() / kRecordSize);
  std::error_code ec;
  auto size = fs::file_size(FileWithExtension(".mem"), ec);
  highest_ = ec ? 0 : static_cast<int32_t>(size / kRecordSize);
  return highest_;
}

int32_t TRegistry::IndexCount() { return SubsetCount(0); }

void TRegistry::ReadRecord(int32_t position, TRegistryMemberRecord& record) {
  char buf[kRecordSize];
  memFile_.Read(static_cast<int64_t>(position - 1) * kRecordSize, buf, kRecordSize);
  std::memcpy(&record, buf, kRecordSize);
}

void TRegistry::WriteRecord(int32_t position, const TRegistryMemberRecord& record) {
  char buf[kRecordSize];
  std::memcpy(buf, &record, kRecordSize);
  memFile_.Write(static_cast<int64_t>(position - 1) * kRecordSize, buf, kRecordSize);
  if (position > highest_) highest_ = position;
  if (freeKnown_) {
    if (freeMap_.size() < static_cast<size_t>(position)) freeMap_.resize(static_cast<size_t>(position), 0);
    freeMap_[static_cast<size_t>(position - 1)] = record.TextOffset == 0 && record.RedirectTo == 0;
  }
}

bool TRegistry::IsFreeRecord(int32_t position) {
  if (!freeKnown_) {
    // One pass over the member file; kept up to date by WriteRecord while the
    // files stay open.
    const int64_t count = memFile_.Size() / kRecordSize;
    freeMap_.assign(static_cast<size_t>(count), 0);
    std::vector<char> chunk;
    for (int64_t first = 0; first < count; first += 65536) {
      const int64_t n = std::min<int64_t>(65536, count - first);
      chunk.resize(static_cast<size_t>(n * kRecordSize));
      memFile_.Read(first * kRecordSize, chunk.data(), chunk.size());
      for (int64_t i = 0; i < n; ++i) {
        TRegistryMemberRecord r;
        std::memcpy(&r, chunk.data() + i * kRecordSize, kRecordSize);
        freeMap_[static_cast<size_t>(first + i)] = r.TextOffset == 0 && r.RedirectTo == 0;
      }
    }
    freeKnown_ = true;
  }
  return position >= 1 && static_cast<size_t>(position) <= freeMap_.size() &&
         freeMap_[static_cast<size_t>(position - 1)] != 0;
}

std::string TRegistry::ReadEntry(int32_t position, const TRegistryMemberRecord& record) {
  if (record.TextOffset <= 0) return {};
  if (record.TextLength == 0 || record.TextLength == 6) return {};
  if (record.TextLength < 7) {
    ShowError("TextLen<7 in ExtractTextFromFile: " + std::to_string(record.TextLength));
    return {};
  }
  if (!EntryInsideFile(record)) {
    ShowError("Error in registry text file " + FileWithExtension(".reg").string() + ": the entry of position " +
              std::to_string(position) + " lies beyond the end of the file" + kCrlf + "Run File : Recover (Ctrl+F12)");
    return {};
  }
  std::string entry(static_cast<size_t>(record.TextLength), '\0');
  try {
    regFile_.Read(record.TextOffset - 1, entry.data(), entry.size());
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading from a text file", e);
    return {};
  }
  const size_t l = entry.size() - 6;
  int32_t owner;
  std::memcpy(&owner, entry.data() + l + 1, 4);
  if (entry[l] != 0 || entry[l + 5] != 1 || owner != position)
    ShowError("Error in registry text file " + FileWithExtension(".reg").string() + ": the entry of position " +
              std::to_string(position) + " has no terminator" + kCrlf + "Run File : Recover (Ctrl+F12)");
  entry.resize(l);
  return entry;
}

void TRegistry::AppendEntry(int32_t position, const std::string& stored, TRegistryMemberRecord& record) {
  std::string entry = StoredMemberName(stored);
  const size_t l = entry.size();
  entry += '\0';
  Append32(entry, position);
  entry += '\1';
  record.TextOffset = static_cast<int32_t>(regFile_.Size() + 1);
  record.TextLength = static_cast<int32_t>(l + 6);
  regFile_.Append(entry.data(), entry.size());
}

bool TRegistry::EntryInsideFile(const TRegistryMemberRecord& record) const {
  return record.TextOffset > 0 && record.TextLength > 0 &&
         int64_t{record.TextOffset} - 1 + record.TextLength <= regFile_.Size();
}

void TRegistry::BlankEntry(const TRegistryMemberRecord& record) {
  // A damaged record must not blank, nor grow the file by, what it never held.
  if (!EntryInsideFile(record)) return;
  std::string twos(static_cast<size_t>(record.TextLength), '\2');
  regFile_.Write(record.TextOffset - 1, twos.data(), twos.size());
}

const std::string& TRegistry::IndexName(int32_t position) {
  static const std::string kEmpty;
  if (position <= 0 || position > highest_) return kEmpty;
  if (names_.size() <= static_cast<size_t>(position)) {
    names_.resize(static_cast<size_t>(highest_) + 1);
    nameKnown_.resize(static_cast<size_t>(highest_) + 1, 0);
  }
  if (!nameKnown_[position]) {
    TFilesBracket files(*this);
    TRegistryMemberRecord r;
    ReadRecord(position, r);
    names_[position] = ReadEntry(position, r);
    nameKnown_[position] = 1;
  }
  return names_[position];
}

void TRegistry::ForgetName(int32_t position) {
  if (position > 0 && static_cast<size_t>(position) < nameKnown_.size()) nameKnown_[position] = 0;
}

// ---------------------------------------------------------------- reading

void TRegistry::ReadMember(int32_t& position, bool decode, std::string& text) {
  text.clear();
  if ((kind_ == rkTranslation || kind_ == rkComment) && position > highest_) {
    CountMemberRecords();
    if (position > highest_) return;
  }
  if (IsInvalidPosition(position)) return;
  try {
    TFilesBracket files(*this);
    TRegistryMemberRecord r;
    if (!ReadResolvedRecord(position, 0, r)) return;
    if (r.TextOffset <= 0) {
      if (kind_ == rkTranslation) text = "?";
      return;
    }
    std::string stored = ReadEntry(position, r);
    text = StoredToUtf8(stored);
  } catch (const std::exception& e) {
    filesOpen_ = false;
    memFile_.Close();
    regFile_.Close();
    lstFile_.Close();
    ShowExceptionError("Cannot read item from registry position " + std::to_string(position) + kCrlf +
                           "Shutting down current registry files",
                       e);
    text.clear();
  }
}

void TRegistry::GetMemberName(int32_t& position, std::string& text) { ReadMember(position, true, text); }

void TRegistry::GetMemberNameRaw(int32_t& position, std::string& text) {
  text.clear();
  if (IsInvalidPosition(position)) return;
  try {
    TFilesBracket files(*this);
    TRegistryMemberRecord r;
    if (!ReadResolvedRecord(position, 0, r)) return;
    text = ReadEntry(position, r);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read item from registry position " + std::to_string(position), e);
  }
}

void TRegistry::GetMemberTitle(int32_t& position, std::string& text) {
  GetMemberName(position, text);
  text = MemberTitleLine(text);
}

std::string TRegistry::DescribeMember(int32_t position) {
  std::string title;
  int32_t p = position;
  if (p > 0 && p <= highest_) GetMemberTitle(p, title);
  return CapitalStem() + " #" + std::to_string(position) + ": \"" + title + "\"";
}

bool TRegistry::GetMemberRecord(int32_t position, TRegistryMemberRecord& record) {
  if (IsInvalidPosition(position)) return false;
  TFilesBracket files(*this);
  ReadRecord(position, record);
  return true;
}

bool TRegistry::IsMemberDeleted(int32_t position) {
  if (position <= 0 || position > highest_) return true;
  try {
    TRegistryMemberRecord r;
    if (!GetMemberRecord(position, r)) return true;
    return r.TextOffset == 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot verify registry member status at position " + std::to_string(position), e);
    return false;
  }
}

uint8_t TRegistry::GetMemberFormat(int32_t& position) {
  try {
    TRegistryMemberRecord r;
    if (!GetMemberRecord(position, r)) return 0;
    return r.Format;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine format for position " + std::to_string(position), e);
    return 0;
  }
}

int32_t TRegistry::GetMemberSlot(int32_t position) {
  try {
    TRegistryMemberRecord r;
    if (!GetMemberRecord(position, r)) return 0;
    if (r.TextOffset == 0) return kind_ == rkTemplate ? -1 : 0;
    return r.Slot;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot access registry object slot", e);
    return 0;
  }
}

int32_t TRegistry::ReadMemberField(int32_t position, int32_t TRegistryMemberRecord::*field,
                                   const char* failure) {
  try {
    TRegistryMemberRecord r;
    if (!GetMemberRecord(position, r)) return 0;
    int32_t value;  // the record is packed: copy, never load through the member
    std::memcpy(&value, &(r.*field), sizeof value);
    return value;
  } catch (const std::exception&) {
    ReportAccessError(failure);
    return 0;
  }
}

int32_t TRegistry::GetMemberSlotData(int32_t position) {
  return ReadMemberField(position, &TRegistryMemberRecord::SlotData, "Cannot access slot data");
}

int32_t TRegistry::GetTextOffset(int32_t position) {
  return ReadMemberField(position, &TRegistryMemberRecord::TextOffset,
                         "Cannot access registry text pointer");
}

int32_t TRegistry::GetTextLength(int32_t position) {
  return ReadMemberField(position, &TRegistryMemberRecord::TextLength,
                         "Cannot access registry text length");
}

namespace {

// Extension of an image or sound member's file by its format.
std::string MediaExtension(TRegistryKind kind, uint8_t format) {
  if (kind == rkImage) {
    switch (format) {
      case 1: return "gif";
      case 2: return "jpg";
      case 4: return "wmf";
      case 5: return "png";
      default: return "bmp";
    }
  }
  switch (format) {
    case 1: return "mid";
    case 2: return "rmi";
    case 4: return "mp3";
    case 5: return "ra";
    case 6: return "m3u";
    default: return "wav";
  }
}

std::string VideoExtension(uint8_t format) {
  switch (format) {
    case 0: return "avi";
    case 1: case 2: return "mpg";
    case 3: return "mov";
    case 4: return "wmv";
    default: return {};
  }
}

bool FileExists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::is_regular_file(ResolveCaseInsensitive(name), ec);
}

bool ContainsLnk(const std::string& name) { return UpperCaseAscii(name).find(".LNK") != std::string::npos; }

}  // namespace

std::string OldLayoutMediaPath(const std::string& folder, int32_t slot, bool image) {
  const int32_t a = (slot - 1) / 1000 + 1, c = ((slot - 1) % 1000) / 25 + 1, d = (slot - 1) % 25 + 1;
  fs::path p = NativePath(folder);
  p /= std::to_string(a);
  p /= std::to_string(c);
  p /= std::to_string(d) + (image ? ".BMP" : ".WAV");
  return p.string();
}

void TRegistry::FindMemberFile(int32_t& position, int mode, std::string& fileName, bool clearDeleted,
                               TMemberFileStatus& status) {
  status = mfsNone;
  fileName.clear();
  if (position == 0) return;
  const int32_t asked = position;
  try {
    TRegistryMemberRecord r;
    if (!GetMemberRecord(position, r)) return;
    const bool hasObject = (kind_ == rkText && r.Format == 2) || (kind_ >= rkImage && kind_ <= rkProgram) ||
                           kind_ == rkOLE;
    if (!hasObject) return;
    status = mfsNoSlot;
    const bool deleted = r.TextOffset == 0;
    // A deleted member keeps its slot in the record: that names its marker.
    const int32_t slot = r.Slot;
    if (deleted) status = mfsDeleted;
    if (slot == 0) return;
    ICollectionView& storage = *CollectionViewSeam;
    if (deleted) {
      fileName = storage.GetFilespacePath(slot, "", 0) + ".del";
      if (clearDeleted) {
        position = 0;
        ElementWindowSeam->MarkElementModified();
      }
      return;
    }
    switch (kind_) {
      case rkText: fileName = storage.GetFilespacePath(slot, "HTM", mode); break;
      case rkImage:
      case rkSound:
        if (r.Format == 3) fileName = OldLayoutMediaPath(storage.OldMediaFolder(), slot, kind_ == rkImage);
        else fileName = storage.GetFilespacePath(slot, MediaExtension(kind_, r.Format), mode);
        break;
      case rkVideo: {
        const std::string ext = VideoExtension(r.Format);
        if (ext.empty()) {
          status = mfsNone;
          return;
        }
        fileName = storage.GetFilespacePath(slot, ext, mode);
        RestoreMpegFileName(fileName, slot, ext);
        break;
      }
      case rkScript: fileName = storage.GetFilespacePath(slot, "scr", mode); break;
      case rkProgram: fileName = storage.GetSlotFileName(slot, mode); break;
      case rkOLE: fileName = storage.GetFilespacePath(slot, "OLE", mode); break;
      default: return;
    }
    if (FileExists(fileName)) {
      fileName = ResolveCaseInsensitive(fileName).string();
      status = mfsPresent;
      return;
    }
    status = mfsMissing;
    const std::string link = fs::path(fileName).replace_extension(".LNK").string();
    if (!fileName.empty() && FileExists(link)) {
      fileName = ResolveCaseInsensitive(link).string();
      status = mfsPresent;
    } else if (mode == 1) {
      storage.MakeSlotFolder(slot);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine the file corresponding to registry member #" + std::to_string(asked), e);
  }
}

void TRegistry::GetMemberFile(int32_t& position, int mode, std::string& fileName, bool clearDeleted,
                              TMemberFileStatus& status) {
  status = mfsMissing;
  fileName.clear();
  if (position == 0 || IsInvalidPosition(position)) return;
  ResolveRedirection(position, 0);
  if (position == 0) return;
  FindMemberFile(position, mode, fileName, clearDeleted, status);
  if (!ContainsLnk(fileName)) return;
  try {
    // A link file names an outside file that stands for the object.
    std::ifstream in(ResolveCaseInsensitive(fileName));
    if (!in) throw std::runtime_error("Cannot open " + fileName);
    std::string target;
    std::getline(in, target);
    while (!target.empty() && (target.back() == '\r' || target.back() == '\n')) target.pop_back();
    fileName = FindExistingPath(target).string();
    if (!FileExists(fileName)) status = mfsMissing;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot access link file " + fileName, e);
  }
}

// ---------------------------------------------------------------- writing the record

void TRegistry::ChangeRecord(int32_t position, const std::string& errorText,
                             const std::function<void(TRegistryMemberRecord&)>& change) {
  try {
    TFilesBracket files(*this);
    TRegistryMemberRecord r;
    ReadRecord(position, r);
    change(r);
    WriteRecord(position, r);
  } catch (const std::exception&) {
    ReportAccessError(errorText);
  }
}

void TRegistry::SetMemberFormat(int32_t position, uint8_t format) {
  if (position == 0 || IsInvalidPosition(position)) return;
  ChangeRecord(position, "Cannot set registry position format at " + std::to_string(position),
               [&](TRegistryMemberRecord& r) { r.Format = format; });
}

void TRegistry::SetMemberSlot(int32_t position, int32_t slot) {
  if (!FullAccess() || position == 0 || IsInvalidPosition(position)) return;
  ChangeRecord(position,
               "Cannot set registry filespace slot " + std::to_string(slot) + " at " + std::to_string(position),
               [&](TRegistryMemberRecord& r) { r.Slot = slot; });
}

void TRegistry::SetMemberSlotData(int32_t position, int32_t data) {
  if (!FullAccess() || position == 0 || IsInvalidPosition(position)) return;
  ChangeRecord(position, "Cannot set registry filespace slot data at " + std::to_string(position),
               [&](TRegistryMemberRecord& r) { r.SlotData = data; });
}

// ---------------------------------------------------------------- subsets

fs::path TRegistry::GetSubsetFileName(int subsetNo) const {
  return FileWithExtension(subsetNo == 0 ? std::string(".ptr") : ".su" + std::to_string(subsetNo));
}

int32_t TRegistry::SubsetCount(int subsetNo) const {
  const TSubset& s = subsets_[subsetNo];
  if (s.Loaded || subsetNo != 0) return s.Items.Size();
  // The name index not read yet: its file holds it.
  std::error_code ec;
  const auto size = fs::file_size(GetSubsetFileName(0), ec);
  return ec ? 0 : static_cast<int32_t>(size / 4);
}

TPositionList& TRegistry::CurrentList() {
  if (current_ > 5) SetSubset(0);
  if (!subsets_[current_].Loaded) LoadMembers(current_);
  return subsets_[current_].Items;
}

TPositionList& TRegistry::NameIndex() {
  LoadMembers(0);
  return subsets_[0].Items;
}

void TRegistry::MarkSubsetChanged(int subsetNo) {
  TSubset& s = subsets_[subsetNo];
  // Before the first change that the index file does not hold, a marker
  // reaches the disk: should the session end without writing the index, the
  // next opening finds the marker and rebuilds the index.
  if (subsetNo == 0 && !s.Modified && !unsavedMarked_ && FullAccess()) {
    const fs::path marker = FileWithExtension(kUnsavedIndexExtension);
    CheckInsideFolder(marker);
    CreateEmptyFile(marker);
    SyncFileAndFolder(marker);
    unsavedMarked_ = true;
  }
  s.Modified = true;
}

void TRegistry::SaveIndexes() { SaveLoadedSubsets(); }

void TRegistry::SetSubset(int subsetNo) {
  if (subsetNo == current_) return;
  try {
    if (subsetNo < 0 || subsetNo > 5) throw std::out_of_range("subset number");
    LoadMembers(subsetNo);
    current_ = subsetNo;
  } catch (const std::exception&) {
    ShowError("Error setting registry subset #" + std::to_string(subsetNo));
  }
}

void TRegistry::LoadMembers(int subsetNo) {
  TSubset& s = subsets_[subsetNo];
  if (s.Loaded) return;
  const fs::path file = GetSubsetFileName(subsetNo);
  try {
    std::error_code ec;
    s.Items.Clear();
    if (fs::exists(file, ec)) {
      TRegistryFile f;
      f.Open(file, false, false);
      std::vector<int32_t> positions(static_cast<size_t>(f.Size() / 4));
      if (!positions.empty()) f.Read(0, positions.data(), positions.size() * 4);
      s.Items.Assign(positions);
    } else if (CollectionAccess != amReadOnly && !withoutFiles_ && fs::exists(Folder(), ec)) {
      CheckInsideFolder(file);
      CreateEmptyFile(file);
    }
    s.Loaded = true;
    s.Modified = false;
  } catch (const std::exception& e) {
    ShowFatalError("Cannot load registry members", e);
    throw;
  }
}

void TRegistry::SaveMembers(int subsetNo) {
  if (!SaveRegistryIndexes || CollectionAccess == amReadOnly || withoutFiles_) return;
  if (subsetNo == 0 && !FullAccess()) return;
  TSubset& s = subsets_[subsetNo];
  if (!s.Loaded) {
    ReportBug("Member subset not loaded at TRegistry.SaveMembers");
    return;
  }
  if (!s.Modified) return;
  try {
    const fs::path file = GetSubsetFileName(subsetNo);
    CheckInsideFolder(file);
    const std::vector<int32_t> positions = s.Items.ToVector();
    ReplaceFile(file, positions.data(), positions.size() * 4);
    s.Modified = false;
    if (subsetNo == 0 && unsavedMarked_) {
      // The index on disk is whole again (the replace synced it).
      std::error_code ec;
      fs::remove(FileWithExtension(kUnsavedIndexExtension), ec);
      unsavedMarked_ = false;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error saving registry members", e);
    throw;
  }
}

void TRegistry::SaveLoadedSubsets() {
  try {
    for (int n = 0; n <= 5; ++n)
      if (subsets_[n].Loaded) SaveMembers(n);
  } catch (const std::exception&) {
    // reported by SaveMembers; the rest waits for the next close
  }
}

void TRegistry::UnloadMembers(int subsetNo) {
  subsets_[subsetNo].Items.Clear();
  subsets_[subsetNo].Loaded = false;
  subsets_[subsetNo].Modified = false;
}

void TRegistry::ReleaseSubsets(bool all) {
  for (int n = all ? 0 : 1; n <= 5; ++n) UnloadMembers(n);
}

void TRegistry::ReloadMembers(int subsetNo) {
  UnloadMembers(subsetNo);
  current_ = 255;
  SetSubset(subsetNo);
}

bool TRegistry::GetNextSubsetNo(int& subsetNo) {
  if (current_ >= 5) {
    ShowInformation("Last registry subset in use");
    return false;
  }
  subsetNo = current_ + 1;
  return true;
}

void TRegistry::DeleteSubset(int subsetNo) {
  if (subsetNo < 1 || subsetNo > 5) {
    ReportBug("Deleting SubsetNo=" + std::to_string(subsetNo) + " at DeleteSubset");
    return;
  }
  bool openedHere = filesOpen_;
  CloseFiles(openedHere);
  SaveLoadedSubsets();
  std::error_code ec;
  const fs::path file = GetSubsetFileName(subsetNo);
  CheckInsideFolder(file);
  fs::remove(file, ec);
  UnloadMembers(subsetNo);
  for (int n = subsetNo + 1; n <= 5; ++n) {
    const fs::path from = GetSubsetFileName(n);
    const fs::path to = GetSubsetFileName(n - 1);
    if (fs::exists(from, ec)) {
      CheckInsideFolder(from);
      fs::rename(from, to, ec);
    }
    subsets_[n - 1] = std::move(subsets_[n]);
    subsets_[n] = TSubset{};
  }
  if (current_ != 255 && current_ >= subsetNo) {
    current_ = 255;
    SetSubset(0);
  }
}

void TRegistry::StoreSubset(int subsetNo, const std::vector<int32_t>& positions) {
  TSubset& s = subsets_[subsetNo];
  s.Items.Assign(positions);
  s.Loaded = true;
  s.Modified = true;
  SaveMembers(subsetNo);
}

// ---------------------------------------------------------------- name index

bool TRegistry::BinarySearchIndex(const std::string& rawName, int32_t& index) {
  const std::string name = TrimMemberName(rawName);
  const std::string upper = UpperCp1252(name);
  try {
    const TPositionList& list = CurrentList();
    const int32_t n = list.Size();
    int32_t lo = 1, hi = n, mid = (n + 1) / 2, last = 0;
    bool down = false;
    while (lo <= mid && mid <= hi) {
      const std::string& t = IndexName(list.At(mid - 1));
      last = mid;
      if (t == name) {
        index = mid;
        return true;
      }
      const std::string ut = UpperCp1252(t);
      if (upper != ut) down = upper < ut;
      else down = !(name < t);  // same upper case: lower bytes go up
      if (down) hi = mid < hi ? mid : hi - 1;
      else lo = lo < mid ? mid : lo + 1;
      mid = (lo + hi) / 2;
    }
    index = last == 0 ? 1 : (down ? last : last + 1);
    return false;
  } catch (const std::exception&) {
    ReportAccessError("Cannot find registry member index for:" + name);
    index = 1;
    return false;
  }
}

bool TRegistry::FindIndex(const std::string& name, int32_t& index) {
  const int saved = current_;
  if (KeySorted) SetSubset(0);
  bool found = false;
  try {
    if (CurrentList().Empty()) {
      index = 1;
    } else {
      TFilesBracket files(*this);
      found = BinarySearchIndex(name, index);
    }
  } catch (const std::exception&) {
    ReportAccessError("Cannot proceed with registry search");
  }
  if (KeySorted) SetSubset(saved);
  return found;
}

bool TRegistry::FindMember(const std::string& name, int32_t& position) {
  int32_t index = 0;
  const std::string stored = Utf8ToStored(name);
  const int saved = current_;
  if (KeySorted) SetSubset(0);
  bool found = FindIndex(stored, index);
  if (!found && stored != name) found = FindIndex(name, index);
  position = index >= 1 && index <= CurrentList().Size() ? PositionAtIndex(index) : 0;
  if (KeySorted) SetSubset(saved);
  return found;
}

int32_t TRegistry::PositionAtIndex(int32_t index) {
  if (index == 0) return 0;
  const auto& list = CurrentList();
  if (index < 0 || index > list.Size()) {
    ShowError("Error accessing registry memory");
    return 0;
  }
  return list.At(index - 1);
}

int32_t TRegistry::IndexOfPosition(int32_t position) {
  if (position == 0) return 0;
  // The name index is in name order: a live member is found by its name,
  // and only a member not found that way is looked for place by place.
  if (current_ == 0 && position > 0 && position <= highest_) {
    const std::string name = IndexName(position);
    int32_t index = 0;
    if (!name.empty() && BinarySearchIndex(name, index) && CurrentList().At(index - 1) == position) return index;
  }
  return CurrentList().Find(position) + 1;
}

int32_t TRegistry::GetSlotAtIndex(int32_t index) { return GetMemberSlot(PositionAtIndex(index)); }

int32_t TRegistry::CountIndexOrderFaults() {
  SetSubset(0);
  TFilesBracket files(*this);
  int32_t faults = 0, previous = 0;
  NameIndex().ForEach([&](int32_t p) {
    if (previous != 0 && !NameIndexLess(IndexName(previous), IndexName(p))) ++faults;
    previous = p;
  });
  return faults;
}

void TRegistry::Reindex() {
  const int saved = current_;
  SetSubset(0);
  const int32_t oldCount = SubsetCount(0);
  NameIndex().Clear();
  MarkSubsetChanged(0);
  {
    TFilesBracket files(*this);
    std::unique_ptr<TProgressBox> box;
    if (highest_ > 1000) {
      box = std::make_unique<TProgressBox>();
      box->Start("Reindexing registry", highest_);
    }
    auto& list = subsets_[0].Items;
    for (int32_t p = 1; p <= highest_; ++p) {
      if (box && p % 300 == 0) box->ShowDone(p);
      TRegistryMemberRecord r;
      ReadRecord(p, r);
      if (r.TextOffset == 0) continue;
      ForgetName(p);
      // Each member goes where a lookup of its name places it, as additions do.
      const std::string name = IndexName(p);
      int32_t index = 1;
      const bool found = !list.Empty() && BinarySearchIndex(name, index);
      if (found && (kind_ == rkTranslation || kind_ == rkComment))
        ShowError("Duplicate name: " + MemberTitleLine(StoredToUtf8(name)));
      list.Insert(std::clamp<int32_t>(index, 1, list.Size() + 1) - 1, p);
    }
    const int32_t newCount = list.Size();
    if (newCount != oldCount)
      ShowError(std::string("Wrong size of registry index") + kCrlf + "Reported: " + std::to_string(oldCount) + kCrlf +
                "Found: " + std::to_string(newCount));
    SetSubset(saved == 255 ? 0 : saved);
  }
  ShowInformation("Registry checkup complete");
}

void TRegistry::SelectFormatMembers(int subsetNo, uint8_t format) {
  try {
    UnloadMembers(subsetNo);
    std::vector<int32_t> found;
    {
      TFilesBracket files(*this);
      const std::vector<int32_t> members = CurrentList().ToVector();
      TProgressBox box;
      box.Start("Selecting format members", static_cast<int64_t>(members.size()));
      for (size_t i = 0; i < members.size(); ++i) {
        if (i % 500 == 0) {
          box.ShowDone(static_cast<int64_t>(i));
          box.SetCounter("Found:", static_cast<int64_t>(found.size()));
          if (box.Break()) break;
        }
        const int32_t p = members[i];
        if (p < 1 || p > highest_) continue;
        TRegistryMemberRecord r;
        ReadRecord(p, r);
        if (r.Format == format) found.push_back(p);
      }
    }
    std::error_code ec;
    const fs::path file = GetSubsetFileName(subsetNo);
    CheckInsideFolder(file);
    fs::remove(file, ec);
    StoreSubset(subsetNo, found);
  } catch (const std::exception&) {
    ShowError("Error searching for format members");
  }
}

void TRegistry::SelectMembersUsedBySubset(const std::string& elementSubsetFile, int subsetNo) {
  try {
    std::unordered_set<int32_t> wanted;
    {
      TQueue elements(elementSubsetFile, false);
      for (int32_t i = 1; i <= elements.Count(); ++i) wanted.insert(elements.GetItem(i));
    }
    const std::vector<int32_t> members = CurrentList().ToVector();
    TProgressBox box;
    box.Start("Selecting member users matching the subset", static_cast<int64_t>(members.size()));
    std::vector<int32_t> taken;
    std::unordered_set<int32_t> seen;
    std::vector<int32_t> users;
    for (size_t i = 0; i < members.size(); ++i) {
      if (i % 50 == 0) {
        box.ShowDone(static_cast<int64_t>(i));
        if (box.Break()) break;
      }
      const int32_t p = members[i];
      GetNoOfUser(p, users, false);
      if (std::any_of(users.begin(), users.end(), [&](int32_t u) { return wanted.count(u) > 0; }) &&
          seen.insert(p).second)
        taken.push_back(p);
    }
    StoreSubset(subsetNo, taken);
  } catch (const std::exception&) {
    ShowError("Cannot match subset to registry");
  }
}

void TRegistry::CollectSubsetUsers(const std::string& fileName, const std::string& caption) {
  int n = 0;
  if (!GetNextSubsetNo(n)) return;
  UnloadMembers(n);
  try {
    const std::vector<int32_t> members = CurrentList().ToVector();
    std::unique_ptr<TProgressBox> box;
    if (members.size() >= 301) {
      box = std::make_unique<TProgressBox>();
      box->Start("Collecting elements using members (" + caption + ")", static_cast<int64_t>(members.size()));
    }
    std::vector<int32_t> elements, browseAll, users;
    std::unordered_set<int32_t> flagged;
    for (size_t i = 0; i < members.size(); ++i) {
      if (box && i % 100 == 0) {
        box->ShowDone(static_cast<int64_t>(i));
        if (box->Break()) break;
      }
      const int32_t p = members[i];
      // The use count decides: users beyond the listed ones exist only there.
      if (GetUseCount(p) >= MaxListedUsers) {
        browseAll.push_back(p);
        continue;
      }
      GetNoOfUser(p, users, false);
      for (int32_t u : users)
        if (flagged.insert(u).second) elements.push_back(u);
    }
    ReplaceFile(fileName, elements.data(), elements.size() * 4);
    if (!browseAll.empty()) {
      ShowInformation("Some of members have more than " + std::to_string(MaxListedUsers) + " users" + kCrlf +
                      "These members are listed in the new registry subset");
      StoreSubset(n, browseAll);
    } else {
      UnloadMembers(n);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot collect the elements using the members of " + stem_ + " registry", e);
  }
}

// ---------------------------------------------------------------- adding

int32_t TRegistry::AddItem(const std::string& rawName, int32_t user) {
  // Looked up as it will be stored, so that it never makes a second member
  // of one stored name.
  const std::string name = StoredMemberName(rawName);
  if (name.empty()) return 0;
  const int saved = current_;
  if (current_ != 0) {
    ShowError("SubsetNo<>0 at AddItem");
    SetSubset(0);  // a new member belongs in the name index, not the subset
  }
  int32_t result = 0;
  try {
    TFilesBracket files(*this);
    int32_t index = 0;
    const std::string stored = Utf8ToStored(name);
    bool found = FindIndex(stored, index);
    if (!found && stored != name) {
      int32_t utf8Index = 0;
      if (FindIndex(name, utf8Index)) {
        found = true;
        index = utf8Index;
      }
    }
    if (found) {
      result = PositionAtIndex(index);
      if (user != 0) AddMemberUser(result, user);
    } else {
      result = InsertNewMember(index, name, user);
    }
  } catch (const std::exception&) {
    ReportAccessError("Cannot add item " + name);
    result = 0;
  }
  if (saved != current_ && saved != 255) SetSubset(saved);
  return result;
}

int32_t TRegistry::InsertNewMember(int32_t index, const std::string& name, int32_t user) {
  // Below full access the name could not be written: refuse the whole
  // addition rather than leave an index entry without a text.
  if (!FullAccess()) {
    ShowError("Cannot add a member to the " + RegistryKindName(kind_) +
              " registry: the collection is not open with full access" + kCrlf + "Member=" + MemberTitleLine(name));
    return 0;
  }
  if (current_ != 0) ShowError("SubsetNo<>0 at AddItem");
  try {
    TFilesBracket files(*this);
    auto& list = CurrentList();
    if (index < 1) index = 1;
    if (index > list.Size() + 1) index = list.Size() + 1;
    const int32_t position = AllocatePosition();
    if (position <= 0) return 0;
    TRegistryMemberRecord r{};
    const std::string stored = TrimMemberName(Utf8ToStored(name));
    AppendEntry(position, stored, r);
    // The new member's first user goes into the record before it is written.
    if (user != 0) CountUser(r, user);
    WriteRecord(position, r);
    list.Insert(index - 1, position);
    MarkSubsetChanged(current_);
    if (names_.size() <= static_cast<size_t>(position)) {
      names_.resize(static_cast<size_t>(position) + 1);
      nameKnown_.resize(static_cast<size_t>(position) + 1, 0);
    }
    names_[position] = StoredMemberName(stored);
    nameKnown_[position] = 1;
    if (kind_ == rkText && lexicon_ && CompileLexicon)
      if (auto* lex = dynamic_cast<ILexiconRegistry*>(lexicon_)) lex->AddWords(name, position);
    return position;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add new registry member", e);
    return 0;
  }
}

int32_t TRegistry::AllocatePosition() {
  try {
    TFilesBracket files(*this);
    const int32_t n = static_cast<int32_t>(memFile_.Size() / kRecordSize);
    if (n == 0) return 1;
    if (recoveryCopy_) return n + 1;
    for (int i = 0; i < 10; ++i) {
      const int32_t candidate = static_cast<int32_t>(RoundHalfEven(RandomReal() * (n - 1))) + 1;
      if (IsFreeRecord(candidate)) return candidate;
    }
    return n + 1;
  } catch (const std::exception&) {
    ReportAccessError("Cannot allocate new registry position");
    return 0;
  }
}

void TRegistry::MakeNameUnique(std::string& name) {
  name = TrimMemberName(name);
  int32_t position = 0;
  while (FindMember(name, position)) name += static_cast<char>(33 + Random(94));
}

bool TRegistry::AskUniqueName(std::string& name, bool ask) {
  std::string n = TrimMemberName(name);
  if (ask && !UnattendedRegistryAdd) {
    if (!MessageBoxSeam->InputQuery("New registry member name", "Unique name:", n)) return false;
    n = TrimMemberName(n);
  }
  MakeNameUnique(n);
  name = n;
  return true;
}

int32_t TRegistry::AddObjectMember(const std::string& name, int32_t slot) {
  if (TrimMemberName(name).empty()) return 0;
  try {
    TFilesBracket files(*this);
    int32_t p = AddMember(name);
    if (p == 0) return 0;
    TRegistryMemberRecord r;
    ReadRecord(p, r);
    r.Slot = slot;
    WriteRecord(p, r);
    return p;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add new item object", e);
    return 0;
  }
}

int32_t TRegistry::AddMemberWithNewSlot(const std::string& name) {
  try {
    const int32_t slot = CollectionViewSeam->AllocateSlot();
    return AddObjectMember(name, slot);
  } catch (const std::exception&) {
    ShowError("Error adding new slot: " + name);
    return 0;
  }
}

void TRegistry::AppendEmptyMember() {
  try {
    TFilesBracket files(*this);
    TRegistryMemberRecord r{};
    WriteRecord(static_cast<int32_t>(memFile_.Size() / kRecordSize) + 1, r);
    highest_ = static_cast<int32_t>(memFile_.Size() / kRecordSize);
  } catch (const std::exception&) {
    ReportAccessError("Cannot add empty registry member");
  }
}

bool TRegistry::FillUpToPosition(int32_t position) {
  if (highest_ >= position) return true;
  try {
    SetWaitCursor();
    TFilesBracket files(*this);
    const int32_t needed = position - highest_;
    std::unique_ptr<TProgressBox> box;
    if (needed > 50) {
      box = std::make_unique<TProgressBox>();
      box->Start("Filling out the registry", needed);
    }
    for (int32_t done = 0; highest_ < position; ++done) {
      if (box && done % 10 == 0) box->ShowDone(done);
      AppendEmptyMember();
    }
    SetArrowCursor();
    return highest_ == position;
  } catch (const std::exception&) {
    SetArrowCursor();
    ShowError("Cannot fill out translation registry up to position " + std::to_string(position));
    return false;
  }
}

int32_t TRegistry::AddTextFromFile(const std::string& fileName, int64_t offset, int32_t length) {
  try {
    if (length < 6) throw std::runtime_error("entry shorter than its terminator");
    TRegistryFile f;
    f.Open(fileName, false, false);
    std::string text(static_cast<size_t>(length - 6), '\0');
    f.Read(offset > 0 ? offset - 1 : 0, text.data(), text.size());
    return AddMember(StoredToUtf8(text));
  } catch (const std::exception&) {
    ShowError("Cannot import from text file: " + fileName);
    return 0;
  }
}

int32_t TRegistry::AddHTMLMember(const std::string&) {
  ShowError("Error saving HTML text");
  return 0;
}

// ---------------------------------------------------------------- users

int32_t TRegistry::GetUseCount(int32_t position) {
  if (IsInvalidPosition(position)) return 0;
  try {
    TRegistryMemberRecord r;
    GetMemberRecord(position, r);
    return r.TextOffset == 0 ? 0 : r.UseCount;
  } catch (const std::exception&) {
    ReportAccessError("Cannot detect reference count for item " + std::to_string(position));
    return 0;
  }
}

void TRegistry::AddMemberUser(int32_t& position, int32_t user) {
  if (IsInvalidPosition(position)) return;
  TFilesBracket files(*this);
  InsertMemberUser(position, user);
}

void TRegistry::InsertMemberUser(int32_t& position, int32_t user) {
  const int32_t asked = position;
  try {
    TRegistryMemberRecord r;
    if (!ReadUsedMember(position, user, r, "Warning! Use increment requested for a deleted member")) return;
    CountUser(r, user);
    WriteRecord(position, r);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add member user " + std::to_string(user) + " at position " + std::to_string(asked), e);
  }
}

bool TRegistry::ReadResolvedRecord(int32_t& position, int32_t user, TRegistryMemberRecord& record) {
  return position > 0 && FollowRedirection(position, user, record);
}

bool TRegistry::ReadUsedMember(int32_t& position, int32_t user, TRegistryMemberRecord& record, const char* warning) {
  if (!ReadResolvedRecord(position, user, record)) return false;
  if (record.TextOffset != 0) return true;
  ShowInformation(std::string(warning) + kCrlf + "   Registry: " + RegistryKindName(kind_) + kCrlf +
                  "   Posit: " + std::to_string(position) + kCrlf +
                  "   Used by: " + CollectionViewSeam->ElementCaption(user));
  position = 0;
  return false;
}

void TRegistry::CountUser(TRegistryMemberRecord& record, int32_t user) {
  ++record.UseCount;
  if (user > 0 && record.UseCount < MaxListedUsers) {
    TRegistryUserRecord link{user, record.FirstUser};
    char buf[8];
    std::memcpy(buf, &link, 8);
    lstFile_.Append(buf, 8);
    record.FirstUser = static_cast<int32_t>(lstFile_.Size() / 8);
  }
}

int32_t TRegistry::AddIndexUser(int32_t index, int32_t user) {
  if (current_ != 0) ShowError("SubsetNo<>0 at AddIndexUser");
  int32_t p = PositionAtIndex(index);
  if (user != 0 && p != 0) AddMemberUser(p, user);
  return p;
}

void TRegistry::RemoveMemberUser(int32_t& position, int32_t& user) {
  if (position == 0) return;
  if (kind_ == rkComment && position > highest_) return;
  if (IsInvalidPosition(position)) return;
  TFilesBracket files(*this);
  DeleteMemberUser(position, user);
}

void TRegistry::DeleteMemberUser(int32_t& position, int32_t& user) {
  const int32_t asked = position;
  try {
    TRegistryMemberRecord r;
    if (!ReadUsedMember(position, user, r, "Warning! Removing a reference to a deleted registry member")) return;
    if (r.UseCount > 0) --r.UseCount;
    if (r.UseCount == 0) {
      r.FirstUser = 0;
      WriteRecord(position, r);
      if (AskDeleteUnused(position)) DeleteMember(position, false);
      return;
    }
    if (r.FirstUser > 0 && user > 0) {
      // The same bound as listing: a damaged (circular) chain ends the walk.
      int32_t previous = 0, link = r.FirstUser;
      for (int steps = 0; link >= 1 && steps < kMaxUserLinks; ++steps) {
        TRegistryUserRecord u;
        char buf[8];
        lstFile_.Read(static_cast<int64_t>(link - 1) * 8, buf, 8);
        std::memcpy(&u, buf, 8);
        if (u.User == user) {
          if (previous == 0) {
            r.FirstUser = u.Next;
          } else {
            TRegistryUserRecord prev;
            lstFile_.Read(static_cast<int64_t>(previous - 1) * 8, buf, 8);
            std::memcpy(&prev, buf, 8);
            prev.Next = u.Next;
            std::memcpy(buf, &prev, 8);
            lstFile_.Write(static_cast<int64_t>(previous - 1) * 8, buf, 8);
          }
          break;
        }
        previous = link;
        link = u.Next;
        if (steps + 1 == kMaxUserLinks) ShowError("Circular user list at " + DescribeMember(position));
      }
    }
    WriteRecord(position, r);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot remove member user " + std::to_string(user) + " from position " + std::to_string(asked),
                       e);
  }
}

bool TRegistry::AskDeleteUnused(int32_t position) {
  switch (kind_) {
    case rkText: case rkLexicon: case rkTranslation: case rkPhoneticWord: case rkPhoneticTranscription:
    case rkComment:
      return true;
    case rkTemplate: case rkCategory: case rkTasklist:
      return false;
    default:
      break;
  }
  if (UnattendedRegistryAdd) return true;
  try {
    std::string title;
    int32_t p = position;
    GetMemberTitle(p, title);
    return AskYesNo("Remove unused member from " + stem_ + " registry?" + kCrlf + "Member=" + title) == mrYes;
  } catch (const std::exception&) {
    ShowError("Cannot assert deletability " + DescribeMember(position));
    return false;
  }
}

int32_t TRegistry::ReassignUser(int32_t position, const std::string& newText, int32_t user) {
  const std::string text = TrimMemberName(newText);
  if (position == 0 && text.empty()) return 0;
  const int saved = current_;
  SetSubset(0);
  int32_t result = 0;
  {
    TFilesBracket files(*this);
    if (position > 0 && text.empty()) {
      RemoveMemberUser(position, user);
    } else if (position > 0) {
      std::string name;
      int32_t p = position;
      GetMemberName(p, name);
      if (name == text && p != 0) {
        result = p;
      } else {
        RemoveMemberUser(position, user);
        result = AddItem(text, user);
      }
    } else {
      result = AddItem(text, user);
    }
  }
  if (saved != 255) SetSubset(saved);
  return result;
}

void TRegistry::CollectUsers(int32_t position, const TRegistryMemberRecord& record, TQueue& users,
                             bool showProgress) {
  // Walking newest to oldest and putting each user first leaves the users
  // oldest first, each at the place of its oldest link.
  int32_t link = record.FirstUser;
  int read = 0;
  while (link >= 1 && users.Count() < MaxListedUsers) {
    if (++read > kMaxUserLinks) {
      ShowError("Circular user list at " + DescribeMember(position));
      break;
    }
    TRegistryUserRecord u;
    char buf[8];
    lstFile_.Read(static_cast<int64_t>(link - 1) * 8, buf, 8);
    std::memcpy(&u, buf, 8);
    users.PutFirst(u.User);
    link = u.Next;
    if (showProgress && read % 80 == 0) {
      ProgressBox->ShowDone(std::min<int64_t>(read, ProgressBox->Total()));
      if (ProgressBox->Break()) break;
    }
  }
}

void TRegistry::GetNoOfUser(int32_t position, TQueue& users, bool showProgress) {
  users.Clear();
  if (position == 0 || IsInvalidPosition(position)) return;
  if (showProgress && ProgressBox == nullptr) {
    ShowError("ProgressBox=nil at TRegistry.GetNoOfUser");
    showProgress = false;
  }
  // Translation members stand at the positions of the texts they translate.
  if (kind_ == rkTranslation && Database != nullptr && Database->Registries.TextRegistry) {
    if (auto* texts = dynamic_cast<TRegistry*>(Database->Registries.TextRegistry.get())) {
      texts->GetNoOfUser(position, users, showProgress);
      return;
    }
  }
  try {
    TFilesBracket files(*this);
    TRegistryMemberRecord r;
    ReadRecord(position, r);
    CollectUsers(position, r, users, showProgress);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get topic list for " + DescribeMember(position), e);
  }
}

void TRegistry::GetNoOfUser(int32_t position, std::vector<int32_t>& users, bool showProgress) {
  if (!userScratch_) userScratch_ = std::make_unique<TQueue>("", false);
  TQueue& queue = *userScratch_;
  GetNoOfUser(position, queue, showProgress);
  users.resize(static_cast<size_t>(queue.Count()));
  for (int32_t i = 1; i <= queue.Count(); ++i) users[static_cast<size_t>(i - 1)] = queue.GetItem(i);
}

void TRegistry::ListUsers(int32_t position, std::vector<std::pair<std::string, int32_t>>& lines, bool showProgress) {
  lines.clear();
  try {
    std::unique_ptr<TProgressBox> box;
    const int32_t n = std::min(GetUseCount(position), MaxListedUsers);
    if (showProgress && n >= 30) {
      box = std::make_unique<TProgressBox>();
      box->Start("Collecting elements", 5 * static_cast<int64_t>(n));
    }
    const bool progress = box != nullptr;
    TQueue users("", false);
    GetNoOfUser(position, users, progress);
    IRegistry* texts = Database != nullptr ? Database->Registries.TextRegistry.get() : nullptr;
    for (int32_t i = 1; i <= users.Count(); ++i) {
      if (progress && i % 20 == 0) {
        box->ShowDone(std::min<int64_t>(n + 4 * static_cast<int64_t>(i), 5 * static_cast<int64_t>(n)));
        if (box->Break()) break;
      }
      const int32_t u = users.GetItem(i);
      if (kind_ == rkLexicon) {
        // The lexicon's users are texts.
        std::string title;
        int32_t p = u;
        if (texts != nullptr) texts->GetMemberTitle(p, title);
        if (title.empty() && (texts == nullptr || texts->IsMemberDeleted(u))) title = "#deleted#";
        lines.emplace_back("#" + std::to_string(u) + ": " + title, u);
      } else {
        lines.emplace_back(CollectionViewSeam->ElementTitle(u), u);
      }
    }
  } catch (const std::exception&) {
    ReportAccessError("Cannot enumerate over registry topics at " + DescribeMember(position));
  }
}

int32_t TRegistry::GetFirstUser(int32_t position, bool& onlyUser) {
  onlyUser = false;
  if (position == 0) return 0;
  try {
    TRegistryMemberRecord r;
    if (!GetMemberRecord(position, r)) return 0;
    onlyUser = r.UseCount < 2;
    if (r.FirstUser == 0) return 0;
    TFilesBracket files(*this);
    int32_t link = r.FirstUser, last = 0;
    for (int steps = 0; link >= 1 && steps < kMaxUserLinks; ++steps) {
      TRegistryUserRecord u;
      char buf[8];
      lstFile_.Read(static_cast<int64_t>(link - 1) * 8, buf, 8);
      std::memcpy(&u, buf, 8);
      if (!IsDeadUser(u.User)) return u.User;
      last = u.User;
      link = u.Next;
    }
    return last;
  } catch (const std::exception&) {
    ReportAccessError("Cannot get first element");
    return 0;
  }
}

bool TRegistry::IsDeadUser(int32_t user) {
  if (kind_ == rkPhoneticWord || kind_ == rkPhoneticTranscription) return false;
  if (kind_ == rkLexicon) {
    // The lexicon's users are text members.
    IRegistry* texts = Database != nullptr ? Database->Registries.TextRegistry.get() : nullptr;
    return texts == nullptr || texts->IsMemberDeleted(user);
  }
  return CollectionViewSeam->IsDeleted(user);
}

int32_t TRegistry::MergeUserLists(int32_t head1, int32_t head2) {
  if (head1 == 0) return head2;
  if (head2 == 0) return head1;
  try {
    TFilesBracket files(*this);
    int32_t link = head2;
    TRegistryUserRecord u{};
    char buf[8];
    for (int steps = 0; steps < MaxListedUsers; ++steps) {
      lstFile_.Read(static_cast<int64_t>(link - 1) * 8, buf, 8);
      std::memcpy(&u, buf, 8);
      if (u.Next < 1) break;
      link = u.Next;
    }
    u.Next = head1;
    std::memcpy(buf, &u, 8);
    lstFile_.Write(static_cast<int64_t>(link - 1) * 8, buf, 8);
    return head2;
  } catch (const std::exception& e) {
    ShowExceptionError("Error merging user lists", e);
    return head2;
  }
}

// ---------------------------------------------------------------- texts (base: none)

void TRegistry::SetTextFont(int32_t, int32_t, bool, bool) {}
void TRegistry::DropHTMLFile(int32_t) {}
void TRegistry::ExtractRTF(const std::string& storeFile, int64_t, const std::string&, int64_t) {
  ShowError(std::string("Error extracting RTF file") + kCrlf + storeFile);
}
void TRegistry::IntegrateRTFFile(int32_t position, const std::string& fileName, bool) {
  ShowError(std::string("Cannot integrate RTF file:") + kCrlf + fileName + kCrlf + "Posit=" + std::to_string(position));
}
int32_t TRegistry::ImportRTFFile(const std::string& storeFile, int64_t, int64_t) {
  ShowError("Cannot import from RTF file: " + storeFile);
  return 0;
}

// ---------------------------------------------------------------- export

void TRegistry::WriteMemberToTextFile(std::ostream& out, int32_t position, int32_t& count) {
  ++count;
  std::string text;
  int32_t p = position;
  GetMemberNameRaw(p, text);
  out << "***** #" << count << " Text (Pos=" << position << ")" << kCrlf << text << kCrlf
      << std::string(21, '*') << kCrlf << kCrlf;
}

void TRegistry::ExportToTextFile(const std::string& fileName, bool translationFormat, int mode) {
  try {
    TFilesBracket files(*this);
    const std::vector<int32_t> list = NameIndex().ToVector();
    TProgressBox box;
    box.Start("Writing to: " + fileName, static_cast<int64_t>(list.size()));
    // Written whole when the export ends (or is cancelled: what was exported).
    std::ostringstream out;
    int32_t count = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (i % 8 == 0) {
        box.ShowDone(static_cast<int64_t>(i));
        box.SetCounter("Exported", count);
        if (box.Break()) break;
      }
      const int32_t p = list[i];
      if (IsMemberDeleted(p)) continue;
      if (!translationFormat) {
        WriteMemberToTextFile(out, p, count);
      } else if (kind_ == rkLexicon || kind_ == rkPhoneticWord) {
        RegistryExchangeSeam->WriteTranslationWordLine(out, kind_, p, count, mode);
      } else {
        RegistryExchangeSeam->WriteTranslationTextLine(out, p, false, count, mode);
      }
    }
    ReplaceFile(fileName, out.str());
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot output " + stem_ + " registry text file", e);
  }
}

}  // namespace kv
