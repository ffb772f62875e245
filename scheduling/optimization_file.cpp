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
  const fs::path temp = fs::path(file).concat(".tmp");
  try {
    std::error_code ec;
    if (fs::file_size(file, ec) == sizeof(TOptimizationRecord) && !ec) {
      // Rewritten after every repetition: a file of the record's size is
      // overwritten in place, as the .kno record is; a temporary file and a
      // rename each time would cost more than the repetition itself.
      const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) throw std::runtime_error("Cannot open " + file.string());
      char raw[sizeof(TOptimizationRecord)];
      std::memcpy(raw, &record, sizeof raw);
      const bool written = ::pwrite(fd, raw, sizeof raw, 0) == static_cast<ssize_t>(sizeof raw);
      if (::close(fd) != 0 || !written) throw std::runtime_error("Cannot write " + file.string());
      return true;
    }
    fs::create_directories(file.parent_path());
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      char raw[sizeof(TOptimizationRecord)];
      std::memcpy(raw, &record, sizeof raw);
      out.write(raw, sizeof raw);
      out.close();
      if (!out) throw std::runtime_error("Cannot write " + temp.string());
    }
    fs::rename(temp, file);
    return true;
  } catch (const std::exception& e) {
    std::error_code ec;
    fs::remove(temp, ec);
    ShowExceptionError("Cannot write the optimization record\r\n" + file.string(), e);
    return false;
  }
}

}  // namespace kv
