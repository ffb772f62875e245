#include "collection/repair_undo.h"

#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "collection/refused_journals.h"
#include "platform/atomic_replace.h"
#include "platform/inside_folder.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr const char* UndoMark = "KVRU 1";
// The name of the .kno file in the journal: it lies beside the folder, and
// a collection renamed before its next opening is still put back.
constexpr const char* KnoName = ":kno";

fs::path JournalOf(const TUndoPlace& place) { return place.Folder / "info" / "repair.und"; }
fs::path KeptFolderOf(const TUndoPlace& place) { return place.Folder / "info" / "repair.undo"; }

fs::path Normal(const fs::path& file) { return fs::absolute(file).lexically_normal(); }

// A file's name in the journal; empty for a file that is not the
// collection's (the journal and the kept copies are not).
std::string NameInJournal(const TUndoPlace& place, const fs::path& file) {
  const fs::path p = Normal(file);
  if (p == Normal(place.Kno)) return KnoName;
  const std::string relative = p.lexically_relative(Normal(place.Folder)).generic_string();
  if (relative.empty() || relative == "." || relative.starts_with("..")) return {};
  if (relative == "info/repair.und" || relative.starts_with("info/repair.undo")) return {};
  // The temporary file of an atomic replace: its target was kept first,
  // and the undo clears such files away beside it.
  const std::string name = p.filename().string();
  if (name.size() > 5 && name.front() == '.' && name.ends_with(".tmp")) return {};
  return relative;
}

// The file of a name the repair wrote into the journal (Commit).
fs::path FileOf(const TUndoPlace& place, const std::string& name) {
  return name == KnoName ? place.Kno : place.Folder / fs::path(name);
}

struct TKeptFile {
  fs::path Kept;  // its copy in the kept folder
  fs::path File;
  bool Existed = false;
};

// The entries of the journal, every name resolved inside the collection
// folder (the journal may come with the collection from anyone: TRefusedJournal
// when one leads out, before anything changed); a line cut off by a kill is a
// change that was never made.
std::vector<TKeptFile> ReadJournal(const TUndoPlace& place) {
  const fs::path file = JournalOf(place);
  const TInsideFolder inside(place.Folder);
  TInsideFolder keptFolder(KeptFolderOf(place));
  try {
    inside.Check(file);
    inside.Check(keptFolder.Folder());
  } catch (const TOutsideFolder& e) {
    throw TRefusedJournal(file, e.what());
  }
  const int64_t size = FileSizeOf(std::filesystem::path(file));
  std::string bytes(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
  if (size > 0) TFileHandle::Open(file, TOpenMode::Read).ReadAt(0, bytes.data(), bytes.size());
  if (bytes.rfind('\n') != std::string::npos) bytes.resize(bytes.rfind('\n') + 1);
  std::istringstream in(bytes);
  std::string mark, line;
  std::getline(in, mark);
  if (mark != UndoMark) throw std::runtime_error(file.string() + " is not a journal of a repair this version knows");
  std::vector<TKeptFile> kept;
  while (std::getline(in, line)) {
    const size_t a = line.find('\t'), b = line.rfind('\t');
    if (a == std::string::npos || b == a || (line.substr(b + 1) != "0" && line.substr(b + 1) != "1"))
      throw std::runtime_error(file.string() + " holds a damaged line: " + line);
    const std::string name = line.substr(a + 1, b - a - 1);
    try {
      kept.push_back({keptFolder.Resolve(line.substr(0, a)), name == KnoName ? place.Kno : inside.Resolve(name),
                      line.substr(b + 1) == "1"});
    } catch (const TOutsideFolder& e) {
      throw TRefusedJournal(file, std::string("it names a file outside the collection folder: ") + e.what());
    }
  }
  return kept;
}

// The bytes of `from` written into `to` (made when missing), in place.
void CopyInto(const fs::path& from, const fs::path& to) {
  TFileHandle source = TFileHandle::Open(from, TOpenMode::Read);
  TFileHandle target = TFileHandle::Open(to, TOpenMode::OpenOrCreate);
  const int64_t size = source.Size();
  std::vector<char> block(static_cast<size_t>(std::min<int64_t>(size, int64_t{1} << 20)));
  for (int64_t at = 0; at < size; at += static_cast<int64_t>(block.size())) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block.size()), size - at));
    source.ReadAt(at, block.data(), n);
    target.WriteAt(at, block.data(), n);
  }
  if (target.Size() != size) target.Truncate(size);
  target.Sync();
}

TRepairUndo* active = nullptr;

}  // namespace

TUndoPlace UndoPlaceOf(const fs::path& kno) {
  return {ResolveCaseInsensitive(kno.parent_path() / kno.stem()), kno};
}

