#pragma once
// Moving the element window between elements without learning: the buttons
// of the navigation bar, the Next button's modes and the visit history's
// Back and Forward.
#include <cstdint>
#include <string>

namespace kv {

// The navigation bar's buttons that move to another element.
enum class TNavigationButton : uint8_t {
  Next,             // NextButton: by the Next mode
  Previous,         // DummyPrevious: back by the Next mode
  First,            // HomeB: the root
  PreviousElement,  // PElementB: previous in tree order
  Parent,           // ParentB
  NextElement,      // NElementB: next in tree order
  Last,             // EndB: the root's last descendant
};

// What the Back, Forward and History buttons may do.
struct THistoryButtons {
  bool Back = false;
  bool Forward = false;
  bool History = false;
  friend bool operator==(const THistoryButtons&, const THistoryButtons&) = default;
};

// The Next button's hint for a Next mode (TNavigationMode): "Go to the next
// topic (PgDn)" and its kin.
std::string NextButtonHint(uint8_t mode);

// What the status panel says when a button finds nowhere to go from the
// shown element: "No next topic", "No previous element", ...
std::string NowhereToGo(TNavigationButton button, uint8_t mode);

}  // namespace kv
