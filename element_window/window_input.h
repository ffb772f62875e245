#pragma once
// The element window's keys and mouse clicks turned into its actions: the
// key handler of the window and its bottom buttons, and a press of a mouse
// button on the background or on a component. The pop-up menus themselves
// are the form's; a click tells it which one to open.
#include <cstdint>

namespace kv {

class TElWind;

// The key handler; true when the key did something.
bool HandleWindowKey(TElWind& w, int key, bool shift, bool ctrl, bool alt);

struct TMouseClick {
  bool Right = false;
  bool Middle = false;
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
  // Where the press was, relative to the component's left-top corner.
  int X = 0;
  int Y = 0;
};

enum class TClickResult : uint8_t {
  Nothing,
  Handled,
  ElementMenu,    // open the element menu at the mouse
  ComponentMenu,  // open the component menu at the mouse
  OwnMenu,        // the control shows its own menu, asked for after the press
  DragLabel,      // drag the label of a drag-and-match test with the mouse
  DragToClipBox,  // drag the component to the main window's component clipbox
};

// A press on the background (component 0) or on component k.
TClickResult HandleMouseDown(TElWind& w, int component, const TMouseClick& click);

}  // namespace kv
