#include "registries/registry_file.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/atomic_replace.h"

namespace kv {

void TRegistryFile::Open(const std::filesystem::path& path, bool writable, bool create) {
  Close();
  const TOpenMode mode = !writable ? TOpenMode::Read : create ? TOpenMode::OpenOrCreate : TOpenMode::ReadWrite;
  file_ = TFileHandle::Open(path, mode);
  size_ = file_.Size();
  path_ = path;
  writable_ = writable;
}

void TRegistryFile::Close() noexcept {
  // Whoever holds writes puts them on the file before closing it
  // (TRegistry::CloseFiles): what is left here is dropped.
  holding_ = false;
  beforeInPlace_ = {};
  held_.clear();
  diskSize_ = 0;
  file_ = TFileHandle();
  size_ = 0;
  inMemory_ = changed_ = false;
  bytes_ = {};
  windowed_ = false;
  windows_ = {};
  windowUses_ = 0;
}

size_t TRegistryFile::ReadSome(int64_t offset, void* buffer, size_t n) const {
  if (offset < 0) throw std::runtime_error("Negative offset in " + path_.string());
  if (!held_.empty()) {
    if (offset >= size_) return 0;
    const size_t got = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size_ - offset));
    char* out = static_cast<char*>(buffer);
    // What lies on the disk, then what is held over it; bytes of neither
    // (a gap a held write left beyond the file's end) read as zero.
    const size_t onDisk =
        offset < diskSize_ ? static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(got), diskSize_ - offset)) : 0;
    const size_t read = onDisk > 0 ? file_.ReadSomeAt(offset, out, onDisk) : 0;
    std::memset(out + read, 0, got - read);
    OverlayHeld(offset, out, got);
    return got;
  }
  if (!inMemory_) return windowed_ ? ReadWindow(offset, buffer, n) : file_.ReadSomeAt(offset, buffer, n);
  if (offset >= size_) return 0;
  const size_t got = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size_ - offset));
  std::memcpy(buffer, bytes_.data() + offset, got);
  return got;
}

const TRegistryFile::TWindow& TRegistryFile::WindowFor(int64_t offset, size_t n) const {
  const auto end = [](const TWindow& w) { return w.Start + static_cast<int64_t>(w.Bytes.size()); };
  for (TWindow& w : windows_)
    if (w.LastUse != 0 && offset >= w.Start && offset + static_cast<int64_t>(n) <= end(w)) {
      w.LastUse = ++windowUses_;
      return w;
    }
  // A read that goes on from a window (within the length of a large one)
  // moves it on, doubled; any other takes the window used least lately.
  TWindow* chosen = nullptr;
  for (TWindow& w : windows_)
    if (w.LastUse != 0 && offset >= w.Start && offset <= end(w) + static_cast<int64_t>(kLargeWindow)) chosen = &w;
  if (chosen) {
    chosen->Size = std::min(chosen->Size * 2, kLargeWindow);
  } else {
    chosen = &*std::min_element(windows_.begin(), windows_.end(),
                                [](const TWindow& a, const TWindow& b) { return a.LastUse < b.LastUse; });
    chosen->Size = kSmallWindow;
  }
  chosen->Bytes.resize(std::max(chosen->Size, n));
  chosen->Bytes.resize(file_.ReadSomeAt(offset, chosen->Bytes.data(), chosen->Bytes.size()));
  chosen->Start = offset;
  chosen->LastUse = ++windowUses_;
  return *chosen;
}

size_t TRegistryFile::ReadWindow(int64_t offset, void* buffer, size_t n) const {
  const TWindow& w = WindowFor(offset, n);
  // Fewer bytes only at the end of the file.
  const size_t got = static_cast<size_t>(
      std::clamp<int64_t>(w.Start + static_cast<int64_t>(w.Bytes.size()) - offset, 0, static_cast<int64_t>(n)));
  if (got > 0) std::memcpy(buffer, w.Bytes.data() + (offset - w.Start), got);
  return got;
}

void TRegistryFile::Read(int64_t offset, void* buffer, size_t n) const {
  if (ReadSome(offset, buffer, n) != n)
    throw std::runtime_error("Read past the end of " + path_.string() + " at " + std::to_string(offset));
}

void TRegistryFile::Write(int64_t offset, const void* buffer, size_t n) {
  if (offset < 0) throw std::runtime_error("Negative offset in " + path_.string());
  if (holding_ && offset < diskSize_ && beforeInPlace_) {
    beforeInPlace_();
    if (!held_.empty()) throw std::logic_error("Held writes of " + path_.string() + " left before a change in place");
    file_.WriteAt(offset, buffer, n);
    diskSize_ = std::max(diskSize_, offset + static_cast<int64_t>(n));
  } else if (holding_) {
    Hold(offset, static_cast<const char*>(buffer), n);
  } else if (inMemory_) {
    if (!writable_) throw std::runtime_error("Cannot write " + path_.string() + ": opened for reading");
    const size_t end = static_cast<size_t>(offset) + n;
    if (end > bytes_.size()) bytes_.resize(end, '\0');
    std::memcpy(bytes_.data() + offset, buffer, n);
    changed_ = true;
  } else {
    file_.WriteAt(offset, buffer, n);
    // What the windows hold of the written bytes changes with them; bytes
    // written past a window's end are read when a read reaches them.
    if (windowed_)
      for (TWindow& w : windows_) {
        const int64_t from = std::max(offset, w.Start);
        const int64_t to = std::min(offset + static_cast<int64_t>(n), w.Start + static_cast<int64_t>(w.Bytes.size()));
        if (from < to)
          std::memcpy(w.Bytes.data() + (from - w.Start), static_cast<const char*>(buffer) + (from - offset),
                      static_cast<size_t>(to - from));
      }
  }
  if (offset + static_cast<int64_t>(n) > size_) size_ = offset + static_cast<int64_t>(n);
}

