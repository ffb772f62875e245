#include "platform/mapped_record.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "platform/kill_points.h"

namespace kv {

TMappedRecord::~TMappedRecord() { Unmap(); }

bool TMappedRecord::Map(const TFileHandle& file, size_t size) {
  Unmap();
  if (!file.IsOpen() || !file.Writable() || size == 0) return false;
  try {
    if (file.Size() < static_cast<int64_t>(size)) return false;
  } catch (const TFileError&) {
    return false;
  }
  // No hole under the record: a change of a page the file has no block
  // for would need room on the medium, and a mapping cannot say that there
  // is none (a file written whole has its blocks). Asked without a change
  // to the file, whose times stay as they are.
  const off_t hole = ::lseek(file.Fd(), 0, SEEK_HOLE);
  if (hole < static_cast<off_t>(size)) return false;
  return MapBytes(file, size, true);
}

bool TMappedRecord::MapForReading(const TFileHandle& file, size_t size) {
  Unmap();
  if (!file.IsOpen() || size == 0) return false;
  try {
    if (file.Size() < static_cast<int64_t>(size)) return false;
  } catch (const TFileError&) {
    return false;
  }
  return MapBytes(file, size, false);
}

bool TMappedRecord::MapBytes(const TFileHandle& file, size_t size, bool writable) {
  void* at = ::mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, file.Fd(), 0);
  if (at == MAP_FAILED) return false;
  data_ = static_cast<uint8_t*>(at);
  size_ = size;
  writable_ = writable;
  path_ = file.Path();
  return true;
}

void TMappedRecord::Unmap() {
  if (!data_) return;
  ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

void TMappedRecord::WriteAt(size_t offset, const void* data, size_t n) {
  if (!data_) throw TFileError("write unmapped record of", path_, 0);
  if (!writable_) throw TFileError("write record mapped for reading of", path_, 0);
  if (offset > size_ || n > size_ - offset) throw TFileError("write beyond the mapped record of", path_, 0);
  PassKillPoint();
  PassWrite(path_, static_cast<int64_t>(offset), n);
  std::memcpy(data_ + offset, data, n);
}

}  // namespace kv
