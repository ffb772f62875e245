/*
 * Puts together a file's identity from what statx tells of the open descriptor and from the
 * kernel's boot id. If one part cannot be had there is no identity at all, so an incomplete one is
 * never compared.
 */
#include "platform/file_cache_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace kv {

std::optional<TFileCacheIdentity> FileCacheIdentityOf(const TFileHandle& file) {
  if (!file.IsOpen()) return std::nullopt;
  struct statx st {};
  // The empty path with AT_EMPTY_PATH asks about the descriptor itself, whatever its name is now.
  if (::statx(file.Fd(), "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &st) != 0) return std::nullopt;
  // statx can succeed without filling every field asked for; the mask tells which ones it did.
  if ((st.stx_mask & (STATX_INO | STATX_MNT_ID)) != (STATX_INO | STATX_MNT_ID)) return std::nullopt;
  TFileCacheIdentity id;
  // Read once: it cannot change while the process runs.
  static const std::optional<std::string> boot = []() -> std::optional<std::string> {
    try {
      TFileHandle f = TFileHandle::Open("/proc/sys/kernel/random/boot_id", TOpenMode::Read);
      char text[sizeof id.Boot] = {};
      // Exactly 36 characters with no terminator; a shorter read counts as no boot id.
      if (f.ReadSomeAt(0, text, sizeof text) != sizeof text) return std::nullopt;
      return std::string(text, sizeof text);
    } catch (const TFileError&) {
      return std::nullopt;
    }
  }();
  if (!boot) return std::nullopt;
  std::memcpy(id.Boot, boot->data(), sizeof id.Boot);
  id.Mount = st.stx_mnt_id;
  id.Inode = st.stx_ino;
  return id;
}

}  // namespace kv
