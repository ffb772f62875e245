#pragma once
// The one atomic replace for every whole-file rewrite (settings files, queue
// files, registry indexes, rebuilt history and retention files, exports):
// the new content goes to a temporary file beside the target, the temporary
// file is synced, renamed over the target and the folder synced. After a
// crash the target holds either its old or its new content, never a mix, and
// at most a stray hidden temporary file is left beside it.
//
// Not every write is a whole-file rewrite: the collection record (.Kno) is
// rewritten in place by one positioned write, the optimization record
// (info\kv8opt.dat) by one positioned write for each run of the cells a
// repetition changed, for speed, and the record files of a collection
// change record by record (platform/record_file.h).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/file_handle.h"

namespace kv {

// When a replacement reaches the disk. Now: the temporary file and the
// folder are synced at the commit. WithCollectionSync: only renamed; the
// open collection's periodic sync (collection/collection_sync.h) syncs the
// file and its folder within seconds. For files rewritten on every step
// whose loss on a power cut costs nothing of the learning (the visit
// history): a process crash still leaves the old or the new content.
enum class TReplaceSync : uint8_t { Now, WithCollectionSync };

class TAtomicReplace {
 public:
  // Starts replacing target; a symbolic link is followed, so that the file it
  // names is replaced. The temporary file takes the target's permissions when
  // the target exists. Throws TFileError.
  explicit TAtomicReplace(const std::filesystem::path& target);
  // Abandons the replacement unless it was committed.
  ~TAtomicReplace();
  TAtomicReplace(const TAtomicReplace&) = delete;
  TAtomicReplace& operator=(const TAtomicReplace&) = delete;

  // The temporary file, open for writing. Callers may also write the
  // temporary file through handles of their own, closed before Commit.
  TFileHandle& File() { return file_; }
  const std::filesystem::path& TempPath() const { return temp_; }
  const std::filesystem::path& Target() const { return target_; }

  // Syncs and closes the temporary file, renames it over the target and
  // syncs the folder. Throws TFileError; the target is then untouched and
  // the temporary file removed.
  void Commit(TReplaceSync sync = TReplaceSync::Now);
  // Removes the temporary file; the target is untouched.
  void Abandon();

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  TFileHandle file_;
  bool done_ = false;
};

// Replaces the file's content with the bytes, atomically (see above).
void ReplaceFile(const std::filesystem::path& target, const void* data, size_t size,
                 TReplaceSync sync = TReplaceSync::Now);
inline void ReplaceFile(const std::filesystem::path& target, std::string_view bytes) {
  ReplaceFile(target, bytes.data(), bytes.size());
}

// The largest file RewriteInPage takes: one page of the system's cache.
inline constexpr size_t InPageBytes = 4096;
// A small file rewritten whole where it is, for a file rewritten at every
// step (the visit history), where a replacement cost a new file, a rename
// and a sync of its folder: the content by one positioned write into the
// file's first page, then the file cut to its new size. The kernel copies
// a page whole within one write, so a kill leaves the old content or the
// new one; a kill before the cut leaves the new content followed by what
// the old one held beyond it (the caller's reader must take that: the visit
// history drops repeats). A power cut before the collection's sync may
// leave the old page. False, nothing written, when the content or the file
// is larger than InPageBytes: the caller replaces such a file. Throws
// TFileError.
bool RewriteInPage(const std::filesystem::path& file, const void* data, size_t size);

// Removes the temporary files that replacements of target cut short by a
// crash left beside it; the number removed.
int RemoveStrayReplacements(const std::filesystem::path& target);

// The last step of a replacement built elsewhere: syncs the file at from,
// renames it to to and syncs the folder. Throws TFileError.
void RenameDurably(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kv
