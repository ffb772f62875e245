#pragma once
// "Mercy criteria": the weights of the five criteria of mercy rescheduling on
// track bars with their shares, and the sorting option. The rules live in
// TMercyCriteriaEditor.
#include <QDialog>

#include "scheduling/mercy.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QSlider;

namespace kv {

class TMercyOptions : public QDialog {
  Q_OBJECT

 public:
  explicit TMercyOptions(TDatabase& db, QWidget* owner = nullptr);

  QSlider* Bars[5];
  QLabel* Shares[5];
  QButtonGroup* SortingOption;
  QPushButton *Ok, *Cancel, *DefaultBtn;

  TMercyCriteriaEditor& Editor() { return editor_; }

 private:
  void ShowWeights();

  TMercyCriteriaEditor editor_;
  bool filling_ = false;
};

}  // namespace kv
