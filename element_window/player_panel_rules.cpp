/*
 * Pure calculations for the player panel: they take modes, sizes and positions and return button
 * bits, a layout, a range or a path, without touching a widget or keeping state.
 */
#include "element_window/player_panel_rules.h"

#include <algorithm>

namespace kv {

uint16_t EnabledPlayerButtons(TPlayerMode mode, bool deviceOpen) {
  if (!deviceOpen) return 0;
  switch (mode) {
    case TPlayerMode::NotReady: return 0;
    case TPlayerMode::Playing:
    case TPlayerMode::Seeking: return pbPause | pbStop | pbNext | pbPrev | pbStep | pbBack;
    case TPlayerMode::Stopped:
    case TPlayerMode::Recording:
    case TPlayerMode::Paused:
    case TPlayerMode::Open: return pbPlay | pbNext | pbPrev | pbStep | pbBack | pbRecord;
  }
  return 0;
}

bool SliderPlayEnabled(TPlayerMode mode) { return mode != TPlayerMode::Playing && mode != TPlayerMode::Seeking; }

TRecorderLayout LayoutRecorder(int panelWidth, int panelHeight, int stripWidth) {
  TRecorderLayout r;
  const int w = panelWidth;
  // The limits keep wide-panel buttons at least 26 wide: 105 / 4, 79 / 3 and 53 / 2 all give 26.
  if (w >= 105) {
    r.Count = 4;
    r.Original = r.Cancel = true;
    r.ButtonWidth = w / 4;
  } else if (w >= 79) {
    r.Count = 3;
    r.Cancel = true;
    r.ButtonWidth = w / 3;
  } else if (w >= 53) {
    r.Count = 2;
    r.ButtonWidth = w / 2;
  } else {
    r.Count = 2;
    r.ButtonWidth = std::max(stripWidth, 0) / 2;
  }
  // Centres the row: width 110 gives four buttons of 27, and (110 - 108) / 2 leaves 1 on the left.
  r.Left = (w - r.Count * r.ButtonWidth) / 2;
  r.ButtonHeight = panelHeight >= 28 ? 26 : std::max(panelHeight - 2, 1);
  r.StripHeight = r.ButtonHeight + 1;
  return r;
}

TTrackBarRange TrackBarRange(int32_t sectionStart, int32_t sectionEnd, int32_t length) {
  TTrackBarRange r;
  r.Min = sectionStart;
  // An end of 0 means up to the track's end: start 100 and length 1000 give 100 to 1000 with a
  // tick of 100.
  r.Max = sectionEnd != 0 ? sectionEnd : length;
  if (r.Max < r.Min) r.Max = r.Min;
  r.Tick = (r.Max - r.Min) / 9;
  return r;
}

std::filesystem::path UserSoundFile(const std::filesystem::path& tempFolder, int32_t element) {
  return tempFolder / (std::to_string(element) + ".wav");
}

}  // namespace kv
