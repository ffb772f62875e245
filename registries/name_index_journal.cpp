/*
 * Keeps a journal of registry positions as four-byte entries: a positive entry names one position,
 * a negative one names a position and all after it, and 0 is the seal. New positions pass through
 * Noting, which drops those already named, and are written at size_, the end of the whole entries.
 * ReadNameIndexNotes reduces such a file to sorted, distinct notes, and Continue rebuilds the
 * in-memory state from them so that appending can resume.
 */
#include "registries/name_index_journal.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/file_changes.h"

namespace kv {

// Ascending without a sort, because Single is sorted and ends below From.
std::vector<int32_t> TNameIndexNotes::Positions() const {
  std::vector<int32_t> positions = Single;
  for (int32_t p = From; p <= Highest; ++p) positions.push_back(p);
  return positions;
}

void TNameIndexJournal::Start() {
  if (file_.IsOpen()) return;
  file_ = TFileHandle::Open(path_, TOpenMode::Create);
  size_ = 0;
  noted_.clear();
  single_ = 0;
  from_ = 0;
  sealed_ = false;
}

void TNameIndexJournal::Continue(const TNameIndexNotes& notes) {
  file_ = TFileHandle::Open(path_, TOpenMode::ReadWrite);
  // A last entry cut off is written over.
  size_ = file_.Size() / 4 * 4;
  sealed_ = notes.Sealed;
  noted_.clear();
  single_ = 0;
  for (const int32_t p : notes.Single) {
    const auto at = static_cast<size_t>(p);
    // Grows by half beyond the need, so rising positions don't resize each time: position 100
    // gives 151 flags.
    if (noted_.size() <= at) noted_.resize(at + 1 + at / 2, false);
    noted_[at] = true;
    ++single_;
  }
  // A From past the end means no run, which from_ expresses as 0. Kept as 11 with Highest 10, it
  // would make Noting take the next addition, 11, as already named.
  from_ = notes.From <= notes.Highest ? notes.From : 0;
}

// Records the position as well as testing it, so a true result must be followed by writing the
// entry. With highest 10, position 11 yields -11, after which 12 yields nothing, while 5 still
// yields 5.
bool TNameIndexJournal::Noting(int32_t position, int32_t highest, int32_t& entry) {
  if (position <= 0 || (from_ > 0 && position >= from_)) return false;
  if (position > highest) {
    entry = -position;
    from_ = position;
    return true;
  }
  const auto at = static_cast<size_t>(position);
  if (at < noted_.size() && noted_[at]) return false;
  if (noted_.size() <= at) noted_.resize(at + 1 + at / 2, false);
  noted_[at] = true;
  ++single_;
  entry = position;
  return true;
}

void TNameIndexJournal::Note(int32_t position) {
  if (position <= 0) return;
  Start();
  // No position exceeds INT32_MAX, so the entry is always a single one; NoteFromOn passes 0 to get
  // the opposite.
  if (int32_t entry = 0; Noting(position, INT32_MAX, entry)) Append(entry);
}

void TNameIndexJournal::NoteFromOn(int32_t position) {
  if (position <= 0) return;
  Start();
  if (int32_t entry = 0; Noting(position, 0, entry)) Append(entry);
}

void TNameIndexJournal::NoteEach(const std::vector<int32_t>& positions, int32_t highest) {
  Start();
  std::vector<int32_t> entries;
  for (const int32_t p : positions)
    if (int32_t entry = 0; Noting(p, highest, entry)) entries.push_back(entry);
  if (entries.empty()) return;
  file_.WriteAt(size_, entries.data(), entries.size() * 4);
  size_ += static_cast<int64_t>(entries.size()) * 4;
  // The entries are never 0, so an earlier seal is now inside the file and no longer its last
  // entry.
  sealed_ = false;
}

int64_t TNameIndexJournal::Named(int32_t highest) const {
  return single_ + (from_ > 0 && from_ <= highest ? highest - from_ + 1 : 0);
}

void TNameIndexJournal::Seal() {
  if (!file_.IsOpen() || sealed_) return;
  Append(0);
}

void TNameIndexJournal::Unseal() {
  if (!file_.IsOpen() || !sealed_) return;
  // Cut first: if this throws, size_ and sealed_ still describe the file.
  file_.Truncate(size_ - 4);
  size_ -= 4;
  sealed_ = false;
}

void TNameIndexJournal::Append(int32_t entry) {
  // A write that failed is overwritten by the next one.
  file_.WriteAt(size_, &entry, sizeof entry);
  size_ += sizeof entry;
  sealed_ = entry == 0;
}

void TNameIndexJournal::Remove() {
  file_.Close();
  noted_.clear();
  noted_.shrink_to_fit();
  single_ = 0;
  from_ = 0;
  sealed_ = false;
  // Through the file layer: a repair that keeps what it changes keeps it.
  std::error_code ec;
  RemoveFile(path_, ec);
}

TNameIndexNotes ReadNameIndexNotes(const std::filesystem::path& path, int32_t highest) {
  TNameIndexNotes notes;
  notes.Highest = std::max(highest, 0);
  notes.From = notes.Highest + 1;
  if (FileSizeOf(std::filesystem::path(path)) < 0) return notes;
  TFileHandle file = TFileHandle::Open(path, TOpenMode::Read);
  const int64_t whole = file.Size() / 4 * 4;
  // The positions named one by one, kept as they come while they are few;
  // beyond a flag's worth of them a flag per position takes their place.
  std::vector<int32_t> single;
  std::vector<bool> flags;
  // Roughly where four bytes a position outgrow one bit for each: 35346 entries at a million
  // members.
  const size_t many = static_cast<size_t>(notes.Highest) / 32 + 4096;
  int32_t last = 1;
  constexpr int64_t kBlock = 1 << 16;
  std::vector<char> block(static_cast<size_t>(std::min(kBlock, std::max<int64_t>(whole, 4))));
  // The block size is a multiple of 4, so no entry straddles two blocks.
  for (int64_t offset = 0; offset < whole; offset += kBlock) {
    const auto n = static_cast<size_t>(std::min(kBlock, whole - offset));
    file.ReadAt(offset, block.data(), n);
    for (size_t i = 0; i < n; i += 4) {
      int32_t p;
      std::memcpy(&p, block.data() + i, 4);
      last = p;
      if (p >= 1 && p <= notes.Highest) {
        if (!flags.empty()) {
          flags[static_cast<size_t>(p)] = true;
        } else if (single.push_back(p); single.size() > many) {
          flags.assign(static_cast<size_t>(notes.Highest) + 1, false);
          for (const int32_t q : single) flags[static_cast<size_t>(q)] = true;
          single = {};
        }
      }
      // The lower bound skips runs starting past the end and keeps INT32_MIN from being negated.
      // The lowest start wins.
      if (p < 0 && p >= -notes.Highest) notes.From = std::min(notes.From, -p);
    }
  }
  notes.Sealed = whole > 0 && last == 0;
  if (!flags.empty()) {
    for (int32_t p = 1; p < notes.From; ++p)
      if (flags[static_cast<size_t>(p)]) notes.Single.push_back(p);
    return notes;
  }
  std::sort(single.begin(), single.end());
  single.erase(std::unique(single.begin(), single.end()), single.end());
  // Positions the run covers are dropped. With highest 6, entries 5, 2, -4, 2 leave Single {2} and
  // From 4.
  single.erase(std::lower_bound(single.begin(), single.end(), notes.From), single.end());
  notes.Single = std::move(single);
  return notes;
}

std::vector<int32_t> ReadNameIndexJournal(const std::filesystem::path& path, int32_t highest) {
  return ReadNameIndexNotes(path, highest).Positions();
}

}  // namespace kv
