/*
 * Finds, replaces and removes the user's own picture in the bin folder, and works out the size of
 * the box that shows a picture. Nothing records which file is in use: the lookup goes by the file
 * name alone, so storing a picture also has to clear away the others that would match.
 */
#include "shell/about_picture.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/image_formats.h"
#include "foundation/text_utils.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

fs::path BinFolder(const std::string& programFolder) { return fs::path(programFolder) / "bin"; }

// Only the last extension is split off, so about.old.png does not match.
bool IsAboutFile(const fs::path& p) { return SameTextAscii(p.stem().string(), "about") && p.has_extension(); }

}  // namespace

// A missing or unreadable bin folder counts as no picture. Links are passed over.
std::string UserAboutPicture(const std::string& programFolder) {
  std::error_code ec;
  for (fs::directory_iterator it(BinFolder(programFolder), ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && !it->is_symlink(ec) && IsAboutFile(it->path())) return it->path().string();
  return {};
}

bool StoreAboutPicture(const std::string& programFolder, const std::string& chosen) {
  const fs::path bin = BinFolder(programFolder);
  fs::path stored;
  if (!chosen.empty()) {
    const std::string ext = fs::path(chosen).extension().string();
    const bool bitmap = SameTextAscii(ext, ".bmp");
    // The name follows the chosen file's extension: cat.png is kept as about.png, while cat.bmp
    // becomes about.JPG.
    stored = bin / (bitmap ? std::string("about.JPG") : "about" + ext);
    std::error_code ec;
    fs::create_directories(bin, ec);
    // The chosen file may be the stored one already: nothing to copy then.
    if (!fs::equivalent(chosen, stored, ec)) {
      // The new picture replaces its file whole before any old one goes, so
      // that a failed copy keeps the picture there was.
      if (bitmap) {
        try {
          BmpToJpeg(chosen, stored.string());
        } catch (const std::exception& e) {
          ShowExceptionError("Cannot store the picture " + chosen, e);
          return false;
        }
      } else if (!CopyFileData(chosen, stored.string(), nullptr)) {
        return false;
      }
    }
  }
  std::error_code ec;
  // The files are gathered first and removed afterwards, because removing entries during a
  // directory walk leaves its further course unspecified. Without a chosen file stored is empty,
  // so every match is gathered.
  std::vector<fs::path> old;
  for (fs::directory_iterator it(bin, ec), end; !ec && it != end; it.increment(ec))
    if (IsAboutFile(it->path()) && it->path() != stored) old.push_back(it->path());
  for (const fs::path& p : old) {
    fs::remove(p, ec);
    if (ec) {
      ShowError("Cannot remove the picture " + p.string() + ": " + ec.message());
      return false;
    }
  }
  return true;
}

// A picture of 300 by 200 with a panel of 40 and a frame of 4 gives a width of 360, a left edge of
// 60 / 2 - 4 - 2 = 24 and a height of 200 + 8 + 40 = 248.
TAboutGeometry AboutBoxGeometry(int pictureWidth, int pictureHeight, bool withPanel, int panelHeight,
                                int frameWidth) {
  TAboutGeometry g;
  const int minWidth = withPanel ? 360 : 230;
  g.Width = std::max(pictureWidth, minWidth);
  if (pictureWidth < minWidth) g.PictureLeft = (minWidth - pictureWidth) / 2 - frameWidth - 2;
  g.Height = pictureHeight + (withPanel ? 2 * frameWidth + panelHeight : 0);
  // The panel counts towards the minimum, which is applied last.
  g.Height = std::max(g.Height, withPanel ? 140 : 90);
  return g;
}

}  // namespace kv
