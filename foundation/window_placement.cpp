/*
 * Turns window bounds and state into settings text and back, and computes a place where none is
 * stored. The name picks the file in PlacementIni, and WritePlacement and ReadPlacement share that
 * name's two keys. Reading clamps each number by itself against the screen globals, so a window
 * may still hang past an edge; FitPlacementToArea brings the whole framed window onto an area, and
 * OpeningPlacement relies on it after centring.
 */
#include "foundation/window_placement.h"

#include <algorithm>

#include "foundation/collection_info.h"
#include "foundation/rounding.h"
#include "foundation/shell_services.h"
#include "foundation/conversions.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"

namespace kv {

int ScreenWidth = 1024, ScreenHeight = 768;
int CaptionHeight = 0, MenuHeight = 0, HScrollHeight = 0, VScrollWidth = 0;
int BorderWidth = 0, BorderHeight = 0, FrameWidth = 0, FrameHeight = 0;
bool TopmostDisabled = false;

namespace {
const char* const kWindow = "Window";
std::string StateKey(const std::string& name) { return name + " state"; }
}  // namespace

bool UsesProgramIni(const std::string& name) {
  return name == "PlanParams" || name == "OrderEditor" || name == "FBrowser" || name == "URL-List";
}

bool HasNoDefaultPlacement(const std::string& name) {
  return name == "PlanParams" || name == "URL-List";
}

// Each side is capped on its own: 1024 x 768 gives 512 x 384 at 256,192.
void GetDefaultWindowRect(int& left, int& top, int& width, int& height) {
  width = static_cast<int>(RoundHalfEvenReal(ScreenWidth * 0.5));
  if (width > 800) width = 800;
  height = static_cast<int>(RoundHalfEvenReal(ScreenHeight * 0.5));
  if (height > 600) height = 600;
  left = (ScreenWidth - width) / 2;
  top = (ScreenHeight - height) / 2;
}

TIniFile* PlacementIni(const std::string& name) {
  return UsesProgramIni(name) ? ShellSeam->ProgramSettings() : CollectionInfoSeam->CollectionIni();
}

void WritePlacement(TIniFile& ini, const std::string& name, const TWindowPlacement& p) {
  if (p.State == wsNormal) {
    const int values[4] = {p.Left, p.Top, p.Width, p.Height};
    ini.WriteString(kWindow, name, IntArrayToText(values, 4));
  }
  ini.WriteInteger(kWindow, StateKey(name), p.State);
}

// A stored state alone does not count: a window saved only while maximized has no bounds here.
bool HasStoredPlacement(TIniFile* ini, const std::string& name) {
  return ini && !ini->ReadString(kWindow, name, "").empty();
}

bool ReadPlacement(TIniFile* ini, const std::string& name, int currentState, TWindowPlacement& p) {
  p.State = currentState;
  std::string text;
  if (ini) {
    p.State = static_cast<int>(ini->ReadInteger(kWindow, StateKey(name), currentState));
    text = ini->ReadString(kWindow, name, "");
  }
  if (text.empty()) {
    if (HasNoDefaultPlacement(name)) return false;
    int values[4];
    GetDefaultWindowRect(values[0], values[1], values[2], values[3]);
    if (name == "Contents" || name == "Browser") {
      values[0] = values[1] = 50;
      values[2] = ScreenWidth;
      values[3] = ScreenHeight;
    }
    // The default goes through the same parsing and clamping as stored text.
    text = IntArrayToText(values, 4);
  }
  int values[4] = {0, 0, 0, 0};
  TextToIntArray(text, values);
  p.Left = values[0];
  p.Top = values[1];
  p.Width = values[2];
  p.Height = values[3];
  ClampInt(p.Width, 230, ScreenWidth);
  ClampInt(p.Height, 150, ScreenHeight);
  // Keeps the left edge 50 pixels short of the screen's right: on a width of 1280, 2000 becomes
  // 1230.
  ClampInt(p.Left, 0, ScreenWidth - 50);
  ClampInt(p.Top, 0, ScreenHeight - 50);
  if (p.State < wsNormal || p.State > wsMaximized) p.State = wsNormal;
  return true;
}

void FitPlacementToArea(TWindowPlacement& p, const TScreenArea& area, int frameWidth, int frameHeight) {
  frameWidth = std::max(frameWidth, 0);
  frameHeight = std::max(frameHeight, 0);
  // Size comes before position, which is computed from the shrunk size; 1 remains even when the
  // frame alone exceeds the area.
  p.Width = std::max(std::min(p.Width, area.Width - frameWidth), 1);
  p.Height = std::max(std::min(p.Height, area.Height - frameHeight), 1);
  // Past the right or bottom edge first, so that a window as large as the
  // area ends at its left and top edges.
  p.Left = std::max(std::min(p.Left, area.Left + area.Width - frameWidth - p.Width), area.Left);
  p.Top = std::max(std::min(p.Top, area.Top + area.Height - frameHeight - p.Height), area.Top);
}

TWindowPlacement OpeningPlacement(int width, int height, const TWindowPlacement& owner, int menuBottom,
                                  const TScreenArea& area, int frameWidth, int frameHeight) {
  TWindowPlacement p;
  p.Width = width;
  p.Height = height;
  if (owner.Width > 0) {
    p.Left = owner.Left + (owner.Width - width - frameWidth) / 2;
    p.Top = owner.Top + (owner.Height - height - frameHeight) / 2;
  } else {
    p.Left = area.Left + (area.Width - width - frameWidth) / 2;
    p.Top = area.Top + (area.Height - height - frameHeight) / 2;
  }
  // A low owner can centre the window off the screen: 30 + (120 - 400 - 28) / 2 = -124, raised to
  // a menuBottom of 80.
  p.Top = std::max(p.Top, menuBottom);
  FitPlacementToArea(p, area, frameWidth, frameHeight);
  // Too tall for the room below the menu bar: shortened, not laid over it.
  const int below = area.Top + area.Height - menuBottom - frameHeight;
  // Fitting may have lifted the top over the menu bar again: with an area from 30 to 1000 and a
  // 28-pixel frame, height 960 becomes 942 at 30, then 892 at 80. Without room below the bar, the
  // fitted bounds stand.
  if (p.Top < menuBottom && below > 0) {
    p.Top = menuBottom;
    p.Height = below;
  }
  return p;
}

}  // namespace kv
