#pragma once
// Whether sound can be played here, asked where a sound is about to play.
// On a machine without a sound device (no sound server running) the media
// back end has nothing to play on: a player without an output ends in
// "Internal data stream error", and the back end's own threads are best not
// started at all. So media objects for sound are made only when a sound is
// played and a device is there; without one the person is told, and nothing
// is made.
class QObject;

namespace kv {

// True when the system offers a device to play sound on.
bool SoundOutputAvailable();

// SoundOutputAvailable, telling the person in an information when it is
// false: once for the window that owner lies in (a sound that plays by
// itself at each element would repeat it at every step), every time for an
// owner outside any window.
bool SoundOutputOrTell(QObject* owner);

}  // namespace kv
