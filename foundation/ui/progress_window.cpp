/*
 * Shows the progress of a long operation in a small fixed window and tells the operation when the
 * user cancels. The operation keeps the thread to itself, so the window paints only when called:
 * Update stores the new values and repaints at once, and PollCancel runs the event loop briefly
 * while an application-wide filter drops input. Cancel clicks and Esc set cancelRequested_, which
 * the next PollCancel returns and clears. InstallProgressWindow puts the factory for these windows
 * into the seam.
 */
#include "foundation/ui/progress_window.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "foundation/ui/msg_dialog.h"
#include "foundation/ui/program_windows.h"
#include "foundation/ui/qt_message_bus.h"
#include "foundation/window_placement.h"

namespace kv {

namespace {

// The engine's texts may be UTF-8 or in the ANSI code page.
QString Text(const std::string& s) {
  std::u16string w;
  Utf8OrAnsiToWide(s, w);
  return QString::fromStdU16String(w);
}

QLabel* ValueLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setMinimumWidth(90);
  return label;
}

// value points to the window's member that receives the label AddRows creates.
struct TRow {
  const char* caption;
  const char* name;  // of the value label
  QLabel** value;
};

// A caption and its value label on each row of the grid.
void AddRows(QGridLayout* grid, QWidget* parent, std::initializer_list<TRow> rows) {
  int r = 0;
  for (const TRow& row : rows) {
    *row.value = ValueLabel(parent, row.name);
    grid->addWidget(new QLabel(QString::fromLatin1(row.caption), parent), r, 0);
    // The row number advances only here, after both cells of the row are placed.
    grid->addWidget(*row.value, r++, 1);
  }
}

// Lists the events PollCancel keeps from the application. The shortcut types belong to it, or a
// key could still start a menu command during the operation. Types not listed, such as paints,
// pass.
bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

class TProgressWindows final : public IProgressViewFactory {
 public:
  // The caller owns the view.
  std::unique_ptr<IProgressView> CreateProgressView() override { return std::make_unique<TProgressWindow>(); }
};

}  // namespace

// Fills the done part from the left and centres the percent text over both parts. A fraction of
// 0.25 on a width of 400 fills 100 pixels and leaves 300; values outside 0 to 1 are clamped.
void PaintProgress(QPainter& painter, const QRect& area, const QPalette& palette, double fraction,
                   const QString& percent) {
  fraction = std::clamp(fraction, 0.0, 1.0);
  const int split = static_cast<int>(std::lround(fraction * area.width()));
  const QColor done = palette.color(QPalette::Active, QPalette::Highlight);
  const QColor rest = palette.color(QPalette::Midlight);
  painter.fillRect(QRect(area.left(), area.top(), split, area.height()), done);
  // Starts where the done part ends, so rounding leaves no gap or overlap.
  painter.fillRect(QRect(area.left() + split, area.top(), area.width() - split, area.height()), rest);
  // The text sits in the middle, so its colour changes once the fill reaches half.
  painter.setPen(fraction >= 0.5 ? palette.color(QPalette::Active, QPalette::HighlightedText)
                                 : palette.color(QPalette::WindowText));
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.drawText(area, Qt::AlignCenter, percent);
}

// Keeps no values of its own: each paint reads the owner's shown_, so Update must store the
// display before it repaints.
class TProgressWindow::TBar final : public QWidget {
 public:
  explicit TBar(TProgressWindow* owner) : QWidget(owner), owner_(owner) {
    setObjectName(QStringLiteral("PaintBox1"));
    setFixedHeight(22);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    PaintProgress(painter, rect(), palette(), owner_->shown_.Fraction, Text(owner_->shown_.PercentText));
  }

 private:
  TProgressWindow* owner_;
};

