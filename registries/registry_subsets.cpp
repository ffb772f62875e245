// Member subsets: the name index file and the five subset files, loaded,
// saved, deleted, and filled by selections.
#include "registries/registry.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "foundation/stepwise_change.h"
#include "platform/atomic_replace.h"
#include "platform/file_handle.h"
#include "registries/registry_detail.h"

namespace kv {

namespace fs = std::filesystem;
using namespace registry_detail;

// ---------------------------------------------------------------- subsets

fs::path TRegistry::GetSubsetFileName(int subsetNo) const {
  return FileWithExtension(subsetNo == 0 ? std::string(".ptr") : ".su" + std::to_string(subsetNo));
}

int32_t TRegistry::SubsetCount(int subsetNo) {
  const TSubset& s = subsets_[subsetNo];
  if (s.Loaded || subsetNo != 0) return s.Items.Size();
  // Its own journal changes what the file holds.
  if (replayOnLoad_) return NameIndex().Size();
  // The name index not read yet: its file holds it.
  if (unloadedIndexCount_ < 0) {
    std::error_code ec;
    const auto size = fs::file_size(GetSubsetFileName(0), ec);
    unloadedIndexCount_ = ec ? 0 : static_cast<int32_t>(size / 4);
  }
  return unloadedIndexCount_;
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
  // Before the first change that the index file does not hold, its journal
  // reaches the disk: should the session end without writing the index, the
  // next opening replays the journal.
  if (subsetNo == 0 && !s.Modified && !journal_->Started() && FullAccess() && !recoveryCopy_) {
    CheckInsideFolder(journal_->Path());
    journal_->Start();
    unsavedMarked_ = true;
  }
  s.Modified = true;
}

void TRegistry::NoteIndexChange(int32_t position) {
  if (!FullAccess()) return;  // nothing is changed then
  // A repair's copy writes its index before its files are installed, and
  // a journal would not go with them.
  if (recoveryCopy_) return;
  // Once open, the journal is written through its handle: the path is
  // looked at only before it is made.
  if (!journal_->Started()) CheckInsideFolder(journal_->Path());
  // A record beyond the member file is an addition at its end: one note
  // covers the run of additions that follows.
  if (position > highest_)
    journal_->NoteFromOn(position);
  else
    journal_->Note(position);
  unsavedMarked_ = true;
}

void TRegistry::NoteIndexChanges(const std::vector<int32_t>& positions) {
  if (!FullAccess() || recoveryCopy_ || positions.empty()) return;
  if (!journal_->Started()) CheckInsideFolder(journal_->Path());
  journal_->NoteEach(positions, highest_);
  unsavedMarked_ = true;
}

void TRegistry::SaveIndexes() { SaveLoadedSubsets(); }

void TRegistry::WriteIndexesWhole() {
  if (!SaveRegistryIndexes || !WritesFiles() || !FullAccess()) return;
  // An index not read yet may have its own journal, which goes only when
  // the index is written.
  if (!subsets_[0].Loaded && !replayOnLoad_ && SizeOfOwnFile(journal_->Path()) < 0) return SaveLoadedSubsets();
  NameIndex();
  wholeIndexDue_ = true;
  subsets_[0].Modified = true;
  SaveLoadedSubsets();
}

bool TRegistry::IndexChangesStayInJournal() {
  // A journal that names one place in 64 of the index or fewer is
  // replayed at the next first use for less than a write of the whole
  // index costs now (a million places: 4 MB written and synced); a longer
  // one is written into the index, so that no replay grows without end.
  constexpr int64_t kPlacesPerNote = 64;
  if (!journal_->Started() || wholeIndexDue_ || recoveryCopy_ || indexFileDamaged_) return false;
  if (collectionFolder_.empty() || kind_ == rkPhoneticWord || kind_ == rkPhoneticTranscription) return false;
  if (DamageReported(TRegistryDamage::NameIndex)) return false;
  return journal_->Named(highest_) * kPlacesPerNote <= subsets_[0].Items.Size();
}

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

namespace {
// The positions of a subset file, read in one go; cut tells whether the
// file ends inside a position.
std::vector<int32_t> ReadPositions(const fs::path& file, bool& cut) {
  TRegistryFile f;
  f.Open(file, false, false);
  std::vector<int32_t> positions(static_cast<size_t>(f.Size() / 4));
  if (!positions.empty()) f.Read(0, positions.data(), positions.size() * 4);
  cut = f.Size() % 4 != 0;
  return positions;
}
// The positions of a subset file read into the list a run at a time, into
// a buffer that is not cleared first: the whole file is never held twice.
void ReadPositionsInto(const fs::path& file, TPositionList& list, bool& cut) {
  TRegistryFile f;
  f.Open(file, false, false);
  const int64_t count = f.Size() / 4;
  cut = f.Size() % 4 != 0;
  list.Clear();
  constexpr int64_t kRun = int64_t{1} << 18;  // positions, a whole number of blocks
  const std::unique_ptr<int32_t[]> run(new int32_t[static_cast<size_t>(std::min(count, kRun))]);
  for (int64_t first = 0; first < count; first += kRun) {
    const auto n = static_cast<size_t>(std::min(kRun, count - first));
    f.Read(first * 4, run.get(), n * 4);
    list.AppendRun(run.get(), n);
  }
}
}  // namespace

std::vector<int32_t> TRegistry::NameIndexPositions() {
  // While the index is not in memory its file is what it holds (a broken
  // session's changes were replayed into it at opening), and an order needs
  // none of the checks that a first load makes for lookups.
  std::error_code ec;
  const fs::path file = GetSubsetFileName(0);
  if (subsets_[0].Loaded || withoutFiles_ || !fs::exists(file, ec)) return NameIndex().ToVector();
  if (replayOnLoad_) return NameIndex().ToVector();
  bool cut = false;
  return ReadPositions(file, cut);
}

void TRegistry::LoadMembers(int subsetNo) {
  TSubset& s = subsets_[subsetNo];
  if (s.Loaded) return;
  if (subsetNo == 0) unloadedIndexCount_ = -1;
  const fs::path file = GetSubsetFileName(subsetNo);
  try {
    std::error_code ec;
    s.Items.Clear();
    if (fs::exists(file, ec) && subsetNo == 0 && replayOnLoad_) {
      // The file with its own journal replayed: the journal as it is now,
      // this session's notes with it (each written before its change).
      const TNameIndexNotes notes = ReadNameIndexNotes(journal_->Path(), highest_);
      ReadNameIndexFile(file, &notes);
      ReplayNameIndex(notes, TStalePlaces::SingleOnly);
    } else if (fs::exists(file, ec) && subsetNo == 0) {
      ReadNameIndexFile(file);
    } else if (fs::exists(file, ec)) {
      bool cut = false;
      ReadPositionsInto(file, s.Items, cut);
    } else {
      if (subsetNo == 0 && !withoutFiles_) indexFileDamaged_ = true;
      if (WritesFiles() && fs::exists(Folder(), ec)) {
        CheckInsideFolder(file);
        CreateEmptyFile(file);
      }
    }
    s.Loaded = true;
    s.Modified = false;
  } catch (const std::exception& e) {
    ShowFatalError("Cannot load registry members", e);
    throw;
  }
  if (subsetNo == 0 && !std::exchange(indexChecked_, true)) CheckNameIndex();
}

void TRegistry::ReadNameIndexFile(const fs::path& file, const TNameIndexNotes* absent) {
  TFileHandle handle = TFileHandle::Open(file, TOpenMode::Read);
  if (handle.Size() % 4 != 0) indexFileDamaged_ = true;
  // Each place read from the file is checked as its block is read: it holds
  // a member record of the member file as it was at opening (a new member
  // takes a place in memory, never from the file), and no other place of
  // the file holds it. One bit per position: the index lists positions in
  // name order, so the marks land all over; a bit map of a million
  // positions stays in the processor's cache where a byte map does not.
  blockFaults_ = TIndexBlockFaults{};
  blockFaults_.Highest = highest_;
  blockFaults_.Seen.assign(static_cast<size_t>(std::max(highest_, 0)) / 64 + 1, 0);
  // Positions the file cannot hold count as seen: found in it, they are
  // listed twice.
  if (absent)
    for (int32_t p = std::max(absent->From, 1); p <= std::min(absent->Highest, highest_); ++p)
      blockFaults_.Seen[static_cast<size_t>(p) / 64] |= uint64_t{1} << (static_cast<unsigned>(p) % 64);
  TPositionList& list = subsets_[0].Items;
  list.ReadLazily(std::move(handle), [this](const std::vector<int32_t>& positions) {
    TIndexBlockFaults& f = blockFaults_;
    for (const int32_t p : positions) {
      if (p > f.Highest) ++f.Beyond;
      if (p < 1 || p > f.Highest) {
        ++f.Faults;
        continue;
      }
      uint64_t& word = f.Seen[static_cast<size_t>(p) / 64];
      const uint64_t bit = uint64_t{1} << (static_cast<unsigned>(p) % 64);
      if (word & bit) ++f.Faults;
      word |= bit;
    }
  });
  // A small index is read whole at once, and so checked whole at its first
  // use; a large one a block at a time as lookups reach it.
  constexpr size_t kReadWhole = 16;  // blocks of 2,048 positions
  if (list.UnreadBlocks() <= kReadWhole) list.ForEach([](int32_t) {});
}

void TRegistry::CheckNameIndex() {
  // What every lookup relies on, checked cheaply as the index is first read:
  // each place read holds a member record, none holds it twice (see
  // ReadNameIndexFile), and names stand in order at places spread over the
  // whole index. A lookup in a damaged index misses members and places new
  // ones wrongly. The places of a large index that no lookup has read yet
  // are checked as they are read, and a fault found there is reported after
  // the lookup that found it (ReportIndexBlockFaults).
  if (withoutFiles_ || readOnlyDamage_) return;
  const TPositionList& list = subsets_[0].Items;
  const int32_t n = list.Size();
  int32_t misplaced = 0;
  // A lost or cut index file, or one left empty while members live.
  const bool fileFault = indexFileDamaged_ || (n == 0 && highest_ > 0 && HasLiveMemberRecords());
  if (!fileFault && blockFaults_.Faults == 0)
    misplaced = SampledOrderFaults() + SampledMembersUnfound();  // reads spread blocks
  // Places beyond the member file may be members it lost: the names file
  // tells, and then the member file is what is rebuilt, never the index
  // from what is left of it.
  if (blockFaults_.Beyond > 0 && CheckMemberFile(true)) return;
  int32_t faults = std::exchange(blockFaults_.Faults, 0) + (fileFault ? 1 : 0);
  // Names the names file lost, or member records zeroed, read as empty and
  // stand out of order: that damage is the names' or the records', reported
  // apart (reading the names reports it; the records at opening).
  if (faults == 0 && !DamageReported(TRegistryDamage::NamesFile) && !DamageReported(TRegistryDamage::MemberFile))
    faults += misplaced;
  if (faults == 0) return;
  reportedDamage_ |= DamageBit(TRegistryDamage::NameIndex);
  if (!FullAccess() || UnattendedRegistryAdd) {
    ShowError(IndexDamageText());
    return;
  }
  if (AskYesNo(IndexDamageText(false) + kCrlf + "Rebuild it now?") != mrYes) return;
  Reindex();
  SaveMembers(0);
}

std::string TRegistry::IndexDamageText(bool withRepair) const {
  std::string text = "The name index of the " + RegistryKindName(kind_) + " registry is damaged" + kCrlf +
                     GetSubsetFileName(0).string() + kCrlf + "Lookups may miss its members until it is rebuilt";
  if (!withRepair) return text;
  return text + kCrlf +
         (CollectionAccess == amReadOnly ? "The registry can only be read" + std::string(kCrlf) : std::string()) +
         "Run File > Repair collection (Ctrl+F12)";
}

void TRegistry::ReportIndexBlockFaults() {
  // Once the name index was checked at its first use, a block read later
  // that shows a fault is reported once, with the way to mend it: the
  // lookup that read it is over, and nothing is rebuilt under its caller.
  if (blockFaults_.Faults == 0 || !indexChecked_) return;
  blockFaults_.Faults = 0;
  // A registry kept to reading by its damage said so at opening.
  if (withoutFiles_ || readOnlyDamage_ || DamageReported(TRegistryDamage::NameIndex)) return;
  reportedDamage_ |= DamageBit(TRegistryDamage::NameIndex);
  ShowError(IndexDamageText());
}

int32_t TRegistry::SampledOrderFaults() {
  const TPositionList& list = subsets_[0].Items;
  const int32_t n = list.Size();
  if (n < 2) return 0;
  TFilesBracket files(*this);
  // 64 pairs of neighbours, in 8 runs of 9 places spread over the index
  // (a small index whole): the places of a run in one read, their blocks
  // left to the lookups that need them, and the names of all in runs of
  // the files.
  constexpr int32_t kRuns = 8, kRun = 9;
  std::vector<std::vector<int32_t>> runs;
  if (n <= kRuns * (kRun - 1) + 1) {
    runs.push_back(PeekRunOfPlaces(list, 0, n));
  } else {
    for (int32_t k = 0; k < kRuns; ++k)
      runs.push_back(PeekRunOfPlaces(list, static_cast<int32_t>(int64_t{n - kRun} * k / (kRuns - 1)), kRun));
  }
  std::vector<int32_t> positions;
  for (const std::vector<int32_t>& run : runs) positions.insert(positions.end(), run.begin(), run.end());
  const std::vector<std::string> names = SampledNames(positions);
  int32_t misplaced = 0;
  size_t at = 0;
  for (const std::vector<int32_t>& run : runs) {
    for (size_t i = 1; i < run.size(); ++i)
      if (NameIndexLess(names[at + i], names[at + i - 1])) ++misplaced;
    at += run.size();
  }
  return misplaced;
}

// Live members spread over the member file, looked up by their names: an
// index cut short or with places lost misses them, though what is left of
// it stands in order. A large index is not searched (the lookups would read
// the blocks its own lookups are to read as they come): a cut one lost the
// names at its end, so a member whose name stands after the last place's
// name is missing from it, a test that reads one place.
int32_t TRegistry::SampledMembersUnfound() {
  const TPositionList& list = subsets_[0].Items;
  if (highest_ < 1 || list.Size() < 1) return 0;
  TFilesBracket files(*this);
  const int saved = current_;
  SetSubset(0);
  const bool searched = list.UnreadBlocks() == 0;
  const std::string last = searched ? std::string() : SampledName(PeekPlace(list, list.Size() - 1));
  // 64 members, in 8 runs of neighbours spread over the member file (a
  // small one whole): their records and names read in runs of the files.
  constexpr int32_t kRuns = 8, kRun = 8;
  std::vector<int32_t> sampled;
  if (highest_ <= kRuns * kRun) {
    for (int32_t p = 1; p <= highest_; ++p) sampled.push_back(p);
  } else {
    for (int32_t k = 0; k < kRuns; ++k) {
      const auto first = static_cast<int32_t>(1 + int64_t{highest_ - kRun} * k / (kRuns - 1));
      for (int32_t i = 0; i < kRun; ++i) sampled.push_back(first + i);
    }
  }
  // A deleted member holds no name to read.
  const std::vector<std::string> names = SampledNames(sampled);
  int32_t unfound = 0;
  for (size_t k = 0; k < sampled.size(); ++k) {
    const std::string& name = names[k];
    int32_t index = 0;
    if (name.empty()) continue;
    if (searched ? !BinarySearchIndex(name, index) : NameIndexLess(last, name)) ++unfound;
  }
  SetSubset(saved);
  return unfound;
}

void TRegistry::SaveMembers(int subsetNo) {
  if (!SaveRegistryIndexes || !WritesFiles()) return;
  if (subsetNo == 0 && !FullAccess()) return;
  TSubset& s = subsets_[subsetNo];
  if (!s.Loaded) {
    ReportBug("Member subset not loaded at TRegistry.SaveMembers");
    return;
  }
  if (!s.Modified) return;
  // Outside a change (the upkeep's writing of the indexes) the save is a
  // change of its own: a refused write is told once and the session writes
  // nothing more, where the upkeep tried it again and told it at each run.
  TStepwiseChange change;
  try {
    const fs::path file = GetSubsetFileName(subsetNo);
    CheckInsideFolder(file);
    TStepwiseChange::Writing();
    // The index lists no member whose record is not on the disk: once it
    // is written its journal goes.
    if (subsetNo == 0) WriteHeldAdditions();
    if (subsetNo == 0 && IndexChangesStayInJournal()) {
      journal_->Seal();
      s.Modified = false;
      return;
    }
    // A journal left beside the index written after it (a crash between
    // the write and the journal's removal) must not pass for its own.
    if (subsetNo == 0) journal_->Unseal();
    const std::vector<int32_t> positions = s.Items.ToVector();
    ReplaceFile(file, positions.data(), positions.size() * 4);
    s.Modified = false;
    if (subsetNo == 0) {
      wholeIndexDue_ = false;
      replayOnLoad_ = false;
    }
    if (subsetNo == 0 && unsavedMarked_) {
      // The index on disk is whole again (the replace synced it).
      journal_->Remove();
      std::error_code ec;
      fs::remove(FileWithExtension(kUnsavedIndexExtension), ec);
      unsavedMarked_ = false;
    }
  } catch (const std::exception& e) {
    change.Failed("Error saving registry members", e);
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
  if (subsetNo == 0) unloadedIndexCount_ = -1;  // its file may be replaced now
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
  if (subsetNo == 0) wholeIndexDue_ = true;
  s.Items.Assign(positions);
  s.Loaded = true;
  s.Modified = true;
  SaveMembers(subsetNo);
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

}  // namespace kv
