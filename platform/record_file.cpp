#include "platform/record_file.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace kv {

void TRecordFileBase::Open(const std::filesystem::path& path) {
  Close();
  path_ = path;
  file_ = TFileHandle::Open(path, TOpenMode::ReadWriteOrRead);
  count_ = file_.Size() / recordSize_;
  recent_.Clear();
}

void TRecordFileBase::Create(const std::filesystem::path& path) {
  Close();
  path_ = path;
  file_ = TFileHandle::Open(path, TOpenMode::Create);
  count_ = 0;
  recent_.Clear();
}

void TRecordFileBase::Close() {
  count_ = 0;
  recent_.Clear();
  file_.Close();
}

void TRecordFileBase::Truncate(int64_t count) {
  if (count < 0 || count > count_) Beyond(count);
  recent_.Clear();
  file_.Truncate(count * recordSize_);
  count_ = count;
}

void TRecordFileBase::Beyond(int64_t index) const {
  throw TFileError("reach record #" + std::to_string(index + 1) + " of " + std::to_string(count_) + " in", path_,
                   0);
}

void TRecordFileBase::ReadRecord(int64_t index, void* record) const {
  if (index < 0 || index >= count_) Beyond(index);
  if (recent_.Find(index, record)) return;
  file_.ReadAt(index * recordSize_, record, recordSize_);
  recent_.Keep(index, record);
}

void TRecordFileBase::ReadRecords(int64_t index, int64_t count, void* records) const {
  if (count < 0 || index < 0 || index + count > count_) Beyond(index < 0 ? index : index + count - 1);
  file_.ReadAt(index * recordSize_, records, static_cast<size_t>(count) * recordSize_);
}

void TRecordFileBase::WriteRecord(int64_t index, const void* record) { WriteRecords(index, 1, record); }

void TRecordFileBase::WriteRecords(int64_t index, int64_t count, const void* records) {
  if (count < 0 || index < 0 || index > count_) Beyond(index);
  if (count == 0) return;
  const auto* bytes = static_cast<const std::byte*>(records);
  // A failed write leaves the records unknown.
  for (int64_t i = 0; i < count; ++i) recent_.Forget(index + i);
  file_.WriteAt(index * recordSize_, records, static_cast<size_t>(count) * recordSize_);
  for (int64_t i = 0; i < count; ++i) recent_.Keep(index + i, bytes + i * recordSize_);
  count_ = std::max(count_, index + count);
}

int64_t RecordCountOfFile(const std::filesystem::path& path, uint32_t recordSize) {
  const int64_t size = FileSizeOf(path);
  return size < 0 ? 0 : size / recordSize;
}

}  // namespace kv
