#include "registries/library_calls.h"

#include "foundation/errors.h"

namespace kv {

bool ILibraryCalls::CallLibraryProcedure(const std::string& library, const std::string& procedure) {
  ShowError("Cannot run procedure " + procedure + " of " + library + ": no program window is open");
  return false;
}

namespace {
ILibraryCalls noLibraryCalls;
}  // namespace

TSeam<ILibraryCalls> LibraryCallsSeam(&noLibraryCalls);

}  // namespace kv
