// The collection's filespace: slot paths in the primary and the secondary
// filespace, allocation of slots with the list of empty ones, copying files
// into slots, the check of a linked filespace on removable media and the
// rewriting of internal links in transferred HTML slot files.
#include <QStorageInfo>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "collection/database.h"
#include "collection/filespace_slots.h"
#include "foundation/collection_access.h"
#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/file_ops.h"
#include "foundation/path_texts.h"
#include "foundation/progress_box.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/paths.h"
#include "platform/file_changes.h"

namespace fs = std::filesystem;

namespace kv {

std::vector<std::string> RemovableMountBases{"/media", "/run/media", "/mnt"};

namespace {

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// A slot file (or a mask of them) exists, whatever the case of its name.
bool SlotFileExists(const std::string& path) {
  if (HasWildcard(path)) return FileExistsPlain(path);
  std::error_code ec;
  return fs::is_regular_file(ResolveCaseInsensitive(path), ec);
}

// The existing file the path names whatever its case; else the path itself.
std::string Resolved(const std::string& path) {
  return HasWildcard(path) ? path : ResolveCaseInsensitive(path).string();
}

// The slot's path without extension below the `elements` folder of root.
std::string SlotBase(const fs::path& root, int32_t slot) {
  return (ResolveCaseInsensitive(root / "elements") / NativePath(SlotRelativePath(slot))).string();
}

// "JPEG", "MPEG" and "HTML" take the names the registries look for.
std::string FilespaceExtension(const std::string& extension) {
  const std::string upper = UpperCaseAscii(extension);
  if (upper == "JPEG") return "jpg";
  if (upper == "MPEG") return "mpg";
  if (upper == "HTML") return "htm";
  return extension;
}

int32_t ReadNumber(const std::string& text) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const int64_t n = std::stoll(text);
  return n > INT32_MAX ? 0 : static_cast<int32_t>(n);
}

// Cuts `text` at the next opening (found in any case): the part before goes
// to `out`, the number up to the link close to `number`. False when no more
// link opens (everything left went to `out`).
bool CutLink(std::string& text, const std::string& opening, std::string& out, std::string& number) {
  const size_t at = FindIgnoreCase(text, opening);
  const size_t close = at == std::string::npos ? at : text.find(LinkClose, at + opening.size());
  if (close == std::string::npos) {
    out += text;
    text.clear();
    return false;
  }
  out += text.substr(0, at);
  number = text.substr(at + opening.size(), close - at - opening.size());
  text.erase(0, close + std::string(LinkClose).size());
  return true;
}

int32_t Mapped(const std::unordered_map<int32_t, int32_t>& map, int32_t old) {
  const auto found = map.find(old);
  return old > 0 && found != map.end() ? found->second : 0;
}

}  // namespace

std::string RewriteImportedLinks(const std::string& html) {
  std::string text = html, out, number;
  while (CutLink(text, SlotLinkOpening, out, number)) {
    const int32_t slot = Mapped(ImportSlotMap, ReadNumber(number));
    if (slot != 0) out += SlotLinkOpening + Num(slot) + LinkClose;
  }
  text.swap(out);
  out.clear();
  while (CutLink(text, ElementLinkOpening, out, number)) {
    const int32_t element = Mapped(ImportElementMap, ReadNumber(number));
    if (element != 0) out += ElementLinkOpening + Num(element) + LinkClose;
    const size_t end = FindIgnoreCase(text, "</A>");
    std::string anchor = text.substr(0, end);
    text.erase(0, end == std::string::npos ? text.size() : end + 4);
    if (anchor == number) anchor = element != 0 ? Num(element) : "(unavailable)";
    out += anchor;
    if (element != 0) out += "</a>";
  }
  return out;
}

// ---- paths ---------------------------------------------------------------------

namespace {

// A slot and its files belong to the collection's structure: no learning
// write makes them.
void CheckFilespaceWrite(const TDatabase& db) {
  if (db.IsReadOnly()) throw std::runtime_error("The collection is read-only");
  if (!FullAccess()) throw std::runtime_error("The collection is not open with full access");
}

}  // namespace

