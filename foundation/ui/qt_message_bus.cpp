#include "foundation/ui/qt_message_bus.h"

#include <QCoreApplication>

namespace kv {

const QEvent::Type TUserMessageEvent::EventType =
    static_cast<QEvent::Type>(QEvent::registerEventType());

TMessageHold::TMessageHold() { QCoreApplication::instance()->installEventFilter(this); }

TMessageHold::~TMessageHold() {
  QCoreApplication::instance()->removeEventFilter(this);
  for (const THeld& h : held_)
    if (!h.Window.isNull())
      QCoreApplication::postEvent(h.Window.data(), new TUserMessageEvent(h.Message, h.WParam, h.LParam));
}

bool TMessageHold::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Timer) return true;
  if (e->type() != TUserMessageEvent::EventType) return false;
  const auto* m = static_cast<const TUserMessageEvent*>(e);
  held_.push_back({watched, m->Message, m->WParam, m->LParam});
  return true;
}

void TQtMessageBus::Register(TWindowId target, QObject* window) { windows_[target] = window; }

void TQtMessageBus::Unregister(TWindowId target) { windows_.erase(target); }

void TQtMessageBus::Post(TWindowId target, TUserMessage message, int64_t wParam, int64_t lParam) {
  auto it = windows_.find(target);
  if (it == windows_.end() || it->second.isNull()) return;
  // Qt takes ownership of the posted event.
  QCoreApplication::postEvent(it->second.data(), new TUserMessageEvent(message, wParam, lParam));
}

}  // namespace kv
