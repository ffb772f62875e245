#pragma once
// "Processing branch elements": which part of the selected branch an
// operation takes (all descendants or the children, with or without the
// selected node).
#include <QDialog>

#include "contents/branch_operations.h"

class QCheckBox;
class QLabel;
class QRadioButton;

namespace kv {

class TNodeDialog : public QDialog {
  Q_OBJECT

 public:
  TNodeDialog(TBranchOperation operation, const TBranchOptions& options, QWidget* parent = nullptr);
  // The options as the dialog shows them.
  TBranchOptions Options() const;

  QLabel* MessageLabel;
  QRadioButton *AllDescendants, *ChildrenOnly;
  QCheckBox* IncludeTop;
};

// Shows the dialog over the caller; on OK the options take its choice.
bool ShowBranchOptions(TBranchOperation operation, TBranchOptions& options, QWidget* caller);

}  // namespace kv
