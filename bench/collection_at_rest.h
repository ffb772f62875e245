#pragma once
// A copy of a collection made to rest as a person's collection rests between
// sessions: its pages out of the system's cache.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kv::bench {

// The copy's pages leave the system's cache, as those of a collection at
// rest have: what the opening reads comes into the cache as its reads bring
// it, not as the copy's large writes left it (a page cached in a large
// block of pages is written out whole when a byte of it changes).
inline void DropFromCache(const std::string& kno) {
  namespace fs = std::filesystem;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(kno).parent_path()))
    if (entry.is_regular_file()) {
      const int fd = ::open(entry.path().c_str(), O_RDONLY);
      if (fd < 0) continue;
      // Only clean pages leave: what the copy wrote goes out first.
      ::fdatasync(fd);
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
    }
}

}  // namespace kv::bench
