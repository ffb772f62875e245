#pragma once
// Bulk moves of file data for copies of whole files and folder trees.
//
// CopyFileRange appends up to n bytes of the source descriptor (read at its
// own offset) to the handle at its offset, inside the kernel where the two
// file systems allow it (copy_file_range), else through a buffer; it
// returns the bytes copied, 0 at the end of the source, and throws
// TFileError. The copy passes the same kill point and write record as
// TFileHandle::Write, so crash tests see it as a write.
//
// SyncFileSystemOf makes every write so far to the file system that holds
// the folder reach the medium (one syncfs): a tree of files renamed into
// place without a sync each (TReplaceSync::WithCollectionSync) is made
// durable by one call at its end. Throws TFileError.
#include <cstddef>
#include <filesystem>

#include "platform/file_handle.h"

namespace kv {

size_t CopyFileRange(int sourceFd, TFileHandle& target, size_t n);
void SyncFileSystemOf(const std::filesystem::path& folder);

}  // namespace kv
