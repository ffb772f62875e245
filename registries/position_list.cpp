#include "registries/position_list.h"

#include <algorithm>
#include <stdexcept>

namespace kv {

void TPositionList::Clear() {
  blocks_.clear();
  starts_.clear();
  size_ = 0;
}

size_t TPositionList::Locate(int32_t place, size_t& offset) const {
  if (place < 0 || place >= size_) throw std::out_of_range("registry subset place " + std::to_string(place));
  const size_t b = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), place) - starts_.begin()) - 1;
  offset = static_cast<size_t>(place - starts_[b]);
  return b;
}

void TPositionList::Reindex(size_t fromBlock) {
  starts_.resize(blocks_.size());
  int32_t start = fromBlock == 0 ? 0 : starts_[fromBlock - 1] + static_cast<int32_t>(blocks_[fromBlock - 1].size());
  for (size_t b = fromBlock; b < blocks_.size(); ++b) {
    starts_[b] = start;
    start += static_cast<int32_t>(blocks_[b].size());
  }
}

int32_t TPositionList::At(int32_t place) const {
  size_t offset = 0;
  const size_t b = Locate(place, offset);
  return blocks_[b][offset];
}

const std::vector<int32_t>& TPositionList::BlockAt(int32_t place, int32_t& first) const {
  size_t offset = 0;
  const size_t b = Locate(place, offset);
  first = starts_[b];
  return blocks_[b];
}

void TPositionList::Set(int32_t place, int32_t position) {
  size_t offset = 0;
  const size_t b = Locate(place, offset);
  blocks_[b][offset] = position;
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
    offset = blocks_[b].size();
  } else {
    b = Locate(place, offset);
  }
  auto& block = blocks_[b];
  block.insert(block.begin() + static_cast<std::ptrdiff_t>(offset), position);
  ++size_;
  if (block.size() >= kBlock) {
    std::vector<int32_t> tail(block.begin() + kBlock / 2, block.end());
    block.resize(kBlock / 2);
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(tail));
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(b) + 1, 0);
    Reindex(b + 1);
  } else {
    for (size_t k = b + 1; k < starts_.size(); ++k) ++starts_[k];
  }
}

void TPositionList::Erase(int32_t place) {
  size_t offset = 0;
  const size_t b = Locate(place, offset);
  auto& block = blocks_[b];
  block.erase(block.begin() + static_cast<std::ptrdiff_t>(offset));
  --size_;
  size_t from = b + 1;
  if (block.empty()) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(b));
    from = b;
  }
  for (size_t k = from; k < starts_.size(); ++k) --starts_[k];
}

int32_t TPositionList::Find(int32_t position) const {
  for (size_t b = 0; b < blocks_.size(); ++b) {
    auto it = std::find(blocks_[b].begin(), blocks_[b].end(), position);
    if (it != blocks_[b].end()) return starts_[b] + static_cast<int32_t>(it - blocks_[b].begin());
  }
  return -1;
}

bool TPositionList::EraseAll(int32_t position) {
  bool any = false;
  for (auto& block : blocks_) {
    auto it = std::remove(block.begin(), block.end(), position);
    if (it != block.end()) {
      any = true;
      block.erase(it, block.end());
    }
  }
  if (any) {
    blocks_.erase(std::remove_if(blocks_.begin(), blocks_.end(), [](const auto& b) { return b.empty(); }),
                  blocks_.end());
    size_ = 0;
    for (const auto& block : blocks_) size_ += static_cast<int32_t>(block.size());
    Reindex(0);
  }
  return any;
}

void TPositionList::Assign(const std::vector<int32_t>& positions) {
  Clear();
  for (size_t at = 0; at < positions.size(); at += kBlock / 2) {
    const size_t end = std::min(positions.size(), at + kBlock / 2);
    blocks_.emplace_back(positions.begin() + static_cast<std::ptrdiff_t>(at),
                         positions.begin() + static_cast<std::ptrdiff_t>(end));
  }
  size_ = static_cast<int32_t>(positions.size());
  Reindex(0);
}

void TPositionList::AppendRun(const int32_t* positions, size_t n) {
  const size_t from = blocks_.size();
  for (size_t at = 0; at < n; at += kBlock / 2)
    blocks_.emplace_back(positions + at, positions + std::min(n, at + kBlock / 2));
  size_ += static_cast<int32_t>(n);
  Reindex(from);
}

std::vector<int32_t> TPositionList::ToVector() const {
  std::vector<int32_t> out;
  out.reserve(static_cast<size_t>(size_));
  for (const auto& block : blocks_) out.insert(out.end(), block.begin(), block.end());
  return out;
}

}  // namespace kv
