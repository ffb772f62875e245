#pragma once
// The tasklist editor in the tasklist registry window's right panel: the
// "Category" and "Archive" link buttons built from the editor's command
// table, the default value, time and priority, and "Auto-Evaluate".
#include "registries/tasklist_editor.h"
#include "registries/ui/record_editor_form.h"

class QCheckBox;
class QLineEdit;

namespace kv {

class TTasklistEditorForm final : public TRecordEditorForm, public ITasklistEditorView {
  Q_OBJECT

 public:
  TTasklistEditorForm(std::function<void()> focusList, QWidget* parent);

  TTasklistEditor& Engine() { return engine_; }
  QPushButton* Button(TTasklistEditorCommand id) const { return commands_.Button(id); }
  QAction* Action(TTasklistEditorCommand id) const { return commands_.Action(id); }

  QLineEdit *CategoryEdit = nullptr, *ArchiveEdit = nullptr, *ValueEdit = nullptr, *TimeEdit = nullptr,
            *PriorityEdit = nullptr;
  QCheckBox* AutoEvaluateBox = nullptr;

  void ShowMember(int32_t position) override { engine_.ShowTasklistMember(position); }
  void Quit() override { engine_.Run(TTasklistEditorCommand::Quit); }
  void RefreshCommands() override;

  // ITasklistEditorView
  void ShowTasklistFields() override;
  void RequestCategory(uint8_t code, int32_t preset) override;
  void BringToFront() override { BringRegistryWindowToFront(); }
  void FocusMemberList() override { focusList_(); }
  // IMemberRequester: the category registry's answer.
  void MemberAccepted(const TLinkRequest& request, int32_t member) override;

 private:
  TTasklistEditor engine_;
  TCommandControls<TTasklistEditorCommand> commands_;
  bool showing_ = false;
};

}  // namespace kv