std::string TDatabase::MakeSlotFolder(int32_t slot) {
  CheckFilespaceWrite(*this);
  fs::path folder = ResolveCaseInsensitive(fs::path(CollectionPath) / "elements");
  if (!MakeDirectory(folder.string())) throw std::runtime_error("Cannot create folder " + folder.string());
  const TSlotLevels levels = SlotToLevels(slot);
  for (int k = 0; k < levels.Count; ++k) {
    folder /= std::to_string(levels.Folder[k]);
    if (!MakeDirectory(folder.string())) throw std::runtime_error("Cannot create folder " + folder.string());
  }
  return (folder / "").string();
}

std::string TDatabase::GetFilespacePath(int32_t slot, const std::string& extension, TFilespaceMode mode) {
  if (slot == 0) return {};
  try {
    const std::string x = extension.empty() ? std::string() : "." + extension;
    const std::string primary = SlotBase(CollectionPath, slot);
    const std::string secondary =
        SlotBase(Settings.SecondaryStoragePath.empty() ? fs::path(CollectionPath) : FindExistingPath(Settings.SecondaryStoragePath), slot);
    switch (mode) {
      case fmPrimary:
      case fmPrimaryForWrite: return Resolved(primary + x);
      case fmSecondary: return Resolved(secondary + x);
      case fmExisting:
        for (const std::string& candidate : {primary + x, primary + ".lnk", secondary + x, secondary + ".lnk"})
          if (SlotFileExists(candidate)) return Resolved(candidate);
        return secondary + x;
    }
    throw std::invalid_argument("Unknown filespace mode " + Num(mode));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get filespace path for slot #" + Num(slot), e);
    return {};
  }
}

