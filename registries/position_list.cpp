/*
 * Keeps a list of positions as a row of blocks, each either in memory (Items) or still a range of
 * a file, with starts_ giving the first place of each block. Locate turns a place into a block and
 * an offset, and Need loads that block where it is wanted in memory. Insert and Erase then change
 * the loaded vector and bring size_ and starts_ into line. Loading happens in const calls too,
 * through the mutable members, so even a lookup can change shared state.
 */
#include "registries/position_list.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kv {

void TPositionList::Clear() {
  blocks_.clear();
  starts_.clear();
  size_ = 0;
  file_ = TFileHandle();
  check_ = nullptr;
  unread_ = 0;
}

size_t TPositionList::Locate(int32_t place, size_t& offset) const {
  if (place < 0 || place >= size_) throw std::out_of_range("registry subset place " + std::to_string(place));
  // upper_bound finds the first block that starts after place, so the block before it holds place.
  // With starts 0, 2048 and 4096, place 2048 gives index 2, hence block 1 and offset 0. The first
  // start is 0, which keeps the subtraction from going below zero.
  const size_t b = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), place) - starts_.begin()) - 1;
  offset = static_cast<size_t>(place - starts_[b]);
  return b;
}

// Recounts the starts from fromBlock on and relies on those before it being right. Count() answers
// for unread blocks from FileCount, so nothing is read here.
void TPositionList::Reindex(size_t fromBlock) {
  starts_.resize(blocks_.size());
  int32_t start = fromBlock == 0 ? 0 : starts_[fromBlock - 1] + static_cast<int32_t>(blocks_[fromBlock - 1].Count());
  for (size_t b = fromBlock; b < blocks_.size(); ++b) {
    starts_[b] = start;
    start += static_cast<int32_t>(blocks_[b].Count());
  }
}

// Call it once Items is filled: with FileFirst at -1, Count() goes by Items. The last block to be
// read also lets go of the file. check_ runs last, so if it throws, the block already counts as
// read.
void TPositionList::Checked(TBlock& block) const {
  block.FileFirst = -1;
  block.FileCount = 0;
  if (--unread_ == 0) file_ = TFileHandle();
  if (check_) check_(block.Items);
}

std::vector<int32_t>& TPositionList::Need(size_t b) const {
  TBlock& block = blocks_[b];
  if (block.Unread()) {
    block.Items.resize(static_cast<size_t>(block.FileCount));
    // If the read throws, FileFirst is still set, so the block stays unread and the next touch
    // tries again.
    file_.ReadAt(block.FileFirst * 4, block.Items.data(), block.Items.size() * 4);
    Checked(block);
  }
  return block.Items;
}

void TPositionList::ReadRun(size_t first, size_t last, std::vector<int32_t>& run) const {
  // Unread blocks lie in the file in their order, each after the last.
  const int64_t from = blocks_[first].FileFirst;
  // Erase can drop a loaded block from between two unread ones, so a run may span a gap in the
  // file. Blocks at 0 and 4096 of 2048 positions each make a count of 6144, and the second is
  // copied from 4096 on.
  const auto count = static_cast<size_t>(blocks_[last].FileFirst + blocks_[last].FileCount - from);
  if (run.size() < count) run.resize(count);
  file_.ReadAt(from * 4, run.data(), count * 4);
  for (size_t b = first; b <= last; ++b) {
    TBlock& block = blocks_[b];
    const auto at = run.begin() + (block.FileFirst - from);
    block.Items.assign(at, at + block.FileCount);
    Checked(block);
  }
}

void TPositionList::ReadAll() const {
  // Runs of unread blocks in reads of 64 KB into one buffer: a buffer of
  // a megabyte or more would be new pages of memory for every run.
  constexpr size_t kRunBlocks = 8;
  std::vector<int32_t> run;
  size_t b = 0;
  while (unread_ > 0 && b < blocks_.size()) {
    if (!blocks_[b].Unread()) {
      ++b;
      continue;
    }
    size_t last = b;
    while (last + 1 < blocks_.size() && last + 1 - b < kRunBlocks && blocks_[last + 1].Unread()) ++last;
    ReadRun(b, last, run);
    b = last + 1;
  }
}

