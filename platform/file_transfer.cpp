/*
 * Copies file data between descriptors and syncs whole file systems. CopyFileRange tries the
 * kernel's copy first and falls back to one read and one TFileHandle::Write; either way it may
 * move fewer than n bytes, so a caller repeats it until it returns 0.
 */
#include "platform/file_transfer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/file_changes.h"
#include "platform/kill_points.h"

namespace kv {

size_t CopyFileRange(int sourceFd, TFileHandle& target, size_t n) {
  PassFileChange(target.Path(), TFileChange::Bytes);
  PassKillPoint();
  for (;;) {
    const ssize_t w = ::copy_file_range(sourceFd, nullptr, target.Fd(), nullptr, n, 0);
    if (w >= 0) {
      // Recorded after the copy, as only then is the number of bytes known.
      PassWrite(target.Path(), -1, static_cast<size_t>(w));
      return static_cast<size_t>(w);
    }
    if (errno == EINTR) continue;
    // These errors mean that the kernel cannot copy between this pair of files; others, such as a
    // full disk, are real failures and throw.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
      throw TFileError("write", target.Path(), errno);
    break;
  }
  // File systems that cannot copy between each other: a plain copy.
  std::vector<char> buffer(std::min<size_t>(n, size_t{1} << 20));
  // Loops only on EINTR. One call moves at most 1 MiB: with n at 5 MiB the caller gets 1 MiB or
  // less and asks again.
  for (;;) {
    const ssize_t r = ::read(sourceFd, buffer.data(), buffer.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) throw TFileError("read the source of", target.Path(), errno);
    if (r > 0) target.Write(buffer.data(), static_cast<size_t>(r));
    return static_cast<size_t>(r);
  }
}

void SyncFileSystemOf(const std::filesystem::path& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) throw TFileError("open", folder, errno);
  const int result = ::syncfs(dir);
  // Saved before close, which may overwrite it.
  const int err = errno;
  ::close(dir);
  if (result != 0) throw TFileError("sync the file system of", folder, err);
}

}  // namespace kv
