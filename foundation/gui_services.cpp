/*
 * Provides the services used while no toolkit is installed: GuiSeam starts out on a stateless
 * object that ignores cursor calls, answers colours from a fixed table and refuses conversions.
 */
#include "foundation/gui_services.h"

#include <stdexcept>

namespace kv {
namespace {

class TNoGui final : public IGuiServices {
 public:
  void SetWaitCursor() override {}
  void SetArrowCursor() override {}
  bool WaitCursorShown() override { return false; }
  // The light palette most desktops have.
  TColor PaletteColor(TPaletteRole role) override {
    switch (role) {
      case TPaletteRole::Base:
      case TPaletteRole::HighlightedText:
      case TPaletteRole::Light:
        return 0xFFFFFF;
      case TPaletteRole::WindowText:
      case TPaletteRole::ButtonText:
      case TPaletteRole::ToolTipText:
        return 0x000000;
      case TPaletteRole::Highlight:
        // Blue is the high byte: D7 blue, 78 green, 00 red.
        return 0xD77800;
      case TPaletteRole::Window:
      case TPaletteRole::Button:
        return 0xF0F0F0;
      case TPaletteRole::Mid:
        return 0xA0A0A0;
      case TPaletteRole::PlaceholderText:
        return 0x6D6D6D;
      case TPaletteRole::Shadow:
        return 0x696969;
      case TPaletteRole::Midlight:
        return 0xE3E3E3;
      case TPaletteRole::ToolTipBase:
        return 0xE1FFFF;
    }
    // Every listed role returns above, so only a value outside the enumeration gets here.
    return 0x000000;
  }
  std::optional<TDesktopFacts> DesktopFacts() override { return std::nullopt; }
  void ConvertBitmap(const std::string& bitmapFile, const std::string&, TPictureFormat) override {
    // Returning quietly would let the caller take a picture that was never written for a finished
    // one.
    throw std::runtime_error("Cannot convert bitmap " + bitmapFile + ": no picture library is loaded");
  }
};

// GuiSeam is given this object's address, so it must live as long as the program.
TNoGui NoGui;

}  // namespace

TSeam<IGuiServices> GuiSeam(&NoGui);

}  // namespace kv
