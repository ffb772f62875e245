#pragma once
// The category editor in the category registry window's right panel: the
// link buttons built from the editor's command table, the root, hook and
// template fields, the ordinal, the forgetting index and "Auto-Apply".
#include "registries/category_editor.h"
#include "registries/ui/record_editor_form.h"

class QCheckBox;
class QLineEdit;

namespace kv {

class TCategoryEditorForm final : public TRecordEditorForm, public ICategoryEditorView {
  Q_OBJECT

 public:
  TCategoryEditorForm(std::function<void()> focusList, QWidget* parent);

  TCategoryEditor& Engine() { return engine_; }
  QPushButton* Button(TCategoryEditorCommand id) const { return commands_.Button(id); }
  QAction* Action(TCategoryEditorCommand id) const { return commands_.Action(id); }

  QLineEdit *RootEdit = nullptr, *HookEdit = nullptr, *TemplateEdit = nullptr, *OrdinalEdit = nullptr,
            *ForgettingIndexEdit = nullptr;
  QCheckBox* AutoApplyBox = nullptr;

  void ShowMember(int32_t position) override { engine_.ShowCategoryMember(position); }
  void Quit() override { engine_.Run(TCategoryEditorCommand::Quit); }
  void RefreshCommands() override;

  // ICategoryEditorView
  void ShowCategoryFields() override;
  void RequestTemplate(uint8_t code, int32_t preset) override;
  void BringToFront() override { BringRegistryWindowToFront(); }
  void FocusMemberList() override { focusList_(); }
  // IMemberRequester: the template registry's answer.
  void MemberAccepted(const TLinkRequest& request, int32_t member) override;

 private:
  TCategoryEditor engine_;
  TCommandControls<TCategoryEditorCommand> commands_;
  bool showing_ = false;
};

}  // namespace kv
