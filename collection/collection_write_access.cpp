#include "collection/collection_write_access.h"

#include <unistd.h>

#include "collection/refused_journals.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

bool Writable(const fs::path& path) { return ::access(path.c_str(), W_OK) == 0; }

// The folder and the files directly in it.
bool FolderWritable(const TOwnFolder& folder) {
  if (!Writable(folder.Path)) return false;
  for (const fs::directory_entry& entry : folder.Entries) {
    std::error_code ec;
    if (entry.is_regular_file(ec) && !Writable(entry.path())) return false;
  }
  return folder.ListedWhole;
}

}  // namespace

bool CollectionFilesWritable(const fs::path& kno, const fs::path& folder) {
  if (!Writable(kno)) return false;
  const fs::path own = ResolveCaseInsensitive(folder);
  // Each folder listed once for both questions; a missing folder is made by
  // the opening and asks nothing.
  const std::vector<TOwnFolder> listed = ListOwnFolders(own);
  for (const TOwnFolder& f : listed)
    if ((f.Name.empty() || f.Name == "info" || f.Name == "registry") && !FolderWritable(f)) return false;
  // A file of the collection linked to one outside would be written there;
  // the journals among them are set aside by the opening instead.
  for (const TLinkOut& link : CollectionLinksOut(own, listed))
    if (!link.Journal) return false;
  return true;
}

}  // namespace kv
