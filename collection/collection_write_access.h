#pragma once
// Whether a collection's own files can be written, asked once as it opens.
// The .kno file alone does not tell: a folder on a read-only medium, or a
// file with the immutable flag, refuses every write while the .kno file
// would take one. A collection is writable when its .kno file, its folder,
// the info and registry folders and every file directly in these three can
// be opened for writing, and none of its own files is a symbolic link that
// leads outside its folder (refused_journals.h); otherwise it opens
// read-only.
#include <filesystem>

namespace kv {

bool CollectionFilesWritable(const std::filesystem::path& kno, const std::filesystem::path& folder);

}  // namespace kv
