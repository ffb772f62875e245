/*
 * Builds the tasklist editor's panel and ties its widgets to engine_. Values travel from the
 * engine to the widgets in ShowTasklistFields, and back through the signal handlers and the
 * command table. showing_ keeps the two directions apart, and texts are converted between the
 * engine's ANSI strings and QString on the way.
 */
#include "registries/ui/tasklist_editor_form.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/codepage.h"

namespace kv {

namespace {

using TC = TTasklistEditorCommand;

}  // namespace

TTasklistEditorForm::TTasklistEditorForm(std::function<void()> focusList, QWidget* parent)
    : TRecordEditorForm(std::move(focusList), parent), engine_(*this) {
  setObjectName("TasklistEditor");
  auto* grid = new QGridLayout(this);
  CategoryEdit = AddField("CategoryEdit", true);
  ArchiveEdit = AddField("ArchiveEdit", true);
  ValueEdit = AddField("ValueEdit", false);
  TimeEdit = AddField("TimeEdit", false);
  PriorityEdit = AddField("PriorityEdit", true);
  // Built before the grid is filled, because Button() takes the buttons from commands_.
  commands_.Build(*this, TasklistEditorCommands(), [this](TC id) { engine_.Run(id); });
  grid->addWidget(Button(TC::Category), 0, 0);
  grid->addWidget(CategoryEdit, 0, 1, 1, 2);
  grid->addWidget(Button(TC::Archive), 1, 0);
  grid->addWidget(ArchiveEdit, 1, 1, 1, 2);
  grid->addWidget(new QLabel("Default Value", this), 2, 0);
  grid->addWidget(ValueEdit, 2, 1);
  grid->addWidget(new QLabel("Default Time", this), 3, 0);
  grid->addWidget(TimeEdit, 3, 1);
  grid->addWidget(new QLabel("Default Priority", this), 4, 0);
  grid->addWidget(PriorityEdit, 4, 1);
  AutoEvaluateBox = new QCheckBox("Auto-Evaluate", this);
  AutoEvaluateBox->setObjectName("AutoEvaluateBox");
  AutoEvaluateBox->setToolTip("Should reading list tasks be assigned Time based on the length of the text");
  grid->addWidget(AutoEvaluateBox, 5, 0, 1, 2);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(6, 1);

  // The engine gets the typed text when Return is pressed or the focus leaves, and its answer
  // replaces that text. Setting it does not emit editingFinished, so the handler does not call
  // itself.
  connect(TimeEdit, &QLineEdit::editingFinished, this, [this] {
    if (!showing_) TimeEdit->setText(AnsiToQString(engine_.LeaveTime(QStringToAnsi(TimeEdit->text()))));
  });
  connect(ValueEdit, &QLineEdit::editingFinished, this, [this] {
    if (!showing_) ValueEdit->setText(AnsiToQString(engine_.LeaveValue(QStringToAnsi(ValueEdit->text()))));
  });
  // Setting the box from code emits toggled too; without the test, showing a member would pass for
  // a change by the user.
  connect(AutoEvaluateBox, &QCheckBox::toggled, this, [this](bool on) {
    if (!showing_) engine_.SetAutoEvaluate(on);
  });
  RefreshCommands();
}

// Position 0 means that no member is shown. The text fields become read-only, which still lets
// their text be selected and copied; a check box has no such state and is disabled.
void TTasklistEditorForm::RefreshCommands() {
  const bool shown = engine_.Position() != 0;
  commands_.Refresh(shown);
  const bool editable = shown && CollectionAccess == amFullAccess;
  for (QLineEdit* e : {ValueEdit, TimeEdit}) e->setReadOnly(!editable);
  AutoEvaluateBox->setEnabled(editable);
}

void TTasklistEditorForm::ShowTasklistFields() {
  showing_ = true;
  CategoryEdit->setText(AnsiToQString(engine_.CategoryText()));
  ArchiveEdit->setText(AnsiToQString(engine_.ArchiveText()));
  TimeEdit->setText(AnsiToQString(engine_.TimeText()));
  ValueEdit->setText(AnsiToQString(engine_.ValueText()));
  PriorityEdit->setText(AnsiToQString(engine_.PriorityText()));
  AutoEvaluateBox->setChecked(engine_.AutoEvaluate());
  showing_ = false;
  RefreshCommands();
}

void TTasklistEditorForm::RequestCategory(uint8_t code, int32_t preset) {
  // A code other than TaskCategoryRequest is tied to the Archive button.
  RequestMember(rkCategory, code, preset, Button(code == TaskCategoryRequest ? TC::Category : TC::Archive));
}

void TTasklistEditorForm::MemberAccepted(const TLinkRequest& request, int32_t member) {
  // Category and archive answers both arrive here, so the request's code goes along with the
  // member.
  engine_.SetCategory(member, request.Request);
}

}  // namespace kv
