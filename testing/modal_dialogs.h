#pragma once
// Acting on a modal dialog from the event loop it runs, for tests that open
// it as a person does (a menu item, a key): the dialog is looked for each
// time the loop turns, so no test waits a fixed time for it to come up.
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <functional>

namespace kv::testing {

// Runs trigger and acts on the modal dialog of class D once it is up
// (polling until then); whatever the action leaves open is closed as its
// close box would. False when the dialog never came.
template <class D>
bool WithModalDialog(const std::function<void()>& trigger, const std::function<void(D&)>& act) {
  bool seen = false;
  QObject alive;
  std::function<void()> poll = [&] {
    auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
    if (d == nullptr) {
      QTimer::singleShot(10, &alive, poll);
      return;
    }
    seen = true;
    act(*d);
    if (d->isVisible()) QTimer::singleShot(0, d, [d] { d->reject(); });
  };
  QTimer::singleShot(10, &alive, poll);
  trigger();
  return seen;
}

// Runs fn on the modal dialog of class D once it is up (polling until then;
// the events the steps before it process leave it alone). For a dialog that
// a step after this call opens.
template <class D, class F>
void WhenModalDialog(F fn) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, fn] {
    auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
    if (!dialog) return;
    poll->stop();
    poll->deleteLater();
    fn(*dialog);
  });
  poll->start();
}

}  // namespace kv::testing