std::string TDatabase::GetSlotFileName(int32_t slot, TFilespaceMode mode) {
  const std::string pattern = GetFilespacePath(slot, "*", mode);
  try {
    std::vector<std::string> files;
    CountFiles(pattern, &files);
    for (const std::string& file : files) {
      const std::string ext = UpperCaseAscii(ExtractExtNoDot(file));
      if (!ext.empty() && ext != "PAR") return file;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get file name from slot number", e);
  }
  return pattern;
}

std::string TDatabase::GetTempFilePath(const std::string& name) {
  std::string folder;
  GetTempFolder(folder);
  return (fs::path(folder) / (name + ".tmp")).string();
}

namespace {

// No file of the slot in either filespace, nor its deletion marker.
bool SlotIsEmpty(TDatabase& db, int32_t slot) {
  const std::string primary = db.GetFilespacePath(slot, "", fmPrimary);
  const std::string secondary = db.GetFilespacePath(slot, "", fmSecondary);
  return !FileExistsPlain(primary + ".*") && !FileExistsPlain(secondary + ".*") && !SlotFileExists(primary + ".del");
}

// The last listed slot that is free; 0 when none is left. A damaged list may
// name a number outside the filespace or a slot whose files are in use: such
// a number leaves the list, reported once, and is never handed out.
int32_t TakeListedSlot(TDatabase& db, TQueue& list) {
  std::string dropped;
  int32_t slot = 0;
  while (slot == 0 && list.Count() > 0) {
    const int32_t listed = list.TakeLast();
    if (listed >= 1 && listed <= FilespaceCapacity && SlotIsEmpty(db, listed)) slot = listed;
    else dropped += (dropped.empty() ? "" : ", ") + std::to_string(listed);
  }
  if (!dropped.empty())
    ShowError("The list of free filespace slots (info\\emptyslots.dat) named slots that are not free: " + dropped +
              "\r\nThey were taken off the list");
  return slot;
}

}  // namespace

// ---- allocation ------------------------------------------------------------------

int32_t TDatabase::AllocateSlot(bool save) {
  int32_t slot = 0;
  try {
    CheckFilespaceWrite(*this);
    // While the repair runs, a listed slot may still be named by a member
    // whose file is missing (the filespace step sets the list right): a
    // new slot after the last is taken instead.
    if (EmptySlots && EmptySlots->Count() > 0 && !RepairRunning) {
      slot = TakeListedSlot(*this, *EmptySlots);
      if (save) {
        const int32_t last = DataRecord.LastSlot;
        if (slot != 0) ReserveNextSlot();
        EmptySlots->SaveIfAuto();
        // The reserve is written at once, so that no crash can hand it out twice.
        if (DataRecord.LastSlot != last) WriteKnoFile(false);
      }
    }
    if (slot == 0) {
      if (DataRecord.LastSlot == INT32_MAX) throw std::overflow_error("Integer overflow");
      slot = ++DataRecord.LastSlot;
      if (save) WriteKnoFile(false);
    }
    MakeSlotFolder(slot);
    return slot;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot allocate new filespace slot", e);
    return slot;
  }
}

void TDatabase::ReserveNextSlot() {
  try {
    if (!EmptySlots || EmptySlots->Count() > 0) return;
    if (DataRecord.LastSlot == INT32_MAX) throw std::overflow_error("Integer overflow");
    ++DataRecord.LastSlot;
    EmptySlots->Add(DataRecord.LastSlot, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Error filling out the empty slots file", e);
  }
}


void TDatabase::AddEmptySlot(int32_t slot) {
  try {
    if (EmptySlots && SlotIsEmpty(*this, slot) && !EmptySlots->Contains(slot)) EmptySlots->Add(slot, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding to empty filespace slots file", e);
  }
}

void TDatabase::BuildEmptySlots() {
  try {
    const int32_t last = DataRecord.LastSlot;
    std::unique_ptr<TProgressBox> box;
    if (last > 1000) {
      box = std::make_unique<TProgressBox>();
      box->Start("Creating empty filespace slot collection", last);
    }
    const std::string file = CollectionFile("info\\emptyslots.dat");
    std::error_code ec;
    RemoveFile(file, ec);
    EmptySlots = std::make_unique<TQueue>(file, false);
    for (int32_t slot = 1; slot <= last; ++slot) {
      if (box && slot % 100 == 0) {
        box->ShowDone(slot);
        if (box->Break()) break;
      }
      // Each slot is visited once: no test for a listed one.
      try {
        if (SlotIsEmpty(*this, slot)) EmptySlots->Add(slot, true);
      } catch (const std::exception& e) {
        ShowExceptionError("Error adding to empty filespace slots file", e);
      }
    }
    ReserveNextSlot();
    EmptySlots->SaveToFile(file);
    EmptySlots.reset();
  } catch (const std::exception& e) {
    EmptySlots.reset();
    ShowExceptionError("Cannot build the list of empty filespace slots", e);
  }
}

void TDatabase::LoadEmptySlots() {
  EmptySlots.reset();
  const std::string file = CollectionFile("info\\emptyslots.dat");
  std::error_code ec;
  if (!fs::exists(file, ec) && !IsReadOnly()) BuildEmptySlots();
  EmptySlots = std::make_unique<TQueue>(file, true);
  // A crash after a reserve and before the .Kno record was written leaves the
  // list a few numbers ahead of LastSlot: listed numbers must never be handed
  // out again. A number further on is damage, never a reserve: taken as one,
  // a single stray number would stretch the filespace to millions of slots
  // that every later scan of it walks.
  constexpr int32_t kReserveReach = 64;
  const int32_t recorded = DataRecord.LastSlot;
  for (int32_t i = 1; i <= EmptySlots->Count(); ++i)
    if (const int32_t listed = EmptySlots->GetItem(i);
        listed > recorded && int64_t{listed} - recorded <= kReserveReach && listed <= FilespaceCapacity)
      DataRecord.LastSlot = std::max(DataRecord.LastSlot, listed);
}

bool TDatabase::VerifySlotAllocation(int32_t slot) {
  return slot > DataRecord.LastSlot || (EmptySlots && EmptySlots->Contains(slot));
}

int32_t TDatabase::CopyToFilespace(const std::string& source, int32_t slot) {
  const bool allocated = slot == 0;
  try {
    // A missing source would leave an empty slot file behind.
    std::error_code ec;
    if (!fs::is_regular_file(FindExistingPath(source), ec)) throw std::runtime_error("File not found");
    if (allocated) slot = AllocateSlot(true);
    if (slot == 0) return 0;  // reported by the allocation
    const std::string ext = FilespaceExtension(ExtractExtNoDot(source));
    MakeSlotFolder(slot);
    const std::string target =
        Resolved(GetFilespacePath(slot, "", fmPrimary) + (ext.empty() ? std::string() : "." + ext));
    // A page takes its companion folder along, its links into it renamed
    // with the slot's name: without it the page loses its pictures.
    const bool copied =
        FilesFolderExists(source) ? CopyHtmlFileWithFolder(source, target) : CopyFileChecked(source, target);
    if (!copied) {
      if (allocated) AddEmptySlot(slot);  // reported by the copy; the slot goes back
      return 0;
    }
    return slot;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot copy to filespace \r\n" + source, e);
    return 0;
  }
}

int32_t TDatabase::CopyFileToNewSlot(const std::string& file) { return CopyToFilespace(file, 0); }

int64_t TDatabase::GetSecondaryStorageSize() {
  try {
    int64_t total = 0;
    for (IRegistry* r : {Registries.TextRegistry.get(), Registries.OLERegistry.get(), Registries.ImageRegistry.get(), Registries.SoundRegistry.get(),
                         Registries.VideoRegistry.get(), Registries.ScriptRegistry.get(), Registries.ProgramRegistry.get()}) {
      if (!r) continue;
      const int64_t size = r->GetStorageSize();
      if (size < 0) return -1;
      total += size;
    }
    return total;
  } catch (const std::exception& e) {
    ShowExceptionError("Error computing secondary storage size", e);
    return -1;
  }
}

// ---- links of transferred HTML files ------------------------------------------------

void TDatabase::ConvertSlotLinks(const std::string& file) {
  try {
    if (IsReadOnly()) throw std::runtime_error("The collection is read-only");
    const std::string text = ReadFileToString(file);
    const std::string converted = RewriteImportedLinks(text);
    if (converted != text && !WriteStringToTextFile(file, converted))
      throw std::runtime_error("The file could not be written");
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot convert the internal links of\r\n" + file, e);
  }
}

void TDatabase::ConvertQueuedHtmlFiles() {
  for (const int32_t slot : ImportHtmlSlots) ConvertSlotLinks(GetFilespacePath(slot, "htm", fmPrimary));
}

// ---- the linked filespace --------------------------------------------------------------

namespace {
// The mount point of the removable medium that should hold path, when path
// lies on one: a mounted medium of a removable or optical drive, or a folder
// below one of the places where such media are mounted while the medium is
// not there. Empty otherwise.
std::string RemovableMountPoint(const std::string& stored) {
  if (stored.empty() || IsWindowsAbsolute(stored)) return {};
  fs::path path = fs::absolute(FindExistingPath(stored)).lexically_normal();
  std::error_code ec;
  fs::path existing = path;
  while (!existing.empty() && !fs::exists(existing, ec) && existing != existing.root_path())
    existing = existing.parent_path();
  const QStorageInfo volume(QString::fromStdString(existing.string()));
  const uint8_t kind = GetPathDriveKind(existing.string());
  if (volume.isValid() && volume.rootPath() != "/" && (kind == 1 || kind == 4))
    return volume.rootPath().toStdString();
  for (const std::string& base : RemovableMountBases) {
    const fs::path b = fs::path(base).lexically_normal();
    auto rel = path.lexically_relative(b);
    if (rel.empty() || *rel.begin() == ".." || rel == ".") continue;
    // The medium's own folder is the first one below the base (or below the
    // user's folder there) that does not exist.
    fs::path mount = b;
    for (const auto& part : rel) {
      mount /= part;
      if (!fs::exists(mount, ec)) return mount.string();
    }
  }
  return {};
}
}  // namespace

void TDatabase::CheckLinkedFilespace() {
  try {
    std::string p = Settings.SecondaryStoragePath == CollectionPath ? std::string() : Settings.SecondaryStoragePath;
    std::error_code ec;
    if (!p.empty()) {
      p = StripTrailingBackslash(p);
      if (fs::is_directory(FindExistingPath(p + "\\elements"), ec)) return;
    } else {
      p = Settings.LastFolders[11];  // the media folder of an older program version
      if (p.empty() || fs::exists(FindExistingPath(p + "\\link.dir"), ec)) return;
    }
    const std::string mount = RemovableMountPoint(p);
    if (mount.empty()) return;
    if (!Settings.CDLabel.empty()) {
      ShowInformation(ShellSeam->TranslatedText(49) + " " + Settings.CDLabel);
      return;
    }
    std::string name = fs::path(NativePath(StripTrailingBackslash(p))).stem().string();
    if (name.empty()) name = CollectionName;
    ShowInformation("Cannot find " + name + " files in drive " + mount);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot check the linked filespace", e);
  }
}

}  // namespace kv
