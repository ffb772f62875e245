#pragma once
// The about box's picture and size. The user may replace the built-in
// picture by one of his own, kept as bin/about.<ext> in the program folder:
// a bitmap is stored as JPEG, any other picture as it came. Only one such
// file exists at a time, and it is found again whatever its extension.
#include <string>

namespace kv {

// The user's picture; empty when there is none.
std::string UserAboutPicture(const std::string& programFolder);
// With a chosen file: stores it (a bitmap converted) by an atomic replace of
// its bin/about.<ext>, and only then deletes the other bin/about.* files, so
// that a failed copy keeps the picture there was. Without one: deletes every
// bin/about.* (the built-in picture returns). False when a step failed; the
// failure is reported.
bool StoreAboutPicture(const std::string& programFolder, const std::string& chosen);

struct TAboutGeometry {
  int Width = 0, Height = 0;
  int PictureLeft = 0;  // the picture centred when the box is wider
};
// The box for a picture: as about box (with the bottom panel) at least 360
// by 140, as splash screen at least 230 by 90.
TAboutGeometry AboutBoxGeometry(int pictureWidth, int pictureHeight, bool withPanel, int panelHeight,
                                int frameWidth);

}  // namespace kv
