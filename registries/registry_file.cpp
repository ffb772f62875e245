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
  window_ = {};
  windowStart_ = 0;
  windowSize_ = kSmallWindow;
}

size_t TRegistryFile::ReadSome(int64_t offset, void* buffer, size_t n) const {
  if (offset < 0) throw std::runtime_error("Negative offset in " + path_.string());
  if (!inMemory_) return windowed_ ? ReadWindow(offset, buffer, n) : file_.ReadSomeAt(offset, buffer, n);
  if (offset >= size_) return 0;
  const size_t got = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size_ - offset));
  std::memcpy(buffer, bytes_.data() + offset, got);
  return got;
}

size_t TRegistryFile::ReadWindow(int64_t offset, void* buffer, size_t n) const {
  const int64_t end = windowStart_ + static_cast<int64_t>(window_.size());
  if (offset < windowStart_ || offset + static_cast<int64_t>(n) > end) {
    // Reading on from the window doubles it; a jump starts small again.
    const bool onward = offset >= windowStart_ && offset <= end + static_cast<int64_t>(kLargeWindow);
    windowSize_ = onward ? std::min(windowSize_ * 2, kLargeWindow) : kSmallWindow;
    window_.resize(std::max(windowSize_, n));
    window_.resize(file_.ReadSomeAt(offset, window_.data(), window_.size()));
    windowStart_ = offset;
  }
  const size_t got = static_cast<size_t>(
      std::clamp<int64_t>(windowStart_ + static_cast<int64_t>(window_.size()) - offset, 0, static_cast<int64_t>(n)));
  std::memcpy(buffer, window_.data() + (offset - windowStart_), got);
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
    // What the window holds of the written bytes changes with them; a
    // window that ended at the old end of the file is read again.
    if (windowed_) {
      const int64_t from = std::max(offset, windowStart_);
      const int64_t to = std::min(offset + static_cast<int64_t>(n), windowStart_ + static_cast<int64_t>(window_.size()));
      if (from < to)
        std::memcpy(window_.data() + (from - windowStart_), static_cast<const char*>(buffer) + (from - offset),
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

void TRegistryFile::DropInMemory() {
  if (!inMemory_) return;
  bytes_ = {};
  inMemory_ = changed_ = false;
  size_ = file_.Size();
}

void CreateEmptyFile(const std::filesystem::path& path) { TFileHandle::Open(path, TOpenMode::Create).Close(); }

}  // namespace kv
