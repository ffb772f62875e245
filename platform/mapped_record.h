#pragma once
// The first bytes of a file held open for writing, mapped into memory: a
// record rewritten in place after every repetition (the collection record,
// the optimization record) changes its bytes in the file's cache with a
// copy instead of a system call per change.
//
// A store into a page that a sync wrote out faults, since the system
// protects the page again as it writes it, and on a virtual machine such a
// fault costs more than a write system call: a person's grade, each
// followed by the sync its pause brings, paid a fault for every page it
// changed. So the first few changes of a page after a sync (FileSyncsSoFar)
// go through a descriptor of the file as positioned writes, which change
// the same page of the file's cache that the mapping shows; only a page
// changed more often than that before the next sync (a loop of
// repetitions) takes the stores.
//
// A change is a write as the file layer counts it (a kill point and a
// watched write each, platform/kill_points.h), and what a kill leaves is
// what a positioned write there would have left: the bytes are in the
// file's cache from the copy on, and the kernel writes them out as it does
// those of a write. The sync of the file's handle (TFileHandle::Sync)
// pushes them to the medium, and a failure to write them is reported there.
//
// A store the file refuses (the file made immutable, its medium gone
// read-only or out of room since it was mapped) raises a bus error in the
// kernel; the store is guarded, so the program is not ended by it: from then
// on the mapping is only read, and the bytes go through the file's handle,
// whose refusal is a TFileError with its cause ("No space left on device",
// "Operation not permitted", ...).
//
// Only a file with no hole under the record, on a file system that changes
// a page in place (ext2 to ext4), is mapped, so that a change needs no new
// block (a file written whole has its blocks) and gives the file its new
// change time as a write would (the periodic sync looks for it); elsewhere
// Map refuses, and the owner writes through its handle as before. Nobody
// may shorten a mapped file under its mapping: the collection's lock makes
// its owner the only writer of its files. A record file held for a session
// maps all its records this way (record_file.h).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/file_handle.h"

namespace kv {

class TMappedRecord {
 public:
  TMappedRecord() = default;
  ~TMappedRecord();
  TMappedRecord(const TMappedRecord&) = delete;
  TMappedRecord& operator=(const TMappedRecord&) = delete;

  // Maps the first `size` bytes of the file, which is open for writing and
  // at least that long; false, with nothing mapped, where it cannot be.
  // The mapping outlives the handle's descriptor but not its file: the
  // owner unmaps before the file is replaced or removed. `room` more bytes
  // are mapped after the record, for a file that grows: they become the
  // record's as the file's handle writes them (Resize).
  bool Map(const TFileHandle& file, size_t size, size_t room = 0);
  // Maps the first `size` bytes of the file for reading only (a file read
  // at scattered places, each read then a copy from the file's cache);
  // false, with nothing mapped, where it cannot be. WriteAt then throws.
  bool MapForReading(const TFileHandle& file, size_t size);
  void Unmap();
  bool IsMapped() const { return data_ != nullptr; }
  size_t Size() const { return size_; }
  // Bytes mapped: the record and the room after it.
  size_t Mapped() const { return length_; }
  // The record becomes the first `size` bytes of what is mapped: the file
  // holds them (its handle wrote them, with no hole: appended), or it is
  // about to be cut back to them. False, with the record as it was, beyond
  // what is mapped.
  bool Resize(size_t size);
  // The record as the file holds it.
  const uint8_t* Bytes() const { return data_; }
  // The n bytes at the offset of the record become data's: stored in the
  // mapping, or written at their place where a page's first changes since
  // a sync would fault, or written through `file`, the handle of the mapped
  // file, once the file refused a store. Throws TFileError beyond the record, when
  // nothing is mapped, and when the file refuses the write.
  void WriteAt(size_t offset, const void* data, size_t n, TFileHandle& file);
  // A store was refused: changes go through the handle.
  bool StoresRefused() const { return refused_; }
  // True when a change of the n bytes at the offset would now go to the
  // file as a positioned write, not as a store (above): several changes of
  // one page may then go as one write that spans them.
  bool WritesThrough(size_t offset, size_t n) const;

 private:
  bool MapBytes(const TFileHandle& file, size_t size, size_t length, bool writable);
  // True when the n bytes at offset go into the mapping with a copy;
  // counts the change of each page they span since the last sync.
  bool Stored(size_t offset, size_t n);
  uint8_t* data_ = nullptr;
  int fd_ = -1;  // a descriptor of its own for the positioned writes
  std::vector<uint8_t> changes_;  // of each page since the sync of number syncs_
  std::vector<size_t> changed_;   // the pages whose count is not 0
  uint64_t syncs_ = 0;
  size_t size_ = 0;    // the record
  size_t length_ = 0;  // mapped
  bool writable_ = false;
  bool refused_ = false;
  std::filesystem::path path_;
};

}  // namespace kv
