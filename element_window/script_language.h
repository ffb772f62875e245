#pragma once
// The interpreter of component scripts: one command a line, executed one
// line a step. The caller drives the steps (the element window's script
// timer) and learns from each what the next step waits for.
#include <cstdint>
#include <string>
#include <vector>

#include "element_window/script_host.h"

namespace kv {

// What a step leaves the script waiting for.
enum class TScriptWait : uint8_t {
  NextStep,  // the next line about 1 ms later
  Timer,     // the next line after Milliseconds (WAIT)
  Playback,  // the end of the playback it started (PLAY)
  Grade,     // the next grade's feedback (WAITGRADE)
  Forever,   // nothing continues it (UPLAY) until it is stopped
  Stopped,   // the script is not running any more
};

struct TScriptStep {
  TScriptWait Wait = TScriptWait::Stopped;
  int Milliseconds = 0;
};

// The text split into lines (CR LF, LF or CR ends a line).
std::vector<std::string> SplitScriptText(const std::string& text);

class TScriptEngine {
 public:
  explicit TScriptEngine(TScriptHost& host) : host_(host) {}

  // The lines of the next run, started at line 1, bound to the button of
  // component (0: none).
  void Load(std::vector<std::string> lines, int component);
  // Sets the script running and executes its first line.
  TScriptStep Start();
  // Executes the next line; a script past its end, or one whose players are
  // blocked, stops.
  TScriptStep Step();
  // Stops the script and puts its button back to idle.
  void Stop();

  bool Running() const { return running_; }
  int LineNo() const { return lineNo_; }
  int Component() const { return component_; }
  bool PlayPending() const { return playPending_; }
  void ClearPlayPending() { playPending_ = false; }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  TScriptHost& host_;
  std::vector<std::string> lines_;
  int lineNo_ = 1;
  int component_ = 0;
  bool running_ = false;
  bool playPending_ = false;

  TScriptWait Execute(const std::string& line, int& milliseconds);
  // The error box; Cancel stops the script (false).
  bool Error(const std::string& message);
  int Component(const std::string& command, const std::string& token);
  void NoMore(std::string& rest, const std::string& command);
  void GoTo(const std::string& token);
  void DragMatch(std::string& rest);
  void OpenAddress(const std::string& address);
  void SetMode(const std::string& word);
};

}  // namespace kv
