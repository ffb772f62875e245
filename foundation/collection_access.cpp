#include "foundation/collection_access.h"

namespace kv {

// Full access until a collection says otherwise (creating one sets it too).
TAccessMode CollectionAccess = amFullAccess;

}  // namespace kv
