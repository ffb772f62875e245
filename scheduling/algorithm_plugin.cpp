/*
 * Holds at most one loaded library and calls its exports, looking each one up by name at the
 * moment of the call. Load must succeed before the other calls reach the library; without one they
 * report that none is loaded or hand back a default. An export that is absent is skipped, except
 * REPETITION, without which Install refuses the library and unloads it. Exceptions thrown by an
 * export become messages in Guarded, so callers see only a return value. Load and Unload also
 * clear the two flags that let Repetition report each kind of failure once.
 */
#include "scheduling/algorithm_plugin.h"

#include <QLibrary>
#include <QString>
#include <stdexcept>

#include "foundation/errors.h"
#include "scheduling/plugin_interface.h"

namespace kv {

TAlgorithmPlugIn AlgorithmPlugIn;

namespace {
// Calls into the library: a failure is reported with its cause and the
// program goes on.
template <class F>
void Guarded(const char* what, F call) {
  try {
    call();
  } catch (const std::exception& e) {
    ShowExceptionError(what, e);
  } catch (...) {
    ShowError(what);
  }
}

// Not a fault: no plug-in was installed, and the user is told where to do it.
void ReportNotLoaded() {
  ShowInformation("Plug-In Library not loaded\r\nInstall a plug-in in Options (Ctrl+Alt+O), on the Kelvandor page");
}
}  // namespace

TAlgorithmPlugIn::TAlgorithmPlugIn() = default;
// Defined here, where QLibrary is a complete type, because the unique_ptr member must be able to
// delete it and the header only declares the class.
TAlgorithmPlugIn::~TAlgorithmPlugIn() = default;

bool TAlgorithmPlugIn::Loaded() const { return library_ && library_->isLoaded(); }

std::string TAlgorithmPlugIn::FileName() const { return Loaded() ? library_->fileName().toStdString() : ""; }

void* TAlgorithmPlugIn::Resolve(const char* name) {
  return Loaded() ? reinterpret_cast<void*>(library_->resolve(name)) : nullptr;
}

bool TAlgorithmPlugIn::Require() {
  if (Loaded()) return true;
  ReportNotLoaded();
  return false;
}

bool TAlgorithmPlugIn::Load(const std::string& path, const std::string& folder, bool initialize) {
  if (Loaded()) {
    ShowError("Plug-In Library already loaded");
    return false;
  }
  // Cleared after the check above: a refused second Load keeps the flags of the running library,
  // while an attempt that fails to load still lets the messages appear again.
  notLoadedReported_ = badIntervalReported_ = false;
  // Kept local until it has loaded, so a failed attempt leaves library_ null and a later Load is
  // not refused.
  auto library = std::make_unique<QLibrary>(QString::fromStdString(path));
  if (!library->load()) {
    ShowError("Error loading " + path + "\r\n" + library->errorString().toStdString());
    return false;
  }
  library_ = std::move(library);
  // An exception from INITIALIZE is only reported: the library stays loaded and Load still returns
  // true.
  if (initialize) {
    Guarded("Cannot initialize plug-in DLL", [&] {
      if (auto f = reinterpret_cast<TPlugInInitialize>(Resolve("INITIALIZE"))) f(folder.c_str());
    });
  }
  return true;
}

void TAlgorithmPlugIn::Unload() {
  // Cleared before the return below, so the flags start afresh even when no library was loaded.
  notLoadedReported_ = badIntervalReported_ = false;
  if (!Loaded()) return;
  Guarded("Error freeing plug-in library", [&] {
    if (auto f = reinterpret_cast<TPlugInFinalize>(Resolve("FINALIZE"))) f();
    // unload() signals failure by its return value; throwing hands the reason to Guarded, which
    // reports it.
    if (!library_->unload()) throw std::runtime_error(library_->errorString().toStdString());
  });
  // Whatever failed above, Loaded() is false from here on and another Load is accepted.
  library_.reset();
}

void TAlgorithmPlugIn::ResetAlgorithm() {
  if (!Require()) return;
  Guarded("Cannot execute plug-in ResetAlgorithm", [&] {
    if (auto f = reinterpret_cast<TPlugInResetAlgorithm>(Resolve("RESETALGORITHM"))) f();
  });
}

bool TAlgorithmPlugIn::Install(const std::string& path) {
  if (!Require()) return false;
  bool valid = false;
  Guarded("Cannot execute plug-in Install", [&] {
    if (!Resolve("REPETITION")) {
      ShowError("This is not a correct Kelvandor plug-in DLL");
      Unload();
      return;
    }
    // Set before INSTALL runs: an export that is absent or throws does not make the library
    // invalid.
    valid = true;
    if (auto f = reinterpret_cast<TPlugInInstall>(Resolve("INSTALL"))) f(path.c_str());
  });
  return valid;
}

std::string TAlgorithmPlugIn::Description() {
  std::string text = "Unnamed user plug-in";
  if (!Require()) return text;
  Guarded("Cannot execute plug-in Description", [&] {
    if (auto f = reinterpret_cast<TPlugInDescription>(Resolve("DESCRIPTION"))) {
      const char* given = nullptr;
      f(&given);
      // Copied at once, as the pointer comes from the library; if it stays null the default text
      // stands.
      if (given) text = given;
    }
  });
  return text;
}

void TAlgorithmPlugIn::ShowStatistics() {
  if (!Require()) return;
  Guarded("Cannot execute plug-in Statistics", [&] {
    if (auto f = reinterpret_cast<TPlugInStatistics>(Resolve("STATISTICS"))) {
      f();
    } else {
      ShowInformation("No plug-in statistics provided");
    }
  });
}

bool TAlgorithmPlugIn::Repetition(int32_t element, uint8_t grade, int32_t& newInterval, bool commit,
                                  int32_t longest) {
  if (!Loaded()) {
    // Said once: the built-in results stand for every item graded meanwhile.
    if (!notLoadedReported_) ReportNotLoaded();
    notLoadedReported_ = true;
    return false;
  }
  // The library works on a copy: whatever it leaves is checked before the
  // item's repetition takes it, as a bad interval would make the commit
  // fail for this and every later grade of the item.
  int32_t interval = newInterval;
  // Set only after the export returns, so a missing or throwing REPETITION gives false and leaves
  // newInterval as it was, even if the library had already changed its copy.
  bool called = false;
  Guarded("Cannot execute plug-in Repetition", [&] {
    if (auto f = reinterpret_cast<TPlugInRepetition>(Resolve("REPETITION"))) {
      f(commit ? PlugInCommit : 0, &interval, grade, element);
      called = true;
    }
  });
  if (!called) return false;
  // Both limits are allowed: with longest 100, intervals 1 and 100 are taken, 0 and 101 refused.
  if (interval < 1 || interval > longest) {
    if (!badIntervalReported_)
      ShowError("Cannot execute plug-in Repetition\r\nThe plug-in gave the interval " + std::to_string(interval));
    badIntervalReported_ = true;
    return false;
  }
  newInterval = interval;
  return true;
}

}  // namespace kv
