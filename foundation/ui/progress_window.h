#pragma once
// The Qt window of the progress box: a small tool window that shows what the
// engine's TProgressBox hands it and, while the operation polls, eats the
// user's keyboard and mouse input so that none of it reaches other windows;
// Esc or a click on Cancel cancels.
#include <QWidget>

#include "foundation/progress_view.h"

class QLabel;
class QPainter;
class QPushButton;

namespace kv {

// Draws the bar: the done part in the active colour, the rest in the
// inactive one, the percentage centred over both in the text colour of the
// part it mostly stands on (the done part from 50 % on).
void PaintProgress(QPainter& painter, const QRect& area, const QPalette& palette, double fraction,
                   const QString& percent);

class TProgressWindow final : public QWidget, public IProgressView {
 public:
  TProgressWindow();
  ~TProgressWindow() override;

  void Show(int cascade) override;
  void Update(const TProgressDisplay& display) override;
  bool PollCancel() override;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  class TBar;
  bool IsCancelClick(QObject* watched, QEvent* e) const;

  TProgressDisplay shown_;
  TBar* bar_;
  QLabel* reportLabel_;
  QLabel* passed_;
  QLabel* toDo_;
  QLabel* total_;
  QLabel* timePassed_;
  QLabel* timeLeft_;
  QLabel* timeExpected_;
  QLabel* countLabel_;
  QLabel* countValue_;
  QLabel* memory_;
  QPushButton* cancel_;
  bool cancelRequested_ = false;
};

// Dispatches every pending paint of the application's windows.
void ProcessPaintMessages();

// Makes progress boxes show TProgressWindow for the rest of the run.
void InstallProgressWindow();

}  // namespace kv
