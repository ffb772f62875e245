/*
 * Gives a file new content by writing a temporary file beside it and renaming that over the
 * target. The constructor makes the temporary file, the caller fills it through File(), and then
 * either Commit renames it or Abandon, also run by the destructor, removes it; done_ keeps the
 * second ending from following the first. Each rename here is preceded by PassFileChange, while
 * the old file is still in place. RewriteInPage takes the other way and overwrites the file
 * itself, and RemoveStrayReplacements finds leftovers by the name pattern the constructor uses.
 */
#include "platform/atomic_replace.h"
#include "platform/file_changes.h"
#include "platform/kill_points.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace kv {

namespace fs = std::filesystem;

namespace {
// A rename over a symbolic link would replace the link, not the file it names, so the path is
// resolved first. If that fails, the path is used as given.
fs::path FollowLink(const fs::path& target) {
  std::error_code ec;
  if (!fs::is_symlink(target, ec)) return target;
  fs::path resolved = fs::weakly_canonical(target, ec);
  return ec ? target : resolved;
}
}  // namespace

TAtomicReplace::TAtomicReplace(const fs::path& target) : target_(FollowLink(target)) {
  // Shared by all replacements of the process, so two of them on one target get different names.
  static std::atomic<unsigned> counter{0};
  // The target is what changes; a watcher that keeps it can clear the
  // temporary file away as a stray one (RemoveStrayReplacements).
  PassFileChange(target_, TFileChange::Gone);
  // The target's own folder, because a rename cannot cross file systems.
  const fs::path folder = target_.parent_path();
  for (int attempt = 0;; ++attempt) {
    temp_ = folder / ("." + target_.filename().string() + "." + std::to_string(::getpid()) + "." +
                      std::to_string(counter++) + ".tmp");
    try {
      file_ = TFileHandle::Open(temp_, TOpenMode::CreateExclusive);
      break;
    } catch (const TFileError& e) {
      // A name already taken is tried again with the next counter value, up to 101 names in all;
      // another error ends the loop at once.
      if (e.Error() != EEXIST || attempt == 100) throw TFileError("create a temporary file for", target_, e.Error());
    }
  }
  // With no target yet, stat fails and the new file keeps the permissions it was created with.
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0 && ::fchmod(file_.Fd(), st.st_mode & 07777) != 0) {
    // Saved first, since the calls in Abandon may change errno.
    const int err = errno;
    // The destructor does not run for a constructor that throws, so the temporary file is removed
    // here.
    Abandon();
    throw TFileError("keep the permissions of", target_, err);
  }
}

TAtomicReplace::~TAtomicReplace() {
  if (!done_) Abandon();
}

void TAtomicReplace::Commit(TReplaceSync sync) {
  try {
    // The content must be on the disk before the rename; otherwise a power cut could leave the
    // target's name on a file whose bytes never arrived.
    if (sync == TReplaceSync::Now) file_.Sync();
    file_.Close();
    PassFileChange(target_, TFileChange::Gone);
    PassKillPoint();
    if (::rename(temp_.c_str(), target_.c_str()) != 0) throw TFileError("replace", target_, errno);
  } catch (...) {
    Abandon();
    throw;
  }
  // The temporary name is gone after the rename, so the destructor has nothing left to remove.
  done_ = true;
  if (sync == TReplaceSync::Now) SyncFolder(target_.parent_path());
}

void TAtomicReplace::Abandon() {
  if (done_) return;
  done_ = true;
  file_ = TFileHandle();
  ::unlink(temp_.c_str());
}

void ReplaceFile(const fs::path& target, const void* data, size_t size, TReplaceSync sync) {
  TAtomicReplace replace(target);
  replace.File().Write(data, size);
  replace.Commit(sync);
}

bool RewriteInPage(const fs::path& file, const void* data, size_t size) {
  if (size > InPageBytes) return false;
  TFileHandle handle = TFileHandle::Open(file, TOpenMode::OpenOrCreate);
  const int64_t before = handle.Size();
  if (before > static_cast<int64_t>(InPageBytes)) return false;
  if (size > 0) handle.WriteAt(0, data, size);
  // Only a shrinking file needs the cut: 100 bytes written over 300 leave 200 old ones behind,
  // while 300 over 100 have already extended it.
  if (before > static_cast<int64_t>(size)) handle.Truncate(static_cast<int64_t>(size));
  handle.Close();
  return true;
}

int RemoveStrayReplacements(const fs::path& target) {
  // ".<name>.<process>.<counter>.tmp", as TAtomicReplace names them, and the
  // "<name>.tmp" of older versions.
  const std::string name = target.filename().string();
  const std::string prefix = "." + name + ".", older = name + ".tmp";
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(target.parent_path(), ec)) {
    const std::string file = entry.path().filename().string();
    // For "a.ini" the prefix is ".a.ini.", and the length test asks for at least one character
    // between it and ".tmp".
    const bool stray = file == older || (file.size() > prefix.size() + 4 && file.compare(0, prefix.size(), prefix) == 0 &&
                                         file.compare(file.size() - 4, 4, ".tmp") == 0);
    if (stray && entry.is_regular_file(ec) && fs::remove(entry.path(), ec)) ++removed;
  }
  return removed;
}

void RenameDurably(const fs::path& from, const fs::path& to) {
  // Syncs the content before its new name can reach the disk; a missing source throws here, before
  // a watcher is told of a change.
  TFileHandle::Open(from, TOpenMode::Read).Sync();
  // Both names are passed, as one loses its former file and the other its only name.
  PassFileChange(to, TFileChange::Gone);
  PassFileChange(from, TFileChange::Gone);
  PassKillPoint();
  if (::rename(from.c_str(), to.c_str()) != 0) throw TFileError("rename " + from.string() + " to", to, errno);
  SyncFolder(to.parent_path());
}

}  // namespace kv
