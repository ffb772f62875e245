#pragma once
// Window layouts: named arrangements of the program's top-level windows, the
// six toolbars of the dock and three switches, kept in the program's
// bin/layout.ini and shared by every collection. This is the part without
// widgets: the file's format, the numbering of the names, saving, reading
// with clamping to the screen (a corrected value is written back), deleting
// with renumbering, the layout history and the geometry of the built-in
// arrangements for a given screen. The main window captures and applies.
//
// layout.ini:
//   [Layouts]  Number=<count>  Layout1..Layout19=<names, an empty key is free>
//   [<name>]   Dock, Element, Contents, Statistics, Parameters, Pathlist =
//                  [left,top,width,height,state]  (state 0 normal, 1 minimized
//                  or hidden, 2 maximized)
//              Active toolbar=<caption of the dock's active page>
//              Read, Tools, Compose, Format, Time, Actions =
//                  [x,y,width,height,docked]  (1: docked or hidden; the place
//                  is the last floating one)
//              LeechManager=[left,top,0,0,0]
//              Background, Toolbar, Statusbar = 1 or 0
// The collection keeps the number of its default layout under "Default" of
// "Layouts" in its own settings file (0: none).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "foundation/window_placement.h"

namespace kv {

class TIniFile;

enum class TLayoutWindow : uint8_t { Dock, Element, Contents, Statistics, Parameters, Pathlist };
inline constexpr int LayoutWindowCount = 6;
// The key of a window's entry ("Dock", "Element", ... "Pathlist").
const char* LayoutWindowKey(TLayoutWindow window);

enum class TToolbarKind : uint8_t { Tools, Actions, Format, Compose, Time, Read };
inline constexpr int ToolbarCount = 6;
// The caption: the dock page's caption and the toolbar's key in a layout.
const char* ToolbarCaption(TToolbarKind toolbar);
// "Read", "Format", "Compose", "Time", "Actions" or "Tools" (any case).
std::optional<TToolbarKind> ToolbarByName(const std::string& name);

inline constexpr int MaxLayouts = 19;
inline constexpr const char* LastUsedLayout = "Last used";
inline constexpr const char* ClassicLayout = "Classic";
inline constexpr const char* WarriorLayout = "Warrior";

struct TScreenSize {
  int Width = 1024, Height = 768;
};

struct TToolbarPlace {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool Docked = true;
};

// What the windows look like at the moment a layout is saved.
struct TWindowShot {
  bool Hidden = false;
  int State = wsNormal;
  int Left = 0, Top = 0, Width = 0, Height = 0;  // the normal bounds (the element window's content)
};
struct TToolbarShot {
  bool Floating = false;  // shown outside the dock
  int X = 0, Y = 0, Width = 0, Height = 0;
};
struct TLayoutShot {
  std::array<TWindowShot, LayoutWindowCount> Windows;
  std::string ActiveToolbar;
  std::array<TToolbarShot, ToolbarCount> Toolbars;
  bool Background = false, Dock = true, StatusBar = true;
  // False where the window system places the windows itself (Wayland): the
  // stored positions stay, only sizes and states are saved.
  bool Positions = true;
};

// The three switches of a layout, with their defaults.
struct TLayoutSwitches {
  bool Background = true, Dock = true, StatusBar = true;
};

class TLayoutFile {
 public:
  // Reads "Number" of "Layouts"; 20 or more reports "Too many layouts: <n>"
  // and counts as 19.
  explicit TLayoutFile(TIniFile& ini);

  int Count() const { return count_; }
  // The number 1..19 whose name is name (any case), or 0.
  int Find(const std::string& name) const;
  std::string Name(int number) const;
  // The names of numbers 1..19 that are not empty, with their numbers.
  std::vector<std::pair<int, std::string>> List() const;

  // Stores the arrangement under name; collectionDefault is the collection's
  // "Default", set to the layout's number when asDefault (always for the
  // first layout ever). Nothing is written when readOnly; once 19 layouts
  // exist, each of them is still saved, but a new name is refused with a
  // message. detailed: above the level Basic (the section is written; below,
  // only the name is registered and the caller keeps one placement). False
  // when nothing was saved.
  bool Save(const std::string& name, const TLayoutShot& shot, bool asDefault, bool detailed, bool readOnly,
            const TScreenSize& screen, int& collectionDefault);

