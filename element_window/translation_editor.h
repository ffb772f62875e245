#pragma once
// The "Translation" dialog, in which a component's text and its translation
// are edited side by side: what the element window hands it, where it
// stands and how its two memos share it. The dialog covers the component it
// translates, about twice its size, with the text and its translation
// stacked for a wide component and side by side for a tall one.
#include <cstdint>
#include <string>

#include "foundation/font_record.h"

namespace kv {

// What the dialog shows for component n (texts in UTF-8).
struct TTranslationRequest {
  int Component = 0;
  int32_t Element = 0;  // the element shown when the dialog was opened
  std::string Caption;  // the translation language, "Polish"
  std::string Text;
  std::string Translation;  // "?" for none, selected so that typing replaces it
  TFont TextFont;
  TFont TranslationFont;
  TColor BackColor = 0;
  uint8_t Alignment = 0;  // 0 left, 1 right, 2 centre
  bool Editable = false;  // full access
};

// A rectangle on the screen, in pixels.
struct TScreenRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TScreenRect&, const TScreenRect&) = default;
};

// The window frame around the dialog's client area.
struct TWindowFrame {
  int FrameWidth = 0;   // each side
  int FrameHeight = 0;  // top and bottom
  int CaptionHeight = 0;
};

// The dialog's outer rectangle on the screen for a component at (x, y) of
// the given size; kept inside a screen of screenWidth x screenHeight.
TScreenRect PlaceTranslationDialog(int x, int y, int componentWidth, int componentHeight, const TWindowFrame& frame,
                             int screenWidth, int screenHeight);

struct TTranslationLayout {
  TScreenRect Text;
  TScreenRect Translation;
};

// The memos in a client area of clientWidth x clientHeight, for a component
// of the given size.
TTranslationLayout LayOutTranslationMemos(int clientWidth, int clientHeight, int componentWidth, int componentHeight);

}  // namespace kv
