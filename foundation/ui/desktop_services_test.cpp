/*
 * Runs the desktop services against the application's real clipboard, widgets and event loop.
 * Error messages are caught by a scripted message box, which has to exist before the failing call,
 * and key presses are posted as events instead of being typed.
 */
#include "foundation/ui/desktop_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(Clipboard, SavedTextAndImageComeBack) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText("kept text");
  SaveClipboard();
  ASSERT_TRUE(SavedClipboardText.has_value());
  EXPECT_FALSE(SavedClipboardBitmap.has_value());
  clipboard->setText("something else");
  RestoreClipboard();
  EXPECT_EQ(clipboard->text(), "kept text");
  EXPECT_FALSE(SavedClipboardText.has_value());

  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  // Setting an image replaces the whole clipboard entry, including the text restored above, so the
  // image is what the next save has to keep.
  clipboard->setImage(image);
  SaveClipboard();
  ASSERT_TRUE(SavedClipboardBitmap.has_value());
  clipboard->setText("over it");
  RestoreClipboard();
  EXPECT_EQ(clipboard->image().size(), QSize(4, 3));
  EXPECT_FALSE(SavedClipboardBitmap.has_value());
}

TEST(WindowStyles, BitsAreSetAndClearedAndAMissingWindowIsReported) {
  QWidget w;
  AddWindowStyle(&w, Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
  RemoveWindowStyle(&w, Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
  testing::TScriptedMessageBox box;
  // No window means no flags to change, and the one visible effect is the message.
  AddWindowStyle(nullptr, Qt::WindowStaysOnTopHint);
  EXPECT_THAT(box.Errors(), ElementsAre("Error executing SetWindowLong"));
}

TEST(ShellOpen, AMissingFileIsReportedWithItsCode) {
  testing::TScriptedMessageBox box;
  ShellOpen("/no/such/folder/file.txt");
  ASSERT_EQ(box.Errors().size(), 1u);
  EXPECT_THAT(box.Errors()[0], HasSubstr("/no/such/folder/file.txt"));
}

TEST(EventLoop, DelayRunsPostedWorkAndEscapeIsFound) {
  QWidget target;
  QElapsedTimer t;
  t.start();
  bool ran = false;
  // A queued call waits in the event loop, so it runs only if the delay really processes events.
  QMetaObject::invokeMethod(&target, [&] { ran = true; }, Qt::QueuedConnection);
  DelayWithMessages(0.05);
  EXPECT_TRUE(ran);
  // The timer started before the delay of 0.05 seconds, so less than 50 ms would mean an early
  // return.
  EXPECT_GE(t.elapsed(), 50);

  EXPECT_FALSE(EscapePressed());
  // The event queue takes ownership of a posted event, which is why it is created with new and not
  // deleted here.
  QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
  // The A is consumed by this call without counting as Esc, so the next check starts with an empty
  // queue.
  EXPECT_FALSE(EscapePressed());
  QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  EXPECT_TRUE(EscapePressed());
}

}  // namespace
}  // namespace kv