void TRegistryFile::HoldWrites(std::function<void()> beforeInPlace) {
  if (holding_ || inMemory_ || windowed_ || !file_.IsOpen() || !writable_) return;
  holding_ = true;
  beforeInPlace_ = std::move(beforeInPlace);
  diskSize_ = size_;
}

void TRegistryFile::Hold(int64_t offset, const char* bytes, size_t n) {
  if (n == 0) return;
  const int64_t end = offset + static_cast<int64_t>(n);
  const auto endOf = [](const auto& run) { return run.first + static_cast<int64_t>(run.second.size()); };
  // The runs the write overlaps or touches become one with it.
  auto first = held_.upper_bound(offset);
  if (first != held_.begin() && endOf(*std::prev(first)) >= offset) --first;
  auto last = first;
  int64_t start = offset, stop = end;
  for (; last != held_.end() && last->first <= end; ++last) {
    start = std::min(start, last->first);
    stop = std::max(stop, endOf(*last));
  }
  if (first == last) {
    held_.emplace(offset, std::string(bytes, n));
  } else if (first->first == start && std::next(first) == last) {
    // Within or at the end of one run (an append): no new run.
    std::string& run = first->second;
    if (static_cast<int64_t>(run.size()) < stop - start) run.resize(static_cast<size_t>(stop - start), '\0');
    std::memcpy(run.data() + (offset - start), bytes, n);
  } else {
    std::string run(static_cast<size_t>(stop - start), '\0');
    for (auto it = first; it != last; ++it)
      std::memcpy(run.data() + (it->first - start), it->second.data(), it->second.size());
    std::memcpy(run.data() + (offset - start), bytes, n);
    held_.erase(first, last);
    held_.emplace(start, std::move(run));
  }
}

void TRegistryFile::OverlayHeld(int64_t offset, char* buffer, size_t n) const {
  const int64_t end = offset + static_cast<int64_t>(n);
  auto it = held_.upper_bound(offset);
  if (it != held_.begin()) --it;
  for (; it != held_.end() && it->first < end; ++it) {
    const int64_t from = std::max(offset, it->first);
    const int64_t to = std::min(end, it->first + static_cast<int64_t>(it->second.size()));
    if (from < to)
      std::memcpy(buffer + (from - offset), it->second.data() + (from - it->first), static_cast<size_t>(to - from));
  }
}

void TRegistryFile::WriteHeld() {
  while (!held_.empty()) {
    const auto run = held_.begin();
    file_.WriteAt(run->first, run->second.data(), run->second.size());
    diskSize_ = std::max(diskSize_, run->first + static_cast<int64_t>(run->second.size()));
    held_.erase(run);
  }
}

void TRegistryFile::EndHold() {
  if (!holding_) return;
  WriteHeld();
  holding_ = false;
  beforeInPlace_ = {};
}

void TRegistryFile::KeepInMemory() {
  if (inMemory_ || !file_.IsOpen()) return;
  EndHold();
  std::vector<char> bytes(static_cast<size_t>(size_));
  if (!bytes.empty()) file_.ReadAt(0, bytes.data(), bytes.size());
  bytes_ = std::move(bytes);
  inMemory_ = true;
  changed_ = false;
}

void TRegistryFile::StoreInMemory() {
  if (!inMemory_) return;
  // Written or not, the memory goes: a failure is thrown once, and the file
  // keeps its old content.
  const std::vector<char> bytes = std::move(bytes_);
  const bool changed = changed_;
  bytes_ = {};
  inMemory_ = changed_ = false;
  if (!changed) return;
  try {
    ReplaceFile(path_, bytes.data(), static_cast<size_t>(size_));
  } catch (...) {
    size_ = file_.Size();
    throw;
  }
  // The handle still names the replaced file: the new one is opened.
  file_ = TFileHandle::Open(path_, writable_ ? TOpenMode::ReadWrite : TOpenMode::Read);
}

std::string_view TRegistryFile::KeptBytes(int64_t offset, size_t n) const {
  if (!inMemory_) throw std::logic_error(path_.string() + " is not kept in memory");
  if (offset < 0 || offset + static_cast<int64_t>(n) > size_)
    throw std::runtime_error("Read past the end of " + path_.string() + " at " + std::to_string(offset));
  return {bytes_.data() + offset, n};
}

void TRegistryFile::ReserveInMemory(int64_t size) {
  // Beyond what the 32-bit offsets of the records reach, a size is no guide.
  constexpr int64_t kMost = int64_t{1} << 31;
  if (inMemory_ && size > 0 && size <= kMost) bytes_.reserve(static_cast<size_t>(size));
}

void TRegistryFile::DropInMemory() {
  if (!inMemory_) return;
  bytes_ = {};
  inMemory_ = changed_ = false;
  size_ = file_.Size();
}

void CreateEmptyFile(const std::filesystem::path& path) { TFileHandle::Open(path, TOpenMode::Create).Close(); }

}  // namespace kv
