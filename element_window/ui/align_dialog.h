#pragma once
// "Alignment and Size": a radio group for each of horizontal and vertical
// alignment, width and height; "No change" preset in all four.
#include <QDialog>

#include "element_window/layout_alignment.h"

class QButtonGroup;

namespace kv {

class TAlignDlg final : public QDialog {
 public:
  explicit TAlignDlg(QWidget* owner);
  TAlignRequest Request() const;

 private:
  QButtonGroup* horizontal_;
  QButtonGroup* vertical_;
  QButtonGroup* width_;
  QButtonGroup* height_;
};

}  // namespace kv
