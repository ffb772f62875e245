#include "foundation/element_window_services.h"

namespace kv {
namespace {
TNoElementWindow noElementWindow;
}  // namespace

TSeam<IElementWindowServices> ElementWindowSeam(&noElementWindow);

}  // namespace kv
