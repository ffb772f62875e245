/*
 * Keeps a track section in step with two edit boxes and a media player. Open fills the boxes from
 * the section, and marking writes the player's position to both. Test and Accept go the other way:
 * through ReadBoxes the texts overwrite the section, so a section changed without its texts would
 * be lost there.
 */
#include "element_window/track_sections.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "foundation/errors.h"

namespace kv {

namespace {

// A whole number filling the text, blanks around it allowed.
bool ReadWhole(const std::string& text, int32_t& value) {
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos) return false;
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  int32_t v = 0;
  const auto [p, error] = std::from_chars(begin, end, v);
  // The second check rejects leftovers such as "12x" or "1 2". A minus sign is read, a plus sign
  // is not, and a number beyond 32 bits is an error; value is untouched on failure.
  if (error != std::errc() || p != end) return false;
  value = v;
  return true;
}

}  // namespace

std::string TrackTimeText(int32_t position) {
  // "###0.###": up to three decimals, without trailing zeros.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", position / 1000.0);
  std::string number = buffer;
  // 12500 gives "12.500" and then "12.5"; 12000 stops at "12.", whose point goes next. The point
  // shields the whole part, so 10000 stays "10".
  number.erase(number.find_last_not_of('0') + 1);
  if (number.back() == '.') number.pop_back();
  return "Time: " + number + " sec.";
}

bool TTrackSectionEditor::Open() {
  if (!player_.IsOpen() && !player_.Open()) return false;
  player_.SetFrames(1);
  StartText = std::to_string(Section.Start);
  EndText = std::to_string(Section.End);
  return true;
}

// A length of 0 still gives 1, and 45000 gives 32000.
int32_t TTrackSectionEditor::ScrollMax() const { return std::clamp(player_.Length(), 1, TrackScrollLimit); }

void TTrackSectionEditor::MarkStart() {
  Section.Start = player_.Position();
  StartText = std::to_string(Section.Start);
}

void TTrackSectionEditor::MarkEnd() {
  Section.End = player_.Position();
  EndText = std::to_string(Section.End);
}

bool TTrackSectionEditor::ReadBoxes() {
  if (!ReadWhole(StartText, Section.Start)) {
    ShowError("Wrong starting position");
    return false;
  }
  if (!ReadWhole(EndText, Section.End)) {
    ShowError("Wrong ending position");
    return false;
  }
  return true;
}

bool TTrackSectionEditor::Test() {
  // Comes before the boxes are read, so playback ends even when a box is wrong.
  player_.Stop();
  if (!ReadBoxes()) return false;
  player_.SetStartPosition(Section.Start);
  player_.SetEndPosition(Section.End);
  player_.Rewind();
  player_.Play();
  return true;
}

void TTrackSectionEditor::Reset() {
  StartText = "0";
  EndText = std::to_string(player_.Length());
  // The section becomes 0 to 0 while the End box shows the track's length; Accept maps that pair
  // back to 0 to 0.
  Section = {};
  player_.Seek(0);
}

void TTrackSectionEditor::ScrollTo(int32_t position) {
  if (player_.IsOpen()) player_.Seek(position);
}

bool TTrackSectionEditor::Accept() {
  if (!ReadBoxes()) return false;
  // From the beginning to the end of the track is the whole track.
  if (Section.Start == 0 && Section.End == player_.Length()) Section.End = 0;
  return true;
}

}  // namespace kv
