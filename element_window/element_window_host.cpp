/*
 * Implements the two fallbacks that create elements directly in the collection, returning 0 when
 * none is open, and installs a stand-alone host by default.
 */
#include "element_window/element_window_host.h"

#include "collection/database.h"

namespace kv {

int32_t IElementWindowHost::AddChildElement(int32_t category, int32_t parent, uint8_t type) {
  if (Database == nullptr || !Database->CollectionOpen) return 0;
  return Database->AddNewElement(category, parent, static_cast<TElementType>(type), lmLastChild);
}

int32_t IElementWindowHost::AddSiblingElement(int32_t source, uint8_t type) {
  if (Database == nullptr || !Database->CollectionOpen) return 0;
  // The -1 gives no category of its own, so the new element takes the source's.
  return Database->AddNewElement(-1, source, static_cast<TElementType>(type), lmAfterLastSibling);
}

namespace {
IElementWindowHost standAlone;
}  // namespace

// Defined after standAlone, so the host is constructed before the seam points to it.
TSeam<IElementWindowHost> ElementWindowHostSeam(&standAlone);

}  // namespace kv
