#pragma once
// Input to real widgets as a person gives it, for the window tests.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QString>
#include <QTest>
#include <QWidget>
#include <initializer_list>

namespace kv::testing {

// Replaces the text of a box by typing.
inline void Type(QLineEdit* box, const char* text) {
  box->selectAll();
  QTest::keyClicks(box, text);
}

// Clicks a check box on its box (its centre may lie beyond the caption).
inline void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

// The item at the end of a path of captions from a menu (submenus first);
// nullptr when one is missing.
inline QAction* MenuPathItem(const QMenu* menu, std::initializer_list<const char*> path) {
  QAction* found = nullptr;
  for (const char* caption : path) {
    if (menu == nullptr) return nullptr;
    found = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == caption) found = a;
    if (found == nullptr) return nullptr;
    menu = found->menu();
  }
  return found;
}

// Lets the posted events (deferred showing, layouts, focus) run.
inline void ProcessEvents() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A key pressed and let go, sent straight to a widget.
inline void SendKey(QWidget* w, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
}

// A key pressed only, for the widgets that act on the press.
inline void SendKeyPress(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

}  // namespace kv::testing
