#pragma once
// Delivers the program's window messages as posted Qt events: a message runs
// after the current event has finished, in the window that registered for
// its target. Messages to a window that does not exist (yet) are dropped, as
// a posted message to no window would be.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <map>
#include <vector>

#include "foundation/message_bus.h"

namespace kv {

class TUserMessageEvent final : public QEvent {
 public:
  static const QEvent::Type EventType;
  TUserMessageEvent(TUserMessage message, int64_t wParam, int64_t lParam)
      : QEvent(EventType), Message(message), WParam(wParam), LParam(lParam) {}
  const TUserMessage Message;
  const int64_t WParam;
  const int64_t LParam;
};

// Holds the program's own messages and timers while the engine polls the
// event queue in the middle of an operation (the progress box's cancel
// check, EscapePressed): a message posted before or during the hold reaches
// its window only when the hold ends, in the order posted, and no timer
// fires meanwhile (a timer fires at its next turn after the hold).
class TMessageHold final : public QObject {
 public:
  TMessageHold();
  ~TMessageHold() override;
  TMessageHold(const TMessageHold&) = delete;
  TMessageHold& operator=(const TMessageHold&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct THeld {
    QPointer<QObject> Window;
    TUserMessage Message;
    int64_t WParam, LParam;
  };
  std::vector<THeld> held_;
};

class TQtMessageBus final : public IMessageBus {
 public:
  // Registers the window that handles the messages of a target; the window
  // receives them in its event() as TUserMessageEvent.
  void Register(TWindowId target, QObject* window);
  void Unregister(TWindowId target);
  void Post(TWindowId target, TUserMessage message, int64_t wParam, int64_t lParam) override;

 private:
  std::map<TWindowId, QPointer<QObject>> windows_;
};

}  // namespace kv
