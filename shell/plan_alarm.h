#pragma once
// The alarm of the daily plan: a moment (AlarmTime, 0 = none) kept in the
// program settings, so that an alarm that fell due while the program was
// closed sounds at the next start, and a sound played until the user answers
// with the minutes to the next alarm (0 stops it). It rings at a time of the
// real day: its moments are the system clock's, whatever learning date the
// program keeps.
#include <string>
#include <vector>

#include "foundation/codecs.h"

namespace kv {

class IClock;
class TIniFile;
class IMainWindowView;

class TPlanAlarm {
 public:
  // ini: the program settings (key "Time" of section "Alarm"); may be null.
  // clock: the system's.
  TPlanAlarm(IMainWindowView& view, TIniFile* ini, IClock& clock) : view_(view), ini_(ini), clock_(clock) {}

  TDateTime AlarmTime = 0;
  // The chosen sound; after a search, the file found or the last one tried.
  std::string SoundFile;
  // Sounds tried in turn when SoundFile does not exist.
  std::vector<std::string> FallbackSounds;

  bool Set() const { return AlarmTime > 0; }
  // The time left until the alarm, in days (0 once it is due).
  TDateTime Remaining() const;
  // The alarm in minutes from now.
  void SetAlarm(double minutes);
  void ClearAlarm();
  // After the settings are read: an alarm due already sounds at once, a
  // later one is set for the minutes left (at least 0.1).
  void RestoreAlarm();
  // The timer fired: sound, then the question for the next alarm. Without a
  // sound file a beep and the information that none was found.
  void RaiseAlarm();

 private:
  void Store();
  bool FindSound();

  IMainWindowView& view_;
  TIniFile* ini_;
  IClock& clock_;
};

// The sounds of the desktop's sound theme tried when no alarm sound is chosen.
std::vector<std::string> DefaultAlarmSounds();

}  // namespace kv
