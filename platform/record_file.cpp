#include "platform/record_file.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/scattered_runs.h"

namespace kv {

namespace {
// Room mapped after a file's records, for the records appended later: a
// quarter of the file, 1 MiB at least (address space, not memory).
constexpr size_t MinMappedRoom = size_t{1} << 20;
}  // namespace

void TRecordFileBase::Open(const std::filesystem::path& path) {
  Close();
  path_ = path;
  file_ = TFileHandle::Open(path, TOpenMode::ReadWriteOrRead);
  count_ = fileCount_ = file_.Size() / recordSize_;
  recent_.Clear();
  mapRefused_ = false;
  MapFile();
}

void TRecordFileBase::Create(const std::filesystem::path& path) {
  Close();
  path_ = path;
  file_ = TFileHandle::Open(path, TOpenMode::Create);
  count_ = fileCount_ = 0;
  recent_.Clear();
  mapRefused_ = false;
}

void TRecordFileBase::Close() {
  std::exception_ptr unwritten;
  if (!held_.Empty()) {
    try {
      WriteHeld();
    } catch (...) {
      unwritten = std::current_exception();
    }
  }
  holding_ = 0;
  count_ = fileCount_ = 0;
  recent_.Clear();
  mapped_.Unmap();
  mappedCount_ = 0;
  file_.Close();
  if (unwritten) std::rethrow_exception(unwritten);
}

void TRecordFileBase::HoldWrites() {
  held_.SetRecordSize(recordSize_);
  ++holding_;
}

void TRecordFileBase::ReleaseWrites() {
  if (holding_ > 0 && --holding_ == 0) WriteHeld();
}

void TRecordFileBase::WriteHeld() {
  try {
    held_.Release([this](int64_t index, int64_t count, const void* records) { WriteToFile(index, count, records); });
  } catch (...) {
    // Records that cannot be written must not shadow the file's from now on.
    held_.Clear();
    recent_.Clear();
    count_ = fileCount_;
    throw;
  }
}

void TRecordFileBase::Truncate(int64_t count) {
  if (count < 0 || count > count_) Beyond(count);
  // What is held reaches the file first: a cut never lengthens the file,
  // and a record cut off is not written later.
  if (!held_.Empty()) WriteHeld();
  recent_.Clear();
  // The records cut off leave the mapping before they leave the file.
  if (mappedCount_ > count) {
    mapped_.Resize(static_cast<size_t>(count) * recordSize_);
    mappedCount_ = count;
  }
  file_.Truncate(count * recordSize_);
  count_ = count;
  fileCount_ = std::min(fileCount_, count);
}

void TRecordFileBase::MapRecords(bool on) {
  mapAsked_ = on;
  mapRefused_ = false;
  MapFile();
}

void TRecordFileBase::MapFile() {
  // What was kept of the records the mapping held (written there without
  // being kept) is no longer theirs once it holds other records.
  recent_.Clear();
  mapped_.Unmap();
  mappedCount_ = 0;
  if (!mapAsked_ || mapRefused_ || !file_.IsOpen() || fileCount_ == 0) return;
  const size_t size = static_cast<size_t>(fileCount_) * recordSize_;
  if (mapped_.Map(file_, size, std::max(size / 4, MinMappedRoom)))
    mappedCount_ = fileCount_;
  else
    mapRefused_ = true;  // it cannot be: read and written as before
}

void TRecordFileBase::MapAppended() {
  if (!mapAsked_ || mapRefused_ || mappedCount_ == fileCount_) return;
  if (mapped_.Resize(static_cast<size_t>(fileCount_) * recordSize_))
    mappedCount_ = fileCount_;
  else
    MapFile();
}

void TRecordFileBase::Beyond(int64_t index) const {
  throw TFileError("reach record #" + std::to_string(index + 1) + " of " + std::to_string(count_) + " in", path_,
                   0);
}

void TRecordFileBase::ReadRecord(int64_t index, void* record) const {
  if (index < 0 || index >= count_) Beyond(index);
  if (index < mappedCount_) {
    if (held_.Empty() || !held_.Find(index, record))
      std::memcpy(record, mapped_.Bytes() + index * recordSize_, recordSize_);
    return;
  }
  if (recent_.Find(index, record)) return;
  if (!held_.Find(index, record)) file_.ReadAt(index * recordSize_, record, recordSize_);
  recent_.Keep(index, record);
}

void TRecordFileBase::ReadRecords(int64_t index, int64_t count, void* records) const {
  if (count < 0 || index < 0 || index + count > count_) Beyond(index < 0 ? index : index + count - 1);
  auto* bytes = static_cast<std::byte*>(records);
  const int64_t inMapping = std::clamp<int64_t>(mappedCount_ - index, 0, count);
  if (inMapping > 0)
    std::memcpy(bytes, mapped_.Bytes() + index * recordSize_, static_cast<size_t>(inMapping) * recordSize_);
  // Records appended while held are not in the file yet.
  const int64_t from = index + inMapping;
  const int64_t inFile = std::clamp<int64_t>(fileCount_ - from, 0, count - inMapping);
  if (inFile > 0)
    file_.ReadAt(from * recordSize_, bytes + inMapping * recordSize_, static_cast<size_t>(inFile) * recordSize_);
  held_.Overlay(index, count, records);
}

void TRecordFileBase::ReadScatteredRecords(std::span<const int64_t> indices, void* records) const {
  for (const int64_t index : indices)
    if (index < 0 || index >= count_) Beyond(index);
  ReadScatteredRuns(indices, recordSize_, records,
                    [this](int64_t first, int64_t count, void* run) { ReadRecords(first, count, run); });
}

void TRecordFileBase::WriteRecord(int64_t index, const void* record) { WriteRecords(index, 1, record); }

void TRecordFileBase::WriteRecords(int64_t index, int64_t count, const void* records) {
  if (count < 0 || index < 0 || index > count_) Beyond(index);
  if (count == 0) return;
  if (holding_ == 0) return WriteToFile(index, count, records);
  if (!file_.Writable()) throw TFileError("write read-only file", path_, 0);
  const auto* bytes = static_cast<const std::byte*>(records);
  for (int64_t i = 0; i < count; ++i) {
    held_.Put(index + i, bytes + i * recordSize_);
    recent_.Keep(index + i, bytes + i * recordSize_);
  }
  count_ = std::max(count_, index + count);
  if (held_.Count() >= RecordFileMaxHeld) WriteHeld();
}

void TRecordFileBase::WriteToFile(int64_t index, int64_t count, const void* records) {
  if (index + count <= mappedCount_) {
    mapped_.WriteAt(static_cast<size_t>(index) * recordSize_, records, static_cast<size_t>(count) * recordSize_, file_);
    return;
  }
  const auto* bytes = static_cast<const std::byte*>(records);
  // A failed write leaves the records unknown.
  for (int64_t i = 0; i < count; ++i) recent_.Forget(index + i);
  file_.WriteAt(index * recordSize_, records, static_cast<size_t>(count) * recordSize_);
  for (int64_t i = 0; i < count; ++i) recent_.Keep(index + i, bytes + i * recordSize_);
  fileCount_ = std::max(fileCount_, index + count);
  count_ = std::max(count_, fileCount_);
  MapAppended();
}

int64_t RecordCountOfFile(const std::filesystem::path& path, uint32_t recordSize) {
  const int64_t size = FileSizeOf(std::filesystem::path(path));
  return size < 0 ? 0 : size / recordSize;
}

}  // namespace kv
