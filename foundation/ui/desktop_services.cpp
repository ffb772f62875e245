/*
 * Implements small desktop services on top of Qt: clipboard keeping, window flags, a wait that
 * keeps events running and a check for Esc. The clipboard pair shares two optional values, which
 * saving fills and restoring empties, so a second restore without a new save changes nothing. The
 * flag functions share one helper and turn its exception into a message.
 */
#include "foundation/ui/desktop_services.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QWidget>
#include <cmath>

#include "foundation/errors.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "foundation/ui/program_windows.h"
#include "foundation/ui/qt_message_bus.h"

namespace kv {

std::optional<QString> SavedClipboardText;
std::optional<QImage> SavedClipboardBitmap;

void SaveClipboard() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard->mimeData();
  // Both values are cleared first, so an image from an earlier save can't come back together with
  // a newer text.
  SavedClipboardText.reset();
  SavedClipboardBitmap.reset();
  if (data && data->hasText()) SavedClipboardText = clipboard->text();
  if (data && data->hasImage()) SavedClipboardBitmap = clipboard->image();
}

void RestoreClipboard() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // One clipboard entry holds both, as the two were kept.
  auto* data = new QMimeData;
  if (SavedClipboardBitmap) data->setImageData(*SavedClipboardBitmap);
  if (SavedClipboardText) data->setText(*SavedClipboardText);
  // The clipboard takes ownership of the data. With nothing kept, the current clipboard content
  // stays and the unused object is freed here.
  if (SavedClipboardBitmap || SavedClipboardText)
    clipboard->setMimeData(data);
  else
    delete data;
  SavedClipboardBitmap.reset();
  SavedClipboardText.reset();
}

void ShellOpen(const std::string& fileOrAddress) { ShellOpenFile(fileOrAddress); }  // reports its own failure

namespace {
void SetWindowFlagsKeepingShown(QWidget* window, Qt::WindowFlags flags) {
  if (!window) throw std::invalid_argument("no window");
  // Changing the flags hides a window, so its visibility has to be read before.
  const bool visible = window->isVisible();
  window->setWindowFlags(flags);
  if (visible) window->show();
}
}  // namespace

void AddWindowStyle(QWidget* window, Qt::WindowFlags bits) {
  try {
    // The flags are read only from an existing window; a null one goes on to the helper, whose
    // exception leads to the message below.
    SetWindowFlagsKeepingShown(window, window ? window->windowFlags() | bits : bits);
  } catch (const std::exception&) {
    ShowError("Error executing SetWindowLong");
  }
}

void RemoveWindowStyle(QWidget* window, Qt::WindowFlags bits) {
  try {
    SetWindowFlagsKeepingShown(window, window ? window->windowFlags() & ~bits : Qt::WindowFlags());
  } catch (const std::exception&) {
    ShowError("Error executing SetWindowLong");
  }
}

void DelayWithMessages(double seconds) {
  const qint64 ms = std::llround(seconds * 1000);
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    // Each round waits 50 ms at most, and less near the end: with 20 ms left it asks for 20.
    QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::min<qint64>(ms - timer.elapsed(), 50)));
    QCoreApplication::sendPostedEvents();
  }
}

namespace {
// Swallows key events until it meets Esc; the keys after Esc pass on.
class TEscapeFilter final : public QObject {
 public:
  bool Found = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (Found) return false;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      // Releases are swallowed as well, but only a press of Esc counts.
      if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) Found = true;
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};
}  // namespace

bool EscapePressed() {
  TMessageHold hold;  // no message handler and no timer runs in the middle of the operation
  TEscapeFilter filter;
  // On the application object the filter sees the events of every receiver before they do.
  QCoreApplication::instance()->installEventFilter(&filter);
  // Key events already posted inside the program are delivered first, then processEvents fetches
  // those waiting in the window system.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::KeyPress);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::KeyRelease);
  QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
  QCoreApplication::instance()->removeEventFilter(&filter);
  return filter.Found;
}

void BringMainFormToFront() {
  if (QWidget* main = KV8Main.data()) {
    main->show();
    main->raise();
    main->activateWindow();
  }
}

}  // namespace kv
