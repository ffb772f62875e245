// The .kno record: reading with its size and date checks, the upgrade
// decision, writing, and the optimization record beside it.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "collection/database.h"
#include "collection/database_services.h"
#include "foundation/clock.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"

namespace fs = std::filesystem;

namespace kv {

TDataRecord NewDataRecord(TDayNumber firstDay) {
  TDataRecord r{};
  r.TotalElements = 1;
  r.FormatVersion = CurrentFormatVersion;
  r.FirstDay = firstDay;
  r.FirstWorkloadDay = 1;
  r.DefaultForgettingIndex = 10;
  r.AverageResponseTime = DoubleToReal48(5.0);
  r.Reserved80 = DoubleToReal48(4.0);
  return r;
}

namespace {
std::string Num(int64_t n) { return std::to_string(n); }

TDayNumber TodayAsDayNumber() { return static_cast<TDayNumber>(std::floor(Date()) - DayZero); }

// Date and time as messages show them.
std::string DateTimeText(TDateTime dt) {
  int y, m, d, h, mi, s, ms;
  DecodeDate(dt, y, m, d);
  DecodeTime(dt, h, mi, s, ms);
  char buf[40];
  if (h == 0 && mi == 0 && s == 0)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, mi, s);
  return buf;
}

TDateTime FileDate(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return 0;
  std::tm local{};
  time_t t = st.st_mtime;
  ::localtime_r(&t, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0);
}

std::string FormatName(int version) { return "format " + Num(version); }
}  // namespace

void TDatabase::InitDataRecord() { DataRecord = NewDataRecord(TodayAsDayNumber()); }

void TDatabase::SetFirstDay() {
  try {
    DataRecord.FirstDay = TodayAsDayNumber();
    DataRecord.FirstWorkloadDay = 1;
    TodayCache = 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting the first day", e);
  }
}

bool TDatabase::CheckDataRecordSize(int64_t bytesRead) {
  OlderStructure = DataRecord.FormatVersion < CurrentFormatVersion;
  // Below format 6 the optimization record has an older form; it is replaced
  // during the upgrade, once the user has agreed and the backup was offered.
  replaceOptimizationRecord_ = DataRecord.FormatVersion < 6;
  if ((DataRecord.FormatVersion == CurrentFormatVersion || bytesRead < MinimumOlderDataRecordSize) &&
      bytesRead != DataRecordSize) {
    ShowError("Wrong size of the DataRecord in the *.kno file\r\nExpected=790\r\nFound=" + Num(bytesRead));
    return false;
  }
  return true;
}

bool TDatabase::ConfirmUpgradeBackup() {
  // B: backup and continue (Yes), C: continue without (No), Q: quit (Cancel).
  int answer = AskYesNoCancel(
      "For safety of your data you should make a backup copy:\r\n"
      "Yes: Create a backup copy and continue\r\nNo: Continue\r\nCancel: Quit the upgrade");
  if (answer == mrNo) return false;
  if (answer != mrYes) return true;
  std::string kno = KnoPath();
  CloseKnoFile();
  bool copied = ShellServicesSeam->CopyCollection(CollectionPath, CollectionPath + "-OldFormat");
  bool locked = VerifyCollectionPath(kno, false);
  return !copied || !locked;
}

bool TDatabase::UpgradeOldFormat() {
  const uint8_t version = DataRecord.FormatVersion;
  if (IsReadOnly()) {
    if (version < CurrentFormatVersion)
      ShowInformation("Old system structure detected\r\nUpgrade is impossible due to ReadOnly status");
    return false;
  }
  if (version < CurrentFormatVersion) {
    if (AskYesNo("Old collection format detected!\r\nCollection: " + CollectionPath + "\r\nCurrent Kelvandor: " +
                 ShellServicesSeam->ProgramVersion() + "\r\nUpgrading from " + FormatName(version) + " to " +
                 FormatName(CurrentFormatVersion) +
                 "\r\nThe upgrade operation is irreversible!\r\nDo you want to continue?") != mrYes) {
      ShellServicesSeam->HaltProgram();
      return true;
    }
    if (ConfirmUpgradeBackup()) {
      ShellServicesSeam->HaltProgram();
      return true;
    }
  }
  if (version < 6) {
    ShowUpgradeInfo("Converting " + CollectionName + ".kno to new structure");
    AlgorithmServicesSeam->CreateOptimizationRecord(OptimizationData.data());
    if (!WriteOptimizationRecord()) return true;
    replaceOptimizationRecord_ = false;
  }
  if (version < 13 && Real48ToDouble(DataRecord.ItemBurden) == 0 && DataRecord.MemorizedElements > 0)
    DataRecord.ItemBurden = DoubleToReal48(0.1);
  if (version > CurrentFormatVersion) {
    ShowError("To open this collection you need a newer version of Kelvandor!\r\nCollection: " + CollectionPath +
              "\r\nCurrent version: " + ShellServicesSeam->ProgramVersion() +
              "\r\nFor more information see https://kelvandor.example/versions\r\nAbort?");
    ShellServicesSeam->HaltProgram();
    return true;
  }
  return false;
}

