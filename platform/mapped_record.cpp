#include "platform/mapped_record.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/file_changes.h"
#include "platform/kill_points.h"

namespace kv {

namespace {

constexpr size_t kPage = 4096;
// A page changed this often since the last sync was stored into already
// and is writable: a copy costs nothing more.
constexpr uint8_t kWritesFirst = 16;

// File systems that change a page of a file in place: a store into a page
// whose block is there needs no new room, so it cannot fail for want of it
// (where a full disk would kill the process with SIGBUS). A file system
// that copies a page on change (btrfs, a shared extent of XFS) may need
// room; and these also give the file its new change time at the first store
// after a sync, which the periodic sync looks at.
bool ChangesPagesInPlace(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  constexpr decltype(fs.f_type) ext2to4 = 0xEF53;  // ext2, ext3 and ext4 alike
  return fs.f_type == ext2to4;
}

// The store in progress on this thread: a bus error at an address in it
// jumps back to the store's guard instead of ending the program.
struct TGuardedStore {
  const uint8_t* From;
  const uint8_t* To;
  sigjmp_buf Back;
};
thread_local TGuardedStore* guardedStore = nullptr;
struct sigaction otherBusHandler {};

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto* at = static_cast<const uint8_t*>(info->si_addr);
  if (TGuardedStore* store = guardedStore; store && at >= store->From && at < store->To)
    siglongjmp(store->Back, 1);
  // Not a store of ours: what handled it before.
  if (otherBusHandler.sa_flags & SA_SIGINFO) {
    otherBusHandler.sa_sigaction(signal, info, context);
  } else if (otherBusHandler.sa_handler != SIG_IGN && otherBusHandler.sa_handler != SIG_DFL) {
    otherBusHandler.sa_handler(signal);
  } else if (otherBusHandler.sa_handler == SIG_DFL) {
    // Ends the program as it would have without us.
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
  }
}

void GuardBusErrors() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction guard {};
    guard.sa_sigaction = OnBusError;
    sigemptyset(&guard.sa_mask);
    // Not blocked while handled: the jump back leaves the mask as it was.
    guard.sa_flags = SA_SIGINFO | SA_NODEFER;
    ::sigaction(SIGBUS, &guard, &otherBusHandler);
  });
}

// False when the kernel refused the store (a bus error).
bool GuardedCopy(uint8_t* to, const void* from, size_t n) {
  TGuardedStore store{to, to + n, {}};
  if (sigsetjmp(store.Back, 0) != 0) {
    guardedStore = nullptr;
    return false;
  }
  guardedStore = &store;
  std::memcpy(to, from, n);
  guardedStore = nullptr;
  return true;
}

}  // namespace

TMappedRecord::~TMappedRecord() { Unmap(); }

bool TMappedRecord::Map(const TFileHandle& file, size_t size, size_t room) {
  Unmap();
  if (!file.IsOpen() || !file.Writable() || size == 0) return false;
  try {
    if (file.Size() < static_cast<int64_t>(size)) return false;
  } catch (const TFileError&) {
    return false;
  }
  if (!ChangesPagesInPlace(file.Fd())) return false;
  // No hole under the record: a change of a page the file has no block
  // for would need room on the medium, and a mapping cannot say that there
  // is none (a file written whole has its blocks). Asked without a change
  // to the file, whose times stay as they are; the handle's offset is put
  // back (its writes at the offset go on where they were).
  const off_t offset = ::lseek(file.Fd(), 0, SEEK_CUR);
  const off_t hole = ::lseek(file.Fd(), 0, SEEK_HOLE);
  if (offset >= 0) ::lseek(file.Fd(), offset, SEEK_SET);
  if (hole < static_cast<off_t>(size)) return false;
  return MapBytes(file, size, size + room, true);
}

bool TMappedRecord::MapForReading(const TFileHandle& file, size_t size) {
  Unmap();
  if (!file.IsOpen() || size == 0) return false;
  try {
    if (file.Size() < static_cast<int64_t>(size)) return false;
  } catch (const TFileError&) {
    return false;
  }
  return MapBytes(file, size, size, false);
}

bool TMappedRecord::MapBytes(const TFileHandle& file, size_t size, size_t length, bool writable) {
  // Pages beyond the file's end are mapped too: touched before the file
  // grows over them they would fault, so nothing touches what is not the
  // record.
  void* at = ::mmap(nullptr, length, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, file.Fd(), 0);
  if (at == MAP_FAILED) return false;
  if (writable) {
    fd_ = ::fcntl(file.Fd(), F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) {
      ::munmap(at, length);
      return false;
    }
    changes_.assign(length / kPage + 1, 0);
    changed_.clear();
    syncs_ = FileSyncsSoFar();
    GuardBusErrors();
  }
  data_ = static_cast<uint8_t*>(at);
  size_ = size;
  length_ = length;
  writable_ = writable;
  refused_ = false;
  path_ = file.Path();
  return true;
}

void TMappedRecord::Unmap() {
  if (!data_) return;
  ::munmap(data_, length_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  changes_.clear();
  changed_.clear();
  data_ = nullptr;
  size_ = length_ = 0;
}

bool TMappedRecord::Resize(size_t size) {
  if (!data_ || size > length_) return false;
  size_ = size;
  return true;
}

void TMappedRecord::WriteAt(size_t offset, const void* data, size_t n, TFileHandle& file) {
  if (!data_) throw TFileError("write unmapped record of", path_, 0);
  if (!writable_) throw TFileError("write record mapped for reading of", path_, 0);
  if (offset > size_ || n > size_ - offset) throw TFileError("write beyond the mapped record of", path_, 0);
  if (refused_) return file.WriteAt(static_cast<int64_t>(offset), data, n);
  PassFileChange(path_, TFileChange::Bytes);
  PassKillPoint();
  PassWrite(path_, static_cast<int64_t>(offset), n);
  if (Stored(offset, n)) {
    if (GuardedCopy(data_ + offset, data, n)) return;
    // The store was refused (the file made immutable, its medium read-only):
    // from now on the handle writes, and its write says why.
    refused_ = true;
    file.WriteAt(static_cast<int64_t>(offset), data, n);
    return;
  }
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t done = 0; done < n;) {
    const ssize_t w = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (w < 0) {
      if (errno == EINTR) continue;
      throw TFileError("write", path_, errno);
    }
    done += static_cast<size_t>(w);
  }
}

bool TMappedRecord::WritesThrough(size_t offset, size_t n) const {
  if (refused_ || FileSyncsSoFar() != syncs_) return true;
  const size_t first = offset / kPage, last = (offset + std::max<size_t>(n, 1) - 1) / kPage;
  for (size_t page = first; page <= last && page < changes_.size(); ++page)
    if (changes_[page] < kWritesFirst) return true;
  return false;
}

bool TMappedRecord::Stored(size_t offset, size_t n) {
  if (const uint64_t syncs = FileSyncsSoFar(); syncs != syncs_) {
    // Only the pages counted since the last sync are set back: the element
    // file of a large collection has thousands of pages, of which a grade
    // changes one.
    for (const size_t page : changed_) changes_[page] = 0;
    changed_.clear();
    syncs_ = syncs;
  }
  const size_t first = offset / kPage, last = (offset + std::max<size_t>(n, 1) - 1) / kPage;
  bool store = true;
  for (size_t page = first; page <= last; ++page) {
    if (changes_[page] < kWritesFirst) {
      store = false;
      if (changes_[page]++ == 0) changed_.push_back(page);
    }
  }
  return store;
}

}  // namespace kv
