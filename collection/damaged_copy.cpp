/*
 * Walks numbered names beside a file until one already holds the same bytes, which is returned
 * untouched, or is free and gets filled. The byte comparison decides between reuse and the next
 * number, so meeting the same damage again adds no second copy.
 */
#include "collection/damaged_copy.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_handle.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

bool SameFileBytes(const TFileHandle& a, const TFileHandle& b) {
  if (a.Size() != b.Size()) return false;
  std::vector<char> x(1 << 16), y(1 << 16);
  for (int64_t at = 0;;) {
    const size_t got = a.ReadSomeAt(at, x.data(), x.size());
    if (got == 0) return true;
    // A short read of b counts as a difference, which costs at most one more copy.
    if (b.ReadSomeAt(at, y.data(), got) != got || std::memcmp(x.data(), y.data(), got) != 0) return false;
    at += static_cast<int64_t>(got);
  }
}

}  // namespace

fs::path KeepDamagedCopy(const fs::path& from) {
  const TFileHandle source = TFileHandle::Open(from, TOpenMode::Read);
  for (int n = 1; n <= 999; ++n) {
    const fs::path copy = from.parent_path() / (from.stem().string() + "-damaged" +
                                                (n > 1 ? "-" + std::to_string(n) : std::string()) +
                                                from.extension().string());
    // Tests the name itself, so even a link whose target is gone is passed over.
    if (fs::is_symlink(copy)) continue;
    // Size 0 counts as taken too: an empty file is compared, not overwritten.
    if (FileSizeOf(std::filesystem::path(copy)) >= 0) {
      if (SameFileBytes(source, TFileHandle::Open(copy, TOpenMode::Read))) return copy;
      continue;
    }
    TFileHandle target = TFileHandle::Open(copy, TOpenMode::CreateExclusive);
    try {
      std::vector<char> buffer(1 << 20);
      for (int64_t at = 0;;) {
        const size_t got = source.ReadSomeAt(at, buffer.data(), buffer.size());
        if (got == 0) break;
        target.Write(buffer.data(), got);
        at += static_cast<int64_t>(got);
      }
      target.Sync();
      target.Close();
    } catch (const std::exception&) {
      target = TFileHandle();
      // The error code keeps a failed removal from replacing the exception rethrown below.
      std::error_code ec;
      fs::remove(copy, ec);  // a part of a copy is none
      throw;
    }
    // Syncing the file covers its bytes; its new name lasts through a crash once the folder is
    // synced.
    SyncFolder(copy.parent_path());
    return copy;
  }
  throw std::runtime_error("No free name for a copy beside " + from.string());
}

}  // namespace kv
