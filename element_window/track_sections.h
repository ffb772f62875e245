#pragma once
// The track-section editor ("Extracting track sections") without its
// widgets: the section being marked, the player it marks it on, and the
// rules of its scroll bar, readout and edit boxes. A section of 0 to 0 is
// the whole track.
#include <cstdint>
#include <string>

#include "element_window/media_player.h"

namespace kv {

struct TTrackSection {
  int32_t Start = 0;
  int32_t End = 0;
  friend bool operator==(const TTrackSection&, const TTrackSection&) = default;
};

// The scroll bar reaches at most this far into a track.
inline constexpr int32_t TrackScrollLimit = 32000;

// "Time: 12.5 sec." for a position in milliseconds.
std::string TrackTimeText(int32_t position);

class TTrackSectionEditor {
 public:
  TTrackSectionEditor(IMediaPlayer& player, TTrackSection section) : player_(player), Section(section) {}

  TTrackSection Section;
  // The texts of the Start and End boxes.
  std::string StartText, EndText;

  // Opens the player on its file and shows the section; false when the
  // file cannot be played.
  bool Open();
  // The scroll bar's range: 1 to the track length, at most the limit.
  int32_t ScrollMax() const;
  // "&Start" and "&End": the player's position marks the section.
  void MarkStart();
  void MarkEnd();
  // "&Test": plays the section of the boxes; false (with the message shown)
  // when a box holds no whole number.
  bool Test();
  // "Reset": the whole track.
  void Reset();
  // The scroll bar moved by the user.
  void ScrollTo(int32_t position);
  // "&OK": the boxes read into the section; false (the message shown, the
  // dialog stays open) when a box holds no whole number.
  bool Accept();
  void Close() { player_.Close(); }

 private:
  IMediaPlayer& player_;
  bool ReadBoxes();
};

}  // namespace kv
