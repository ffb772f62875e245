#pragma once
// "Display At": the modes in which a component is displayed (or a sound
// played), one check box per mode; editing and dragging always.
#include <QDialog>
#include <array>
#include <string>

#include "element_window/display_at_choice.h"

class QCheckBox;

namespace kv {

class TShowTimeDialog final : public QDialog {
 public:
  TShowTimeDialog(QWidget* owner, TDisplayAt set, const std::string& caption);
  // The set the boxes give now.
  TDisplayAt Set() const;
  QCheckBox* Box(size_t i) const { return boxes_[i]; }

 private:
  std::array<QCheckBox*, DisplayAtBoxes.size()> boxes_{};
};

// Shows the dialog modally near the mouse; the given set when cancelled.
TDisplayAt ShowDisplayAtDialog(QWidget* owner, TDisplayAt set, const std::string& caption);

}  // namespace kv
