#pragma once
// Write-protects a file even for the superuser (tests run as root, who
// ignores modes): the file system's immutable flag, cleared again at the end
// of the scope. Set() is false where the file system has no such flag.
// Not every file system that keeps the flag refuses a file already open
// for writing (tmpfs takes its writes and stores into its mappings):
// RefusesOpenWriters tells.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace kv::testing {

class TImmutableFile {
 public:
  explicit TImmutableFile(std::string path) : path_(std::move(path)) {}
  ~TImmutableFile() {
    if (set_) Flag(false);
  }
  TImmutableFile(const TImmutableFile&) = delete;
  TImmutableFile& operator=(const TImmutableFile&) = delete;

  // True when, in the folder, a file made immutable refuses a write through
  // a descriptor opened for writing before (a probe file of its own).
  static bool RefusesOpenWriters(const std::string& folder) {
    const std::string probe = folder + "/.immutable-probe";
    const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool refused = false;
    if (::write(fd, "p", 1) == 1) {
      TImmutableFile flag(probe);
      refused = geteuid() == 0 && flag.Set() && ::pwrite(fd, "q", 1, 0) < 0;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return refused;
  }

  bool Set() {
    ::chmod(path_.c_str(), 0444);
    set_ = geteuid() != 0 || Flag(true);
    return set_;
  }

 private:
  bool Flag(bool on) {
    int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    if (!on) ::chmod(path_.c_str(), 0644);
    return ok;
  }
  std::string path_;
  bool set_ = false;
};

}  // namespace kv::testing
