/*
 * Keeps one alarm moment and drives the view's timer and sound from it. RestoreAlarm rings or
 * rearms a stored moment; RaiseAlarm rings, asks for the next delay and hands it to SetAlarm.
 * SetAlarm and ClearAlarm both end in Store, so the settings follow each change.
 */
#include "shell/plan_alarm.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "foundation/clock.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "platform/ini_file.h"
#include "shell/main_window_view.h"

namespace kv {

std::vector<std::string> DefaultAlarmSounds() {
  const std::string theme = "/usr/share/sounds/freedesktop/stereo/";
  return {theme + "alarm-clock-elapsed.oga", theme + "complete.oga", theme + "bell.oga"};
}

void TPlanAlarm::Store() {
  if (!ini_) return;
  try {
    ini_->WriteFloat("Alarm", "Time", AlarmTime);
    ini_->UpdateFile();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write to kelvandor.ini", e);
  }
}

TDateTime TPlanAlarm::Remaining() const { return std::max(0.0, AlarmTime - clock_.Now()); }

void TPlanAlarm::SetAlarm(double minutes) {
  view_.SetAlarmTimer(0);
  // Moments count in days and the timer in milliseconds: 3 minutes add 3/1440 of a day and give
  // 180000.
  AlarmTime = clock_.Now() + minutes / 1440;
  view_.SetAlarmTimer(std::llround(minutes * 60 * 1000));
  Store();
}

void TPlanAlarm::ClearAlarm() {
  view_.SetAlarmTimer(0);
  view_.StopAlarm();
  AlarmTime = 0;
  Store();
}

void TPlanAlarm::RestoreAlarm() {
  if (AlarmTime <= 0) return;
  const TDateTime now = clock_.Now();
  // An alarm due within seconds still gets 0.1 minute, 6000 ms, so the timer value cannot round to
  // 0, which is what ClearAlarm passes.
  if (now >= AlarmTime)
    RaiseAlarm();
  else
    SetAlarm(std::max(0.1, (AlarmTime - now) * 24 * 60));
}

bool TPlanAlarm::FindSound() {
  std::error_code ec;
  if (!SoundFile.empty() && std::filesystem::is_regular_file(SoundFile, ec)) return true;
  for (const std::string& candidate : FallbackSounds) {
    SoundFile = candidate;
    if (std::filesystem::is_regular_file(candidate, ec)) return true;
  }
  return false;
}

void TPlanAlarm::RaiseAlarm() {
  if (!FindSound()) {
    view_.Beep();
    ClearAlarm();
    ShowInformation("Alarm!\r\nCannot find alarm MP3 file\r\nUse Tools : Plan : Alarm : Choose MP3");
    return;
  }
  view_.SetAlarmTimer(0);
  view_.PlayAlarm(SoundFile);
  view_.Pause(3000);
  double minutes = 3;
  if (!GetValue("Alarm raised at " + FormatDateTime("hh:nn:ss", clock_.Now()) + "\r\n\r\n" +
                    "Provide the time till the next alarm (in minutes), or type 0 to stop the alarm",
                minutes, 0, 0, 240))
    minutes = 1;
  // Clearing comes first, as it would wipe a new alarm. Until the answer the old moment stays
  // stored, so if the program ends meanwhile, RestoreAlarm finds it due.
  ClearAlarm();
  if (minutes != 0) SetAlarm(minutes);
}

}  // namespace kv