  // A window's entry, clamped to the screen (width 230..screen, height
  // 150..screen or 100..170 for the dock, left and top up to 50 pixels
  // before the screen's edge); an element window stored minimized comes
  // back normal. A corrected entry is written back. nullopt: no entry.
  std::optional<TWindowPlacement> ReadWindow(const std::string& name, TLayoutWindow window,
                                             const TScreenSize& screen);
  // A toolbar's entry; a floating place is clamped (32..screen, up to 50
  // pixels before the edge) and written back when corrected. nullopt: no
  // entry.
  std::optional<TToolbarPlace> ReadToolbar(const std::string& name, TToolbarKind toolbar, const TScreenSize& screen);
  // The leech dialog's place, clamped and written back; (0, 0) written when
  // missing.
  std::pair<int, int> ReadLeechPosition(const std::string& name, const TScreenSize& screen);
  TLayoutSwitches ReadSwitches(const std::string& name) const;
  // "Active toolbar", "Tools" when missing.
  std::string ReadActiveToolbar(const std::string& name) const;
  // A layout counts as present when its section has "Element".
  bool HasLayout(const std::string& name) const;

  // Removes the layout and renumbers the rest from 1 in their order; the
  // collection's default follows the renumbering (when the deleted layout
  // was the default, the layout numbered with the new count becomes it).
  // False (with "Cannot find layout: <name>") when there is none.
  bool Delete(const std::string& name, int& collectionDefault);

 private:
  void WriteWindow(const std::string& section, TLayoutWindow window, const TWindowShot& shot,
                   const TScreenSize& screen, bool positions);
  void WriteToolbar(const std::string& section, TToolbarKind toolbar, const TToolbarShot& shot, bool positions);
  TIniFile& ini_;
  int count_ = 0;
};

// The list form of an entry: "[a,b,c,d,e]".
std::string LayoutEntryText(int a, int b, int c, int d, int e);

// The history of layouts applied; the last is the current one.
class TLayoutHistory {
 public:
  // Earlier occurrences of name go first.
  void Push(const std::string& name);
  std::string Pop();
  std::string Peek() const;
  void Clear() { names_.clear(); }

 private:
  std::vector<std::string> names_;
};

struct TLayoutRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  friend bool operator==(const TLayoutRect&, const TLayoutRect&) = default;
};

// The standard arrangement's places: the element window half the screen (at
// most 800 x 600) centred; the knowledge tree at (10, 10) 300 x 200; the
// ancestors window at left 25, top the element window's top less the
// caption height, in its own size; the dock at (0, 0), as wide as the screen.
struct TStandardPlaces {
  TLayoutRect Element, Contents, Pathlist, Dock;
};
TStandardPlaces StandardPlaces(const TScreenSize& screen, int captionHeight, int dockHeight, int pathlistWidth,
                               int pathlistHeight);

// The classic arrangement: statistics on the left, the element window to
// its right above the element data window. dockHeight: the dock's height
// while it is visible (else 0); statusBarHeight likewise.
struct TClassicPlaces {
  TLayoutRect Statistics, Parameters, Element;
};
TClassicPlaces ClassicPlaces(const TScreenSize& screen, int dockHeight, int statusBarHeight);

// The warrior arrangement: as the classic one with the ancestors window
// beside the element data window.
struct TWarriorPlaces {
  TLayoutRect Statistics, Pathlist, Parameters, Element;
};
TWarriorPlaces WarriorPlaces(const TScreenSize& screen, int dockHeight, int statusBarHeight);
// The left edges of the floating Format, Compose and Read toolbars: each
// stands at x, unless it fits before the screen's right edge, where it moves
// to end 5 pixels before it (the next one starts from there).
std::array<int, 3> WarriorToolbarLefts(int screenWidth, int x, const std::array<int, 3>& widths);

}  // namespace kv
