#pragma once
// "Leech Alert!": shown by the element window for an item the learner keeps
// forgetting. Two bars show how far the item is past the leech threshold
// and how long its interval is; the buttons answer and grade it or take one
// of the ways out. The rules live in TLeechManager.
#include <QDialog>

#include "scheduling/leech_manager.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

// A bar in two colours with its label painted over them.
class TLeechBar : public QWidget {
  Q_OBJECT

 public:
  explicit TLeechBar(QWidget* parent = nullptr);
  // The part from the left in the left colour (0xRRGGBB).
  void Set(const QString& text, double leftPart, uint32_t left, uint32_t right, uint32_t textColor);
  QString Text() const { return text_; }
  double LeftPart() const { return part_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  double part_ = 0;
  uint32_t left_ = 0, right_ = 0, textColor_ = 0;
};

class TLeechManagerDlg : public QDialog {
  Q_OBJECT

 public:
  TLeechManagerDlg(TDatabase& db, int32_t element, ILeechHost& host, QWidget* owner = nullptr);

  TLeechBar *LapsesBar, *IntervalBar;
  QPushButton* ShowAnswer;
  QPushButton* GradeButtons[6];  // Bright (5) ... Null (0)
  QPushButton *Continue, *Edit, *Forget, *Dismiss, *Delete, *Postpone, *Reschedule, *Parameters;
  QLineEdit* PostponeInterval;
  QPushButton *IntervalButton, *SaveLayout;
  QCheckBox *AutoPostpone, *AutoForget, *SemiLeeches;

  TLeechManager& Manager() { return manager_; }

 protected:
  void done(int result) override;
  void reject() override;

 private:
  void ShowChoices();

  TDatabase& db_;
  TLeechManager manager_;
};

// Shows the dialog modally for the element the element window presents.
void ShowLeechManager(int32_t element, ILeechHost& host);

}  // namespace kv
