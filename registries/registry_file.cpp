#include "registries/registry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kv {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
  throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

void TRegistryFile::Open(const std::filesystem::path& path, bool writable, bool create) {
  Close();
  int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  if (create && writable) flags |= O_CREAT;
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) Fail("Cannot open", path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    Fail("Cannot read the size of", path);
  }
  fd_ = fd;
  writable_ = writable;
  size_ = st.st_size;
  path_ = path;
}

void TRegistryFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

size_t TRegistryFile::ReadSome(int64_t offset, void* buffer, size_t n) const {
  if (fd_ < 0) throw std::runtime_error("File not open: " + path_.string());
  if (offset < 0) throw std::runtime_error("Negative offset in " + path_.string());
  size_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < n) {
    ssize_t r = ::pread(fd_, p + done, n - done, offset + static_cast<int64_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot read", path_);
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

void TRegistryFile::Read(int64_t offset, void* buffer, size_t n) const {
  if (ReadSome(offset, buffer, n) != n)
    throw std::runtime_error("Read past the end of " + path_.string() + " at " + std::to_string(offset));
}

void TRegistryFile::Write(int64_t offset, const void* buffer, size_t n) {
  if (fd_ < 0) throw std::runtime_error("File not open: " + path_.string());
  if (!writable_) throw std::runtime_error("Cannot write to read-only " + path_.string());
  size_t done = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (done < n) {
    ssize_t r = ::pwrite(fd_, p + done, n - done, offset + static_cast<int64_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write", path_);
    }
    done += static_cast<size_t>(r);
  }
  if (offset + static_cast<int64_t>(n) > size_) size_ = offset + static_cast<int64_t>(n);
}

void CreateEmptyFile(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("Cannot create", path);
  ::close(fd);
}

void ReplaceFile(const std::filesystem::path& path, const void* data, size_t n) {
  std::filesystem::path tmp = path;
  tmp += ".tmp~";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("Cannot create", tmp);
  const auto* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::write(fd, p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(tmp.c_str());
      Fail("Cannot write", tmp);
    }
    done += static_cast<size_t>(r);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    Fail("Cannot write", tmp);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    Fail("Cannot replace", path);
  }
}

}  // namespace kv
