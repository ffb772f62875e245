/*
 * Implements the small windows around the main one: a status strip along the bottom edge of the
 * primary screen and a plain coloured backdrop kept beneath other windows. The strip lays out a
 * bar of proportions, two labels and a hint area in one row. Callers push counts and texts in; the
 * bar keeps its counts and paints them when Qt asks. Both windows take their place only when
 * PlaceOnScreen is called, and keep their geometry if there is no primary screen.
 */
#include "shell/ui/status_windows.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>

#include "shell/outstanding_bar.h"

namespace kv {

TOutstandingBarView::TOutstandingBarView(QWidget* parent) : QWidget(parent) {
  setObjectName("OutstandingBar");
  setToolTip("Proportion of outstanding items and items scheduled for final drill among all items scheduled for today");
  setFixedWidth(120);
}

void TOutstandingBarView::SetCounts(int outstanding, int drill, int maximum) {
  // The first call passes whatever its values, since counted_ is still false; later calls with
  // unchanged counts cause no repaint.
  if (counted_ && outstanding == outstanding_ && drill == drill_ && maximum == maximum_) return;
  outstanding_ = outstanding;
  drill_ = drill;
  maximum_ = maximum;
  counted_ = true;
  update();
}

void TOutstandingBarView::paintEvent(QPaintEvent*) {
  if (!counted_) return;
  QPainter p(this);
  const TOutstandingBarSpans s = OutstandingBarSpans(outstanding_, drill_, maximum_, width());
  p.setPen(Qt::black);
  // An outlined drawRect covers one pixel more than its height, so the full height would lose the
  // bottom line.
  const int h = height() - 1;
  const QColor done = s.Plain ? palette().color(QPalette::Button) : QColor(Qt::blue);
  p.setBrush(Qt::red);
  // Red and White are the x positions where those parts begin: with 30, 90 and a Width of 120, red
  // is 60 wide and white 30.
  p.drawRect(s.Red, 0, s.White - s.Red, h);
  p.setBrush(Qt::white);
  p.drawRect(s.White, 0, s.Width - s.White, h);
  p.setBrush(done);
  p.drawRect(0, 0, s.Red, h);
}

THintBar::THintBar(QWidget* parent) : QLabel(parent) {
  setObjectName("HintBar");
  setToolTip("Hint area for menus, statistics, parameters, buttons, etc.");
  setAutoFillBackground(true);
  Clear();
}

void THintBar::ShowHint(const QString& text) {
  setText(text);
  // Text of spaces alone counts as no hint and gets the button colour.
  const bool empty = text.trimmed().isEmpty();
  QPalette pal = palette();
  pal.setColor(QPalette::Window, empty ? QApplication::palette().color(QPalette::Button) : QColor(Qt::yellow));
  setPalette(pal);
}

void THintBar::Clear() { ShowHint(QString()); }

void THintBar::mouseDoubleClickEvent(QMouseEvent*) {
  if (OnDoubleClick) OnDoubleClick();
}

TStatBar::TStatBar(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName("StatBar");
  setWindowTitle("Status bar");
  auto* panel = new QHBoxLayout(this);
  panel->setObjectName("StatusPanel");
  panel->setContentsMargins(2, 2, 2, 2);
  OutstandingBar = new TOutstandingBarView(this);
  MemorizedLabel = new QLabel(this);
  MemorizedLabel->setObjectName("MemorizedLabel");
  MemorizedLabel->setToolTip("Number of memorized elements and the number of all elements that are to be learnt");
  OutstandingLabel = new QLabel(this);
  OutstandingLabel->setObjectName("OutstandingLabel");
  OutstandingLabel->setToolTip("Number of outstanding elements within the day's maximum");
  HintBar = new THintBar(this);
  panel->addWidget(OutstandingBar);
  panel->addWidget(MemorizedLabel);
  panel->addWidget(OutstandingLabel);
  panel->addWidget(HintBar, 1);
}

void TStatBar::PlaceOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // A font height of 14 gives 24, raised to 25; 20 gives 30.
  const int h = std::max(25, fontMetrics().height() + 10);
  // QRect::bottom() is the last row inside, hence the + 1: rows 0 to 1079 with h = 30 start the
  // strip at 1050.
  setGeometry(area.left(), area.bottom() - h + 1, area.width(), h);
}

TBack::TBack() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint) {
  setObjectName("Back");
  setWindowTitle("Background");
  setAutoFillBackground(true);
  SetColor(QApplication::palette().color(QPalette::Active, QPalette::Highlight));
}

void TBack::SetColor(const QColor& color) {
  // The palette is the only store of the colour, which Color() reads back; it shows because the
  // constructor turned on autoFillBackground.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, color);
  setPalette(pal);
}

QColor TBack::Color() const { return palette().color(QPalette::Window); }

void TBack::PlaceOnScreen() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
}

}  // namespace kv
