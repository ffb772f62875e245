/*
 * Starts CollectionInfoSeam with an object that reports no open collection and an empty path.
 */
#include "foundation/collection_info.h"

namespace kv {
namespace {
class TNoCollection final : public ICollectionInfo {
 public:
  bool CollectionOpen() override { return false; }
  std::string CollectionPath() override { return {}; }
};
TNoCollection noCollection;
}  // namespace

TSeam<ICollectionInfo> CollectionInfoSeam(&noCollection);

}  // namespace kv
