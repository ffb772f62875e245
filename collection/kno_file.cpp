// The .kno record: reading with its size and date checks, the upgrade
// decision, writing, and the optimization record beside it.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "collection/collection_version.h"
#include "collection/damaged_copy.h"
#include "collection/data_record_fields.h"
#include "collection/database.h"
#include "collection/older_structures.h"
#include "collection/record_mappings.h"
#include "collection/scheduling_services.h"
#include "foundation/choice_dialogs.h"
#include "foundation/clock.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/stepwise_change.h"
#include "foundation/file_ops.h"
#include "foundation/help_seam.h"
#include "foundation/message_box.h"
#include "foundation/shell_services.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "foundation/text_utils.h"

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
TDayNumber TodayAsDayNumber() { return static_cast<TDayNumber>(std::floor(Date()) - DayZero); }

std::string DateTimeText(TDateTime dt) { return FormatDateTime("c", dt); }

TDateTime FileDate(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return 0;
  std::tm local{};
  time_t t = st.st_mtime;
  ::localtime_r(&t, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0);
}

}  // namespace

bool KnoFileCanHoldRecord(const std::string& path) {
  try {
    const TFileHandle kno = TFileHandle::Open(FindExistingPath(path), TOpenMode::Read);
    const int64_t size = kno.Size();
    uint8_t version = 0;
    if (size < MinimumOlderDataRecordSize || size > DataRecordSize ||
        kno.ReadSomeAt(offsetof(TDataRecord, FormatVersion), &version, 1) != 1)
      return false;
    return version < CurrentFormatVersion || size == DataRecordSize;
  } catch (const std::exception&) {
    return false;
  }
}

int64_t CutKnoFileSize(const std::string& path) {
  try {
    const TFileHandle kno = TFileHandle::Open(FindExistingPath(path), TOpenMode::Read);
    const int64_t size = kno.Size();
    uint8_t version = 0;
    kno.ReadSomeAt(offsetof(TDataRecord, FormatVersion), &version, 1);
    // What the size test of the opening refuses (CheckDataRecordSize).
    const int64_t read = std::min<int64_t>(size, DataRecordSize);
    const bool cut = (version == CurrentFormatVersion || read < MinimumOlderDataRecordSize) && read != DataRecordSize;
    return cut ? size : -1;
  } catch (const std::exception&) {
    return -1;
  }
}

TFirstDayCheck TDatabase::CheckFirstDay() {
  if (DataRecord.FirstDay < EarliestFirstDay) return TFirstDayCheck::BeforeAnyCollection;
  return GetToday() < 1 ? TFirstDayCheck::AfterToday : TFirstDayCheck::Plausible;
}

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
  const std::string answer =
      SelectChoice("For safety of your data you should make a backup copy:", {"B", "C", "Q"},
                   {"Create a &backup copy and continue", "&Continue", "&Quit the upgrade"});
  if (answer == "C") return false;
  if (answer != "B") return true;  // Q or a closed dialog: the caller ends the program
  std::string kno = KnoPath();
  CloseKnoFile();
  bool copied = ShellSeam->CopyCollection(CollectionPath, CollectionPath + "-OldFormat", false, 0);
  bool locked = VerifyCollectionPath(kno, false);
  return !copied || !locked;
}

// Older files that opening the collection converts into the current
// structure. A read-only collection cannot be converted; opened as if it were
// current it would show without its elements, history or schedule.
std::vector<std::string> TDatabase::OlderFilesToConvert(uint8_t version) const {
  std::vector<std::string> found;
  auto exists = [&](const char* relative) { return fs::exists(CollectionFile(relative)); };
  if (version < 11 && exists("info\\reps.dat")) found.push_back("info\\reps.dat");
  if (version < 13 && exists("info\\burden.dat")) found.push_back("info\\burden.dat");
  if (!exists("info\\elinfo.dat") && exists("info\\iteminfo.dat")) found.push_back("info\\iteminfo.dat");
  if (!exists("info\\contents.dat") && exists("info\\hierarch.dat")) found.push_back("info\\hierarch.dat");
  if (exists("info\\appnodes.dat")) found.push_back("info\\appnodes.dat");
  return found;
}

// Converts the older files in the order their successors depend on; false
// when a conversion failed (reported), so that the opening stops before
// empty successors could be created over unconverted data.
bool TDatabase::ConvertOlderFiles(uint8_t version) {
  const std::string folder = CollectionPath;
  auto exists = [&](const char* relative) { return fs::exists(CollectionFile(relative)); };
  RemoveSupersededFiles(folder, version);
  try {
    if (version < 11 && exists("info\\reps.dat")) UpgradeRepsFile(folder);
    if (version < 13 && exists("info\\burden.dat")) UpgradeBurdenFile(folder);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot upgrade the collection\r\n" + CollectionPath, e);
    return false;
  }
  try {
    if (!exists("info\\elinfo.dat") && exists("info\\iteminfo.dat")) UpgradeItemInfoFile(folder);
    if (!exists("info\\contents.dat") && exists("info\\hierarch.dat")) UpgradeHierarchyFile(folder);
  } catch (const std::exception&) {
    return false;  // reported by the converter
  }
  return true;
}

