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
#include <string>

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

// Pops the menu up at a point of the screen and clicks the item at the end
// of the path of captions, opening each submenu on the way as the pointer
// does. Empty when done, else what stopped it.
inline std::string ClickMenuPath(QMenu* menu, const QPoint& at, std::initializer_list<const char*> path) {
  menu->popup(at);
  if (!QTest::qWaitFor([menu] { return menu->isVisible(); })) return "the menu does not show";
  for (auto it = path.begin(); it != path.end(); ++it) {
    QAction* item = MenuPathItem(menu, {*it});
    if (item == nullptr) return std::string(*it) + " is not in the menu";
    if (!item->isVisible() || !item->isEnabled()) return std::string(*it) + " is not available";
    const QPoint point = menu->actionGeometry(item).center();
    QTest::mouseMove(menu, point);
    QTest::mouseClick(menu, Qt::LeftButton, {}, point);
    if (it + 1 != path.end()) {
      menu = item->menu();
      if (!QTest::qWaitFor([menu] { return menu->isVisible(); })) return std::string(*it) + " does not open";
    }
  }
  QApplication::processEvents();
  return {};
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
