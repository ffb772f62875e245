#include "shell/ui/qt_library_calls.h"

#include <filesystem>
#include <stdexcept>

#include "element_window/ui/el_wind_form.h"
#include "foundation/cursor.h"
#include "foundation/errors.h"
#include "foundation/ui/program_windows.h"
#include "scheduling/plugin_installation.h"

namespace kv {

namespace {

// Window handles are 32-bit values to the procedure.
int32_t Handle(const QWidget* widget) { return widget ? static_cast<int32_t>(widget->effectiveWinId()) : 0; }

}  // namespace

// The record is one program-wide variable: it stays valid after the call.
TLibraryRecord LibraryRecord{};

void FillLibraryRecord() {
  LibraryRecord = {};
  LibraryRecord.MainWindow = Handle(KV8Main);
  auto* window = dynamic_cast<TElWindForm*>(ElWind.data());
  if (!window) return;
  LibraryRecord.ElementNo = window->Engine().ElementNo;
  LibraryRecord.ElementWindow = Handle(window);
  // The scroll box is the viewport the component area scrolls in.
  const QWidget* box = window->ComponentArea() ? window->ComponentArea()->parentWidget() : nullptr;
  if (!box) return;
  LibraryRecord.ScrollBox = Handle(box);
  const QPoint origin = box->mapToGlobal(QPoint(0, 0));
  LibraryRecord.ScrollBoxX = origin.x();
  LibraryRecord.ScrollBoxY = origin.y();
  LibraryRecord.ScrollBoxWidth = box->width();
  LibraryRecord.ScrollBoxHeight = box->height();
}

bool TQtLibraryCalls::CallLibraryProcedure(const std::string& library, const std::string& procedure) {
  try {
    if (!LibraryProceduresAllowed)
      throw std::runtime_error("Library procedures are switched off (Options, Access: \"Allow library procedures of "
                               "programs\")");
    // Only a library of the program's own plug-in folder is loaded: the
    // collection names it, it does not bring it.
    const std::string name = PlugInLibraryName(library);
    if (name.empty()) throw std::runtime_error("Not a library name: " + library);
    const std::filesystem::path file = ProcedureLibraryFolder() / (name + ".so");
    if (!std::filesystem::is_regular_file(file))
      throw std::runtime_error("No library " + file.string() + " in the plug-in folder");
    if (AskYesNoCancelDefaultNo("Load the library " + file.string() + " and call its procedure " + procedure +
                                "?\r\nThe library runs with all the rights of this program.") != mrYes)
      return false;
    TWaitCursor wait;
    FillLibraryRecord();
    // The previous library is freed when the next one is loaded.
    loaded_.reset();
    auto lib = std::make_unique<QLibrary>(QString::fromStdString(file.string()));
    if (!lib->load()) throw std::runtime_error(lib->errorString().toStdString());
    using TProcedure = void (*)(TLibraryRecord*);
    auto call = reinterpret_cast<TProcedure>(lib->resolve(procedure.c_str()));
    if (call == nullptr) throw std::runtime_error("No procedure " + procedure);
    loaded_ = std::move(lib);
    call(&LibraryRecord);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot execute a DLL procedure " + procedure + " of " + library, e);
    return false;
  }
}

}  // namespace kv
