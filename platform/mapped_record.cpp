#include "platform/mapped_record.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>

#include "platform/file_changes.h"
#include "platform/kill_points.h"

namespace kv {

namespace {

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
  data_ = static_cast<uint8_t*>(at);
  size_ = size;
  length_ = length;
  writable_ = writable;
  path_ = file.Path();
  return true;
}

void TMappedRecord::Unmap() {
  if (!data_) return;
  ::munmap(data_, length_);
  data_ = nullptr;
  size_ = length_ = 0;
}

bool TMappedRecord::Resize(size_t size) {
  if (!data_ || size > length_) return false;
  size_ = size;
  return true;
}

void TMappedRecord::WriteAt(size_t offset, const void* data, size_t n) {
  if (!data_) throw TFileError("write unmapped record of", path_, 0);
  if (!writable_) throw TFileError("write record mapped for reading of", path_, 0);
  if (offset > size_ || n > size_ - offset) throw TFileError("write beyond the mapped record of", path_, 0);
  PassFileChange(path_, TFileChange::Bytes);
  PassKillPoint();
  PassWrite(path_, static_cast<int64_t>(offset), n);
  std::memcpy(data_ + offset, data, n);
}

}  // namespace kv
