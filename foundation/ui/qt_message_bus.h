#pragma once
// Delivers the program's window messages as posted Qt events: a message runs
// after the current event has finished, in the window that registered for
// its target. Messages to a window that does not exist (yet) are dropped, as
// a posted message to no window would be.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>
#include <vector>

#include "foundation/message_bus.h"

namespace kv {

class TUserMessageEvent final : public QEvent {
 public:
  static const QEvent::Type EventType;
  // Receiver: the window it is posted to.
  TUserMessageEvent(TUserMessage message, int64_t wParam, int64_t lParam, const QObject* receiver = nullptr);
  ~TUserMessageEvent() override;
  TUserMessageEvent(const TUserMessageEvent&) = delete;
  TUserMessageEvent& operator=(const TUserMessageEvent&) = delete;
  const TUserMessage Message;
  const int64_t WParam;
  const int64_t LParam;
  const QObject* const Receiver;
  // Taken back while it waited in the queue: it is dropped on the way to
  // its window. Past the queue (being handled) it can no longer be.
  bool Withdrawn = false;
  bool Delivering = false;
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
  TQtMessageBus();
  ~TQtMessageBus() override;
  // Registers the window that handles the messages of a target; the window
  // receives them in its event() as TUserMessageEvent.
  void Register(TWindowId target, QObject* window);
  void Unregister(TWindowId target);
  void Post(TWindowId target, TUserMessage message, int64_t wParam, int64_t lParam) override;
  // Marks the waiting messages withdrawn; the bus's filter on the
  // application drops them before their window sees them. A message held by
  // TMessageHold is already out of the queue and still arrives.
  int Withdraw(TWindowId target, TUserMessage message) override;

 private:
  std::map<TWindowId, QPointer<QObject>> windows_;
  std::unique_ptr<QObject> filter_;  // installed with the first window
};

}  // namespace kv
