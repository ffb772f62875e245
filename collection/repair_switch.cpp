#include "collection/repair_switch.h"

#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "collection/refused_journals.h"
#include "platform/atomic_replace.h"
#include "platform/inside_folder.h"
#include "platform/file_handle.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr const char* JournalMark = "KVRS 1";
constexpr const char* StagingState = "staging";
constexpr const char* SwitchingState = "switching";

fs::path JournalOf(const TSwitchPlace& place) { return place.Elements.parent_path() / "repair.jnl"; }
fs::path PointersOf(const TSwitchPlace& place) { return place.Elements.parent_path() / "repair.ptr"; }

struct TJournal {
  TSwitchFound State = TSwitchFound::None;
  std::vector<TFileSwitch> Moves;
};

// The journal as written (atomically, so whole); a file of another format
// is an error: nothing is guessed about files others point into. Every name
// is resolved inside the collection folder, and the journal and its
// pointers must lie there: the journal may come with the collection from
// anyone (TRefusedJournal otherwise).
TJournal ReadJournal(const TSwitchPlace& place) {
  TJournal journal;
  const fs::path file = JournalOf(place);
  const TInsideFolder inside(place.Folder);
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return journal;
  try {
    inside.Check(file);
    inside.Check(PointersOf(place));
  } catch (const TOutsideFolder& e) {
    throw TRefusedJournal(file, e.what());
  }
  const int64_t size = FileSizeOf(std::filesystem::path(file));
  if (size < 0) return journal;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size > 0) TFileHandle::Open(file, TOpenMode::Read).ReadAt(0, bytes.data(), bytes.size());
  std::istringstream in(bytes);
  std::string mark, state, line;
  std::getline(in, mark);
  std::getline(in, state);
  if (mark != JournalMark || (state != StagingState && state != SwitchingState))
    throw std::runtime_error(file.string() + " is not a journal of a repair this version knows");
  journal.State = state == StagingState ? TSwitchFound::Staging : TSwitchFound::Switching;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) throw std::runtime_error(file.string() + " holds a line without its target");
    try {
      journal.Moves.push_back({inside.Resolve(line.substr(0, tab)), inside.Resolve(line.substr(tab + 1))});
    } catch (const TOutsideFolder& e) {
      throw TRefusedJournal(file, std::string("it names a file outside the collection folder: ") + e.what());
    }
  }
  return journal;
}

void RemoveStaged(const std::vector<TFileSwitch>& moves) {
  std::error_code ec;
  for (const TFileSwitch& m : moves) fs::remove(m.Staged, ec);
}

// Every pointer into its record; writing one again changes nothing. The
// pointers are sorted in place: a copy of them would cost their whole size
// again at the step's peak.
void WritePointers(std::vector<TElementPointer>& pointers, IElementRecords& elements) {
  if (pointers.empty()) return;
  std::sort(pointers.begin(), pointers.end(),
            [](const TElementPointer& a, const TElementPointer& b) { return a.Element < b.Element; });
  constexpr int64_t kBlock = 4096;
  const int64_t count = elements.Count();
  std::vector<TItemInfo> block;
  // The file may come with the collection: any number, -2^31 too.
  const auto indexOf = [&](size_t i) { return int64_t{pointers[i].Element} - 1; };
  for (size_t i = 0; i < pointers.size();) {
    const int64_t index = indexOf(i);
    if (index < 0 || index >= count) {
      ++i;
      continue;
    }
    const int64_t first = index / kBlock * kBlock, n = std::min(kBlock, count - first);
    block.resize(static_cast<size_t>(n));
    elements.Read(first, n, block.data());
    for (; i < pointers.size() && indexOf(i) < first + n; ++i) {
      const TElementPointer& p = pointers[i];
      if (indexOf(i) < first) continue;
      TItemInfo& r = block[static_cast<size_t>(indexOf(i) - first)];
      switch (static_cast<TPointerKind>(p.Kind)) {
        case TPointerKind::Component:
          r.ComponentPosition = p.Value;
          r.ComponentSize = p.Size;
          break;
        case TPointerKind::HistoryHead:
          r.HistoryHead = p.Value;
          break;
      }
    }
    elements.Write(first, n, block.data());
  }
  elements.Sync();
}

// Steps 4 of the switch, at its commit or at the next opening.
void Switch(const TSwitchPlace& place, const std::vector<TFileSwitch>& moves, std::vector<TElementPointer>& pointers,
            IElementRecords& elements) {
  std::error_code ec;
  for (const TFileSwitch& m : moves)
    if (fs::exists(m.Staged, ec)) RenameDurably(m.Staged, m.Target);
  WritePointers(pointers, elements);
  fs::remove(PointersOf(place), ec);
  fs::remove(JournalOf(place), ec);
  SyncFolder(place.Elements.parent_path());
}

