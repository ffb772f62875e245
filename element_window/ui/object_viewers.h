#pragma once
// The display controls of shapes and lines (painted with the brush and pen
// of their records), of script and program components (a button whose
// caption follows the script's state) and of OLE objects (a button that
// opens the object's working copy with the desktop's application).
#include <memory>

#include "element_window/ui/component_viewers.h"

namespace kv {

std::unique_ptr<TComponentViewer> CreateObjectViewer(TElWind& window, QWidget* area, uint8_t type);

}  // namespace kv
