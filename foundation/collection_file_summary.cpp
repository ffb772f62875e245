/*
 * Starts CollectionFilesSeam with an object that opens no file and answers "Name=" plus the path,
 * all marks false.
 */
#include "foundation/collection_file_summary.h"

namespace kv {

namespace {
class TNoCollectionFiles final : public ICollectionFiles {
 public:
  TCollectionFileSummary InspectCollectionFile(const std::string& path) override { return {"Name=" + path}; }
};
TNoCollectionFiles noCollectionFiles;
}  // namespace

TSeam<ICollectionFiles> CollectionFilesSeam(&noCollectionFiles);

}  // namespace kv
