#pragma once
// What the foundation needs to know of the open collection (the collection
// object lives higher up and installs itself here while a collection is open).
#include <cstdint>
#include <string>

#include "foundation/collection_access.h"
#include "foundation/seam.h"

namespace kv {

class TIniFile;

// The folders the open collection remembers per kind of import or export,
// in the order of TDatabase.LastFolders.
enum TLastFolder : uint8_t {
  lfText = 0, lfHTML, lfXML, lfOLE, lfImage, lfSound, lfVideo, lfScript, lfProgram,
  lfOKV, lfBackup, lfKV7AV, lfTransfer,
};

class ICollectionInfo {
 public:
  virtual ~ICollectionInfo() = default;
  virtual bool CollectionOpen() = 0;
  // The collection's base path: the .kno file's path without its extension;
  // the collection folder and its `reports` folder lie under it.
  virtual std::string CollectionPath() = 0;
  // The open collection's settings file; nullptr when none is open.
  virtual TIniFile* CollectionIni() { return nullptr; }
  // The folder last used for a kind; "" when none (or no collection).
  virtual std::string LastFolder(TLastFolder kind) { return {}; }
  virtual void SetLastFolder(TLastFolder kind, const std::string& folder) {}
};

// Without an installed collection object no collection is open.
extern TSeam<ICollectionInfo> CollectionInfoSeam;

}  // namespace kv
