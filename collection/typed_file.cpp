/*
 * Turns a record index into the byte offset index * recordSize_ and uses pread and pwrite, so
 * calls share no file position. Open and Create set the descriptor, writability and count_, the
 * limit that reads and writes check their index against. The file size is taken once at open;
 * after that only Write raises count_. OpenNested and CloseNested let callers share one open file,
 * with openedHere telling which of them must close it.
 */
#include "collection/typed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kv {

// Calls ::close directly because Close can throw, and an exception leaving a destructor ends the
// program.
TTypedFile::~TTypedFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TTypedFile::Fail(const std::string& what) const {
  throw std::runtime_error(what + ": " + path_);
}

namespace {
// Integer division drops a partial last record: 10 bytes of 4-byte records count as 2. A failed
// fstat gives -1.
int64_t WholeRecords(int fd, uint32_t recordSize) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size) / recordSize;
}
}  // namespace

void TTypedFile::Open(const std::string& path) {
  Close();
  path_ = path;
  writable_ = true;
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  // Only permission and read-only errors are retried without write access; a missing file fails at
  // once.
  if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    writable_ = false;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd_ < 0) Fail(std::string("Cannot open file (") + std::strerror(errno) + ")");
  count_ = WholeRecords(fd_, recordSize_);
  if (count_ < 0) {
    Close();
    Fail("Cannot size file");
  }
}

void TTypedFile::Create(const std::string& path) {
  Close();
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) Fail(std::string("Cannot create file (") + std::strerror(errno) + ")");
  writable_ = true;
  count_ = 0;
}

void TTypedFile::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  // Cleared before ::close runs, so even a failed close leaves the object closed and the
  // destructor does not close that descriptor again.
  fd_ = -1;
  count_ = 0;
  if (::close(fd) != 0) Fail("Cannot close file");
}

void TTypedFile::Read(int64_t index, void* record) const {
  if (fd_ < 0) Fail("File not open");
  if (index < 0 || index >= count_)
    Fail("Record #" + std::to_string(index + 1) + " beyond " + std::to_string(count_) + " records of the file");
  ssize_t n = ::pread(fd_, record, recordSize_, static_cast<off_t>(index) * recordSize_);
  if (n != static_cast<ssize_t>(recordSize_)) Fail("Cannot read record #" + std::to_string(index + 1));
}

void TTypedFile::ReadRange(int64_t index, int64_t count, void* records) const {
  if (fd_ < 0) Fail("File not open");
  if (index < 0 || count < 0 || index + count > count_)
    Fail("Records #" + std::to_string(index + 1) + " to #" + std::to_string(index + count) + " beyond " +
         std::to_string(count_) + " records of the file");
  const size_t bytes = static_cast<size_t>(count) * recordSize_;
  size_t done = 0;
  // pread may deliver fewer bytes than asked, so the rest is fetched from where it stopped. For
  // index 3, count 4 and 4-byte records, 16 bytes start at offset 12; after 10 arrive, 6 more are
  // read at 22. A result of 0 means end of file and must fail, or the loop would never finish.
  while (done < bytes) {
    const ssize_t n = ::pread(fd_, static_cast<char*>(records) + done, bytes - done,
                              static_cast<off_t>(index) * recordSize_ + static_cast<off_t>(done));
    if (n <= 0) Fail("Cannot read records #" + std::to_string(index + 1) + " to #" + std::to_string(index + count));
    done += static_cast<size_t>(n);
  }
}

void TTypedFile::Write(int64_t index, const void* record) {
  if (fd_ < 0) Fail("File not open");
  if (!writable_) Fail("File is read-only");
  if (index < 0 || index > count_)
    Fail("Record #" + std::to_string(index + 1) + " beyond " + std::to_string(count_) + " records of the file");
  ssize_t n = ::pwrite(fd_, record, recordSize_, static_cast<off_t>(index) * recordSize_);
  if (n != static_cast<ssize_t>(recordSize_)) Fail("Cannot write record #" + std::to_string(index + 1));
  // Counted only after a complete write, so a failed append leaves count_ as it was.
  if (index == count_) ++count_;
}

int64_t RecordCountOfFile(const std::string& path, uint32_t recordSize) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size) / recordSize;
}

void OpenNested(TTypedFile& file, bool& isOpen, bool& openedHere,
                const std::function<std::string()>& pathOf, const TOpenFailure& report) {
  // Reset first, so that if the file is already open or Open throws, the matching CloseNested does
  // nothing.
  openedHere = false;
  if (isOpen) return;
  const std::string path = pathOf();
  try {
    file.Open(path);
  } catch (const std::exception& e) {
    report(path, e);
    throw;
  }
  isOpen = true;
  openedHere = true;
}

void CloseNested(TTypedFile& file, bool& isOpen, bool openedHere, const TCloseFailure& report) {
  if (!openedHere || !isOpen) return;
  // Cleared before Close, which drops the descriptor even when it throws, so the next OpenNested
  // opens the file again.
  isOpen = false;
  try {
    file.Close();
  } catch (const std::exception& e) {
    report(e);
  }
}

}  // namespace kv
