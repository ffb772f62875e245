#include "scheduling/optimization_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "foundation/errors.h"
#include "platform/atomic_replace.h"

namespace kv {

namespace fs = std::filesystem;

bool ReadOptimizationFile(const fs::path& file, TOptimizationRecord& record, bool readOnlyCollection) {
  try {
    if (!fs::exists(file)) {
      ShowError("Cannot find optimization file\r\n" + file.string());
    } else {
      std::ifstream in(file, std::ios::binary);
      if (!in) throw std::runtime_error("Cannot open " + file.string());
      std::vector<char> raw(sizeof(TOptimizationRecord));
      in.read(raw.data(), static_cast<std::streamsize>(raw.size()));
      const auto got = in.gcount();
      if (got == static_cast<std::streamsize>(raw.size())) {
        std::memcpy(&record, raw.data(), raw.size());
        if (in.peek() != std::char_traits<char>::eof())
          ShowError("Wrong size of the optimization record\r\nExpected=" + std::to_string(raw.size()) +
                    "\r\nFound=" + std::to_string(fs::file_size(file)));
        return true;
      }
      // A damaged file is left for repair; start values serve until the next commit.
      ShowError("Wrong size of the optimization record\r\nExpected=" + std::to_string(raw.size()) +
                "\r\nFound=" + std::to_string(got));
      CreateOptimizationRecord(record);
      return false;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read the optimization record", e);
    // An unreadable file is not replaced: the learned data may still be there.
    CreateOptimizationRecord(record);
    return false;
  }
  CreateOptimizationRecord(record);
  WriteOptimizationFile(file, record, readOnlyCollection);
  return false;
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
