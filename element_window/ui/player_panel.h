#pragma once
// The player panel of a sound or video component: the sound's text or the
// video's picture above one control strip, chosen by the component's panel
// kind: none, the player's buttons, a slider with Play, Pause and Stop, or
// the recorder with which the learner compares his own pronunciation with
// the sound.
#include <memory>

#include "element_window/ui/component_viewers.h"

namespace kv {

std::unique_ptr<TComponentViewer> CreatePlayerViewer(TElWind& window, QWidget* area, bool video);

}  // namespace kv
