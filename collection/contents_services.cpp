#include "collection/contents_services.h"

namespace kv {

TSubsetLearnRec SubsetLearning;

namespace {
TNoContents noContents;
}  // namespace

TSeam<IContentsServices> ContentsSeam(&noContents);

}  // namespace kv
