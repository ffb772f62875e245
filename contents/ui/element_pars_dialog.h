#pragma once
// The "Element parameters" dialog over TElementPars: the page "Item/Topic"
// with the element's title, type, next repetition, A-Factor, forgetting
// index, ordinal, comment, category and template, the page "Tas&k" with the
// task's description, value, time, deadline function and dates, priority
// and tasklist (on for a task), and the bottom row "&History",
// "Difficulty", "OK", "Cancel" and "Help".
#include <QDialog>

#include "contents/element_parameters.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kv {

class TElementParsDlg : public QDialog {
  Q_OBJECT

 public:
  TElementParsDlg(TDatabase& db, int32_t element, QWidget* owner = nullptr);

  TElementPars& Engine() { return engine_; }

  QTabWidget* Pages;
  QWidget *ItemPage, *TaskPage;
  QLabel* TitleLabel;
  QLineEdit *TitleEdit, *IntervalEdit, *AFactorEdit, *FIEdit, *OrdinalEdit;
  QRadioButton *TopicButton, *ItemButton, *TaskButton;
  QPushButton *IntervalButton, *DateButton;
  QLabel* NextRepetitionLabel;
  QPlainTextEdit* CommentMemo;
  QComboBox *CategoryCombo, *TemplateCombo;
  // The task page.
  QPlainTextEdit* DescriptionMemo;
  QLineEdit *ValueEdit, *TimeEdit, *PriorityEdit, *DeadlineEdit, *HalfTimeEdit;
  QLabel *MaxLabel, *PosLabel, *IntroducedLabel;
  QRadioButton* FunctionButtons[5];
  QPushButton *DeadlineButton, *HalfTimeButton, *RevalueButton;
  QComboBox* TasklistCombo;
  QPushButton *HistoryButton, *DifficultyButton, *OkButton, *CancelButton, *HelpButton;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildItemPage();
  void BuildTaskPage();
  void ShowTaskPage();
  void ShowTaskValues();
  void AskDeadline(bool halfTime);
  // Enter in an edit of the task page: the figures follow what changed, or
  // the dialog is applied when nothing did.
  void TaskEnter();
  void ShowControls();
  void ShowType();
  // The template box shows the engine's template.
  void ShowTemplate();
  void ChangeNextRepetition();
  void Ok();

  TElementPars engine_;
  bool loading_ = true;
};

}  // namespace kv