bool TDatabase::ReadKnoFile(const std::string& path) {
  try {
    if (KnoFile < 0) {
      ShowError("kno file not initialized");
      return false;
    }
    fs::path p(path);
    CollectionName = p.stem().string();
    CollectionPath = (p.parent_path() / CollectionName).string();
    if (::access(path.c_str(), W_OK) != 0) CollectionAccess = amReadOnly;
    ShellServicesSeam->SetKnoFileDate(FileDate(KnoFile));
    DataRecord = TDataRecord{};
    ssize_t n = ::pread(KnoFile, &DataRecord, sizeof DataRecord, 0);
    if (n < 0) throw std::runtime_error("Cannot read " + path);
    if (!CheckDataRecordSize(n)) return false;
    TodayCache = 0;
    if (GetToday() < 1 && DataRecord.MemorizedElements > 0) {
      ShowInformation("Cannot open collection!\r\nPath: " + path + "\r\nCreated :  " +
                      DateTimeText(DayZero + DataRecord.FirstDay) + "\r\nToday is: " + DateTimeText(Now()));
      return false;
    }
    if (UpgradeOldFormat()) return false;
    ShellServicesSeam->SetOpenedAt(Now());
    if (DataRecord.MemorizedElements == 0)
      SetFirstDay();
    else
      ShellServicesSeam->CheckKnoFileDate();
    if (replaceOptimizationRecord_) {
      // A read-only collection of an old format learns with start values in
      // memory; its files stay as they are.
      AlgorithmServicesSeam->CreateOptimizationRecord(OptimizationData.data());
    } else if (!ReadOptimizationRecord()) {
      return false;
    }
    AlgorithmServicesSeam->AllocateOptimizationRecord(OptimizationData.data());
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open system info file: " + path, e);
    return false;
  }
}

void TDatabase::WriteKnoFile(bool withOptimizationRecord) {
  if (IsReadOnly()) return;
  try {
    if (KnoFile < 0) {
      ShowError("Cannot write to Kno file");
      return;
    }
    if (withOptimizationRecord) WriteOptimizationRecord();
    DataRecord.FormatVersion = CurrentFormatVersion;
    ssize_t n = ::pwrite(KnoFile, &DataRecord, sizeof DataRecord, 0);
    if (n != static_cast<ssize_t>(sizeof DataRecord))
      ShowError("Cannot write all data to Kno file\r\nData written: " + Num(n < 0 ? 0 : n) + " bytes");
  } catch (const std::exception&) {
    ShowError("Cannot write system info\r\n   " + CollectionPath + ".Kno");
  }
}

void TDatabase::ResetMeasuredForgettingIndex() {
  DataRecord.MeasuredForgettingIndex = DoubleToReal48(0);
  DataRecord.MeasuredForgettingIndexCount = 0;
}

void TDatabase::ResetAverageRepetitionTime() {
  DataRecord.AverageResponseTime = DoubleToReal48(5.0);
  DataRecord.ResponseTimeCount = 0;
}

bool TDatabase::ReadOptimizationRecord() {
  const std::string file = CollectionFile("info\\kv8opt.dat");
  try {
    // Reading needs no write access: a read-only file is read as it is and
    // keeps its attribute.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENOENT) throw std::runtime_error("Cannot open " + file);
      if (DataRecord.FormatVersion > 5) {
        ShowError("Cannot find optimization file\r\n" + file);
        AlgorithmServicesSeam->CreateOptimizationRecord(OptimizationData.data());
      }
      return true;
    }
    // A short file is read as far as it goes over the start values.
    AlgorithmServicesSeam->CreateOptimizationRecord(OptimizationData.data());
    ssize_t n = ::pread(fd, OptimizationData.data(), OptimizationData.size(), 0);
    ::close(fd);
    if (n < 0) throw std::runtime_error("Cannot read " + file);
    CheckOptimizationRecordSize(n);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read the optimization record", e);
    return false;
  }
}

void TDatabase::CheckOptimizationRecordSize(int64_t bytesRead) {
  if (DataRecord.FormatVersion == CurrentFormatVersion && bytesRead != static_cast<int64_t>(OptimizationDataSize))
    ShowError("Wrong size of the optimization record\r\nExpected=" + Num(OptimizationDataSize) +
              "\r\nFound=" + Num(bytesRead));
}

bool TDatabase::WriteOptimizationRecord(bool create) {
  if (IsReadOnly()) return true;
  const std::string file = CollectionFile("info\\kv8opt.dat");
  if (create) {
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    if (!fs::is_directory(fs::path(file).parent_path())) {
      ShowError("Cannot write to optimization record\r\n" + file);
      return false;
    }
  } else if (!fs::exists(file)) {
    ShowInformation("Warning! Cannot find optimization file " + file);
  }
  try {
    if (!create && fs::exists(file)) {
      // Rewritten on every repetition: like the .kno record, the fixed-size
      // record is overwritten in place; a short write is a failure.
      int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) throw std::runtime_error("Cannot open " + file);
      ssize_t n = ::pwrite(fd, OptimizationData.data(), OptimizationData.size(), 0);
      bool ok = n == static_cast<ssize_t>(OptimizationData.size());
      ok = ::close(fd) == 0 && ok;
      if (!ok) throw std::runtime_error("Cannot write " + file);
      return true;
    }
    // A new file appears whole or not at all: written under a temporary name.
    const std::string temp = file + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw std::runtime_error("Cannot create " + temp);
    ssize_t n = ::write(fd, OptimizationData.data(), OptimizationData.size());
    bool ok = n == static_cast<ssize_t>(OptimizationData.size());
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
      ::unlink(temp.c_str());
      throw std::runtime_error("Cannot write " + file);
    }
    return true;
  } catch (const std::exception& e) {
    // A failed write is a failure for the caller, never a success.
    ShowExceptionError("Cannot write the optimization record\r\n" + file, e);
    return false;
  }
}

void TDatabase::ResetOptimizationRecord() {
  if (IsReadOnly()) return;
  AlgorithmServicesSeam->FreeOptimizationRecord();
  AlgorithmServicesSeam->CreateOptimizationRecord(OptimizationData.data());
  AlgorithmServicesSeam->AllocateOptimizationRecord(OptimizationData.data());
  WriteKnoFile(true);
}

}  // namespace kv
