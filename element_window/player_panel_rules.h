#pragma once
// The rules of a sound or video component's player panel, without widgets:
// which strip it shows, which player buttons are enabled in a mode, where
// the recorder's buttons stand, the slider's range, and the file of the
// learner's recording.
#include <cstdint>
#include <filesystem>
#include <string>

#include "element_window/media_player.h"

namespace kv {

// The panel kind stored with the component.
enum TPanelKind : uint8_t {
  pkNone = 1,
  pkButtons = 2,
  pkRecorder = 3,
  pkSlider = 4,
};

// The buttons of the button strip, as bits.
enum TPlayerButton : uint16_t {
  pbPlay = 0x001,
  pbPause = 0x002,
  pbStop = 0x004,
  pbNext = 0x008,
  pbPrev = 0x010,
  pbStep = 0x020,
  pbBack = 0x040,
  pbRecord = 0x080,
};
// The buttons a sound panel shows, and a video panel's.
inline constexpr uint16_t SoundPanelButtons = pbPlay | pbStop | pbPrev;
inline constexpr uint16_t VideoPanelButtons = pbPlay | pbStop | pbNext | pbPrev | pbStep | pbBack;

// The buttons enabled in a mode; none without an open device.
uint16_t EnabledPlayerButtons(TPlayerMode mode, bool deviceOpen);
// The slider strip's Play is enabled unless the player plays or seeks;
// Pause and Stop exactly when Play is not.
bool SliderPlayEnabled(TPlayerMode mode);

// The recorder strip: the original's Play, the learner's Play, Record and
// Delete, as many as fit the panel's width.
struct TRecorderLayout {
  bool Original = false;  // OPlay shown
  bool Cancel = false;    // UCancel shown
  int Count = 0;
  int ButtonWidth = 0;
  int ButtonHeight = 0;
  int Left = 0;  // of the first button
  int StripHeight = 0;
};
TRecorderLayout LayoutRecorder(int panelWidth, int panelHeight, int stripWidth);

// The slider's range: the section, or from its start to the track's end.
struct TTrackBarRange {
  int32_t Min = 0;
  int32_t Max = 0;
  int32_t Tick = 0;
};
TTrackBarRange TrackBarRange(int32_t sectionStart, int32_t sectionEnd, int32_t length);

// The learner's recording of an element in the collection's temp folder,
// named by the element's whole number: no two elements share a recording.
std::filesystem::path UserSoundFile(const std::filesystem::path& tempFolder, int32_t element);

}  // namespace kv
