#pragma once
// A folder on a small medium of its own that fills up: a size-limited tmpfs,
// or an ext4 file system in an image file mounted through a loop device
// (ext4 is where files are mapped into memory, and a full ext4 is where a
// change in a mapping could meet no room). It needs the right to mount (the
// superuser, where the sandbox allows it) and, for ext4, mkfs.ext4 and a
// loop device; Mounted() is false where that is refused. At the end of the
// scope the medium goes with what was written on it.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/temp_folder.h"

namespace kv::testing {

// A tmpfs of that many megabytes mounted over the folder; false where
// mounting is refused.
inline bool MountTmpfs(const std::filesystem::path& folder, int megabytes) {
  return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + std::to_string(megabytes) + "m").c_str()) == 0;
}
// Takes a medium mounted over the folder away, at once or, while something
// holds it, as soon as nothing does.
inline void UnmountMedium(const std::filesystem::path& folder) {
  if (::umount2(folder.c_str(), 0) != 0) ::umount2(folder.c_str(), MNT_DETACH);
}

enum class TMediumKind { Tmpfs, Ext4 };

class TSmallMedium {
 public:
  TSmallMedium(TMediumKind kind, int megabytes) : folder_(base_.Path() / "medium") {
    namespace fs = std::filesystem;
    fs::create_directory(folder_);
    const std::string size = std::to_string(megabytes) + "m";
    switch (kind) {
      case TMediumKind::Tmpfs:
        mounted_ = MountTmpfs(folder_, megabytes);
        break;
      case TMediumKind::Ext4: {
        // No blocks kept for the superuser: the tests run as root, and the
        // medium is to be full for them too.
        const std::string image = (base_.Path() / "medium.img").string();
        mounted_ = std::system(("truncate -s " + size + " '" + image + "' && mkfs.ext4 -q -F -m 0 '" + image +
                                "' >/dev/null 2>&1 && mount -o loop '" + image + "' '" + folder_.string() +
                                "' >/dev/null 2>&1")
                                   .c_str()) == 0;
        break;
      }
    }
  }
  ~TSmallMedium() {
    if (mounted_) UnmountMedium(folder_);
  }
  TSmallMedium(const TSmallMedium&) = delete;
  TSmallMedium& operator=(const TSmallMedium&) = delete;

  bool Mounted() const { return mounted_; }
  const std::filesystem::path& Path() const { return folder_; }

  // Fills what is left of the medium with a file of its own: written until
  // the medium refuses, in smaller pieces at the end.
  void Fill() const {
    const int fd = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    const std::vector<char> block(64 * 1024, 'f');
    for (size_t piece : {65536, 4096, 512, 64, 8, 1})
      while (::write(fd, block.data(), piece) > 0) {
      }
    ::fsync(fd);
    ::close(fd);
  }

 private:
  TTempFolder base_;
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace kv::testing
