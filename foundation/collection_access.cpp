/*
 * Decides whether a write may go ahead, from its kind, the caller's readOnly flag, the global
 * CollectionAccess and WritesStopped. CheckWriteAccess leaves the decision to MayWrite and then
 * only picks the exception.
 */
#include "foundation/collection_access.h"

#include <stdexcept>

#include "foundation/stepwise_change.h"

namespace kv {

// Full access until a collection says otherwise (creating one sets it too).
TAccessMode CollectionAccess = amFullAccess;

bool MayWrite(TWriteKind kind, bool readOnly) {
  if (readOnly || WritesStopped()) return false;
  switch (kind) {
    case TWriteKind::Learning: return CollectionAccess != amReadOnly;
    case TWriteKind::Content: return CollectionAccess == amFullAccess;
  }
  return false;
}

void CheckWriteAccess(TWriteKind kind, bool readOnly) {
  if (MayWrite(kind, readOnly)) return;
  if (WritesStopped()) throw TWritesStoppedError();
  if (readOnly || CollectionAccess == amReadOnly) throw std::runtime_error("The collection is read-only");
  // What remains here is a Content write under amLearnOnly.
  throw std::runtime_error("The collection is open for learning only");
}

}  // namespace kv
