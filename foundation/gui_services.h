#pragma once
// What the engine asks of the windowing toolkit: the hourglass, the colours
// of the desktop's palette, the application's font and screen, and bitmaps
// converted into compressed pictures. The program installs Qt's at its
// start (gui/qt_gui_services.h); the engine itself links no GUI library, so
// a run without them (a tool, a benchmark) starts faster. There the
// fallback shows no cursor, answers a fixed light palette, knows no font or
// screen and converts no picture (the conversion raises, its caller
// reports).
#include <optional>
#include <string>

#include "foundation/font_record.h"
#include "foundation/seam.h"

namespace kv {

// The palette's roles that the stored system colours name.
enum class TPaletteRole {
  Window,
  Base,
  WindowText,
  Highlight,
  HighlightedText,
  Button,
  Mid,
  PlaceholderText,
  ButtonText,
  Light,
  Shadow,
  Midlight,
  ToolTipText,
  ToolTipBase
};

enum class TPictureFormat { Jpeg, Gif, Png };

// The application's font and the size of its primary screen.
struct TDesktopFacts {
  TFont MainFont;
  int ScreenWidth = 0, ScreenHeight = 0;  // 0: no screen
};

class IGuiServices {
 public:
  virtual ~IGuiServices() = default;
  // One application-wide cursor, not a stack: the hourglass replaces any
  // override, the arrow removes every override.
  virtual void SetWaitCursor() = 0;
  virtual void SetArrowCursor() = 0;
  virtual bool WaitCursorShown() = 0;
  // The role's colour as 0x00BBGGRR.
  virtual TColor PaletteColor(TPaletteRole role) = 0;
  // Nothing without a running GUI application.
  virtual std::optional<TDesktopFacts> DesktopFacts() = 0;
  // Writes the bitmap in the format to the target, replacing it whole;
  // raises std::runtime_error when the bitmap cannot be read or the target
  // cannot be written.
  virtual void ConvertBitmap(const std::string& bitmapFile, const std::string& targetFile, TPictureFormat format) = 0;
};

extern TSeam<IGuiServices> GuiSeam;

}  // namespace kv
