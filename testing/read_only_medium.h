#pragma once
// A folder on a medium of its own that is read-only, as a CD or a
// write-protected stick is: a small tmpfs mounted over the folder, the
// folder's content copied onto it, then remounted read-only. Writes there
// fail with EROFS whoever asks, the superuser too (who ignores modes). It
// needs the right to mount (the superuser, where the sandbox allows it);
// Mounted() is false where that is refused, and the folder stays as it was.
// At the end of the scope the medium goes and the folder is as before.
#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "testing/small_medium.h"

namespace kv::testing {

class TReadOnlyMedium {
 public:
  explicit TReadOnlyMedium(std::filesystem::path folder)
      : folder_(std::move(folder)), aside_(folder_.string() + ".on-disk") {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::rename(folder_, aside_, ec);
    if (ec) return;
    fs::create_directory(folder_, ec);
    mounted_ = !ec && MountTmpfs(folder_, 64);
    if (mounted_) fs::copy(aside_, folder_, fs::copy_options::recursive, ec);
    if (!mounted_ || ec || ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      Restore();
      return;
    }
    readOnly_ = true;
  }
  ~TReadOnlyMedium() { Restore(); }
  TReadOnlyMedium(const TReadOnlyMedium&) = delete;
  TReadOnlyMedium& operator=(const TReadOnlyMedium&) = delete;

  bool Mounted() const { return readOnly_; }

 private:
  void Restore() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(aside_, ec)) return;
    if (mounted_) UnmountMedium(folder_);
    mounted_ = readOnly_ = false;
    fs::remove(folder_, ec);  // the empty mount point
    fs::rename(aside_, folder_, ec);
  }
  std::filesystem::path folder_, aside_;
  bool mounted_ = false, readOnly_ = false;
};

}  // namespace kv::testing
