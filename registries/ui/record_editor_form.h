#pragma once
// The editor a category or tasklist registry window embeds in its right
// panel: it shows the record of the current member and asks other windows
// for the members and elements its record names. The registry window hands
// it the member shown and its Escape.
#include <QWidget>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "registries/record_editor_commands.h"
#include "registries/registry_window.h"

class QAction;
class QLineEdit;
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
  QLineEdit* AddField(const char* name, bool readOnly);

  // The buttons and menu items of an editor's command table.
  template <class TCommand>
  class TCommandControls {
   public:
    using TRows = std::span<const TRecordEditorCommandRow<TCommand>>;
    // One control per row: a button or a menu item that runs the command.
    void Build(TRecordEditorForm& form, TRows rows, const std::function<void(TCommand)>& run) {
      rows_ = rows;
      for (const auto& row : rows) {
        const TCommand id = row.Id;
        auto click = [run, id] { run(id); };
        if (row.Button) buttons_.emplace_back(id, form.AddButton(row.Caption, row.Hint, click));
        else actions_.emplace_back(id, form.AddMenuItem(row.Caption, row.Shortcut, row.Hint, click));
      }
    }
    QPushButton* Button(TCommand id) const { return Find(buttons_, id); }
    QAction* Action(TCommand id) const { return Find(actions_, id); }
    // A command that changes the record needs full access and a record shown.
    void Refresh(bool shown) const;

   private:
    template <class TControl>
    static TControl* Find(const std::vector<std::pair<TCommand, TControl*>>& controls, TCommand id) {
      for (const auto& [command, control] : controls)
        if (command == id) return control;
      return nullptr;
    }
    TRows rows_;
    std::vector<std::pair<TCommand, QPushButton*>> buttons_;
    std::vector<std::pair<TCommand, QAction*>> actions_;
  };

  std::function<void()> focusList_;
};

// Both editors' tables; the controls are made in record_editor_form.cpp.
extern template class TRecordEditorForm::TCommandControls<TCategoryEditorCommand>;
extern template class TRecordEditorForm::TCommandControls<TTasklistEditorCommand>;

}  // namespace kv
