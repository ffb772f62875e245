#include "shell/window_cycle.h"

namespace kv {

TMainWindowKind NextWindow(TMainWindowKind active, TUserLevel level, bool dockVisible, bool statisticsExists) {
  using W = TMainWindowKind;
  switch (active) {
    case W::ElementWindow: return dockVisible ? W::Dock : W::Contents;
    case W::Dock: return W::Contents;
    case W::Contents:
      if (level <= ulBasic) return W::ElementWindow;
      return statisticsExists ? W::Statistics : W::ElementData;
    case W::Statistics: return W::ElementData;
    case W::ElementData: return W::ElementWindow;
    // From any other window (a browser, a registry, a dialog) the cycle
    // starts again at the element window.
    case W::Other: return W::ElementWindow;
  }
  return W::Other;
}

}  // namespace kv
