/*
 * Turns the fixed-size record of a collection into name=value lines and a few flags. The record
 * comes from the open database or from one read of the file, and both ways meet in the same
 * formatting code. Without a record the summary ends early as locked, while an exception is shown
 * and leaves the text built so far. The class forwards the seam's interface to the free function,
 * so callers of the seam reach it once it is installed.
 */
#include "collection/collection_file_inspection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "collection/data_record.h"
#include "collection/database.h"
#include "foundation/number_format.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"
#include "platform/paths.h"

namespace kv {

namespace {

constexpr const char* CRLF = "\r\n";
// Records of older formats are shorter; below this one cannot be read at all.
constexpr int64_t OldestReadableRecordSize = 608;
// A .kno file this long is no collection record.
constexpr int64_t LongestRecordFile = 65536;

// Reads min(size, 790) bytes of the record; false when it cannot be read.
bool ReadRecord(const std::string& path, int64_t size, TDataRecord& record) {
  if (size >= LongestRecordFile) return false;
  const int fd = ::open(FindExistingPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Zeroed first, so a shorter old record leaves the fields past its end at zero: a 700-byte file
  // fills 700 bytes and the last 90 stay 0.
  uint8_t bytes[DataRecordSize] = {};
  const size_t wanted = static_cast<size_t>(std::min<int64_t>(size, DataRecordSize));
  const ssize_t n = ::pread(fd, bytes, wanted, 0);
  ::close(fd);
  if (n != static_cast<ssize_t>(wanted)) return false;
  std::memcpy(&record, bytes, sizeof record);
  return true;
}

std::string DateOfDay(int64_t day) { return FormatDateTime("c", DayZero + static_cast<double>(day)); }

class TCollectionFileInspection final : public ICollectionFiles {
 public:
  TCollectionFileSummary InspectCollectionFile(const std::string& path) override {
    // Qualified, as the bare name would find this member and call it without end.
    return kv::InspectCollectionFile(path);
  }
};

}  // namespace

TCollectionFileSummary InspectCollectionFile(const std::string& path) {
  TCollectionFileSummary s;
  try {
    TDataRecord r{};
    bool unreadable = false;
    // Memory is asked first, as the file may lag behind it. The paths are compared with ASCII case
    // ignored, so DECK.KNO and deck.kno name the same open collection.
    if (Database && Database->CollectionOpen && UpperCaseAscii(path) == UpperCaseAscii(Database->KnoPath())) {
      r = Database->DataRecord;
      s.OpenCollection = true;
    } else {
      std::error_code ec;
      const auto size = static_cast<int64_t>(std::filesystem::file_size(FindExistingPath(path), ec));
      // Tested before the size: on an error file_size returns -1 as an unsigned number, which
      // after the cast would pass for a very short file.
      if (ec) {
        unreadable = true;
      } else if (size < OldestReadableRecordSize) {
        s.Text += std::string("CANNOT READ from old file format") + CRLF + path + CRLF;
        unreadable = true;
        s.OldFormat = true;
      } else if (size < DataRecordSize) {
        s.Text += std::string("OLD DATA FORMAT!") + CRLF + path + CRLF;
        s.OldFormat = true;
      }
      if (!unreadable && !ReadRecord(path, size, r)) unreadable = true;
    }
    if (unreadable) {
      // A 500-byte file gets this line after CANNOT READ, with both flags set; one of 700 bytes,
      // once read, goes on below.
      s.Text += std::string("Collection LOCKED: ") + CRLF + path + CRLF;
      s.Locked = true;
      return s;
    }
    std::string& t = s.Text;
    t += "Name=" + std::filesystem::path(NativePath(path)).stem().string() + CRLF;
    if (!TDatabase::VerifyCollectionFiles(path)) {
      t += std::string("MISSING FOLDERS!!!") + CRLF;
      s.MissingFolders = true;
    }
    const double itemBurden = Real48ToDouble(r.ItemBurden), topicBurden = Real48ToDouble(r.TopicBurden);
    t += "Total=" + std::to_string(r.TotalElements) + CRLF;
    t += "Items=" + std::to_string(r.TotalItems) + CRLF;
    t += "Topics/Tasks=" + std::to_string(int64_t(r.TotalElements) - r.TotalItems) + CRLF;
    t += "Memorized=" + std::to_string(r.MemorizedElements) + CRLF;
    t += "Memorized items=" + std::to_string(r.MemorizedItems) + CRLF;
    t += "Item burden=" + FormatFloat("0.####", itemBurden) + CRLF;
    t += "Topic burden=" + FormatFloat("0.####", topicBurden) + CRLF;
    t += "Total time=" + FormatRepetitionTime(r.TotalTime) + CRLF;
    t += "Repetitions=" + FormatFloat("###,###,###,##0", r.RepetitionCount) + CRLF;
    t += "Measured FI=" + FormatFloat("0.####", Real48ToDouble(r.MeasuredForgettingIndex)) + CRLF;
    t += "First day=" + DateOfDay(r.FirstDay) + CRLF;
    // FirstWorkloadDay 11 gives FirstDay + 10 as the last day. The int64_t keeps the sum from
    // wrapping in a narrower type.
    t += "Last day=" + DateOfDay(int64_t(r.FirstDay) + r.FirstWorkloadDay - 1) + CRLF;
    t += "Filespace=" + std::to_string(r.LastSlot) + CRLF;
    t += "Version=" + std::to_string(r.FormatVersion);
    if (s.OpenCollection) t += std::string(CRLF) + CRLF + CRLF + "CURRENTLY OPENED";
    // Checked once the text is complete: a contradiction is shown as a message and the summary is
    // still returned.
    if (itemBurden + topicBurden > r.TotalElements) ShowError("Burden is greater than Total!");
    if (r.MemorizedElements > r.TotalElements) ShowError("Memorized is greater than Total!");
  } catch (const std::exception& e) {
    ShowExceptionError("This file cannot be inspected" + std::string(CRLF) + path, e);
  }
  return s;
}

void InstallCollectionFileInspection() {
  static TCollectionFileInspection inspection;
  CollectionFilesSeam.Install(&inspection);
}

}  // namespace kv
