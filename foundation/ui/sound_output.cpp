/*
 * Checks for an audio output and, when there is none, tells the person once per window,
 * remembering that in a dynamic property on the window itself.
 */
#include "foundation/ui/sound_output.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QWidget>

#include "foundation/errors.h"

namespace kv {

bool SoundOutputAvailable() { return !QMediaDevices::audioOutputs().isEmpty(); }

bool SoundOutputOrTell(QObject* owner) {
  if (SoundOutputAvailable()) return true;
  QObject* window = nullptr;
  // Climbs to the nearest widget among owner and its parents; with none, window stays null and
  // every call tells.
  for (QObject* o = owner; o != nullptr && window == nullptr; o = o->parent())
    if (o->isWidgetType()) window = static_cast<QWidget*>(o)->window();
  constexpr const char* told = "kvToldNoSoundDevice";
  if (window != nullptr && window->property(told).toBool()) return false;
  if (window != nullptr) window->setProperty(told, true);
  ShowInformation("No sound device: the sound is not played.\r\n"
                  "Connect a sound device (or start the system's sound service) and play it again.");
  return false;
}

}  // namespace kv
