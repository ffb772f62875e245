#pragma once
// What a file browser shows of a collection file (.kno): its record summed up
// in lines, and the marks that colour the summary. The collection module
// reads the record (it knows its layout) and installs itself here.
#include <string>

#include "foundation/seam.h"

namespace kv {

struct TCollectionFileSummary {
  std::string Text;
  bool OpenCollection = false;  // the collection open now
  bool OldFormat = false;       // a record shorter than the current one
  bool Locked = false;          // the record could not be read
  bool MissingFolders = false;  // the collection's files are not all there
};

class ICollectionFiles {
 public:
  virtual ~ICollectionFiles() = default;
  // Reads the record of a .kno file without writing anything, and sums it up.
  virtual TCollectionFileSummary InspectCollectionFile(const std::string& path) = 0;
};

// Without the collection module the summary names only the file.
extern TSeam<ICollectionFiles> CollectionFilesSeam;

}  // namespace kv
