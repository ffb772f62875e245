#pragma once
// The folder an import or export dialog starts in: the one the collection
// remembers for that kind, else the collection's own folder.
#include <filesystem>
#include <string>

#include "collection/database.h"
#include "foundation/collection_info.h"

namespace kv {

inline std::string ExchangeFolder(const TDatabase& db, TLastFolder kind) {
  const std::string& stored = db.Settings.LastFolders[kind];
  return stored.empty() ? std::filesystem::path(db.CollectionPath).parent_path().string() : stored;
}

// The folder of the file chosen becomes the one remembered.
inline void RememberExchangeFolder(TDatabase& db, TLastFolder kind, const std::string& file) {
  db.Settings.LastFolders[kind] = std::filesystem::path(file).parent_path().string();
}

}  // namespace kv
