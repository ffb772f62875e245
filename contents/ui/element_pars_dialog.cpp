#include "contents/ui/element_pars_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "collection/contents_services.h"
#include "collection/element_names.h"
#include "collection/item_info.h"
#include "collection/ui/rep_history_form.h"
#include "foundation/errors.h"
#include "foundation/help_pages.h"
#include "foundation/shell_open.h"
#include "platform/codepage.h"

namespace kv {

namespace {

QLineEdit* Edit(QWidget* parent, const char* name, const char* hint) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setToolTip(hint);
  return e;
}

// The text of a control, modified: the engine's edit takes it.
void Take(TParsEdit& edit, const QString& text) {
  edit.Text = QStringToAnsi(text);
  edit.Modified = true;
}

}  // namespace

TElementParsDlg::TElementParsDlg(TDatabase& db, int32_t element, QWidget* owner)
    : QDialog(owner), engine_(db, element) {
  setObjectName("ElementPars");
  setWindowTitle("Element parameters");
  Pages = new QTabWidget(this);
  Pages->setObjectName("PageControl1");
  ItemPage = new QWidget;
  ItemPage->setObjectName("ItemSheet");
  TaskPage = new QWidget;
  TaskPage->setObjectName("TaskSheet");
  Pages->addTab(ItemPage, "Item/Topic");
  Pages->addTab(TaskPage, "Tas&k");
  // The task's data lives in its tasklist's files, which this program does
  // not read yet: the page stays off.
  Pages->setTabEnabled(1, false);
  BuildItemPage();

  HistoryButton = new QPushButton("&History", this);
  HistoryButton->setToolTip("The repetition history of the element");
  DifficultyButton = new QPushButton("Difficulty", this);
  OkButton = new QPushButton("OK", this);
  CancelButton = new QPushButton("Cancel", this);
  HelpButton = new QPushButton("Help", this);
  // Enter belongs to the edits (they apply the dialog themselves).
  for (QPushButton* b : {HistoryButton, DifficultyButton, OkButton, CancelButton, HelpButton}) b->setAutoDefault(false);
  auto* bottom = new QHBoxLayout;
  for (QPushButton* b : {HistoryButton, DifficultyButton}) bottom->addWidget(b);
  bottom->addStretch();
  for (QPushButton* b : {OkButton, CancelButton, HelpButton}) bottom->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Pages);
  layout->addLayout(bottom);

  connect(DifficultyButton, &QPushButton::clicked, this, [this] { ShowInformation(engine_.DifficultyReport()); });
  // Over this dialog, so that it takes the input while the dialog is open.
  connect(HistoryButton, &QPushButton::clicked, this, [this, database = &db, element] {
    TRepHistoryForm::ShowRepetitionHistory(this, *database, element);
  });
  connect(OkButton, &QPushButton::clicked, this, &TElementParsDlg::Ok);
  connect(CancelButton, &QPushButton::clicked, this, &TElementParsDlg::reject);
  connect(HelpButton, &QPushButton::clicked, this, [] { ShellOpenDefault(HelpPage("elparam.htm")); });

  ShowControls();
  loading_ = false;
}

void TElementParsDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // An item's A-Factor is the algorithm's: its first edit is the ordinal.
  (engine_.ShownType == etItem ? OrdinalEdit : AFactorEdit)->setFocus();
}

