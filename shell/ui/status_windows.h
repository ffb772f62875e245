#pragma once
// The status bar window (StatBar): a borderless strip at the bottom of the
// screen with the bar of today's repetitions, the two counts the statistics
// write and the hint bar; and the background window (Back), a borderless
// window over the whole screen behind the program's other windows.
#include <QLabel>
#include <QWidget>
#include <functional>

namespace kv {

class TOutstandingBarView final : public QWidget {
  Q_OBJECT

 public:
  explicit TOutstandingBarView(QWidget* parent);
  // Today's outstanding elements, final drill and the day's maximum; drawn
  // again only when one changed (the counts are set every second).
  void SetCounts(int outstanding, int drill, int maximum);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int outstanding_ = 0, drill_ = 0, maximum_ = 0;
  bool counted_ = false;  // painted only while a collection is open
};

// The hint bar: a double click switches the hints.
class THintBar final : public QLabel {
  Q_OBJECT

 public:
  explicit THintBar(QWidget* parent);
  std::function<void()> OnDoubleClick;
  // The text; yellow while it holds a hint, button face when empty.
  void ShowHint(const QString& text);
  void Clear();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class TStatBar final : public QWidget {
  Q_OBJECT

 public:
  explicit TStatBar(QWidget* owner);
  TOutstandingBarView* OutstandingBar;
  QLabel* MemorizedLabel;
  QLabel* OutstandingLabel;
  THintBar* HintBar;
  // Along the bottom of the screen.
  void PlaceOnScreen();
};

class TBack final : public QWidget {
  Q_OBJECT

 public:
  TBack();
  void SetColor(const QColor& color);
  QColor Color() const;
  // Over the whole screen.
  void PlaceOnScreen();
};

}  // namespace kv
