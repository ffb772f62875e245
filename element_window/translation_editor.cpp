/*
 * Computes where the translation dialog stands and how its two memos divide it, as plain
 * arithmetic on pixels. The first function enlarges the component's size by fixed factors, and the
 * second divides the client area by the same 2.11 to get back to about one component per memo.
 */
#include "element_window/translation_editor.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
int Round(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

TScreenRect PlaceTranslationDialog(int x, int y, int componentWidth, int componentHeight, const TWindowFrame& frame,
                             int screenWidth, int screenHeight) {
  const double w = componentWidth, h = componentHeight;
  // Stacked for a wide component, side by side for a tall one.
  double width = w >= h ? w * 1.1 : w * 2.11;
  // A component of 200 x 100 asks for 220 x 211; with a frame of 4 and a caption of 20 the window
  // is 230 x 241.
  double height = w >= h ? h * 2.11 : h * 1.01;
  TScreenRect r;
  r.Width = Round(width + 2 * frame.FrameWidth + 2);
  r.Height = Round(height + frame.CaptionHeight + 2 * frame.FrameHeight + 2);
  r.Left = x - frame.FrameWidth - 1;
  r.Top = y - frame.CaptionHeight - frame.FrameHeight - 1;
  // The size is cut before the position is shifted, so the shift uses the final width and height.
  r.Width = std::min(r.Width, screenWidth);
  r.Height = std::min(r.Height, screenHeight);
  if (r.Left + r.Width > screenWidth) r.Left = screenWidth - r.Width;
  if (r.Top + r.Height > screenHeight) r.Top = screenHeight - r.Height;
  // Nor above or left of it, where its caption could not be reached.
  r.Left = std::max(r.Left, 0);
  r.Top = std::max(r.Top, 0);
  return r;
}

TTranslationLayout LayOutTranslationMemos(int clientWidth, int clientHeight, int componentWidth, int componentHeight) {
  TTranslationLayout l;
  const int h = Round(clientHeight / 2.11), w = Round(clientWidth / 2.11);
  const double byHeight = componentHeight > 0 ? double(h) / componentHeight : 0;
  const double byWidth = componentWidth > 0 ? double(w) / componentWidth : 0;
  // Takes the arrangement whose half is larger relative to the component. A client area of 222 x
  // 213 for 200 x 100 gives 101 / 100 against 105 / 200, so the memos are stacked, 102 and 111
  // high.
  if (byHeight >= byWidth) {
    l.Text = {0, 0, Round(Round(clientWidth / 1.1) * 1.01), Round(h * 1.01)};
    l.Translation = {0, Round(h * 1.01), clientWidth, Round(h * 1.1)};
  } else {
    l.Text = {0, 0, Round(w * 1.01), clientHeight};
    l.Translation = {Round(w * 1.01), 0, Round(w * 1.1), clientHeight};
  }
  return l;
}

}  // namespace kv