TRepairUndo::TRepairUndo(TUndoPlace place) : place_(std::move(place)) {
  if (active != nullptr) throw std::logic_error("A repair undo is already open");
  // A pending undo is the opening's to finish: it is never overwritten.
  if (FileSizeOf(std::filesystem::path(JournalOf(place_))) >= 0)
    throw std::runtime_error(JournalOf(place_).string() + " holds a repair that was cut off");
  // A link in the journal's place would have it written elsewhere.
  CheckInsideFolder(place_.Folder, JournalOf(place_));
  std::error_code ec;
  fs::remove_all(KeptFolderOf(place_), ec);
  fs::create_directories(KeptFolderOf(place_), ec);
  if (ec) throw TFileError("create", KeptFolderOf(place_), ec.value());
  ReplaceFile(JournalOf(place_), std::string(UndoMark) + "\n");
  journal_ = TFileHandle::Open(JournalOf(place_), TOpenMode::Append);
  active = this;
  previous_ = WatchFileChanges(&TRepairUndo::Watch);
  watching_ = true;
}

TRepairUndo::~TRepairUndo() {
  if (watching_) WatchFileChanges(previous_);
  active = nullptr;
}

void TRepairUndo::Watch(const fs::path& file, TFileChange change) {
  if (active != nullptr) active->Keep(file, change);
}

void TRepairUndo::Keep(const fs::path& file, TFileChange change) {
  if (busy_) return;
  const std::string name = NameInJournal(place_, file);
  if (name.empty() || kept_.count(name)) return;
  busy_ = true;
  try {
    const fs::path p = Normal(file);
    std::error_code ec;
    const bool existed = fs::is_regular_file(p, ec);
    const std::string keptName = std::to_string(kept_.size() + 1);
    if (existed) {
      const fs::path copy = KeptFolderOf(place_) / keptName;
      fs::remove(copy, ec);
      // A file about to be renamed over or removed keeps its bytes under a
      // second name; one about to be written is copied.
      bool linked = false;
      if (change == TFileChange::Gone) {
        fs::create_hard_link(p, copy, ec);
        linked = !ec;
      }
      if (!linked) {
        fs::copy_file(p, copy, fs::copy_options::overwrite_existing, ec);
        if (ec) throw TFileError("keep the former bytes of", p, ec.value());
        TFileHandle::Open(copy, TOpenMode::Read).Sync();
      }
      SyncFolder(KeptFolderOf(place_));
    }
    const std::string line = keptName + "\t" + name + "\t" + (existed ? "1" : "0") + "\n";
    journal_.Write(line.data(), line.size());
    journal_.Sync();
    kept_[name] = existed;
  } catch (...) {
    busy_ = false;
    throw;
  }
  busy_ = false;
}

void TRepairUndo::Commit() {
  WatchFileChanges(previous_);
  watching_ = false;
  std::set<fs::path> folders;
  for (const auto& [name, existed] : kept_) {
    const fs::path file = FileOf(place_, name);
    folders.insert(file.parent_path());
    if (fs::is_regular_file(file)) TFileHandle::Open(file, TOpenMode::Read).Sync();
  }
  for (const fs::path& folder : folders) SyncFolder(folder);
  journal_.Close();
  std::error_code ec;
  fs::remove(JournalOf(place_), ec);
  if (ec) throw TFileError("remove", JournalOf(place_), ec.value());
  SyncFolder(JournalOf(place_).parent_path());
  fs::remove_all(KeptFolderOf(place_), ec);
}

bool RepairUndoPending(const TUndoPlace& place) { return FileSizeOf(std::filesystem::path(JournalOf(place))) >= 0; }

void VerifyRepairUndo(const TUndoPlace& place) {
  if (RepairUndoPending(place)) ReadJournal(place);
}

std::string UndoInterruptedRepair(const TUndoPlace& place) {
  if (!RepairUndoPending(place)) {
    // The kept folder without a journal: a kill left it after the journal
    // went (at the commit or at the end of an undo), or before the journal
    // was first written, its temporary file with it. Nothing in it is
    // needed.
    std::error_code ec;
    if (fs::remove_all(KeptFolderOf(place), ec) > 0) RemoveStrayReplacements(JournalOf(place));
    return {};
  }
  const std::vector<TKeptFile> kept = ReadJournal(place);
  std::set<fs::path> folders;
  for (const TKeptFile& k : kept) {
    const fs::path& file = k.File;
    folders.insert(file.parent_path());
    RemoveStrayReplacements(file);
    if (k.Existed) {
      const fs::path& copy = k.Kept;
      if (FileSizeOf(std::filesystem::path(copy)) < 0) throw std::runtime_error("The former bytes of " + file.string() + " are missing");
      CopyInto(copy, file);
    } else {
      std::error_code ec;
      RemoveFile(file, ec);
      if (ec) throw TFileError("remove", file, ec.value());
    }
  }
  for (const fs::path& folder : folders) SyncFolder(folder);
  std::error_code ec;
  fs::remove(JournalOf(place), ec);
  SyncFolder(JournalOf(place).parent_path());
  fs::remove_all(KeptFolderOf(place), ec);
  return "A repair was interrupted: the collection was put back as it was before the repair (" +
         std::to_string(kept.size()) + " files)";
}

}  // namespace kv