bool TDatabase::UpgradeOldFormat() {
  const uint8_t version = DataRecord.FormatVersion;
  if (version < CurrentFormatVersion && IsReadOnly()) {
    const std::vector<std::string> old = OlderFilesToConvert(version);
    if (!old.empty()) {
      std::string list;
      for (const auto& f : old) list += "\r\n   " + f;
      ShowError("Cannot open collection of " + CollectionVersionName(version) +
                ": its older files cannot be converted while it is read-only" + "\r\nCollection: " +
                CollectionPath + list);
      return true;
    }
  }
  if (IsReadOnly()) {
    if (version < CurrentFormatVersion)
      ShowInformation("Old system structure detected\r\nUpgrade is impossible due to ReadOnly status");
    return false;
  }
  if (version < CurrentFormatVersion) {
    if (AskYesNo("Old collection format detected!\r\nCollection: " + CollectionPath + "\r\nCurrent Kelvandor: " +
                 ShellSeam->GetProgramVersion() + "\r\nUpgrading from " + CollectionVersionName(version) + " to " +
                 CollectionVersionName(CurrentFormatVersion) +
                 "\r\nThe upgrade operation is irreversible!\r\nDo you want to continue?") != mrYes) {
      ShellSeam->HaltProgram();
      return true;
    }
    if (ConfirmUpgradeBackup()) {
      ShellSeam->HaltProgram();
      return true;
    }
    if (!ConvertOlderFiles(version)) return true;
  }
  if (version < 6) {
    ShowUpgradeInfo("Converting " + CollectionName + ".kno to new structure");
    SchedulingServicesSeam->CreateOptimizationRecord(OptimizationData.data());
    if (!WriteOptimizationRecord()) return true;
    replaceOptimizationRecord_ = false;
  }
  if (version < 13 && Real48ToDouble(DataRecord.ItemBurden) == 0 && DataRecord.MemorizedElements > 0)
    DataRecord.ItemBurden = DoubleToReal48(0.1);
  if (version > CurrentFormatVersion) {
    ShowError("To open this collection you need a newer version of Kelvandor!\r\nCollection: " + CollectionPath +
              "\r\nCurrent version: " + ShellSeam->GetProgramVersion() +
              "\r\nFor more information see " + ProductWebSite + "\r\nAbort?");
    // The help page on versions and collection formats.
    HelpPagesSeam->ShowTopic("versions");
    ShellSeam->HaltProgram();
    return true;
  }
  return false;
}

bool TDatabase::ReadKnoFile(const std::string& path) {
  try {
    if (!KnoFile) {
      ShowError("kno file not initialized");
      return false;
    }
    fs::path p(path);
    CollectionName = p.stem().string();
    // The folder beside the file, whatever the case of its name (a collection
    // copied from Windows); a missing folder gets the file's stem.
    CollectionPath = ResolveCaseInsensitive(p.parent_path() / CollectionName).string();
    if (ReadOnlyMedium()) CollectionAccess = amReadOnly;
    ShellSeam->SetKnoFileDate(FileDate(KnoFile.Fd()));
    DataRecord = TDataRecord{};
    const size_t n = KnoFile.ReadSomeAt(0, &DataRecord, sizeof DataRecord);
    knoRecordOnDisk_.reset();
    TMappedRecord& mapped = RecordMappingsOf(*this).Kno;
    mapped.Unmap();
    if (n == sizeof DataRecord) {
      knoRecordOnDisk_ = DataRecord;
      // Rewritten after every repetition: a record of the current size is
      // changed in its mapping, field by field.
      mapped.Map(KnoFile, sizeof DataRecord);
    }
    if (!CheckDataRecordSize(static_cast<int64_t>(n))) return false;
    TodayCache = 0;
    // While nothing is memorized the first day follows the date (below).
    if (DataRecord.MemorizedElements > 0) {
      switch (CheckFirstDay()) {
        case TFirstDayCheck::Plausible:
          break;
        case TFirstDayCheck::BeforeAnyCollection:
          // Damage, not a date to learn on: said once, and the collection
          // opens as it is, so that the repair can be reached. Nothing is
          // rescheduled because of it.
          ShowError("Wrong first day of the collection: " + DateTimeText(DayZero + DataRecord.FirstDay) +
                    "\r\nCollection: " + path +
                    "\r\nNo collection was started before 1987: the collection file is damaged"
                    "\r\nUse File > Repair collection (Ctrl+F12)");
          break;
        case TFirstDayCheck::AfterToday:
          // The program's today lies before the collection's first day (a
          // learning date moved ahead and back, a clock set back): the
          // program moves its today to that day. Only where it cannot is the
          // collection refused, rather than learned with days before its
          // first.
          if (!ShellSeam->RaiseLearningDate(DayZero + DataRecord.FirstDay)) {
            ShowInformation("Cannot open collection!\r\nPath: " + path + "\r\nCreated :  " +
                            DateTimeText(DayZero + DataRecord.FirstDay) + "\r\nToday is: " + DateTimeText(Now()));
            return false;
          }
          TodayCache = 0;
          break;
      }
    }
    if (UpgradeOldFormat()) return false;
    ShellSeam->SetOpenedAt(Now());
    if (DataRecord.MemorizedElements == 0)
      SetFirstDay();
    else
      ShellSeam->CheckKnoFileDate();
    if (replaceOptimizationRecord_) {
      // A read-only collection of an old format learns with start values in
      // memory; its files stay as they are.
      SchedulingServicesSeam->CreateOptimizationRecord(OptimizationData.data());
    } else if (!ReadOptimizationRecord()) {
      return false;
    }
    SchedulingServicesSeam->AllocateOptimizationRecord(OptimizationData.data());
    optimizationBound_ = true;
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open system info file: " + path, e);
    return false;
  }
}