int32_t TPositionList::At(int32_t place) const {
  size_t offset = 0;
  const size_t b = Locate(place, offset);
  return Need(b)[offset];
}

int32_t TPositionList::Peek(int32_t place, bool& fromFile) const {
  size_t offset = 0;
  const size_t b = Locate(place, offset);
  TBlock& block = blocks_[b];
  // The count goes up here only while the block is unread. Peeks 1 to 16 read their place alone;
  // the 17th leaves fromFile false, and Need loads the block.
  fromFile = block.Unread() && ++block.Peeks <= PeeksBeforeRead;
  if (!fromFile) return Need(b)[offset];
  int32_t position = 0;
  file_.ReadAt((block.FileFirst + static_cast<int64_t>(offset)) * 4, &position, 4);
  return position;
}

TPositionList::TPeekedRun TPositionList::PeekRun(int32_t place, int32_t count) const {
  TPeekedRun run;
  size_t offset = 0;
  const size_t b = place >= 0 && count > 1 && place + count <= size_ ? Locate(place, offset) : blocks_.size();
  // For two places with 14 peeks counted, the run still comes in one read, making 16. With 15 it
  // falls to the loop below, where the first place is peek 16, from the file, and the second loads
  // the block.
  if (b < blocks_.size() && blocks_[b].Unread() && offset + static_cast<size_t>(count) <= blocks_[b].Count() &&
      blocks_[b].Peeks + 2 <= PeeksBeforeRead) {
    TBlock& block = blocks_[b];
    block.Peeks += 2;
    run.Positions.resize(static_cast<size_t>(count));
    file_.ReadAt((block.FileFirst + static_cast<int64_t>(offset)) * 4, run.Positions.data(), run.Positions.size() * 4);
    run.FromFile.assign(run.Positions.size(), true);
    return run;
  }
  // Places beyond the end are left out, so the run can be shorter than count; a negative place
  // throws from Locate.
  for (int32_t i = 0; i < count && place + i < size_; ++i) {
    bool fromFile = false;
    run.Positions.push_back(Peek(place + i, fromFile));
    run.FromFile.push_back(fromFile);
  }
  return run;
}

const std::vector<int32_t>& TPositionList::BlockAt(int32_t place, int32_t& first) const {
  size_t offset = 0;
  const size_t b = Locate(place, offset);
  first = starts_[b];
  return Need(b);
}

void TPositionList::Set(int32_t place, int32_t position) {
  size_t offset = 0;
  const size_t b = Locate(place, offset);
  Need(b)[offset] = position;
}

void TPositionList::Insert(int32_t place, int32_t position) {
  if (place < 0 || place > size_) throw std::out_of_range("registry subset place " + std::to_string(place));
  size_t b, offset;
  if (blocks_.empty()) {
    blocks_.emplace_back();
    starts_.push_back(0);
    b = 0;
    offset = 0;
  } else if (place == size_) {
    b = blocks_.size() - 1;
    offset = blocks_[b].Count();
  } else {
    b = Locate(place, offset);
  }
  auto& block = Need(b);
  block.insert(block.begin() + static_cast<std::ptrdiff_t>(offset), position);
  ++size_;
  if (block.size() >= kBlock) {
    // At 4096 positions the block keeps 2048 and the other 2048 go to a new block after it. The
    // tail is taken out first, because inserting into blocks_ can move the TBlock that this
    // reference points into.
    std::vector<int32_t> tail(block.begin() + kBlock / 2, block.end());
    block.resize(kBlock / 2);
    TBlock split;
    split.Items = std::move(tail);
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(split));
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(b) + 1, 0);
    Reindex(b + 1);
  } else {
    for (size_t k = b + 1; k < starts_.size(); ++k) ++starts_[k];
  }
}

void TPositionList::Erase(int32_t place) {
  size_t offset = 0;
  const size_t b = Locate(place, offset);
  auto& block = Need(b);
  block.erase(block.begin() + static_cast<std::ptrdiff_t>(offset));
  --size_;
  size_t from = b + 1;
  // An emptied block is dropped and the next one takes its index, so the starts shift from b on.
  // Erasing place 2048 with starts 0, 2048 and 2049 leaves 0 and 2048.
  if (block.empty()) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(b));
    from = b;
  }
  for (size_t k = from; k < starts_.size(); ++k) --starts_[k];
}

