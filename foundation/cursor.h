#pragma once
// The hourglass and arrow cursors of the application, set at once. Without a
// GUI application (headless runs) both do nothing.
namespace kv {

void SetWaitCursor();
void SetArrowCursor();
// True while the hourglass is set.
bool WaitCursorShown();

}  // namespace kv
