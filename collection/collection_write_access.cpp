#include "collection/collection_write_access.h"

#include <unistd.h>

#include "collection/refused_journals.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

bool Writable(const fs::path& path) { return ::access(path.c_str(), W_OK) == 0; }

// The folder and the files directly in it; a missing folder is made by the
// opening and asks nothing.
bool FolderWritable(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return true;
  if (!Writable(folder)) return false;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && !Writable(it->path())) return false;
  return !ec;
}

}  // namespace

bool CollectionFilesWritable(const fs::path& kno, const fs::path& folder) {
  if (!Writable(kno)) return false;
  const fs::path own = ResolveCaseInsensitive(folder);
  if (!FolderWritable(own) || !FolderWritable(ResolveCaseInsensitive(own / "info")) ||
      !FolderWritable(ResolveCaseInsensitive(own / "registry")))
    return false;
  // A file of the collection linked to one outside would be written there;
  // the journals among them are set aside by the opening instead.
  for (const TLinkOut& link : CollectionLinksOut(own))
    if (!link.Journal) return false;
  return true;
}

}  // namespace kv
