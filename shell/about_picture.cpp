#include "shell/about_picture.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "foundation/image_formats.h"
#include "foundation/text_utils.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

fs::path BinFolder(const std::string& programFolder) { return fs::path(programFolder) / "bin"; }

bool IsAboutFile(const fs::path& p) { return SameTextAscii(p.stem().string(), "about") && p.has_extension(); }

}  // namespace

std::string UserAboutPicture(const std::string& programFolder) {
  std::error_code ec;
  for (fs::directory_iterator it(BinFolder(programFolder), ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && !it->is_symlink(ec) && IsAboutFile(it->path())) return it->path().string();
  return {};
}

std::string StoreAboutPicture(const std::string& programFolder, const std::string& chosen) {
  const fs::path bin = BinFolder(programFolder);
  std::error_code ec;
  std::vector<fs::path> old;
  for (fs::directory_iterator it(bin, ec), end; !ec && it != end; it.increment(ec))
    if (IsAboutFile(it->path())) old.push_back(it->path());
  for (const fs::path& p : old) fs::remove(p);
  if (chosen.empty()) return {};
  fs::create_directories(bin);
  const std::string ext = fs::path(chosen).extension().string();
  if (SameTextAscii(ext, ".bmp")) {
    const std::string target = (bin / "about.JPG").string();
    BmpToJpeg(chosen, target);
    return target;
  }
  const fs::path target = bin / ("about" + ext);
  fs::copy_file(chosen, target, fs::copy_options::overwrite_existing);
  return target.string();
}

TAboutGeometry AboutBoxGeometry(int pictureWidth, int pictureHeight, bool withPanel, int panelHeight,
                                int frameWidth) {
  TAboutGeometry g;
  const int minWidth = withPanel ? 360 : 230;
  g.Width = std::max(pictureWidth, minWidth);
  if (pictureWidth < minWidth) g.PictureLeft = (minWidth - pictureWidth) / 2 - frameWidth - 2;
  g.Height = pictureHeight + (withPanel ? 2 * frameWidth + panelHeight : 0);
  g.Height = std::max(g.Height, withPanel ? 140 : 90);
  return g;
}

}  // namespace kv
