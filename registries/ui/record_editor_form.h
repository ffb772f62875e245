#pragma once
// The editor a category or tasklist registry window embeds in its right
// panel: it shows the record of the current member and asks other windows
// for the members and elements its record names. The registry window hands
// it the member shown and its Escape.
#include <QWidget>
#include <functional>

#include "registries/registry_window.h"

class QAction;
class QMenu;
class QPushButton;

namespace kv {

class TRecordEditorForm : public QWidget, public IMemberRequester {
  Q_OBJECT

 public:
  // focusList gives the focus back to the registry window's member list.
  TRecordEditorForm(std::function<void()> focusList, QWidget* parent);
  // Withdraws its requests still waiting in a registry window.
  ~TRecordEditorForm() override;

  // Shows the member at position (0: none).
  virtual void ShowMember(int32_t position) = 0;
  // "Quit" (Esc).
  virtual void Quit() = 0;
  virtual void RefreshCommands() = 0;

  QMenu* Menu = nullptr;

 protected:
  // Opens the registry window of kind asking for a member for this editor,
  // at the point below the button when the window is new.
  void RequestMember(TRegistryKind kind, uint8_t code, int32_t preset, QPushButton* button);
  // The registry window that holds the editor comes to the front.
  void BringRegistryWindowToFront();
  // A button and a menu item for a command row; the menu shows the key.
  QPushButton* AddButton(const char* caption, const char* hint, std::function<void()> run);
  QAction* AddMenuItem(const char* caption, const char* shortcut, const char* hint, std::function<void()> run);

  std::function<void()> focusList_;
};

}  // namespace kv
