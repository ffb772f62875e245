#pragma once
// The alarm of the daily plan: a moment (AlarmTime, 0 = none) kept in the
// program settings, so that an alarm that fell due while the program was
// closed sounds at the next start, and a sound played until the user answers
// with the minutes to the next alarm (0 stops it).
#include <string>
#include <vector>

#include "foundation/codecs.h"

namespace kv {

class TIniFile;
class IMainWindowView;

class TPlanAlarm {
 public:
  // ini: the program settings (key "Time" of section "Alarm"); may be null.
  TPlanAlarm(IMainWindowView& view, TIniFile* ini) : view_(view), ini_(ini) {}

  TDateTime AlarmTime = 0;
  // The chosen sound; after a search, the file found or the last one tried.
  std::string SoundFile;
  // Sounds tried in turn when SoundFile does not exist.
  std::vector<std::string> FallbackSounds;

  bool Set() const { return AlarmTime > 0; }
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
};

// The sounds of the desktop's sound theme tried when no alarm sound is chosen.
std::vector<std::string> DefaultAlarmSounds();

}  // namespace kv
