#pragma once
// "Question of the Day": one question and its answer from the tips file at
// a time, with the buttons to keep it for later, drop it, turn it into an
// item of the open collection or close the dialog, and the check box of the
// program setting "Show tips".
#include <QDialog>
#include <functional>

#include "shell/question_of_the_day.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class TQODDlg final : public QDialog {
  Q_OBJECT

 public:
  // showTips: the program setting, changed at once by the check box.
  // remember: makes an item of a pair (question, answer); false when no
  // item was made (a read-only collection), and the pair stays.
  // offered: whether a pair may be shown at the person's level.
  TQODDlg(const std::string& tipsFile, bool& showTips,
          std::function<bool(const std::string&, const std::string&)> remember,
          std::function<bool(const TTip&)> offered, QWidget* owner);

  QPlainTextEdit *Question, *Answer;
  QPushButton *RememberButton, *NextButton, *DeleteButton, *CloseButton;
  QCheckBox* ShowTipsBox;

  TQuestionOfTheDay& Engine() { return engine_; }

 protected:
  void done(int result) override;

 private:
  void ShowNext(bool found);
  std::string Text(const QPlainTextEdit* memo) const;

  TQuestionOfTheDay engine_;
  std::function<bool(const std::string&, const std::string&)> remember_;
  bool stored_ = false;
};

}  // namespace kv
