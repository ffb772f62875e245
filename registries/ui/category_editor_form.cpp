/*
 * Lays out the category editor and carries values between its widgets and the engine, which holds
 * the category's state. Edits flow from widget signals to the engine; the engine calls back
 * through the view interface to have the fields redrawn or a template requested. The showing_ flag
 * separates the two directions, so that filling the widgets is not taken for an edit. Text is
 * converted between ANSI and QString at this border.
 */
#include "registries/ui/category_editor_form.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/codepage.h"

namespace kv {

namespace {

using EC = TCategoryEditorCommand;

// A click goes from unchecked to checked, then to grayed, then back.
class TAutoApplyBox final : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  // Qt's own tristate order passes through grayed before checked, so the step is replaced here.
  void nextCheckState() override {
    switch (checkState()) {
      case Qt::Unchecked: setCheckState(Qt::Checked); break;
      case Qt::Checked: setCheckState(Qt::PartiallyChecked); break;
      case Qt::PartiallyChecked: setCheckState(Qt::Unchecked); break;
    }
  }
};

}  // namespace

TCategoryEditorForm::TCategoryEditorForm(std::function<void()> focusList, QWidget* parent)
    : TRecordEditorForm(std::move(focusList), parent), engine_(*this) {
  setObjectName("CategoryEditor");
  auto* grid = new QGridLayout(this);
  RootEdit = AddField("RootEdit", true);
  HookEdit = AddField("HookEdit", true);
  TemplateEdit = AddField("TemplateEdit", false);
  OrdinalEdit = AddField("OrdinalEdit", false);
  ForgettingIndexEdit = AddField("ForgettingIndexEdit", false);
  // The layout below fetches its buttons from commands_, so they are built first.
  commands_.Build(*this, CategoryEditorCommands(), [this](EC id) { engine_.Run(id); });
  grid->addWidget(Button(EC::Root), 0, 0);
  grid->addWidget(RootEdit, 0, 1, 1, 2);
  grid->addWidget(Button(EC::Hook), 1, 0);
  grid->addWidget(HookEdit, 1, 1, 1, 2);
  grid->addWidget(Button(EC::Template), 2, 0);
  grid->addWidget(TemplateEdit, 2, 1, 1, 2);
  auto* templates = new QHBoxLayout;
  templates->addWidget(Button(EC::TopicTemplate));
  templates->addWidget(Button(EC::TaskTemplate));
  templates->addStretch();
  grid->addLayout(templates, 3, 0, 1, 3);
  grid->addWidget(new QLabel("Ordinal", this), 4, 0);
  grid->addWidget(OrdinalEdit, 4, 1);
  grid->addWidget(new QLabel("Forgetting index", this), 5, 0);
  grid->addWidget(ForgettingIndexEdit, 5, 1);
  AutoApplyBox = new TAutoApplyBox("Auto-Apply", this);
  AutoApplyBox->setObjectName("AutoApplyBox");
  AutoApplyBox->setTristate(true);
  grid->addWidget(AutoApplyBox, 6, 0, 1, 2);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(7, 1);

  connect(TemplateEdit, &QLineEdit::editingFinished, this, [this] {
    if (!showing_) engine_.LeaveTemplate(QStringToAnsi(TemplateEdit->text()));
  });
  connect(ForgettingIndexEdit, &QLineEdit::editingFinished, this, [this] {
    if (!showing_) engine_.LeaveForgettingIndex(QStringToAnsi(ForgettingIndexEdit->text()));
  });
  connect(OrdinalEdit, &QLineEdit::editingFinished, this, [this] {
    if (showing_) return;
    // The engine answers with the text to display, which may differ from what was typed. Setting
    // it does not emit editingFinished, so this does not call itself again.
    const std::string shown = engine_.LeaveOrdinal(QStringToAnsi(OrdinalEdit->text()));
    OrdinalEdit->setText(AnsiToQString(shown));
  });
  // stateChanged also fires when code sets the state. Without the showing_ test, going from an
  // unchecked category to a checked one would send the new state back to the engine as if the user
  // had clicked.
  connect(AutoApplyBox, &QCheckBox::stateChanged, this, [this](int state) {
    if (showing_) return;
    engine_.SetAutoApply(state == Qt::Checked          ? TAutoApply::Checked
                         : state == Qt::PartiallyChecked ? TAutoApply::Grayed
                                                         : TAutoApply::Unchecked);
  });
  // Comes last because it uses the edits and the box, which are null until created above.
  RefreshCommands();
}

// Position 0 means no category is shown. The fields open for editing only with a category shown
// and full access; the root and hook fields are not touched here.
void TCategoryEditorForm::RefreshCommands() {
  const bool shown = engine_.Position() != 0;
  commands_.Refresh(shown);
  const bool editable = shown && CollectionAccess == amFullAccess;
  for (QLineEdit* e : {TemplateEdit, OrdinalEdit, ForgettingIndexEdit}) e->setReadOnly(!editable);
  AutoApplyBox->setEnabled(editable);
}

void TCategoryEditorForm::ShowCategoryFields() {
  showing_ = true;
  RootEdit->setText(AnsiToQString(engine_.RootText()));
  HookEdit->setText(AnsiToQString(engine_.HookText()));
  TemplateEdit->setText(AnsiToQString(engine_.TemplateText()));
  // The engine's text is used only when a category is shown; at position 0 this field and the
  // ordinal are blank.
  ForgettingIndexEdit->setText(engine_.Position() ? AnsiToQString(engine_.ForgettingIndexField()) : QString());
  OrdinalEdit->setText(engine_.Position() ? AnsiToQString(engine_.OrdinalText()) : QString());
  switch (engine_.AutoApply()) {
    case TAutoApply::Unchecked: AutoApplyBox->setCheckState(Qt::Unchecked); break;
    case TAutoApply::Grayed: AutoApplyBox->setCheckState(Qt::PartiallyChecked); break;
    case TAutoApply::Checked: AutoApplyBox->setCheckState(Qt::Checked); break;
  }
  // Lowered only after the last widget is set, since the check box signals during setCheckState.
  showing_ = false;
  RefreshCommands();
}

void TCategoryEditorForm::RequestTemplate(uint8_t code, int32_t preset) {
  // Any code other than the item and topic ones falls to the task template button.
  const EC id = code == ItemTemplateRequest ? EC::Template : code == TopicTemplateRequest ? EC::TopicTemplate : EC::TaskTemplate;
  RequestMember(rkTemplate, code, preset, Button(id));
}

// The engine gets the request's own code with the member, so the form need not remember which
// template was asked for.
void TCategoryEditorForm::MemberAccepted(const TLinkRequest& request, int32_t member) {
  engine_.SetTemplate(member, request.Request);
}

}  // namespace kv
