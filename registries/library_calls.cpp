/*
 * Provides the fallback behind LibraryCallsSeam: until another implementation is installed, a call
 * runs nothing, shows an error naming the procedure and the library, and returns false.
 */
#include "registries/library_calls.h"

#include "foundation/errors.h"
#include "platform/paths.h"

namespace kv {

bool LibraryProceduresAllowed = false;

std::filesystem::path ProcedureLibraryFolder() { return ProgramFolder() / "plugins"; }

bool ILibraryCalls::CallLibraryProcedure(const std::string& library, const std::string& procedure) {
  ShowError("Cannot run procedure " + procedure + " of " + library + ": no program window is open");
  return false;
}

namespace {
ILibraryCalls noLibraryCalls;
}  // namespace

TSeam<ILibraryCalls> LibraryCallsSeam(&noLibraryCalls);

}  // namespace kv
