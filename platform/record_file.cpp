#include "platform/record_file.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string>

namespace kv {

namespace {
}  // namespace

void TRecordFileBase::Open(const std::filesystem::path& path) {
  Close();
  path_ = path;
  file_ = TFileHandle::Open(path, TOpenMode::ReadWriteOrRead);
  count_ = fileCount_ = file_.Size() / recordSize_;
  recent_.Clear();
}

void TRecordFileBase::Create(const std::filesystem::path& path) {
  Close();
  path_ = path;
  file_ = TFileHandle::Open(path, TOpenMode::Create);
  count_ = fileCount_ = 0;
  recent_.Clear();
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
  file_.Truncate(count * recordSize_);
  count_ = fileCount_ = count;
}

void TRecordFileBase::Beyond(int64_t index) const {
  throw TFileError("reach record #" + std::to_string(index + 1) + " of " + std::to_string(count_) + " in", path_,
                   0);
}

void TRecordFileBase::ReadRecord(int64_t index, void* record) const {
  if (index < 0 || index >= count_) Beyond(index);
  if (recent_.Find(index, record)) return;
  if (!held_.Find(index, record)) file_.ReadAt(index * recordSize_, record, recordSize_);
  recent_.Keep(index, record);
}

void TRecordFileBase::ReadRecords(int64_t index, int64_t count, void* records) const {
  if (count < 0 || index < 0 || index + count > count_) Beyond(index < 0 ? index : index + count - 1);
  // Records appended while held are not in the file yet.
  const int64_t inFile = std::clamp<int64_t>(fileCount_ - index, 0, count);
  if (inFile > 0) file_.ReadAt(index * recordSize_, records, static_cast<size_t>(inFile) * recordSize_);
  held_.Overlay(index, count, records);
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
  const auto* bytes = static_cast<const std::byte*>(records);
  // A failed write leaves the records unknown.
  for (int64_t i = 0; i < count; ++i) recent_.Forget(index + i);
  file_.WriteAt(index * recordSize_, records, static_cast<size_t>(count) * recordSize_);
  for (int64_t i = 0; i < count; ++i) recent_.Keep(index + i, bytes + i * recordSize_);
  fileCount_ = std::max(fileCount_, index + count);
  count_ = std::max(count_, fileCount_);
}

int64_t RecordCountOfFile(const std::filesystem::path& path, uint32_t recordSize) {
  const int64_t size = FileSizeOf(path);
  return size < 0 ? 0 : size / recordSize;
}

}  // namespace kv
