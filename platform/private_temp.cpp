/*
 * Makes the folder under a lock on the first call and returns the same path afterwards; a static
 * object's destructor deletes it.
 */
#include "platform/private_temp.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/file_handle.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

struct TPrivateTemp {
  fs::path folder;
  ~TPrivateTemp() {
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
};

fs::path SystemTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp && *tmp ? tmp : "/tmp");
}

}  // namespace

const fs::path& PrivateTempFolder() {
  static TPrivateTemp temp;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (temp.folder.empty()) {
    std::string pattern = (SystemTempFolder() / "kelvandor-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so folder is set only after it succeeds;
    // after a failure the next call tries again.
    if (!::mkdtemp(pattern.data())) throw TFileError("create temporary folder", pattern, errno);
    temp.folder = pattern;
  }
  return temp.folder;
}

}  // namespace kv
