#pragma once
// Window placements kept in settings files: section "Window", key <name> =
// "[left,top,width,height]" and key "<name> state" = 0 normal, 1 minimized,
// 2 maximized. Most windows keep them in the collection's settings file; a
// few that exist without a collection keep them in the program's settings.
// This is the part without widgets; foundation/ui/window_placement_ui.h
// applies it to a window.
#include <string>

namespace kv {

class TIniFile;

// Screen and system metrics, read once at program start by the window side
// (until then a 1024 x 768 screen is assumed).
extern int ScreenWidth, ScreenHeight;
extern int CaptionHeight, MenuHeight, HScrollHeight, VScrollWidth;
extern int BorderWidth, BorderHeight, FrameWidth, FrameHeight;
// While set, SetFormTopmost does nothing.
extern bool TopmostDisabled;

enum TWindowState : int { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

struct TWindowPlacement {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int State = wsNormal;
};

// "PlanParams", "OrderEditor", "FBrowser" and "URL-List" live in the
// program's settings file.
bool UsesProgramIni(const std::string& name);
// "PlanParams" and "URL-List" stay where they are when nothing is stored.
bool HasNoDefaultPlacement(const std::string& name);
// Half the screen (at most 800 x 600), centred.
void GetDefaultWindowRect(int& left, int& top, int& width, int& height);
// The settings file that keeps the placement of name; nullptr when it is the
// collection's and no collection is open.
TIniFile* PlacementIni(const std::string& name);

// Writes "<name> state" and, for a normal window, the bounds.
void WritePlacement(TIniFile& ini, const std::string& name, const TWindowPlacement& p);
// The placement to apply: the stored one, else the default (none for names
// without one: false). The bounds are clamped to the screen, the state
// defaults to currentState. Throws on a file that cannot be read.
bool ReadPlacement(TIniFile* ini, const std::string& name, int currentState, TWindowPlacement& p);
// The bounds of the name are stored (not the default).
bool HasStoredPlacement(TIniFile* ini, const std::string& name);

// The part of a screen that windows may take (the screen without its
// panels), in desktop coordinates.
struct TScreenArea {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
// Shrinks, then moves the bounds so that the whole window lies on the area,
// its frame included: frameWidth and frameHeight are what the frame adds to
// the bounds. A window larger than the area takes the whole area.
void FitPlacementToArea(TWindowPlacement& p, const TScreenArea& area, int frameWidth, int frameHeight);

// Where a window without a stored place opens, its bounds as for
// FitPlacementToArea: width x height centred over the owner's bounds (over
// the area without an owner: zero width), its top no higher than menuBottom
// (the bottom of the owner's menu bar, in desktop coordinates) so that the
// owner's menus stay in reach, and the whole window in the area. A window
// taller than the room below the menu bar is shortened to it.
TWindowPlacement OpeningPlacement(int width, int height, const TWindowPlacement& owner, int menuBottom,
                                  const TScreenArea& area, int frameWidth, int frameHeight);

}  // namespace kv
