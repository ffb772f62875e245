/*
 * Puts POSIX file descriptors behind handles that own them, with positioned and sequential reads
 * and writes on top. An fd_ below 0 marks a handle with no file; moves and Close leave it at -1,
 * so a descriptor has one owner. The writing methods announce the file through PassFileChange and
 * pass a kill point before their system call, so watchers see the file as it was. Transfers go on
 * after a short count and retry on EINTR; what remains a failure goes through Fail, which adds the
 * path. Two process-wide counters tally the syncs of files and folders.
 */
#include "platform/file_handle.h"
#include "platform/file_changes.h"
#include "platform/kill_points.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace kv {

namespace fs = std::filesystem;

namespace {
// For "open", /a/b and ENOENT the text is "Cannot open /a/b: " and the system's words for that
// error.
std::string FileErrorText(const std::string& what, const fs::path& file, int err) {
  std::string text = "Cannot " + what + " " + file.string();
  if (err != 0) text += ": " + std::string(std::strerror(err));
  return text;
}
}  // namespace

// The number is kept beside the text so that a catcher can word its own message from it, as
// TIniFile::WriteAtomically does.
TFileError::TFileError(const std::string& what, const fs::path& file, int err)
    : std::runtime_error(FileErrorText(what, file, err)), error_(err) {}

TFileHandle::TFileHandle(int fd, fs::path path, bool writable)
    : fd_(fd), writable_(writable), path_(std::move(path)) {}

TFileHandle::~TFileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor closes nothing.
TFileHandle::TFileHandle(TFileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), writable_(other.writable_), path_(std::move(other.path_)) {}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
  // Without this test a handle moved onto itself would close its own file.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    writable_ = other.writable_;
    path_ = std::move(other.path_);
  }
  return *this;
}

// The first switch picks the flags, the second announces a change where the opening makes or
// empties the file, and the opening itself follows. An announcement after it would show the
// watcher a file already made or emptied.
TFileHandle TFileHandle::Open(const fs::path& path, TOpenMode mode) {
  int flags = O_CLOEXEC;
  bool writable = true;
  switch (mode) {
    case TOpenMode::Read: flags |= O_RDONLY; writable = false; break;
    case TOpenMode::ReadWrite:
    case TOpenMode::ReadWriteOrRead: flags |= O_RDWR; break;
    case TOpenMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case TOpenMode::CreateExclusive: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
    case TOpenMode::OpenOrCreate: flags |= O_RDWR | O_CREAT; break;
    case TOpenMode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
  }
  int fd = -1;
  switch (mode) {
    case TOpenMode::Read:
    case TOpenMode::ReadWrite:
    case TOpenMode::ReadWriteOrRead: break;
    case TOpenMode::Create:
    case TOpenMode::CreateExclusive: PassFileChange(path, TFileChange::Bytes); break;
    case TOpenMode::OpenOrCreate:
    case TOpenMode::Append:
      // A file that is there is not changed by its opening: only its
      // making passes as a change (the sync would take every file held
      // open this way for one written).
      fd = ::open(path.c_str(), flags & ~O_CREAT);
      // Only ENOENT means that the file has to be made. After another error fd stays negative, and
      // the opening below tries again and sets the errno that is reported.
      if (fd < 0 && errno == ENOENT) PassFileChange(path, TFileChange::Bytes);
      break;
  }
  // Skipped when the attempt without O_CREAT already gave a descriptor. With O_CREAT still in the
  // flags, a file that appeared in between is simply opened.
  if (fd < 0) fd = ::open(path.c_str(), flags, 0666);
  // Only a refusal to write leads to the read-only attempt; a missing file still throws. The
  // handle then reports Writable() as false and WriteAt refuses it.
  if (fd < 0 && mode == TOpenMode::ReadWriteOrRead && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    writable = false;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) {
    // Taken at once, since building the error text may change errno.
    const int err = errno;
    const bool creates = mode == TOpenMode::Create || mode == TOpenMode::CreateExclusive;
    throw TFileError(creates ? "create" : "open", path, err);
  }
  return TFileHandle(fd, path, writable);
}

