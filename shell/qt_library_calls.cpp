#include "shell/qt_library_calls.h"

#include <stdexcept>

#include "foundation/errors.h"
#include "platform/paths.h"

namespace kv {

bool TQtLibraryCalls::CallLibraryProcedure(const std::string& library, const std::string& procedure) {
  try {
    // The previous library is freed when the next one is loaded.
    loaded_.reset();
    auto lib = std::make_unique<QLibrary>(QString::fromStdString(FindExistingPath(library).string()));
    if (!lib->load()) throw std::runtime_error(lib->errorString().toStdString());
    using TProcedure = void (*)(int32_t*);
    auto call = reinterpret_cast<TProcedure>(lib->resolve(procedure.c_str()));
    if (call == nullptr) throw std::runtime_error("No procedure " + procedure);
    // The element window's handles and geometry have no meaning to a
    // library on this system: the record goes with zeros.
    int32_t values[8] = {};
    loaded_ = std::move(lib);
    call(values);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot run procedure " + procedure + " of " + library, e);
    return false;
  }
}

}  // namespace kv
