#pragma once
// A registry data file opened for positioned reads and writes, on the file
// layer's handle. Throws on every failure, with the path and the cause in the
// message. Whole-file rewrites of registry files go through the atomic
// replace of platform/atomic_replace.h.
//
// A pass that reads or changes most records of a file (the repair's
// rebuild) keeps the whole file in memory: reads and writes then touch only
// the memory, and the file is written back once, whole, by StoreInMemory
// (through the atomic replace: the file on disk is its old or its new
// content, never a mix). Closing the file drops what was not stored.
//
// A run of many small changes (a batch of additions) holds its writes
// instead (HoldWrites): they stay in memory, reads see them, and
// WriteHeld puts them on the file in order of their offsets, neighbours in
// one write (the bytes appended since the last WriteHeld are one). The
// caller chooses when, and so the order of its files on the disk.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_handle.h"

namespace kv {

class TRegistryFile {
 public:
  // Opens for reading, and for writing too when `writable`; a missing file is
  // created empty only when `create` is set.
  void Open(const std::filesystem::path& path, bool writable, bool create);
  void Close() noexcept;
  bool IsOpen() const { return file_.IsOpen(); }
  bool Writable() const { return file_.Writable(); }
  const std::filesystem::path& Path() const { return path_; }
  int64_t Size() const { return size_; }

  // Reads n bytes at offset; throws when fewer are there.
  void Read(int64_t offset, void* buffer, size_t n) const;
  // Reads up to n bytes at offset; returns how many were read.
  size_t ReadSome(int64_t offset, void* buffer, size_t n) const;
  void Write(int64_t offset, const void* buffer, size_t n);
  void Append(const void* buffer, size_t n) { Write(size_, buffer, n); }

  // Reads the whole open file into memory; from here on the file on disk
  // stays as it is until StoreInMemory.
  void KeepInMemory();
  bool InMemory() const { return inMemory_; }
  // Writes the kept bytes over the file when they changed (atomic replace),
  // opens the new file in the old one's mode and leaves the memory; on a
  // failure (thrown) the memory is left all the same, the file as it was.
  void StoreInMemory();
  // Leaves the memory without writing: the file stays as it was.
  void DropInMemory();
  // The kept bytes at offset, without a copy; valid until the next write.
  // Throws when the file is not kept in memory or the bytes lie beyond it.
  std::string_view KeptBytes(int64_t offset, size_t n) const;
  // Room for a kept file that will grow to about `size` bytes, taken once
  // instead of doubling (which holds the old bytes and the new at a time).
  void ReserveInMemory(int64_t size);

  // From here on writes stay in memory until WriteHeld (nothing for a file
  // kept in memory, read through windows, or opened for reading). With
  // `beforeInPlace`, only writes at the end of the file are held: one that
  // changes bytes already on the disk calls it first (it writes what is
  // held, this file's too, so that the change keeps its place in the order
  // of the writes), then goes to the file.
  void HoldWrites(std::function<void()> beforeInPlace = {});
  bool HoldsWrites() const { return holding_; }
  bool HasHeldWrites() const { return !held_.empty(); }
  // The held writes to the file, lowest offset first; the hold goes on.
  // Throws when a write fails: what was written is no longer held, the rest
  // is.
  void WriteHeld();
  // WriteHeld, and writes go to the file again.
  void EndHold();

  // A pass that reads most of a file in order (the live registries the
  // repair rebuilds from) reads it through windows instead: a few windows,
  // each following one run of reads (a chain of user links reads two or
  // three places of the file in turn), each doubling while its reads go on
  // (up to 256 KB); a read that follows none takes the window used least
  // lately, small again. The pass makes few file calls and holds at most
  // 1 MB. Writes go to the file and to the windows. Closing ends it.
  // Held writes go to the file first (the windows would not see them).
  void ReadThroughWindow() {
    EndHold();
    windowed_ = file_.IsOpen();
  }

 private:
  TFileHandle file_;
  bool writable_ = false;
  bool inMemory_ = false;
  bool changed_ = false;
  std::vector<char> bytes_;
  int64_t size_ = 0;
  static constexpr size_t kSmallWindow = 4096;
  static constexpr size_t kLargeWindow = size_t{256} << 10;
  static constexpr size_t kWindows = 4;
  struct TWindow {
    std::vector<char> Bytes;
    int64_t Start = 0;
    size_t Size = kSmallWindow;  // what the next read into it asks for
    uint64_t LastUse = 0;        // 0: never read into
  };
  bool windowed_ = false;
  // The windows change as reads go on (reading leaves the file as it is).
  mutable std::array<TWindow, kWindows> windows_;
  mutable uint64_t windowUses_ = 0;
  size_t ReadWindow(int64_t offset, void* buffer, size_t n) const;
  // The window that holds the n bytes at offset, read into one when none does.
  const TWindow& WindowFor(int64_t offset, size_t n) const;
  std::filesystem::path path_;
  // Held writes: runs of bytes by offset, none overlapping or touching
  // another; the file on disk is diskSize_ long.
  bool holding_ = false;
  std::function<void()> beforeInPlace_;
  std::map<int64_t, std::string> held_;
  int64_t diskSize_ = 0;
  void Hold(int64_t offset, const char* bytes, size_t n);
  // Copies the held bytes that fall in [offset, offset + n) into buffer.
  void OverlayHeld(int64_t offset, char* buffer, size_t n) const;
};

// Creates (or truncates to) an empty file.
void CreateEmptyFile(const std::filesystem::path& path);

}  // namespace kv
