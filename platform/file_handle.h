#pragma once
// The one file layer of the program: every file of a collection, of the
// program and of its exports is opened, read, written, synced and closed
// through these handles, so that errors carry the file and the cause and no
// descriptor outlives its owner.
//
// TFileHandle owns an open file descriptor: the handle closes it when it goes
// (quietly; Close reports), moves but never copies, and reads and writes at
// positions or at the current offset in whole: a short read or write is a
// failure. Every failure throws TFileError, whose text names the operation,
// the file and the system's reason.
//
// A handle may stay open as long as its owner likes (a collection's learning
// files for a whole session); Sync pushes what was written to the medium.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kv {

class TFileError : public std::runtime_error {
 public:
  // "Cannot <what> <file>: <reason of errno>"; err 0 leaves the reason out.
  TFileError(const std::string& what, const std::filesystem::path& file, int err);
  int Error() const { return error_; }

 private:
  int error_;
};

enum class TOpenMode {
  Read,              // an existing file, read only
  ReadWrite,         // an existing file, read and write
  ReadWriteOrRead,   // an existing file, read and write where it can be written, else read only
  Create,            // a new or emptied file, read and write
  CreateExclusive,   // a new file that must not exist yet, write only
  OpenOrCreate,      // an existing file or a new empty one, read and write
  Append,            // an existing file or a new one, every write at its end
};

class TFileHandle {
 public:
  TFileHandle() = default;
  ~TFileHandle();
  TFileHandle(TFileHandle&& other) noexcept;
  TFileHandle& operator=(TFileHandle&& other) noexcept;
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;

  // Throws TFileError when the file cannot be opened as asked. New files get
  // the permissions 0666 less the process's umask.
  static TFileHandle Open(const std::filesystem::path& path, TOpenMode mode);
  // Adopts a descriptor opened elsewhere (it is closed by the handle).
  static TFileHandle Adopt(int fd, const std::filesystem::path& path, bool writable);

  bool IsOpen() const { return fd_ >= 0; }
  explicit operator bool() const { return IsOpen(); }
  bool Writable() const { return writable_; }
  int Fd() const { return fd_; }
  const std::filesystem::path& Path() const { return path_; }

  int64_t Size() const;
  // Exactly n bytes at the offset; fewer is a failure.
  void ReadAt(int64_t offset, void* data, size_t n) const;
  // Up to n bytes at the offset: what is there, 0 at the end.
  size_t ReadSomeAt(int64_t offset, void* data, size_t n) const;
  void WriteAt(int64_t offset, const void* data, size_t n);
  // At the current offset (the end for Append).
  void Write(const void* data, size_t n);
  void Truncate(int64_t size);
  // The data and the size reach the medium.
  void Sync();
  // Closes now; a failure throws (what was written may be lost).
  void Close();

 private:
  TFileHandle(int fd, std::filesystem::path path, bool writable);
  [[noreturn]] void Fail(const char* what, int err) const;
  int fd_ = -1;
  bool writable_ = false;
  std::filesystem::path path_;
};

// Size of a file that is not open; -1 when it does not exist or cannot be
// seen.
int64_t FileSizeOf(const std::filesystem::path& path);
// Syncs of files (TFileHandle::Sync) made by the process so far: a sync
// writes the file's changed pages out and protects them again, which a
// mapping of the file pays for at its next store (mapped_record.h).
uint64_t FileSyncsSoFar();
// Makes the entries of the folder (a rename, a new file) reach the medium.
// Failures are ignored: not every file system can sync a folder.
void SyncFolder(const std::filesystem::path& folder);
// Syncs of folders (SyncFolder) made by the process so far.
uint64_t FolderSyncsSoFar();

}  // namespace kv
