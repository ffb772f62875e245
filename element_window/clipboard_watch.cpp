/*
 * Caches what the clipboard holds: the change signal only marks the flags stale, and the next
 * Flags call reads them again.
 */
#include "element_window/clipboard_watch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "element_window/el_wind_commands.h"

namespace kv {

// The slot captures this, so the connection must not outlive the watch.
TClipboardWatch::~TClipboardWatch() { QObject::disconnect(connection_); }

void TClipboardWatch::Connect() {
  if (connection_ || qGuiApp == nullptr) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  connection_ = QObject::connect(clipboard, &QClipboard::dataChanged, [this] {
    // Cleared before the callback, so that Flags called from it reads the new contents.
    known_ = false;
    if (changed_) changed_();
  });
  // Whatever was there before the watch began is read afresh.
  known_ = false;
}

void TClipboardWatch::OnChanged(std::function<void()> changed) {
  changed_ = std::move(changed);
  Connect();
}

const TClipboardFlags& TClipboardWatch::Flags() {
  Connect();
  if (known_) return flags_;
  flags_ = {};
  // known_ stays false here, so a later call tries to connect again.
  if (!connection_) return flags_;
  if (const QMimeData* clip = QGuiApplication::clipboard()->mimeData()) {
    flags_.Text = clip->hasText();
    flags_.ElementText = flags_.Text && IsElementText(clip->text());
    flags_.Bitmap = clip->hasImage();
  }
  known_ = true;
  return flags_;
}

}  // namespace kv
