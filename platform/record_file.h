#pragma once
// A file of fixed-size records addressed by index (record n, counted
// from 1, is index n - 1), read and written with positioned I/O. The record size is the
// size of the record type: a file is read into and written from its own
// packed record struct only, so a read into the wrong type does not compile.
// Reading beyond the end is a failure, never a short record; writing may
// append at RecordCount(). Failures throw TFileError.
//
// The file may stay open as long as its owner likes; Sync pushes the records
// written so far to the medium. A file held open for long may keep its last
// few records read or written in memory (KeepRecentRecords), so that reading
// one record again does not reach the file. A batch that rewrites the same
// records many times may hold its writes in memory (HoldWrites) until it
// ends: then the file gets each record once. A file held open for a session
// by its only writer may map its records into memory (MapRecords), so that
// reading or rewriting a record is a copy, not a system call.
#include <cstdint>
#include <filesystem>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/file_handle.h"
#include "platform/held_records.h"
#include "platform/mapped_record.h"
#include "platform/recent_records.h"

namespace kv {

// A file holding writes writes them out of itself once this many are held.
inline constexpr size_t RecordFileMaxHeld = size_t{1} << 16;

// The untyped part, shared by every record type.
class TRecordFileBase {
 public:
  TRecordFileBase(const TRecordFileBase&) = delete;
  TRecordFileBase& operator=(const TRecordFileBase&) = delete;

  // Opens an existing file for reading and writing, or for reading only when
  // the file or its medium is not writable (writes then throw).
  void Open(const std::filesystem::path& path);
  // Creates (or empties) the file and opens it for reading and writing.
  void Create(const std::filesystem::path& path);
  // Writes what is held first; when that fails the held records are lost,
  // the file is closed all the same and the failure thrown.
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  bool Writable() const { return file_.Writable(); }
  const std::filesystem::path& Path() const { return path_; }
  uint32_t RecordSize() const { return recordSize_; }
  // Whole records in the file (a partial record at the end does not count).
  int64_t RecordCount() const { return count_; }
  void Sync() { file_.Sync(); }
  // Cuts the file back to its first count records (never lengthens it).
  void Truncate(int64_t count);
  // Keeps the last `count` records read or written (0: none, as at first).
  // Every write goes to the file at once and what was kept of its records
  // is replaced, or forgotten when the write fails; opening,
  // creating and closing forget them all. So the kept records are the file's
  // own only while no one else writes the file: for a file this object alone
  // writes while it is open (the collection's lock and its held files).
  // Ranges are always read from the file.
  void KeepRecentRecords(size_t count) { recent_.Resize(count, recordSize_); }
  // Maps the file's records into memory, now and whenever it is opened
  // again, until MapRecords(false) (closing unmaps them), on the terms of
  // KeepRecentRecords: a file this object alone writes and no one else
  // shortens. A record the mapping holds is read and rewritten with a copy
  // (platform/mapped_record.h), where each was a system call; each write
  // is still a kill point and a watched write of the file layer, a kill
  // leaves what the positioned write would have left, and Sync pushes the
  // changed records to the medium as it pushes writes. Records appended go
  // to the file with a write, as ever (a mapping cannot lengthen a file);
  // the room mapped after the file's end holds them from then on, and when
  // it is full the file is mapped anew with room for a quarter more. A
  // file that cannot be mapped (read-only, with a hole, on a file system
  // that may need room to change a page) is read and written as before.
  void MapRecords(bool on);
  bool RecordsMapped() const { return mapped_.IsMapped(); }
  // From HoldWrites to the matching ReleaseWrites (they nest) records written
  // are held in memory, and reads see them; the outermost ReleaseWrites
  // writes them to the file, each record once, in index order, neighbours
  // in one write; so does a batch that has held many (the memory a batch
  // takes stays bounded). Until then the file holds what it held before
  // them: a crash loses the held records, so a caller holds only what its
  // recovery can do without. A write of a read-only file still fails at
  // once. When writing fails the held records are lost and the failure is
  // thrown.
  void HoldWrites();
  void ReleaseWrites();

 protected:
  explicit TRecordFileBase(uint32_t recordSize) : recordSize_(recordSize) {}
  ~TRecordFileBase() = default;
  void ReadRecord(int64_t index, void* record) const;
  void ReadRecords(int64_t index, int64_t count, void* records) const;
  void ReadScatteredRecords(std::span<const int64_t> indices, void* records) const;
  void WriteRecord(int64_t index, const void* record);
  void WriteRecords(int64_t index, int64_t count, const void* records);

 private:
  [[noreturn]] void Beyond(int64_t index) const;
  void WriteToFile(int64_t index, int64_t count, const void* records);
  void WriteHeld();
  // The mapping made anew over the file's records (none when not asked
  // for or when it cannot be).
  void MapFile();
  // The records written beyond the mapped ones join them, while the room
  // mapped holds them; else the file is mapped anew.
  void MapAppended();
  TFileHandle file_;
  std::filesystem::path path_;
  uint32_t recordSize_;
  int64_t count_ = 0;      // records of the file, held ones added
  int64_t fileCount_ = 0;  // records the file itself holds
  mutable TRecentRecords recent_;
  int holding_ = 0;
  THeldRecords held_;
  bool mapAsked_ = false;
  bool mapRefused_ = false;  // the open file cannot be mapped
  TMappedRecord mapped_;
  int64_t mappedCount_ = 0;  // records the mapping holds, from the first
};

template <class R>
class TRecordFile final : public TRecordFileBase {
  static_assert(std::is_trivially_copyable_v<R>, "records are copied as bytes");

 public:
  using TRecord = R;
  TRecordFile() : TRecordFileBase(sizeof(R)) {}
  ~TRecordFile() = default;

  R Read(int64_t index) const {
    R r;
    ReadRecord(index, &r);
    return r;
  }
  // count records from index in one read.
  void ReadRange(int64_t index, int64_t count, R* records) const { ReadRecords(index, count, records); }
  // The records at the indices, in the order given (repeats allowed), as
  // ReadRange has them: indices that lie close together are read in one
  // read of the records from the first to the last of them, so that a
  // check of records in clusters (a schedule's neighbouring heads, their
  // histories) costs a read a cluster, not a read a record.
  std::vector<R> ReadScattered(std::span<const int64_t> indices) const {
    std::vector<R> records(indices.size());
    ReadScatteredRecords(indices, records.data());
    return records;
  }
  void Write(int64_t index, const R& record) { WriteRecord(index, &record); }
  // count records from index in one write; like Write, it may append.
  void WriteRange(int64_t index, int64_t count, const R* records) { WriteRecords(index, count, records); }
};

// Whole records of recordSize bytes in a file that is not open; 0 when it
// does not exist.
int64_t RecordCountOfFile(const std::filesystem::path& path, uint32_t recordSize);
template <class R>
int64_t RecordCountOfFile(const std::filesystem::path& path) {
  return RecordCountOfFile(path, sizeof(R));
}

}  // namespace kv