// The window hints give a title but no close button.
TProgressWindow::TProgressWindow() : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("ProgressBox"));
  setWindowTitle(QStringLiteral("Progress"));
  setCursor(Qt::WaitCursor);
  if (QWidget* main = KV8Main.data()) setFont(main->font());

  bar_ = new TBar(this);
  reportLabel_ = new QLabel(this);
  reportLabel_->setObjectName(QStringLiteral("ReportLabel"));
  reportLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  reportLabel_->setAutoFillBackground(true);
  reportLabel_->setBackgroundRole(QPalette::Base);
  reportLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  reportLabel_->setMinimumHeight(22);

  auto* counts = new QGridLayout;
  AddRows(counts, this, {{"Passed", "Passed", &passed_}, {"To do", "ToDo", &toDo_}, {"Total", "Total", &total_}});

  auto* timePanel = new QFrame(this);
  timePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  AddRows(new QGridLayout(timePanel), timePanel,
          {{"Time passed", "TimePassed", &timePassed_},
           {"Time left", "TimeLeft", &timeLeft_},
           {"Time expected", "TimeExpected", &timeExpected_}});

  countLabel_ = new QLabel(this);
  countLabel_->setObjectName(QStringLiteral("CountLabel"));
  countValue_ = ValueLabel(this, "CountValue");
  auto* memoryLabel = new QLabel(QStringLiteral("Memory:"), this);
  memoryLabel->setObjectName(QStringLiteral("MemoryLabel"));
  memory_ = ValueLabel(this, "Memory");
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("Cancel"));
  // The window shows a wait cursor; the arrow marks the one place that can be clicked.
  cancel_->setCursor(Qt::ArrowCursor);
  cancel_->setAutoDefault(false);
  // Only notes the request; the operation learns of it at its next PollCancel.
  connect(cancel_, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });

  auto* footer = new QHBoxLayout;
  footer->addWidget(countLabel_);
  footer->addWidget(countValue_);
  footer->addSpacing(12);
  footer->addWidget(memoryLabel);
  footer->addWidget(memory_);
  footer->addStretch();
  footer->addWidget(cancel_);

  auto* middle = new QHBoxLayout;
  middle->addLayout(counts);
  middle->addWidget(timePanel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar_);
  layout->addWidget(reportLabel_);
  layout->addLayout(middle);
  layout->addLayout(footer);

  // Needs every label made above, and fills them before the window takes its size.
  Update(shown_);
  adjustSize();
  setFixedSize(std::max(width(), 420), height());
}

TProgressWindow::~TProgressWindow() {
  // Qt ignores this when the filter is not installed.
  qApp->removeEventFilter(this);
  if (LastActiveForm == this) LastActiveForm = nullptr;
}

// cascade shifts the window so that several stay visible: 2 moves it 30 pixels right and 166 down
// from the centre.
void TProgressWindow::Show(int cascade) {
  move((ScreenWidth - width()) / 2 + cascade * 15, (ScreenHeight - height()) / 2 + cascade * 83);
  show();
  // Only while the program is active, so that the window does not cover other programs.
  if (AppActive) SetFormTopmost(this, true);
  // Paints now, as the operation may not return to the event loop for some time.
  repaint();
}

void TProgressWindow::Update(const TProgressDisplay& display) {
  // Stored first, because the bar paints from shown_.
  shown_ = display;
  setWindowTitle(Text(display.Caption));
  reportLabel_->setText(Text(display.ReportText));
  passed_->setText(Text(display.Passed));
  toDo_->setText(Text(display.ToDo));
  total_->setText(Text(display.Total));
  timePassed_->setText(Text(display.TimePassed));
  timeLeft_->setText(Text(display.TimeLeft));
  timeExpected_->setText(Text(display.TimeExpected));
  countLabel_->setText(Text(display.CountCaption));
  countValue_->setText(Text(display.CountValue));
  memory_->setText(Text(display.Memory));
  cancel_->setEnabled(display.CancelEnabled);
  if (isVisible()) repaint();
  // Lets the other windows repaint too, without taking any input.
  ProcessPaintMessages();
}

bool TProgressWindow::PollCancel() {
  // While the filter stands, every input event of the application passes
  // through it and is dropped; paints and the rest run as usual.
  TMessageHold hold;  // no message handler and no timer runs in the middle of the operation
  qApp->installEventFilter(this);
  // Socket events are not handled here; they stay pending for a later run of the loop.
  QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
  qApp->removeEventFilter(this);
  // Read and cleared together, so one request is reported once.
  const bool cancel = cancelRequested_;
  cancelRequested_ = false;
  return cancel;
}

// The filter drops the press before the button sees it, so clicked does not fire during a poll and
// the press itself has to count. Only the left button on an enabled Cancel does.
bool TProgressWindow::IsCancelClick(QObject* watched, QEvent* e) const {
  if (e->type() != QEvent::MouseButtonPress || !cancel_->isEnabled()) return false;
  const auto* mouse = static_cast<QMouseEvent*>(e);
  if (mouse->button() != Qt::LeftButton) return false;
  if (watched == cancel_) return true;
  // Input reaches the window before its widgets: find the one under the mouse.
  if (watched == windowHandle()) return childAt(mouse->position().toPoint()) == cancel_;
  return false;
}

// Returning true drops the event. Esc counts whichever window it was sent to.
bool TProgressWindow::eventFilter(QObject* watched, QEvent* e) {
  if (!IsInput(e->type())) return false;
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) cancelRequested_ = true;
  if (IsCancelClick(watched, e)) cancelRequested_ = true;
  return true;
}

bool TProgressWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    raise();
    update();
  }
  return QWidget::event(e);
}

// A null receiver means all widgets; only their pending update requests are sent.
void ProcessPaintMessages() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

void InstallProgressWindow() {
  // Static, so the pointer handed to the seam stays valid after this function returns.
  static TProgressWindows windows;
  ProgressViewSeam.Install(&windows);
}

}  // namespace kv
