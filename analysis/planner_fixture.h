#pragma once
// A planner test: the timeline fixture's program folder, clock and message
// box, scripted file dialogs, and a host that records the alarm and answers
// the activity parameters dialog.
#include <filesystem>
#include <initializer_list>
#include <string>

#include "analysis/planner.h"
#include "analysis/timeline_fixture.h"

namespace kv::testing {

// A plan read from activity lines, as a plan file fills it, then computed.
inline TSchedulePlan PlanOfLines(std::initializer_list<const char*> lines, double hours = 16) {
  TSchedulePlan plan;
  plan.SetLength(hours);
  double previous = 0;
  int row = 1;
  for (const char* line : lines) plan.ParseActivityLine(line, row++, previous);
  plan.Recompute(false);
  return plan;
}

class TRecordingPlannerHost final : public IPlannerHost {
 public:
  double AlarmMinutes = -1;
  TDateTime Alarm = 0;
  std::string Sound;
  // The dialog's answer: the length and text it returns.
  uint16_t EditLength = 0;
  std::string EditText;
  void SetAlarm(double minutes) override { AlarmMinutes = minutes, Alarm = Now() + minutes / 1440; }
  void ClearAlarm() override { AlarmMinutes = -1, Alarm = 0; }
  TDateTime AlarmTime() override { return Alarm; }
  std::string AlarmSound() override { return Sound; }
  void SetAlarmSound(const std::string& file) override { Sound = file; }
  void EditActivity(uint16_t& length, std::string& text) override {
    length = EditLength;
    text = EditText;
  }
};

class PlannerFixture : public TimelineFixture {
 protected:
  std::string PlanFile(const std::string& name) const {
    return (std::filesystem::path(TPlanner::PlansFolder()) / (name + ".txt")).string();
  }

  TScriptedFileDialogs files;
  TRecordingPlannerHost host;
};

}  // namespace kv::testing
