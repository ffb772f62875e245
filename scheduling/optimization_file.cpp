#include "scheduling/optimization_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "foundation/errors.h"
#include "platform/atomic_replace.h"
#include "platform/file_handle.h"

namespace kv {

namespace fs = std::filesystem;

TOptimizationFileRead ReadOptimizationFile(const fs::path& file, TOptimizationRecord& record, bool readOnlyCollection) {
  try {
    if (FileSizeOf(std::filesystem::path(file)) < 0) {
      ShowError("Cannot find optimization file\r\n" + file.string());
      CreateOptimizationRecord(record);
      WriteOptimizationFile(file, record, readOnlyCollection);
      return {TOptimizationFileState::Missing, -1};
    }
    const TFileHandle f = TFileHandle::Open(file, TOpenMode::Read);
    const int64_t size = f.Size();
    std::vector<char> raw(sizeof(TOptimizationRecord));
    const size_t got = f.ReadSomeAt(0, raw.data(), raw.size());
    if (size == static_cast<int64_t>(sizeof record) && got == raw.size()) {
      std::memcpy(&record, raw.data(), raw.size());
      return {TOptimizationFileState::Whole, size};
    }
    // Another size is damage: what is there is still what was learned, so
    // it is kept, and only the rest takes start values.
    CreateOptimizationRecord(record);
    std::memcpy(&record, raw.data(), got);
    return {TOptimizationFileState::WrongSize, size};
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read the optimization record", e);
    CreateOptimizationRecord(record);
    return {TOptimizationFileState::Unreadable, -1};
  }
}

bool WriteOptimizationFile(const fs::path& file, const TOptimizationRecord& record, bool readOnlyCollection) {
  if (readOnlyCollection) return true;
  try {
    std::error_code ec;
    if (fs::file_size(file, ec) == sizeof(TOptimizationRecord) && !ec) {
      // Rewritten after every repetition: a file of the record's size is
      // overwritten in place, as the .kno record is; a temporary file and a
      // rename each time would cost more than the repetition itself.
      TFileHandle f = TFileHandle::Open(file, TOpenMode::ReadWrite);
      f.WriteAt(0, &record, sizeof record);
      f.Close();
      return true;
    }
    // A new file, or one of another size, is replaced whole.
    fs::create_directories(file.parent_path());
    ReplaceFile(file, &record, sizeof record);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write the optimization record\r\n" + file.string(), e);
    return false;
  }
}

}  // namespace kv
