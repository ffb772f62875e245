#pragma once
// A planner test: the timeline fixture's program folder, clock and message
// box, scripted file dialogs, and a host that records the alarm and answers
// the activity parameters dialog.
#include <filesystem>
#include <string>

#include "analysis/planner.h"
#include "analysis/timeline_fixture.h"

namespace kv::testing {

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
