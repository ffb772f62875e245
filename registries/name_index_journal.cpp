#include "registries/name_index_journal.h"

#include <algorithm>
#include <cstring>

namespace kv {

void TNameIndexJournal::Start() {
  if (file_.IsOpen()) return;
  file_ = TFileHandle::Open(path_, TOpenMode::Create);
  size_ = 0;
  noted_.clear();
  from_ = 0;
}

void TNameIndexJournal::Continue(const std::vector<int32_t>& noted) {
  file_ = TFileHandle::Open(path_, TOpenMode::ReadWrite);
  // A last entry cut off is written over.
  size_ = file_.Size() / 4 * 4;
  noted_.clear();
  from_ = 0;
  for (const int32_t p : noted) {
    const auto at = static_cast<size_t>(p);
    if (noted_.size() <= at) noted_.resize(at + 1 + at / 2, false);
    noted_[at] = true;
  }
}

void TNameIndexJournal::Note(int32_t position) {
  if (position <= 0) return;
  Start();
  if (from_ > 0 && position >= from_) return;
  const auto at = static_cast<size_t>(position);
  if (at < noted_.size() && noted_[at]) return;
  Append(position);
  if (noted_.size() <= at) noted_.resize(at + 1 + at / 2, false);
  noted_[at] = true;
}

void TNameIndexJournal::NoteFromOn(int32_t position) {
  if (position <= 0) return;
  Start();
  if (from_ > 0 && position >= from_) return;
  Append(-position);
  from_ = position;
}

void TNameIndexJournal::Append(int32_t entry) {
  // A write that failed is overwritten by the next one.
  file_.WriteAt(size_, &entry, sizeof entry);
  size_ += sizeof entry;
}

void TNameIndexJournal::Remove() {
  file_.Close();
  noted_.clear();
  noted_.shrink_to_fit();
  from_ = 0;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

std::vector<int32_t> ReadNameIndexJournal(const std::filesystem::path& path, int32_t highest) {
  std::vector<int32_t> positions;
  if (FileSizeOf(std::filesystem::path(path)) < 0 || highest <= 0) return positions;
  TFileHandle file = TFileHandle::Open(path, TOpenMode::Read);
  const int64_t whole = file.Size() / 4 * 4;
  std::vector<bool> named(static_cast<size_t>(highest) + 1, false);
  int32_t from = highest + 1;  // the lowest position named with those after it
  constexpr int64_t kBlock = 1 << 16;
  std::vector<char> block(kBlock);
  for (int64_t offset = 0; offset < whole; offset += kBlock) {
    const auto n = static_cast<size_t>(std::min(kBlock, whole - offset));
    file.ReadAt(offset, block.data(), n);
    for (size_t i = 0; i < n; i += 4) {
      int32_t p;
      std::memcpy(&p, block.data() + i, 4);
      if (p >= 1 && p <= highest) named[static_cast<size_t>(p)] = true;
      if (p < 0 && p >= -highest) from = std::min(from, -p);
    }
  }
  for (int32_t p = from; p <= highest; ++p) named[static_cast<size_t>(p)] = true;
  for (int32_t p = 1; p <= highest; ++p)
    if (named[static_cast<size_t>(p)]) positions.push_back(p);
  return positions;
}

}  // namespace kv
