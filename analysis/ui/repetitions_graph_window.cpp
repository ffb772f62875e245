/*
 * Shows the repetition histories of a set of elements in a modal window that stays responsive
 * while they are read. Showing the dialog starts a timer whose ticks run ReadSome: it takes
 * elements from reader_, adds their dots to dots_ and asks for a repaint, in which Paint layers
 * frame, dots and curves. stopped_ ties the parts together: closing, a failed opening and a failed
 * read set it, and reading ends there. The history stays open from constructor to destructor.
 */
#include "analysis/ui/repetitions_graph_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "analysis/ui/analysis_paint_box.h"
#include "collection/database.h"
#include "foundation/errors.h"

namespace kv {

TRepGraphDlg::TRepGraphDlg(TDatabase& db, std::vector<int32_t> elements, QWidget* owner)
    : QDialog(owner, Qt::Tool), db_(db), reader_(db, std::move(elements)) {
  setObjectName("RepGraphDlg");
  setWindowTitle("Repetitions graph");
  resize(560, 420);
  PaintBox1 = new TPaintBox("PaintBox1", this);
  PaintBox1->OnPaint = [this](QPainter& p) { Paint(p); };
  CloseBtn = new QPushButton("&Close", this);
  CloseBtn->setObjectName("CloseBtn");
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(CloseBtn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 4);
  layout->addWidget(PaintBox1, 1);
  layout->addLayout(buttons);
  timer_ = new QTimer(this);
  // An interval of 0 fires once pending window events are handled, so reading fills the idle time.
  timer_->setInterval(0);
  connect(timer_, &QTimer::timeout, this, &TRepGraphDlg::ReadSome);
  try {
    db_.OpenRepHist(openedHistory_);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open the repetition history", e);
    stopped_ = true;
  }
}

TRepGraphDlg::~TRepGraphDlg() {
  // An exception leaving a destructor would end the program, so a failed close is reported here.
  try {
    db_.CloseRepHist(openedHistory_);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot close the repetition history", e);
  }
}

void TRepGraphDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // With an empty set 0 < 0 is false and the timer is not started.
  if (!stopped_ && reader_.Processed() < reader_.Size()) timer_->start();
}

void TRepGraphDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Dots are placed for one size; a new size shows the curves alone.
  dots_ = QImage();
}

void TRepGraphDlg::done(int result) {
  stopped_ = true;
  timer_->stop();
  QDialog::done(result);
}

void TRepGraphDlg::ReadSome() {
  // Made on the first turn and again after a resize, so the image takes the paint box's current
  // size.
  if (dots_.isNull()) {
    dots_ = QImage(PaintBox1->size(), QImage::Format_ARGB32_Premultiplied);
    dots_.fill(Qt::transparent);
  }
  QPainter canvas(&dots_);
  QElapsedTimer turn;
  turn.start();
  std::vector<TRepetitionDot> dots;
  try {
    // A turn of a few milliseconds keeps the window and its button alive.
    while (!stopped_ && turn.elapsed() < 30) {
      if (!reader_.ReadNext(dots)) {
        timer_->stop();
        break;
      }
      for (const TRepetitionDot& dot : dots) DrawRepetitionDot(canvas, dots_.size(), dot);
    }
  } catch (const std::exception& e) {
    timer_->stop();
    stopped_ = true;
    ShowExceptionError("Cannot read the repetition history", e);
  }
  PaintBox1->update();
}

void TRepGraphDlg::Paint(QPainter& canvas) {
  const QSize box = PaintBox1->size();
  DrawRepetitionsFrame(canvas, box);
  if (!dots_.isNull()) canvas.drawImage(0, 0, dots_);
  DrawRepetitionCurves(canvas, box, reader_.Tables(), CurveThreshold(db_.DataRecord.MemorizedElements));
}

void TRepetitionsGraphWindow::ShowRepetitionsGraph(std::vector<int32_t> elements) {
  if (!db_.CollectionOpen) return;
  TRepGraphDlg dialog(db_, std::move(elements), QApplication::activeWindow());
  dialog.setModal(true);
  dialog.exec();
}

}  // namespace kv