void TElementParsDlg::BuildItemPage() {
  TitleLabel = new QLabel("&Title", ItemPage);
  TitleLabel->installEventFilter(this);
  TitleEdit = Edit(ItemPage, "TitleEdit", "");
  TitleLabel->setBuddy(TitleEdit);

  auto* types = new QGroupBox("Type", ItemPage);
  TopicButton = new QRadioButton("To&pic", types);
  ItemButton = new QRadioButton("Item", types);
  TaskButton = new QRadioButton("Task", types);
  // A task comes with its tasklist entry, which needs the tasklist store.
  TaskButton->setEnabled(false);
  auto* typeGroup = new QButtonGroup(this);
  typeGroup->addButton(TopicButton, etTopic);
  typeGroup->addButton(ItemButton, etItem);
  typeGroup->addButton(TaskButton, etTask);
  auto* typeRow = new QHBoxLayout(types);
  for (QRadioButton* b : {TopicButton, ItemButton, TaskButton}) typeRow->addWidget(b);

  IntervalEdit = Edit(ItemPage, "IntervalEdit", "Interval of the next repetition (days after the last one)");
  IntervalEdit->setReadOnly(true);  // set through the date of the next repetition
  IntervalEdit->installEventFilter(this);
  IntervalButton = new QPushButton("...", ItemPage);
  IntervalButton->setToolTip("Change the inter-repetition interval");
  DateButton = new QPushButton("Date", ItemPage);
  DateButton->setToolTip("Change the date of the next repetition");
  NextRepetitionLabel = new QLabel(ItemPage);
  NextRepetitionLabel->setObjectName("NextRepetition");
  AFactorEdit = Edit(ItemPage, "AFactorEdit", "A-Factor");
  FIEdit = Edit(ItemPage, "FIEdit", "Requested forgetting index (3-20%; 0 = the collection's default)");
  OrdinalEdit = Edit(ItemPage, "OrdinalEdit", "Ordinal (0-1,000,000)");
  CommentMemo = new QPlainTextEdit(ItemPage);
  CommentMemo->setObjectName("CommentMemo");
  CommentMemo->setTabChangesFocus(true);
  CommentMemo->installEventFilter(this);
  CategoryCombo = new QComboBox(ItemPage);
  CategoryCombo->setObjectName("CatCombo");
  CategoryCombo->setPlaceholderText("No change");
  // Moving the element to another category's branch is the knowledge
  // tree's, which does not offer it yet: the box shows the category only.
  CategoryCombo->setEnabled(false);
  TemplateCombo = new QComboBox(ItemPage);
  TemplateCombo->setObjectName("TemplateCombo");

  auto* grid = new QGridLayout(ItemPage);
  int row = 0;
  grid->addWidget(TitleLabel, row, 0);
  grid->addWidget(TitleEdit, row++, 1, 1, 3);
  grid->addWidget(types, row++, 0, 1, 4);
  grid->addWidget(new QLabel("Interval", ItemPage), row, 0);
  grid->addWidget(IntervalEdit, row, 1);
  grid->addWidget(IntervalButton, row, 2);
  grid->addWidget(DateButton, row++, 3);
  grid->addWidget(new QLabel("Next repetition", ItemPage), row, 0);
  grid->addWidget(NextRepetitionLabel, row++, 1, 1, 3);
  const std::pair<const char*, QLineEdit*> numbers[] = {
      {"&A-Factor", AFactorEdit}, {"&Forgetting index", FIEdit}, {"&Ordinal", OrdinalEdit}};
  for (const auto& [caption, edit] : numbers) {
    auto* label = new QLabel(caption, ItemPage);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row++, 1);
  }
  auto* commentLabel = new QLabel("&Comment", ItemPage);
  commentLabel->setBuddy(CommentMemo);
  grid->addWidget(commentLabel, row, 0);
  grid->addWidget(CommentMemo, row++, 1, 1, 3);
  grid->addWidget(new QLabel("Category", ItemPage), row, 0);
  grid->addWidget(CategoryCombo, row++, 1, 1, 3);
  auto* templateLabel = new QLabel("T&emplate", ItemPage);
  templateLabel->setBuddy(TemplateCombo);
  grid->addWidget(templateLabel, row, 0);
  grid->addWidget(TemplateCombo, row++, 1, 1, 3);

  // Enter in an edit applies the dialog.
  for (QLineEdit* e : {TitleEdit, AFactorEdit, FIEdit, OrdinalEdit})
    connect(e, &QLineEdit::returnPressed, this, &TElementParsDlg::Ok);
  connect(TitleEdit, &QLineEdit::textEdited, this, [this](const QString& t) { Take(engine_.Title, t); });
  connect(AFactorEdit, &QLineEdit::textEdited, this, [this](const QString& t) { Take(engine_.AFactor, t); });
  connect(FIEdit, &QLineEdit::textEdited, this, [this](const QString& t) { Take(engine_.ForgettingIndex, t); });
  connect(OrdinalEdit, &QLineEdit::textEdited, this, [this](const QString& t) { Take(engine_.Ordinal, t); });
  connect(CommentMemo, &QPlainTextEdit::textChanged, this, [this] {
    // The registry keeps the comment's lines apart by CR LF.
    if (!loading_) Take(engine_.Comment, CommentMemo->toPlainText().replace('\n', "\r\n"));
  });
  connect(typeGroup, &QButtonGroup::idClicked, this, [this](int type) {
    if (loading_) return;
    engine_.ChangeType(static_cast<uint8_t>(type));
    ShowType();
    if (!engine_.AFactorReadOnly) AFactorEdit->setFocus();
    else FIEdit->setFocus();
  });
  connect(TemplateCombo, &QComboBox::activated, this, [this](int index) { engine_.ChooseTemplate(index); });
  connect(IntervalButton, &QPushButton::clicked, this, &TElementParsDlg::ChangeNextRepetition);
  connect(DateButton, &QPushButton::clicked, this, &TElementParsDlg::ChangeNextRepetition);
}

