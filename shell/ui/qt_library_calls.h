#pragma once
// Procedures of library members run in the program's process: when the user
// switched them on and agrees to the library of the plug-in folder the
// member names, the library is loaded, the procedure called with the address
// of the record of the element window's geometry, and the library kept
// loaded until the next one is.
#include <QLibrary>
#include <memory>

#include "registries/library_calls.h"

namespace kv {

// The record handed to the procedures, filled before each call.
extern TLibraryRecord LibraryRecord;
void FillLibraryRecord();

class TQtLibraryCalls final : public ILibraryCalls {
 public:
  bool CallLibraryProcedure(const std::string& library, const std::string& procedure) override;

 private:
  std::unique_ptr<QLibrary> loaded_;
};

}  // namespace kv
