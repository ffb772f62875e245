#pragma once
// The element window's shapes (ellipse, rectangle, rounded rectangle),
// lines (falling, rising), and the buttons of script and program
// components: the component menu's commands on them and what their buttons
// do. Each command changes the record and refreshes the display control.
#include <cstdint>
#include <string>

namespace kv {

class TElWind;

// The brush styles of the shape menu and the pen styles of the line menu,
// as the records store them.
enum TBrushStyle : uint8_t {
  bsSolidBrush = 0,
  bsClearBrush = 1,
  bsHorizontalBrush = 2,
  bsVerticalBrush = 3,
  bsCrossBrush = 6,
};
enum TPenStyle : uint8_t { psSolidPen = 0, psDashPen = 1, psDotPen = 2 };

// "Wrong element type" for a component that is no shape.
void SetBrushStyle(TElWind& w, int component, uint8_t style);
// Lines only; the pen of the line is redrawn.
void SetLineWidth(TElWind& w, int component, uint8_t width);
void SetLineStyle(TElWind& w, int component, uint8_t style);

// The button of a script or program component: a script runs or stops
// (TElWind::ScriptButtonClick); a program member runs.
void PlayButtonClick(TElWind& w, int component);
// The button's caption: the stop text while its script runs ("Stop" when
// the record has none), else the play text.
std::string ScriptButtonCaption(TElWind& w, int component, bool running);
// "&Play" and "&Stop" of "&Button text": the caption asked for and stored
// (at most 20 characters).
void EditButtonText(TElWind& w, int component, bool stopText);

}  // namespace kv