// A switch gives an element at most a pointer of each kind: a file of more
// than that for the element records there are was not written by one.
std::vector<TElementPointer> ReadPointers(const TSwitchPlace& place, int64_t elements) {
  std::vector<TElementPointer> pointers;
  const fs::path file = PointersOf(place);
  // Gone only when the switch had written every pointer.
  if (FileSizeOf(std::filesystem::path(file)) < 0) return pointers;
  TRecordFile<TElementPointer> records;
  records.Open(file);
  if (records.RecordCount() > 2 * elements)
    throw TRefusedJournal(JournalOf(place), file.string() + " holds " + std::to_string(records.RecordCount()) +
                                                " element pointers, more than " + std::to_string(elements) +
                                                " element records can take");
  pointers.resize(static_cast<size_t>(records.RecordCount()));
  if (!pointers.empty()) records.ReadRange(0, records.RecordCount(), pointers.data());
  return pointers;
}

}  // namespace

TRepairSwitch::TRepairSwitch(TSwitchPlace place) : place_(std::move(place)) {}

TRepairSwitch::~TRepairSwitch() {
  if (begun_ && !committed_) Abandon();
}

void TRepairSwitch::Move(const fs::path& staged, const fs::path& target) { moves_.push_back({staged, target}); }

void TRepairSwitch::WriteJournal(const char* state) {
  // Relative to the collection folder: a collection moved before its next
  // opening is still finished.
  const auto inside = [&](const fs::path& file) {
    const std::string relative = file.lexically_relative(place_.Folder).generic_string();
    if (relative.empty() || relative.starts_with(".."))
      throw std::runtime_error(file.string() + " lies outside the collection folder " + place_.Folder.string());
    return relative;
  };
  std::string text = std::string(JournalMark) + "\n" + state + "\n";
  for (const TFileSwitch& m : moves_) text += inside(m.Staged) + "\t" + inside(m.Target) + "\n";
  // A link in the journal's place would have it written elsewhere.
  CheckInsideFolder(place_.Folder, JournalOf(place_));
  ReplaceFile(JournalOf(place_), text);
}

void TRepairSwitch::BeginStaging() {
  WriteJournal(StagingState);
  begun_ = true;
}

void TRepairSwitch::Commit(IElementRecords& elements) {
  if (!begun_) BeginStaging();
  try {
    for (const TFileSwitch& m : moves_) TFileHandle::Open(m.Staged, TOpenMode::Read).Sync();
    CheckInsideFolder(place_.Folder, PointersOf(place_));
    ReplaceFile(PointersOf(place_), pointers_.data(), pointers_.size() * sizeof(TElementPointer));
    WriteJournal(SwitchingState);
  } catch (...) {
    Abandon();
    throw;
  }
  committed_ = true;
  Switch(place_, moves_, pointers_, elements);
}

void TRepairSwitch::Abandon() {
  RemoveStaged(moves_);
  std::error_code ec;
  fs::remove(PointersOf(place_), ec);
  fs::remove(JournalOf(place_), ec);
  begun_ = false;
}

TSwitchFound PendingRepairSwitch(const TSwitchPlace& place) {
  return FileSizeOf(std::filesystem::path(JournalOf(place))) < 0 ? TSwitchFound::None : ReadJournal(place).State;
}

std::string FinishRepairSwitch(const TSwitchPlace& place) {
  const TJournal journal = ReadJournal(place);
  switch (journal.State) {
    case TSwitchFound::None:
      return {};
    case TSwitchFound::Staging: {
      RemoveStaged(journal.Moves);
      std::error_code ec;
      fs::remove(PointersOf(place), ec);
      fs::remove(JournalOf(place), ec);
      return "A repair was interrupted before it put its rebuilt files in place: they were removed, and the "
             "collection keeps its former files";
    }
    case TSwitchFound::Switching: {
      TRecordFile<TItemInfo> file;
      file.Open(place.Elements);
      std::vector<TElementPointer> pointers = ReadPointers(place, file.RecordCount());
      TElementRecordFile elements(file);
      Switch(place, journal.Moves, pointers, elements);
      return "A repair was interrupted while it put its rebuilt files in place: the opening finished it (" +
             std::to_string(journal.Moves.size()) + " files, " + std::to_string(pointers.size()) +
             " element pointers)";
    }
  }
  return {};
}

}  // namespace kv
