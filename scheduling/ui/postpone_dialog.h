#pragma once
// "Postpone Repetitions": the postpone settings of one branch on three pages
// (scope, parameters, adjustments), with named settings kept in
// postpone.ini, and the Postpone (or Dilute) and Simulate runs. The rules
// live in TPostponeEditor; this window copies texts to and from its controls.
#include <QDialog>
#include <memory>

#include "scheduling/postpone_editor.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kv {

class TPostponeDlg : public QDialog {
  Q_OBJECT

 public:
  // On a copy of data: callers load the branch's "Default" setting and set
  // the scope first.
  TPostponeDlg(TDatabase& db, const TPostponeData& data, QWidget* owner = nullptr);
  ~TPostponeDlg() override;

  TPostponeEditor& Editor() { return *editor_; }

  QTabWidget* Pages;
  QWidget *Scope, *Parameters, *Adjust;
  // Scope page.
  QButtonGroup* RadioGroup1;
  QRadioButton* ScopeButtons[4];
  QLineEdit* BranchScope;
  QComboBox* ComboBox1;
  QPushButton *Save, *Delete, *Default;
  QLineEdit* SubsetName;
  QPushButton *ChangeSubset, *ChangeBranch;
  // Parameters page.
  QLineEdit *ItemDelay, *TopicDelay, *ItemMaxInterval, *TopicMaxInterval, *ItemMinInterval, *TopicMinInterval,
      *ItemSkipInterval, *TopicSkipInterval, *ItemSkipFI, *TopicSkipAF, *ItemSkipPostpone, *TopicSkipPostpone,
      *ItemMaxDelay, *TopicMaxDelay, *ItemNA, *TopicNA;
  QCheckBox *SkipItems, *SkipTopics;
  QLabel *ItemDelayPercent, *TopicDelayPercent;
  QPushButton* RestoreDefaultsBtn;
  // Adjust page.
  QCheckBox *ItemModifyByFIBox, *TopicModifyByAFBox, *DelayAllBox;
  QButtonGroup* SubBranchPostpones;
  QRadioButton* SubBranchButtons[4];
  QPushButton* List;
  // Below the pages.
  QPushButton *Postpone, *Simulate, *CloseDlg, *Help;

  // What the boxes hold now.
  TPostponeBoxes Boxes() const;
  // Shows the editor's settings in the boxes.
  void ShowSettings();

 private:
  void BuildScopePage();
  void BuildParametersPage();
  void BuildAdjustPage();
  void ShowScope();
  void ShowSettingsUnlessRefused();
  void Run(bool simulate);

  std::unique_ptr<TPostponeEditor> editor_;
  bool filling_ = false;  // box changes made while filling are not read back
};

// Opens the dialog, owned by the element window, modally on a copy of data.
void ShowPostponeDialog(const TPostponeData& data);

}  // namespace kv
