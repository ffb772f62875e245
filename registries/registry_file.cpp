#include "registries/registry_file.h"

#include <stdexcept>

namespace kv {

void TRegistryFile::Open(const std::filesystem::path& path, bool writable, bool create) {
  Close();
  const TOpenMode mode = !writable ? TOpenMode::Read : create ? TOpenMode::OpenOrCreate : TOpenMode::ReadWrite;
  file_ = TFileHandle::Open(path, mode);
  size_ = file_.Size();
  path_ = path;
}

void TRegistryFile::Close() noexcept {
  file_ = TFileHandle();
  size_ = 0;
}

size_t TRegistryFile::ReadSome(int64_t offset, void* buffer, size_t n) const {
  if (offset < 0) throw std::runtime_error("Negative offset in " + path_.string());
  return file_.ReadSomeAt(offset, buffer, n);
}

void TRegistryFile::Read(int64_t offset, void* buffer, size_t n) const {
  if (ReadSome(offset, buffer, n) != n)
    throw std::runtime_error("Read past the end of " + path_.string() + " at " + std::to_string(offset));
}

void TRegistryFile::Write(int64_t offset, const void* buffer, size_t n) {
  file_.WriteAt(offset, buffer, n);
  if (offset + static_cast<int64_t>(n) > size_) size_ = offset + static_cast<int64_t>(n);
}

void CreateEmptyFile(const std::filesystem::path& path) { TFileHandle::Open(path, TOpenMode::Create).Close(); }

}  // namespace kv
