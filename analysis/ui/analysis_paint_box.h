#pragma once
// A surface the analysis windows draw on: painting and the mouse are handed
// to the window's handlers, so the drawing engines see a painter only.
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <functional>

namespace kv {

class TPaintBox : public QWidget {
 public:
  explicit TPaintBox(const char* name, QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(name);
    setMouseTracking(true);
    setMinimumSize(120, 90);
  }
  std::function<void(QPainter&)> OnPaint;
  std::function<void(QMouseEvent&)> OnPress, OnRelease, OnMove;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!OnPaint) return;
    QPainter painter(this);
    OnPaint(painter);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (OnPress) OnPress(*e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (OnRelease) OnRelease(*e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (OnMove) OnMove(*e);
  }
};

}  // namespace kv
