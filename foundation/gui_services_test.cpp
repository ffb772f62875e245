#include "foundation/gui_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "foundation/conversions.h"
#include "foundation/cursor.h"
#include "foundation/image_formats.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// The engine without the toolkit's services (a program that links no GUI
// library): no hourglass, a palette all the same, and a picture conversion
// that fails as a conversion fails, leaving no target, never one that
// seems to succeed.
TEST(GuiServices, WithoutTheToolkitNothingIsPretended) {
  TSeamGuard<IGuiServices> none(GuiSeam, nullptr);
  ASSERT_TRUE(GuiSeam.IsFallback());
  SetWaitCursor();
  EXPECT_FALSE(WaitCursorShown());
  SetArrowCursor();
  EXPECT_EQ(ColorToRGB(clWindowText), 0x000000);
  EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFF);
  EXPECT_EQ(ColorToRGB(0x102030), 0x102030) << "an RGB colour needs no palette";
  EXPECT_FALSE(GuiSeam->DesktopFacts());

  TTempFolder folder;
  const std::string bmp = folder / "p.bmp";
  TTempFolder::Write(bmp, "BM");
  for (void (*convert)(const std::string&, const std::string&) : {BmpToJpeg, BmpToGif, BmpToPng}) {
    const std::string target = folder / "p.out";
    try {
      convert(bmp, target);
      ADD_FAILURE() << "a conversion without a picture library succeeded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("Cannot convert"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(target));
  }
}

}  // namespace
}  // namespace kv
