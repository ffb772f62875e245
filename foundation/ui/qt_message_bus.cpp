/*
 * Turns the program's messages into posted Qt events and steers them with filters on the
 * application object, which see an event before its receiver does. An event lists itself in
 * LiveMessages while it exists; Withdraw merely flags listed events, and the bus's filter drops
 * them when their turn comes. TMessageHold takes messages out of the queue while it lives and
 * posts new ones at its end. The application object must exist before a hold is made or a window
 * registered.
 */
#include "foundation/ui/qt_message_bus.h"

#include <QCoreApplication>

namespace kv {

const QEvent::Type TUserMessageEvent::EventType =
    static_cast<QEvent::Type>(QEvent::registerEventType());

namespace {

// The program's messages that exist, posted and not yet delivered (or being
// delivered), so that a withdrawal can find them. All on the user-interface
// thread.
std::vector<TUserMessageEvent*>& LiveMessages() {
  static std::vector<TUserMessageEvent*> live;
  return live;
}

bool IsWithdrawn(const QEvent* e) {
  return e->type() == TUserMessageEvent::EventType && static_cast<const TUserMessageEvent*>(e)->Withdrawn;
}

// Drops withdrawn messages and marks the others as past the queue.
class TDeliveryFilter final : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != TUserMessageEvent::EventType) return false;
    auto* m = static_cast<TUserMessageEvent*>(e);
    if (m->Withdrawn) return true;
    // Set just before the window's handler runs, so a Withdraw called from inside that handler
    // neither marks nor counts the message being handled.
    m->Delivering = true;
    return false;
  }
};

}  // namespace

TUserMessageEvent::TUserMessageEvent(TUserMessage message, int64_t wParam, int64_t lParam, const QObject* receiver)
    : QEvent(EventType), Message(message), WParam(wParam), LParam(lParam), Receiver(receiver) {
  LiveMessages().push_back(this);
}

TUserMessageEvent::~TUserMessageEvent() { std::erase(LiveMessages(), this); }

TMessageHold::TMessageHold() { QCoreApplication::instance()->installEventFilter(this); }

TMessageHold::~TMessageHold() {
  QCoreApplication::instance()->removeEventFilter(this);
  // The window may have been destroyed during the hold; its QPointer is then null and the message
  // is dropped.
  for (const THeld& h : held_)
    if (!h.Window.isNull())
      QCoreApplication::postEvent(h.Window.data(),
                                  new TUserMessageEvent(h.Message, h.WParam, h.LParam, h.Window.data()));
}

bool TMessageHold::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Timer) return true;
  if (e->type() != TUserMessageEvent::EventType) return false;
  // Qt runs the filter installed last first, so a hold made after the bus's filter must drop
  // withdrawn messages itself. Otherwise they would be posted again at the end without their mark.
  if (IsWithdrawn(e)) return true;
  const auto* m = static_cast<const TUserMessageEvent*>(e);
  // Copies the values, because Qt deletes the event itself once this returns.
  held_.push_back({watched, m->Message, m->WParam, m->LParam});
  return true;
}

TQtMessageBus::TQtMessageBus() = default;

TQtMessageBus::~TQtMessageBus() = default;

void TQtMessageBus::Register(TWindowId target, QObject* window) {
  windows_[target] = window;
  // One filter serves all windows, since it looks at the event's type and not at its receiver.
  if (filter_) return;
  filter_ = std::make_unique<TDeliveryFilter>();
  QCoreApplication::instance()->installEventFilter(filter_.get());
}

void TQtMessageBus::Unregister(TWindowId target) { windows_.erase(target); }

void TQtMessageBus::Post(TWindowId target, TUserMessage message, int64_t wParam, int64_t lParam) {
  auto it = windows_.find(target);
  if (it == windows_.end() || it->second.isNull()) return;
  // Qt takes ownership of the posted event.
  QCoreApplication::postEvent(it->second.data(), new TUserMessageEvent(message, wParam, lParam, it->second.data()));
}

int TQtMessageBus::Withdraw(TWindowId target, TUserMessage message) {
  auto it = windows_.find(target);
  if (it == windows_.end() || it->second.isNull()) return 0;
  int taken = 0;
  for (TUserMessageEvent* m : LiveMessages())
    if (m->Receiver == it->second.data() && m->Message == message && !m->Withdrawn && !m->Delivering) {
      m->Withdrawn = true;
      ++taken;
    }
  return taken;
}

}  // namespace kv