void TDatabase::WriteKnoFile(bool withOptimizationRecord) {
  if (IsReadOnly()) return;
  // Outside a change (the totals written after one, the closing) the write
  // is a change of its own: refused, it is told once and the session writes
  // nothing more, where the totals were written again and refused at the
  // closing, which then marked the session closed over totals its records
  // did not match.
  TStepwiseChange change;
  try {
    if (!KnoFile) {
      ShowError("Cannot write to Kno file");
      return;
    }
    TStepwiseChange::Writing();
    if (withOptimizationRecord) WriteOptimizationRecord();
    DataRecord.FormatVersion = CurrentFormatVersion;
    // A record the file holds already is not written again: closing a
    // collection in which nothing changed leaves the file as it was.
    if (knoRecordOnDisk_ && std::memcmp(&*knoRecordOnDisk_, &DataRecord, sizeof DataRecord) == 0) return;
    // Rewritten in place after every repetition: a temporary file and a
    // rename each time would cost more than the repetition. The record is
    // the first bytes of the file; the rest stays. Mapped, only the fields
    // that changed are written (a field whole, so that a kill leaves each
    // field old or new).
    TMappedRecord& mapped = RecordMappingsOf(*this).Kno;
    if (mapped.IsMapped() && knoRecordOnDisk_) {
      const auto* record = reinterpret_cast<const uint8_t*>(&DataRecord);
      auto* onDisk = reinterpret_cast<uint8_t*>(&*knoRecordOnDisk_);
      WriteRecordRuns(ChangedCells(onDisk, record, DataRecordFields), record, onDisk, &mapped, KnoFile);
      return;
    }
    knoRecordOnDisk_.reset();  // not known while the write may fail halfway
    KnoFile.WriteAt(0, &DataRecord, sizeof DataRecord);
    knoRecordOnDisk_ = DataRecord;
  } catch (const std::exception& e) {
    change.Failed("Cannot write system info\r\n   " + CollectionPath + ".Kno", e);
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

void TDatabase::FreeOptimizationRecord() {
  if (!optimizationBound_) return;
  optimizationBound_ = false;
  SchedulingServicesSeam->FreeOptimizationRecord();
}

bool TDatabase::ReadOptimizationRecord() {
  // A missing file gives start values (reported); the opening goes on.
  const std::string file = CollectionFile("info\\kv8opt.dat");
  const TOptimizationFileRead read =
      SchedulingServicesSeam->ReadOptimizationFile(file, OptimizationData.data(), IsReadOnly());
  switch (read.State) {
    case TOptimizationFileState::Whole:
    case TOptimizationFileState::Missing:
      break;
    case TOptimizationFileState::Unreadable:
      // What the file holds may still be what was learned (reported by the
      // reader): it is not written over while this collection is open.
      if (!IsReadOnly()) optimizationFileHold_ = TOptimizationFileHold::UntilReset;
      break;
    case TOptimizationFileState::WrongSize:
      CheckOptimizationRecordSize(read.FileSize, file);
      break;
  }
  return true;
}

void TDatabase::RepetitionCommitted() {
  // The user learned on after being told: the record is written whole.
  if (optimizationFileHold_ == TOptimizationFileHold::UntilRepetition)
    optimizationFileHold_ = TOptimizationFileHold::None;
}

std::string TDatabase::KeepDamagedOptimizationFile(const std::string& file) {
  try {
    return "\r\nThe file as it was is kept as " + KeepDamagedCopy(file).string();
  } catch (const std::exception& e) {
    optimizationFileHold_ = TOptimizationFileHold::UntilReset;
    return "\r\nNo copy of it could be made (" + std::string(e.what()) +
           "): it is not written over while the collection is open";
  }
}

void TDatabase::CheckOptimizationRecordSize(int64_t fileSize, const std::string& file) {
  // Older formats are not checked: their upgrade replaces or repairs the record.
  if (DataRecord.FormatVersion != CurrentFormatVersion || fileSize == static_cast<int64_t>(OptimizationDataSize))
    return;
  if (IsReadOnly()) {
    ShowError(OptimizationSizeText(fileSize));
    return;
  }
  // Until the user learns on knowing it (or resets the record), the damaged
  // file stays as it is; a copy keeps the bytes the record has no room for.
  optimizationFileHold_ = TOptimizationFileHold::UntilRepetition;
  std::string text = OptimizationSizeText(fileSize) + KeepDamagedOptimizationFile(file);
  if (optimizationFileHold_ == TOptimizationFileHold::UntilRepetition)
    text += "\r\nThe next repetition writes the record whole: what was read, start values for the rest";
  ShowError(text);
}

std::string TDatabase::OptimizationSizeText(int64_t fileSize) const {
  return "Wrong size of the optimization record\r\nExpected=" + Num(OptimizationDataSize) + "\r\nFound=" +
         Num(fileSize);
}

bool TDatabase::WriteOptimizationRecord(bool create) {
  if (IsReadOnly()) return true;
  if (optimizationFileHold_ != TOptimizationFileHold::None && !create) return true;
  if (OptimizationFile && !create) {
    // The file held open (of the record's size) is rewritten in place: a
    // repetition changes a few dozen of its cells, and only those are written.
    try {
      WriteChangedOptimizationCells();
      return true;
    } catch (const std::exception& e) {
      StepFailed("Cannot write the optimization record\r\n" + OptimizationFile.Path().string(), e);
      return false;
    }
  }
  const std::string file = CollectionFile("info\\kv8opt.dat");
  const std::string folder = fs::path(file).parent_path().string();
  if (create) {
    // The folder as this system names it: a backslash in its name is a
    // letter, not a separator.
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
      ShowError("Cannot write to optimization record\r\n" + file);
      return false;
    }
  } else if (!fs::exists(file)) {
    ShowInformation("Warning! Cannot find optimization file " + file);
  }
  // The file itself is the algorithm's (whole-file replacement); a failed
  // write is reported there and is a failure here.
  const bool written = SchedulingServicesSeam->WriteOptimizationFile(file, OptimizationData.data(), false);
  // A held file was written through another handle: known again only when whole.
  if (OptimizationFile) {
    if (written)
      OptimizationOnDisk = OptimizationData;
    else
      OptimizationOnDisk.clear();
  }
  return written;
}

int TDatabase::MendOptimizationCounts(bool create) {
  if (OptimizationDataSize == 0 || OptimizationData.size() < OptimizationDataSize) return 0;
  const int mended = SchedulingServicesSeam->MendOptimizationCounts(OptimizationData.data());
  if (mended > 0) WriteOptimizationRecord(create);
  return mended;
}

void TDatabase::WriteChangedOptimizationCells() {
  const uint8_t* record = OptimizationData.data();
  if (OptimizationOnDisk.size() != OptimizationData.size()) {
    OptimizationFile.WriteAt(0, record, OptimizationDataSize);
    OptimizationOnDisk = OptimizationData;
    return;
  }
  TMappedRecord& mapped = RecordMappingsOf(*this).Optimization;
  try {
    WriteRecordRuns(SchedulingServicesSeam->ChangedOptimizationCells(OptimizationOnDisk.data(), record), record,
                    OptimizationOnDisk.data(), mapped.IsMapped() ? &mapped : nullptr, OptimizationFile);
  } catch (const std::exception&) {
    // What a failed write left in the file is not known: the next write is whole.
    OptimizationOnDisk.clear();
    throw;
  }
}

void TDatabase::ResetOptimizationRecord() {
  if (IsReadOnly()) return;
  // Asked for: start values replace whatever the file holds.
  optimizationFileHold_ = TOptimizationFileHold::None;
  FreeOptimizationRecord();
  SchedulingServicesSeam->CreateOptimizationRecord(OptimizationData.data());
  SchedulingServicesSeam->AllocateOptimizationRecord(OptimizationData.data());
  optimizationBound_ = true;
  WriteKnoFile(true);
}

}  // namespace kv
