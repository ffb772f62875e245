#pragma once
// Procedures of library members run in the program's process: the library
// is loaded, the procedure called with the record of eight values, and the
// library kept loaded until the next one is.
#include <QLibrary>
#include <memory>

#include "registries/library_calls.h"

namespace kv {

class TQtLibraryCalls final : public ILibraryCalls {
 public:
  bool CallLibraryProcedure(const std::string& library, const std::string& procedure) override;

 private:
  std::unique_ptr<QLibrary> loaded_;
};

}  // namespace kv
