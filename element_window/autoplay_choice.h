#pragma once
// Which component the element's autoplay plays.

namespace kv {

class TElWind;

// The component a forced autoplay plays now: the first sound or video shown
// in its component's state; 0 when none would play (no element shown,
// players disabled, or a sound set to play in its state plays as it is
// shown instead).
int AutoplayComponent(TElWind& w);

}  // namespace kv
