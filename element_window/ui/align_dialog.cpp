/*
 * Builds a dialog of four radio groups in a two by two grid and turns the checked buttons into a
 * TAlignRequest. The two halves meet in the button ids: AddGroup numbers the buttons of a group
 * from 0 in list order, and Request casts the checked id straight to an enum. Reordering or
 * inserting a caption therefore changes what is requested unless the enum in layout_alignment.h
 * changes with it.
 */
#include "element_window/ui/align_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "element_window/ui/dialog_buttons.h"

namespace kv {

namespace {

// A titled group of radio buttons (name, caption), the first checked; the
// id of each button is its place in the group.
QButtonGroup* AddGroup(QDialog* owner, QGridLayout* grid, int row, int column, const char* title,
                       std::initializer_list<std::pair<const char*, const char*>> buttons) {
  auto* box = new QGroupBox(title);
  auto* layout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(owner);
  int id = 0;
  for (const auto& [name, caption] : buttons) {
    auto* radio = new QRadioButton(caption);
    radio->setObjectName(name);
    radio->setChecked(id == 0);
    group->addButton(radio, id++);
    layout->addWidget(radio);
  }
  grid->addWidget(box, row, column);
  return group;
}

}  // namespace

TAlignDlg::TAlignDlg(QWidget* owner) : QDialog(owner) {
  setObjectName("AlignDlg");
  setWindowTitle("Alignment and Size");
  setFont(QApplication::font());
  // The grid and its boxes have no parent yet; addLayout below hands them to the dialog.
  auto* grid = new QGridLayout;
  horizontal_ = AddGroup(this, grid, 0, 0, "Horizontal",
                         {{"HNoChange", "No change"}, {"LeftSides", "Left sides"}, {"HCenters", "Centers"},
                          {"RightSides", "Right sides"}, {"HSpace", "Space equally"}, {"HCenter", "Center in window"}});
  vertical_ = AddGroup(this, grid, 0, 1, "Vertical",
                       {{"VNoChange", "No change"}, {"Tops", "Tops"}, {"VCenters", "Centers"}, {"Bottoms", "Bottoms"},
                        {"VSpace", "Space equally"}, {"VCenter", "Center in window"}});
  // Width and height are both cast to TSizeRule, so their lists must keep the same order.
  width_ = AddGroup(this, grid, 1, 0, "Width",
                    {{"WNoChange", "No change"}, {"HShrink", "Shrink to the smallest"}, {"HGrow", "Grow to the largest"}});
  height_ = AddGroup(this, grid, 1, 1, "Height",
                     {{"HeightNoChange", "No change"}, {"VShrink", "Shrink to the smallest"},
                      {"VGrow", "Grow to the largest"}});
  QDialogButtonBox* buttons = OkCancelButtons(this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
}

TAlignRequest TAlignDlg::Request() const {
  // AddGroup checks button 0 and the groups are exclusive, so checkedId is not -1 here. "Right
  // sides", fourth in its list, gives 3.
  return {static_cast<THorizontalAlign>(horizontal_->checkedId()), static_cast<TVerticalAlign>(vertical_->checkedId()),
          static_cast<TSizeRule>(width_->checkedId()), static_cast<TSizeRule>(height_->checkedId())};
}

}  // namespace kv
