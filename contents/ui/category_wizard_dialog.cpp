/*
 * Builds the wizard's pages and buttons and passes what the user does on to the engine, which
 * keeps the page, the name and the templates. The constructor borrows the tree control of the
 * knowledge-tree window, and ReturnTree puts it back on Finish or, at the latest, in the
 * destructor. A button's click goes to Run, which moves the engine and lets ShowPage bring the
 * widgets in line with it. Templates are chosen in a registry window: Run sends a request and the
 * answer arrives later in MemberAccepted.
 */
#include "contents/ui/category_wizard_dialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>

#include "contents/ui/contents_form.h"
#include "foundation/help_seam.h"
#include "platform/codepage.h"
#include "registries/ui/registry_form.h"

namespace kv {

namespace {
using C = TCategoryWizardCommand;
}  // namespace

TCatWizDlg::TCatWizDlg(TContentsForm& tree, bool createTasklist, QWidget* owner)
    : QDialog(owner), tree_(tree), engine_(tree.Engine(), createTasklist) {
  setObjectName("CatWizDlg");
  setWindowTitle("Category and Tasklist Wizard");
  auto* layout = new QVBoxLayout(this);
  Pages = new QStackedWidget(this);
  layout->addWidget(Pages, 1);

  auto* location = new QWidget(Pages);
  location->setObjectName("Location");
  locationLayout_ = new QVBoxLayout(location);
  locationLayout_->addWidget(new QLabel("Location: select the place of the new category's branch", location));
  // The order in which the pages are added is their numbering: Location, Name, Templates are
  // indexes 0, 1, 2, and ShowPage counts on it.
  Pages->addWidget(location);

  auto* name = new QWidget(Pages);
  name->setObjectName("Name");
  auto* nameLayout = new QFormLayout(name);
  NameEdit = new QLineEdit(name);
  NameEdit->setObjectName("NameEdit");
  nameLayout->addRow("Name", NameEdit);
  CreateTasklistBox = new QCheckBox("Create tasklist", name);
  CreateTasklistBox->setObjectName("CreateTasklistBox");
  CreateTasklistBox->setChecked(createTasklist);
  nameLayout->addRow(CreateTasklistBox);
  Pages->addWidget(name);

  auto* templates = new QWidget(Pages);
  templates->setObjectName("Templates");
  auto* templateLayout = new QGridLayout(templates);
  ItemTemplateLabel = new QLabel(templates);
  ItemTemplateLabel->setObjectName("ItemTemplateLabel");
  TopicTemplateLabel = new QLabel(templates);
  TopicTemplateLabel->setObjectName("TopicTemplateLabel");
  templateLayout->addWidget(new QLabel("Item template", templates), 0, 0);
  templateLayout->addWidget(ItemTemplateLabel, 0, 1);
  templateLayout->addWidget(new QLabel("Topic template", templates), 1, 0);
  templateLayout->addWidget(TopicTemplateLabel, 1, 1);
  templateLayout->setColumnStretch(1, 1);
  templateLayout->setRowStretch(2, 1);
  Pages->addWidget(templates);

  auto* buttons = new QHBoxLayout;
  for (const TCategoryWizardCommandRow& row : CategoryWizardCommands()) {
    auto* b = new QPushButton(row.Caption, this);
    b->setToolTip(row.Hint);
    // Without this a focused button would take over Enter from the default button that ShowPage
    // chooses.
    b->setAutoDefault(false);
    const C id = row.Id;
    connect(b, &QPushButton::clicked, this, [this, id] { Run(id); });
    buttons_.emplace_back(id, b);
    switch (id) {
      case C::ChangeItemTemplate:
        b->setObjectName("ChangeItemButton");
        templateLayout->addWidget(b, 0, 2);
        break;
      case C::ChangeTopicTemplate:
        b->setObjectName("ChangeTopicButton");
        templateLayout->addWidget(b, 1, 2);
        break;
      case C::Back:
      case C::Next:
      case C::Cancel:
      case C::Finish:
      case C::Help:
        // The object name is the caption without its mnemonic and arrows: "&Next >" would give
        // "NextButton".
        b->setObjectName(QString(row.Caption).remove('&').remove('<').remove('>').trimmed() + "Button");
        buttons->addWidget(b);
        break;
    }
  }
  layout->addLayout(buttons);
  connect(CreateTasklistBox, &QCheckBox::toggled, this, [this](bool on) { engine_.CreateTasklist = on; });
  // textEdited comes from typing and not from setText, so ShowPage can fill the field without
  // writing the name back to the engine.
  connect(NameEdit, &QLineEdit::textEdited, this, [this](const QString& text) { engine_.Name = QStringToAnsi(text); });

  // The knowledge-tree window closes and its tree control serves here.
  tree_.Engine().WizardActive = true;
  // Read before hide(), after which it would be false whatever the window was.
  treeWasShown_ = tree_.isVisible();
  tree_.hide();
  // Adding the control to this layout makes it a child of the Location page, so it would be
  // destroyed with the dialog if ReturnTree did not move it back.
  locationLayout_->addWidget(tree_.Outline1, 1);
  tree_.Outline1->show();
  treeTaken_ = true;
  ShowTemplates();
  ShowPage();
  resize(460, 420);
}

TCatWizDlg::~TCatWizDlg() {
  // A template request still waiting names this dialog as its requester, so it is withdrawn before
  // the dialog goes.
  WithdrawMemberRequests(this);
  ReturnTree();
}

void TCatWizDlg::ReturnTree() {
  // Finish returns the tree and the destructor calls here again; the flag makes the second call do
  // nothing.
  if (!treeTaken_) return;
  treeTaken_ = false;
  auto* layout = static_cast<QBoxLayout*>(tree_.layout());
  // Back between the tool pages and the bottom bar.
  layout->insertWidget(1, tree_.Outline1, 1);
  tree_.Outline1->show();
  tree_.Engine().WizardActive = false;
  // The tree window comes back as it was.
  if (treeWasShown_) tree_.show();
}

QPushButton* TCatWizDlg::Button(C id) const {
  for (const auto& [command, button] : buttons_)
    if (command == id) return button;
  return nullptr;
}

void TCatWizDlg::ShowPage() {
  // The engine counts pages from 1 and the stack from 0: page 2 shows index 1, the name.
  Pages->setCurrentIndex(static_cast<int>(engine_.Page()) - 1);
  NameEdit->setText(AnsiToQString(engine_.Name));
  for (const auto& [id, button] : buttons_) button->setEnabled(engine_.Enabled(id));
  // Enter goes to Next as long as there is a further page to go to, else to Finish. The command
  // table must hold both, as the pointer is used untested.
  QPushButton* next = Button(engine_.Enabled(C::Next) ? C::Next : C::Finish);
  next->setDefault(true);
}

void TCatWizDlg::ShowTemplates() {
  ItemTemplateLabel->setText(AnsiToQString(engine_.ItemTemplateName()));
  TopicTemplateLabel->setText(AnsiToQString(engine_.TopicTemplateName()));
}

void TCatWizDlg::Run(C command) {
  switch (command) {
    case C::Back: engine_.Back(); break;
    case C::Next: engine_.Next(); break;
    case C::Cancel: reject(); return;
    case C::Help: HelpPagesSeam->ShowTopic("categs"); return;
    case C::Finish:
      // The wizard closes first; the tree window comes back once the new
      // root is in place (not while the tree would take it for editing).
      hide();
      created_ = engine_.Finish();
      ReturnTree();
      accept();
      return;
    case C::ChangeItemTemplate:
    case C::ChangeTopicTemplate: {
      QPushButton* b = Button(command);
      const QPoint at = b->mapToGlobal(QPoint(0, b->height()));
      TLinkRequest request;
      // The number comes back with the answer, where SetTemplate uses it to tell the item template
      // (19) from the topic template (20).
      request.Request = command == C::ChangeItemTemplate ? 19 : 20;
      request.Preset = command == C::ChangeItemTemplate ? engine_.Record().ItemTemplate : engine_.Record().TopicTemplate;
      request.Requester = this;
      RequestRegistryMember(rkTemplate, request, this, &at);
      return;
    }
  }
  ShowPage();
}

void TCatWizDlg::MemberAccepted(const TLinkRequest& request, int32_t member) {
  engine_.SetTemplate(member, request.Request);
  ShowTemplates();
  raise();
  activateWindow();
}

int32_t RunCategoryWizard(TContentsForm& tree, bool createTasklist, QWidget* owner) {
  // The wizard lives on the stack: Created is read before its destructor runs, which also returns
  // the tree after a cancel. Without Finish the result stays 0.
  TCatWizDlg wizard(tree, createTasklist, owner);
  wizard.setModal(true);
  wizard.exec();
  return wizard.Created();
}

}  // namespace kv
