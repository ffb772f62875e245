/*
 * Forwards cursor changes and the query to GuiSeam; keeps no state here.
 */
#include "foundation/cursor.h"

#include "foundation/gui_services.h"

namespace kv {

void SetWaitCursor() { GuiSeam->SetWaitCursor(); }
void SetArrowCursor() { GuiSeam->SetArrowCursor(); }
bool WaitCursorShown() { return GuiSeam->WaitCursorShown(); }

}  // namespace kv
