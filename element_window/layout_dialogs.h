#pragma once
// The element window's layout dialogs as its engine sees them: "Alignment
// and Size", the "Component Order Editor" and "Display At". Each is modal;
// the window implements them, tests script them.
#include <optional>
#include <string>
#include <vector>

#include "element_window/component_order.h"
#include "element_window/layout_alignment.h"

namespace kv {

class ILayoutDialogs {
 public:
  virtual ~ILayoutDialogs() = default;
  // The rules chosen; nothing when cancelled.
  virtual std::optional<TAlignRequest> AskAlignment() = 0;
  // What the alignment rules measure against now.
  virtual TAlignArea AlignArea() = 0;
  // The former component numbers in their new order; nothing when
  // cancelled.
  virtual std::optional<std::vector<int>> AskComponentOrder(const std::vector<TOrderRow>& rows) = 0;
  // The set as the user left it; the given set when cancelled.
  virtual TDisplayAt AskDisplayAt(TDisplayAt set, const std::string& caption) = 0;
};

}  // namespace kv
