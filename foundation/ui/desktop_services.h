#pragma once
// Small services of the desktop: the clipboard kept aside and put back,
// opening files and addresses, window style bits, waiting with the event loop
// running, the Esc key, and the main window brought to the front.
#include <QImage>
#include <QString>
#include <Qt>
#include <optional>
#include <string>

class QWidget;

namespace kv {

// What SaveClipboard kept.
extern std::optional<QString> SavedClipboardText;
extern std::optional<QImage> SavedClipboardBitmap;

// Keeps the clipboard's text and image (when it has them), replacing what was
// kept; RestoreClipboard puts them back (the image first) and forgets them.
void SaveClipboard();
void RestoreClipboard();

// Opens a file with its desktop application, or an address with its
// handler (ShellOpenFile: nothing runs, addresses other than web and mail
// ones are asked about); a failure is shown with its shell error code.
void ShellOpen(const std::string& fileOrAddress);

// Sets or clears window flags of a top-level window (visible windows stay
// shown); a missing window gives "Error executing SetWindowLong".
void AddWindowStyle(QWidget* window, Qt::WindowFlags bits);
void RemoveWindowStyle(QWidget* window, Qt::WindowFlags bits);

// Waits while the event loop runs.
void DelayWithMessages(double seconds);
// Takes the pending key presses of the application; true as soon as one is
// Esc (the keys after it stay pending).
bool EscapePressed();
void BringMainFormToFront();

}  // namespace kv
