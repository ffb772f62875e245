#pragma once
// What the clipboard holds, as the element window's commands ask it at every
// refresh: read from the clipboard once after each change and known until
// the next one. On a desktop each look at the clipboard asks the X server
// (its owner, then its formats); the clipboard's change signal says when the
// known flags are out of date, also for changes made by other programs.
//
// The watch connects to the application's clipboard on first use; without
// an application object the clipboard holds nothing.
#include <QMetaObject>
#include <functional>

namespace kv {

struct TClipboardFlags {
  bool Text = false;
  bool ElementText = false;  // a text in the text form of an element
  bool Bitmap = false;
  friend bool operator==(const TClipboardFlags&, const TClipboardFlags&) = default;
};

class TClipboardWatch {
 public:
  TClipboardWatch() = default;
  ~TClipboardWatch();
  TClipboardWatch(const TClipboardWatch&) = delete;
  TClipboardWatch& operator=(const TClipboardWatch&) = delete;

  // What the clipboard holds now.
  const TClipboardFlags& Flags();
  // Called after each change of the clipboard, when Flags already follows
  // it.
  void OnChanged(std::function<void()> changed);

 private:
  void Connect();

  QMetaObject::Connection connection_;
  std::function<void()> changed_;
  TClipboardFlags flags_;
  bool known_ = false;
};

}  // namespace kv
