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
  if (inMemory_) {
    if (offset < 0) throw std::runtime_error("Negative offset in " + path_.string());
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

void TRegistryFile::KeepInMemory() {
  if (inMemory_ || !file_.IsOpen()) return;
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