TFileHandle TFileHandle::Adopt(int fd, const fs::path& path, bool writable) { return TFileHandle(fd, path, writable); }

void TFileHandle::Fail(const char* what, int err) const { throw TFileError(what, path_, err); }

int64_t TFileHandle::Size() const {
  struct stat st {};
  // Error 0 leaves the reason out: no system call was made, so errno would tell of something else.
  if (fd_ < 0) Fail("size closed file", 0);
  if (::fstat(fd_, &st) != 0) Fail("size", errno);
  return static_cast<int64_t>(st.st_size);
}

// Asks again until n bytes are there or pread returns 0. With 10 bytes in the file, offset 8 and n
// 4, the first call gives 2, the second 0, and the result is 2.
size_t TFileHandle::ReadSomeAt(int64_t offset, void* data, size_t n) const {
  if (fd_ < 0) Fail("read closed file", 0);
  auto* p = static_cast<char*>(data);
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (r < 0) {
      if (errno == EINTR) continue;
      Fail("read", errno);
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

void TFileHandle::ReadAt(int64_t offset, void* data, size_t n) const {
  if (ReadSomeAt(offset, data, n) != n) Fail("read past the end of", 0);
}

// The checks come first, so a closed or read-only handle throws before a change or a write is
// recorded. If a later pwrite fails, the bytes of the earlier ones are already in the file.
void TFileHandle::WriteAt(int64_t offset, const void* data, size_t n) {
  if (fd_ < 0) Fail("write closed file", 0);
  if (!writable_) Fail("write read-only file", 0);
  PassFileChange(path_, TFileChange::Bytes);
  PassKillPoint();
  PassWrite(path_, offset, n);
  const auto* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (w < 0) {
      if (errno == EINTR) continue;
      Fail("write", errno);
    }
    done += static_cast<size_t>(w);
  }
}

void TFileHandle::Write(const void* data, size_t n) {
  if (fd_ < 0) Fail("write closed file", 0);
  PassFileChange(path_, TFileChange::Bytes);
  PassKillPoint();
  // The position is the descriptor's own and is not known here, so -1 stands where WriteAt gives
  // its offset.
  PassWrite(path_, -1, n);
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd_, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      Fail("write", errno);
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void TFileHandle::Truncate(int64_t size) {
  // A closed handle announces no change; it throws below, without a system reason.
  if (fd_ >= 0) PassFileChange(path_, TFileChange::Bytes);
  PassKillPoint();
  if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail("truncate", fd_ < 0 ? 0 : errno);
}

namespace {
std::atomic<uint64_t> fileSyncs{0};
}  // namespace

// Relaxed order is enough for a plain count, but reading it orders no other memory between
// threads.
uint64_t FileSyncsSoFar() { return fileSyncs.load(std::memory_order_relaxed); }

void TFileHandle::Sync() {
  // The data and what reading it back needs (its size), not the times.
  if (fd_ < 0 || ::fdatasync(fd_) != 0) Fail("sync", fd_ < 0 ? 0 : errno);
  // Reached only when fdatasync succeeded, since Fail throws.
  fileSyncs.fetch_add(1, std::memory_order_relaxed);
}

void TFileHandle::Close() {
  if (fd_ < 0) return;
  // Given up before the close, so that after a failure the destructor does not close the same
  // number again, which may by then belong to another file.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) Fail("close", errno);
}

int64_t FileSizeOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

namespace {
std::atomic<uint64_t> folderSyncs{0};
}  // namespace

uint64_t FolderSyncsSoFar() { return folderSyncs.load(std::memory_order_relaxed); }

void SyncFolder(const fs::path& folder) {
  // The parent path of a bare file name is empty; it stands for the current folder.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
  folderSyncs.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace kv
