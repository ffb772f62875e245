/*
 * Checks the bus with plain QObjects in place of windows: messages are posted through the
 * MessageBusSeam and run by processEvents, and the receivers record what arrives. The tests cover
 * order and dropped targets, the hold on messages and timers while an operation polls, and
 * withdrawal from the queue. The LParam numbers serve to tell one message from another.
 */
#include "foundation/ui/qt_message_bus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <thread>
#include <vector>

#include "foundation/ui/desktop_services.h"
#include "foundation/ui/progress_window.h"

namespace kv {
namespace {

// Stands in for a window: notes the kind and LParam of its messages in order of arrival and leaves
// other events to QObject.
class TReceiver : public QObject {
 public:
  std::vector<std::pair<TUserMessage, int64_t>> Got;
  bool event(QEvent* e) override {
    if (e->type() == TUserMessageEvent::EventType) {
      auto* m = static_cast<TUserMessageEvent*>(e);
      Got.emplace_back(m->Message, m->LParam);
      return true;
    }
    return QObject::event(e);
  }
};

TEST(QtMessageBus, DeliversPostedMessagesAfterTheCurrentEventInOrder) {
  TQtMessageBus bus;
  TSeamGuard<IMessageBus> guard(MessageBusSeam, &bus);
  TReceiver main;
  bus.Register(TWindowId::MainWindow, &main);

  PostUserMessage(TWindowId::MainWindow, UM_ElementChanged, 0, 42);
  PostUserMessage(TWindowId::MainWindow, UM_CollectionOpened);
  PostUserMessage(TWindowId::ElementWindow, UM_GoToElement, 0, 7);  // no such window: dropped
  EXPECT_TRUE(main.Got.empty());  // posted, not sent

  QCoreApplication::processEvents();
  ASSERT_EQ(main.Got.size(), 2u);
  EXPECT_EQ(main.Got[0], std::make_pair(UM_ElementChanged, int64_t{42}));
  EXPECT_EQ(main.Got[1].first, UM_CollectionOpened);

  {
    TReceiver gone;
    // The bus keeps only a QPointer, which becomes null when this receiver is destroyed at the end
    // of the block, so Post finds no window.
    bus.Register(TWindowId::Contents, &gone);
  }
  // A window destroyed after registering receives nothing and does not crash.
  PostUserMessage(TWindowId::Contents, UM_Filter);
  QCoreApplication::processEvents();
  EXPECT_EQ(main.Got.size(), 2u);
}

TEST(QtMessageBus, PollingInTheMiddleOfAnOperationRunsNoHandlerAndNoTimer) {
  TQtMessageBus bus;
  TSeamGuard<IMessageBus> guard(MessageBusSeam, &bus);
  TReceiver main;
  bus.Register(TWindowId::MainWindow, &main);
  bool fired = false;
  QTimer timer;  // a window's timer, due by the time the operation polls
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&fired] { fired = true; });
  timer.start(1);
  // Waits past the timer's 1 ms. Were the timer not yet due, its silence during the polls would
  // prove nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  PostUserMessage(TWindowId::MainWindow, UM_ElementChanged, 0, 1);
  // The poll takes message 1 out of the queue and posts it again at its end. That is still before
  // message 2 is posted below, so the order holds.
  EXPECT_FALSE(EscapePressed());
  EXPECT_TRUE(main.Got.empty());
  EXPECT_FALSE(fired);
  {
    TProgressWindow window;
    PostUserMessage(TWindowId::MainWindow, UM_ElementChanged, 0, 2);
    EXPECT_FALSE(window.PollCancel());
    EXPECT_TRUE(main.Got.empty());
    EXPECT_FALSE(fired);
  }
  // The operation over, both run in the order posted.
  for (int i = 0; i < 100 && (main.Got.size() < 2 || !fired); ++i) {
    // Needs several rounds because the timer fires at a turn of its own. The limit of 100 makes a
    // lost message fail the test instead of hanging it.
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(main.Got.size(), 2u);
  EXPECT_EQ(main.Got[0].second, 1);
  EXPECT_EQ(main.Got[1].second, 2);
  EXPECT_TRUE(fired);
}

// Messages of one kind taken back from a window's queue never arrive; the
// window's other messages, and those of other windows, arrive in their
// order. The message being handled is past the queue.
TEST(QtMessageBus, WithdrawnMessagesNeverArrive) {
  TQtMessageBus bus;
  TSeamGuard<IMessageBus> guard(MessageBusSeam, &bus);
  TReceiver main, element;
  bus.Register(TWindowId::MainWindow, &main);
  bus.Register(TWindowId::ElementWindow, &element);
  PostUserMessage(TWindowId::ElementWindow, UM_ExecuteRepetition, 0, 1);
  PostUserMessage(TWindowId::ElementWindow, UM_GoToElement, 0, 2);
  PostUserMessage(TWindowId::MainWindow, UM_ExecuteRepetition, 0, 3);
  PostUserMessage(TWindowId::ElementWindow, UM_ExecuteRepetition, 0, 4);
  // Takes messages 1 and 4: message 2 is of another kind and 3 belongs to another window. The
  // second call finds both already marked and does not count them again.
  EXPECT_EQ(WithdrawUserMessages(TWindowId::ElementWindow, UM_ExecuteRepetition), 2);
  EXPECT_EQ(WithdrawUserMessages(TWindowId::ElementWindow, UM_ExecuteRepetition), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(element.Got, (std::vector<std::pair<TUserMessage, int64_t>>{{UM_GoToElement, 2}}));
  EXPECT_EQ(main.Got, (std::vector<std::pair<TUserMessage, int64_t>>{{UM_ExecuteRepetition, 3}}));

  struct TWithdrawing : TReceiver {
    // Below zero means no withdrawal tried yet, so only the first message handled makes one.
    int Taken = -1;
    bool event(QEvent* e) override {
      if (e->type() == TUserMessageEvent::EventType && Taken < 0)
        Taken = WithdrawUserMessages(TWindowId::Contents, UM_Filter);
      return TReceiver::event(e);
    }
  } contents;
  bus.Register(TWindowId::Contents, &contents);
  PostUserMessage(TWindowId::Contents, UM_Filter, 0, 5);
  PostUserMessage(TWindowId::Contents, UM_Filter, 0, 6);
  QCoreApplication::processEvents();
  EXPECT_EQ(contents.Taken, 1);
  EXPECT_EQ(contents.Got, (std::vector<std::pair<TUserMessage, int64_t>>{{UM_Filter, 5}}));
}

}  // namespace
}  // namespace kv
