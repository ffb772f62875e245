#pragma once
// The hourglass and arrow cursors of the application, set at once through
// the toolkit's services (foundation/gui_services.h). Without a GUI
// application (headless runs) both do nothing.
namespace kv {

void SetWaitCursor();
void SetArrowCursor();
// True while the hourglass is set.
bool WaitCursorShown();

}  // namespace kv

namespace kv {

// The hourglass for the lifetime of the object; afterwards the arrow, unless
// the hourglass was already shown (an outer operation keeps its own).
class TWaitCursor {
 public:
  TWaitCursor() : wasShown_(WaitCursorShown()) { SetWaitCursor(); }
  ~TWaitCursor() {
    if (!wasShown_) SetArrowCursor();
  }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  bool wasShown_;
};

}  // namespace kv
