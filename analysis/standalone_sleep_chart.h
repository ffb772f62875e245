#pragma once
// The sleep chart on its own: started with SleepChartOption
// (foundation/desktop_integration.h), the program
// runs the chart alone, on a sleep log of the user's instead of a
// collection's repetition timeline, and opens no collection.
//
// The log is saved only after asking. Logs live in the program's sleep
// folder, which is made at the start. The mode keeps its own settings file:
// the chart window's size and first day shown (section State), the log last
// shown (Path, "Sleep data") and the user's name (Name, User; by default the
// computer's name, "-" and the user's login name). A log with no file of its
// own yet (a new one never saved) is not remembered.
#include <cstdint>
#include <string>

#include "analysis/timeline.h"
#include "platform/ini_file.h"

namespace kv {

// The chart window as it is kept between runs.
struct TSleepChartWindowState {
  bool Maximized = false;
  bool Minimized = false;  // at closing: the size is not kept then
  int Width = 1027, Height = 839;  // 300..2000 and 300..1600
  int32_t TopDay = 0;              // 0: the last days
};

class TStandaloneSleepChart {
 public:
  explicit TStandaloneSleepChart(const std::string& settingsFile);

  // Turns the timeline into the mode's: saved only after asking, the sleep
  // folder made, and the log loaded: the file given, else the one the
  // settings name, else "<user name>.tim"; a name without a folder is looked
  // for in the sleep folder.
  void Begin(TTimeline& timeline, const std::string& file);
  const std::string& UserName() const { return userName_; }

  TSleepChartWindowState ReadWindowState() const;
  // At closing: the window's state (its size only when it is neither
  // maximized nor minimized), the log shown and the user's name, written at
  // once. A failure is reported.
  void WriteWindowState(const TSleepChartWindowState& state, const TTimeline& timeline);

 private:
  TIniFile ini_;
  std::string userName_;
};

}  // namespace kv
