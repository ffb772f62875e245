#pragma once
// Runs component scripts one at a time: the click on a script component's
// button starts its script (or stops it while it runs), and the element
// window's script timer, the end of a playback and a grade continue it.
#include <string>

#include "element_window/script_language.h"

namespace kv {

// The element window's script timer.
class IScriptTimer {
 public:
  virtual ~IScriptTimer() = default;
  virtual void Schedule(int milliseconds) = 0;
  virtual void Cancel() = 0;
};

enum class TScriptRunResult : uint8_t {
  Started,  // the script runs (it may have ended within its first line)
  Stopped,  // the click stopped the component's running script
  Blocked,  // the collection blocks players
};

class TScriptRunner {
 public:
  TScriptRunner(TScriptHost& host, IScriptTimer& timer) : host_(host), timer_(timer), engine_(host) {}

  // The button of a script component with the text of its script.
  TScriptRunResult Click(int component, const std::string& text);
  // Stops whatever runs, stops the media and starts the text (component 0:
  // no button).
  TScriptRunResult Run(const std::string& text, int component);
  void StopAll();

  void TimerFired();
  void PlaybackEnded();
  void GradeGiven();

  bool Running() const { return engine_.Running(); }
  int RunningComponent() const { return engine_.Running() ? engine_.Component() : 0; }
  TScriptWait Waiting() const { return waiting_; }
  const TScriptEngine& Engine() const { return engine_; }

 private:
  TScriptHost& host_;
  IScriptTimer& timer_;
  TScriptEngine engine_;
  TScriptWait waiting_ = TScriptWait::Stopped;

  void Follow(TScriptStep step);
};

}  // namespace kv
