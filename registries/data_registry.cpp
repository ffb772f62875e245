#include "registries/data_registry.h"

#include <stdexcept>
#include <vector>

#include "foundation/collection_access.h"
#include "foundation/errors.h"

namespace kv {

namespace fs = std::filesystem;

TDataFileRegistry::TDataFileRegistry(TRegistryKind kind, std::string stem, std::string dataFile, size_t recordSize,
                                     std::string collectionFolder)
    : TRegistry(kind, std::move(stem), std::move(collectionFolder)), dataFile_(std::move(dataFile)),
      recordSize_(recordSize) {
  Initialize();
}

void TDataFileRegistry::CreateKindFiles() {
  std::error_code ec;
  if (fs::exists(DataFilePath(), ec)) return;
  try {
    CheckInsideFolder(DataFilePath());
    CreateEmptyFile(DataFilePath());
  } catch (const std::exception& e) {
    // Named by its kind: "Cannot create font file".
    const std::string kind = fs::path(dataFile_).stem().string();
    ShowExceptionError("Cannot create " + kind + " file\r\n" + DataFilePath().string(), e);
  }
}

void TDataFileRegistry::OpenKindFiles() {
  if (data_.IsOpen()) return;
  try {
    std::error_code ec;
    const bool writable = CollectionAccess != amReadOnly;
    data_.Open(DataFilePath(), writable, writable);
    if (writable && RecordsAtPositions()) {
      std::vector<char> record(recordSize_);
      InitDataRecord(record.data());
      while (DataRecordCount() < HighestPosition()) data_.Append(record.data(), record.size());
    }
  } catch (const std::exception&) {
    ReportAccessError("Cannot open \\registry\\" + dataFile_);
  }
}

void TDataFileRegistry::CloseKindFiles() { data_.Close(); }

bool TDataFileRegistry::ReadDataRecord(int32_t n, void* record) {
  TFilesBracket files(*this);
  bool ok = false;
  try {
    ok = data_.IsOpen() && n >= 1 &&
         data_.ReadSome(static_cast<int64_t>(n - 1) * static_cast<int64_t>(recordSize_), record, recordSize_) ==
             recordSize_;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read \\registry\\" + dataFile_, e);
  }
  return ok;
}

void TDataFileRegistry::WriteDataRecord(int32_t n, const void* record) {
  TFilesBracket files(*this);
  try {
    if (!data_.IsOpen() || n < 1) throw std::runtime_error("no data file");
    // Records between the end and n are written empty.
    const int64_t at = static_cast<int64_t>(n - 1) * static_cast<int64_t>(recordSize_);
    if (data_.Size() < at) {
      std::vector<char> zeros(static_cast<size_t>(at - data_.Size()), 0);
      data_.Append(zeros.data(), zeros.size());
    }
    data_.Write(at, record, recordSize_);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write \\registry\\" + dataFile_, e);
  }
}

int32_t TDataFileRegistry::DataRecordCount() {
  if (data_.IsOpen()) return static_cast<int32_t>(data_.Size() / static_cast<int64_t>(recordSize_));
  std::error_code ec;
  auto size = fs::file_size(DataFilePath(), ec);
  return ec ? 0 : static_cast<int32_t>(size / recordSize_);
}

}  // namespace kv
