#pragma once
// The seam between script components and the script language: a script
// button starts, stops and edits its script through it. The language's
// engine installs the real runner; without it a script cannot run and the
// user is told so.
#include <cstdint>

#include "foundation/seam.h"

namespace kv {

class TElWind;

class IScriptRunner {
 public:
  virtual ~IScriptRunner() = default;
  // Loads the lines of the script member and runs them in the window;
  // component is the script's button (0 for a script started without one).
  // False when the script could not be started (reported).
  virtual bool StartScript(TElWind& w, int component, int32_t member);
  // True while the script of the button runs.
  virtual bool ScriptRunning(TElWind& w, int component);
  virtual void StopScript(TElWind& w, int component);
  // The script editor on the member, modal; it may save the script into
  // another member. False when no editor could be shown (reported).
  virtual bool EditScript(TElWind& w, int component, int32_t& member);
};

extern TSeam<IScriptRunner> ScriptRunnerSeam;

}  // namespace kv
