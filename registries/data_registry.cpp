#include "registries/data_registry.h"

#include <algorithm>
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
  // Initialize() is the concrete class's: the kind's records are known there.
}

void TDataFileRegistry::CreateKindFiles() {
  if (OwnFileExists(DataFilePath())) return;
  try {
    CreateOwnFile(DataFilePath());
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
    const bool writable = WritesFiles();
    // Lost where it cannot be made again: its records read as defaults,
    // reported once as the registry opened.
    if (!writable && !fs::exists(DataFilePath(), ec)) return;
    data_.Open(DataFilePath(), writable, writable);
    if (writable && RecordsAtPositions()) FillDataRecords(HighestPosition());
  } catch (const std::exception&) {
    ReportAccessError("Cannot open \\registry\\" + dataFile_);
  }
}

void TDataFileRegistry::FillDataRecords(int32_t n) {
  const auto size = static_cast<int64_t>(recordSize_);
  const int64_t whole = data_.Size() / size;
  const int64_t last = std::max<int64_t>(n, whole + (data_.Size() % size != 0 ? 1 : 0));
  if (last <= whole) return;
  std::vector<char> record(recordSize_);
  InitDataRecord(record.data());
  std::vector<char> records;
  records.reserve(static_cast<size_t>((last - whole) * size));
  for (int64_t k = whole; k < last; ++k) records.insert(records.end(), record.begin(), record.end());
  data_.Write(whole * size, records.data(), records.size());
}

void TDataFileRegistry::CheckKindFiles() {
  const int64_t size = SizeOfOwnFile(DataFilePath());
  const auto recordSize = static_cast<int64_t>(recordSize_);
  const int64_t have = size < 0 ? 0 : size / recordSize;
  // Fonts name their records by slot: no more than one for each member and
  // one more for each record written anew; a slot beyond is damage of the
  // member file, not of this one.
  const int64_t plausible = std::max<int64_t>(have, 2 * int64_t{HighestPosition()} + 16);
  int64_t needed = 0;
  ForEachMemberRecord([&](int32_t position, const TRegistryMemberRecord& r) {
    if (r.TextOffset == 0) return;
    const int64_t record = RecordsAtPositions() ? position : r.Slot;
    if (record <= plausible) needed = std::max(needed, record);
  });
  const bool cut = size > 0 && size % recordSize != 0;
  // A member added last whose record was not written yet (an addition cut
  // off, or a default tasklist, whose record is the default) is no damage:
  // opening the data file fills the record in.
  const bool lastOnly = RecordsAtPositions() && size >= 0 && needed == have + 1 && needed == HighestPosition();
  if (!cut && (have >= needed || lastOnly)) return;
  ForgetSurvey();
  ReportDamage(TRegistryDamage::KindFile,
               "The data file of the " + RegistryKindName(Kind()) + " registry is damaged" + "\r\n" +
                   DataFilePath().string() + "\r\n" + "Records that it lost " +
                   (WritesFiles() ? "are given" : "read as") + " their defaults" + "\r\n" +
                   "Run File > Repair collection (Ctrl+F12)");
  if (!WritesFiles()) return;
  TFilesBracket files(*this);
  if (data_.IsOpen()) FillDataRecords(static_cast<int32_t>(needed));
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
