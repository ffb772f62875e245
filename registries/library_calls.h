#pragma once
// Calls into the procedures of library members of the program registry.
// The procedure receives the address of a record of eight 32-bit values
// (the element window's handles and geometry), so the call is the program
// window's business: the shell installs the implementation at start-up.
// Without it a call is reported as impossible.
#include <string>

#include "foundation/seam.h"

namespace kv {

class ILibraryCalls {
 public:
  virtual ~ILibraryCalls() = default;
  // Calls the procedure of the library; false when it could not be called
  // (reported).
  virtual bool CallLibraryProcedure(const std::string& library, const std::string& procedure);
};

extern TSeam<ILibraryCalls> LibraryCallsSeam;

}  // namespace kv