int32_t TPositionList::Find(int32_t position) const {
  ReadAll();
  for (size_t b = 0; b < blocks_.size(); ++b) {
    const auto& items = blocks_[b].Items;
    auto it = std::find(items.begin(), items.end(), position);
    if (it != items.end()) return starts_[b] + static_cast<int32_t>(it - items.begin());
  }
  return -1;
}

std::vector<int32_t> TPositionList::PlacesOf(const std::vector<bool>& flagged) const {
  std::vector<int32_t> places;
  auto look = [&](const int32_t* positions, size_t n, int32_t start) {
    for (size_t i = 0; i < n; ++i) {
      const int32_t p = positions[i];
      if (p >= 0 && static_cast<size_t>(p) < flagged.size() && flagged[static_cast<size_t>(p)])
        places.push_back(start + static_cast<int32_t>(i));
    }
  };
  std::vector<int32_t> scratch;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    const TBlock& block = blocks_[b];
    if (!block.Unread()) {
      look(block.Items.data(), block.Items.size(), starts_[b]);
      continue;
    }
    scratch.resize(static_cast<size_t>(block.FileCount));
    file_.ReadAt(block.FileFirst * 4, scratch.data(), scratch.size() * 4);
    look(scratch.data(), scratch.size(), starts_[b]);
  }
  return places;
}

bool TPositionList::EraseAll(int32_t position) {
  // An unread block has empty Items, so without this read the remove_if below would drop it
  // together with its positions.
  ReadAll();
  bool any = false;
  for (auto& block : blocks_) {
    auto it = std::remove(block.Items.begin(), block.Items.end(), position);
    if (it != block.Items.end()) {
      any = true;
      block.Items.erase(it, block.Items.end());
    }
  }
  if (any) {
    blocks_.erase(
        std::remove_if(blocks_.begin(), blocks_.end(), [](const TBlock& b) { return b.Items.empty(); }),
        blocks_.end());
    size_ = 0;
    for (const auto& block : blocks_) size_ += static_cast<int32_t>(block.Items.size());
    Reindex(0);
  }
  return any;
}

void TPositionList::Assign(const std::vector<int32_t>& positions) {
  Clear();
  AppendRun(positions.data(), positions.size());
}

void TPositionList::AppendRun(const int32_t* positions, size_t n) {
  ReadAll();
  const size_t from = blocks_.size();
  // A run starts a new block even after a short one: 5000 positions make blocks of 2048, 2048 and
  // 904. Blocks of half the limit leave room for insertions before a split.
  for (size_t at = 0; at < n; at += kBlock / 2) {
    TBlock block;
    block.Items.assign(positions + at, positions + std::min(n, at + kBlock / 2));
    blocks_.push_back(std::move(block));
  }
  size_ += static_cast<int32_t>(n);
  Reindex(from);
}

void TPositionList::ReadLazily(TFileHandle file, TBlockCheck check) {
  Clear();
  // The division drops a cut last position: 80,002 bytes give 20,000 positions in 10 blocks, the
  // last holding 1568.
  const int64_t count = file.Size() / 4;
  for (int64_t at = 0; at < count; at += static_cast<int64_t>(kBlock / 2)) {
    TBlock block;
    block.FileFirst = at;
    block.FileCount = static_cast<int32_t>(std::min<int64_t>(count - at, kBlock / 2));
    blocks_.push_back(std::move(block));
  }
  size_ = static_cast<int32_t>(count);
  unread_ = blocks_.size();
  // An empty file has no block whose reading would later release it, so it is not kept.
  if (unread_ > 0) file_ = std::move(file);
  check_ = std::move(check);
  Reindex(0);
}

std::vector<int32_t> TPositionList::ToVector() const {
  ReadAll();
  std::vector<int32_t> out;
  out.reserve(static_cast<size_t>(size_));
  for (const auto& block : blocks_) out.insert(out.end(), block.Items.begin(), block.Items.end());
  return out;
}

}  // namespace kv