void TElementParsDlg::ShowControls() {
  const TElementPars& e = engine_;
  setWindowTitle("Element parameters: " + AnsiToQString(e.Caption));
  TitleEdit->setText(AnsiToQString(e.Title.Text));
  TitleEdit->setToolTip(TitleEdit->text());
  IntervalEdit->setText(AnsiToQString(e.Interval.Text));
  NextRepetitionLabel->setText(AnsiToQString(e.NextRepetition));
  FIEdit->setText(AnsiToQString(e.ForgettingIndex.Text));
  OrdinalEdit->setText(AnsiToQString(e.Ordinal.Text));
  CommentMemo->setPlainText(AnsiToQString(e.Comment.Text).replace("\r\n", "\n"));
  for (const TRegistryBoxEntry& c : e.Categories) CategoryCombo->addItem(AnsiToQString(c.Name), c.Position);
  CategoryCombo->setCurrentIndex(e.CategoryIndex);
  for (const TRegistryBoxEntry& t : e.Templates) TemplateCombo->addItem(AnsiToQString(t.Name), t.Position);
  TemplateCombo->setCurrentIndex(e.TemplateIndex);
  TemplateCombo->setPlaceholderText(AnsiToQString(e.TemplateText));
  // Title, type, comment and template are the collection's content.
  for (QWidget* w : std::initializer_list<QWidget*>{TitleEdit, TopicButton, ItemButton, TemplateCombo})
    w->setEnabled(e.ContentEditable);
  CommentMemo->setReadOnly(!e.ContentEditable);
  ShowType();
}

void TElementParsDlg::ShowType() {
  const TElementPars& e = engine_;
  (e.ShownType == etTopic ? TopicButton : e.ShownType == etItem ? ItemButton : TaskButton)->setChecked(true);
  AFactorEdit->setText(AnsiToQString(e.AFactor.Text));
  AFactorEdit->setReadOnly(e.AFactorReadOnly);
  AFactorEdit->setBackgroundRole(e.AFactorReadOnly ? QPalette::Button : QPalette::Base);
}

void TElementParsDlg::ChangeNextRepetition() {
  TDateTime date = engine_.NextRepetitionPreset();
  if (ContentsSeam->AskForDate(date)) {
    engine_.ChooseNextRepetition(date);
    IntervalEdit->setText(AnsiToQString(engine_.Interval.Text));
    NextRepetitionLabel->setText(AnsiToQString(engine_.NextRepetition));
  }
  AFactorEdit->setFocus();
}

void TElementParsDlg::Ok() {
  if (engine_.Apply()) accept();
}

void TElementParsDlg::reject() {
  engine_.Cancel();
  QDialog::reject();
}

bool TElementParsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TitleLabel && event->type() == QEvent::MouseButtonPress) {
    resize(width(), 500);
    return true;
  }
  if (watched == IntervalEdit && event->type() == QEvent::FocusIn && !loading_) {
    // Entering the interval asks for the date; later, so that the focus
    // change in progress ends first.
    QTimer::singleShot(0, this, &TElementParsDlg::ChangeNextRepetition);
    return false;
  }
  if (watched == CommentMemo && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        CommentMemo->insertPlainText("\n");
      else
        Ok();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kv
