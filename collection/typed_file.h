#pragma once
// A file of fixed-size records addressed by index, read and written with
// positioned I/O. Failures throw std::runtime_error; reading beyond the end is
// a failure, never a short record.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace kv {

class TTypedFile {
 public:
  explicit TTypedFile(uint32_t recordSize) : recordSize_(recordSize) {}
  ~TTypedFile();
  TTypedFile(const TTypedFile&) = delete;
  TTypedFile& operator=(const TTypedFile&) = delete;

  // Opens an existing file for reading and writing, or for reading only when
  // the file or its medium is not writable (writes then throw).
  void Open(const std::string& path);
  // Creates (or empties) the file and opens it for reading and writing.
  void Create(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  bool Writable() const { return writable_; }
  const std::string& Path() const { return path_; }
  uint32_t RecordSize() const { return recordSize_; }

  // Whole records in the file.
  int64_t RecordCount() const { return count_; }
  void Read(int64_t index, void* record) const;
  // Records index .. index + count - 1 into consecutive memory, in one read.
  void ReadRange(int64_t index, int64_t count, void* records) const;
  // Index may be RecordCount() to append.
  void Write(int64_t index, const void* record);

  template <class R>
  R Get(int64_t index) const {
    static_assert(sizeof(R) > 0);
    R r;
    Read(index, &r);
    return r;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  uint32_t recordSize_;
  int fd_ = -1;
  bool writable_ = false;
  int64_t count_ = 0;
  std::string path_;
};

// Record count of a typed file that is not open: its size in whole records;
// 0 when it does not exist.
int64_t RecordCountOfFile(const std::string& path, uint32_t recordSize);

// A typed file shared by nested callers: only the call that finds it closed
// opens it (asking for its path only then), says so through openedHere, and
// only that caller closes it. A failure to open is reported and passed on; a
// failure to close is reported only.
using TOpenFailure = std::function<void(const std::string& path, const std::exception&)>;
using TCloseFailure = std::function<void(const std::exception&)>;
void OpenNested(TTypedFile& file, bool& isOpen, bool& openedHere,
                const std::function<std::string()>& pathOf, const TOpenFailure& report);
void CloseNested(TTypedFile& file, bool& isOpen, bool openedHere, const TCloseFailure& report);

// Holds a file open for a scope through its owner's nested open/close pair.
template <class Owner, void (Owner::*Open)(bool&), void (Owner::*Close)(bool)>
class TNestedOpenGuard {
 public:
  explicit TNestedOpenGuard(Owner& owner) : owner_(owner) { (owner_.*Open)(opened_); }
  ~TNestedOpenGuard() { (owner_.*Close)(opened_); }
  TNestedOpenGuard(const TNestedOpenGuard&) = delete;
  TNestedOpenGuard& operator=(const TNestedOpenGuard&) = delete;

 private:
  Owner& owner_;
  bool opened_ = false;
};

}  // namespace kv
