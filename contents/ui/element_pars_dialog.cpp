/*
 * Edits one element's parameters on two tab pages, with a TElementPars engine holding the values
 * and the rules. Typed text goes into the engine at each change, and what the engine works out
 * comes back through the Show methods, which redraw only the part concerned. While loading_ is
 * true, handlers of signals that also fire for changes made by the program do nothing, so filling
 * the controls is not mistaken for input. The constructor builds both pages, fills them and only
 * then clears loading_. OK closes the dialog if the engine applies the values; the other ways out
 * cancel the engine first.
 */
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
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/help_seam.h"
#include "platform/codepage.h"

namespace kv {

namespace {

QLineEdit* Edit(QWidget* parent, const char* name, const char* hint) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setToolTip(hint);
  return e;
}

// A row of a page: the caption (its key moves to the field) and the field.
void LabeledRow(QGridLayout* grid, int& row, const char* caption, QWidget* field, int span) {
  // The label gets the field's parent, so both sit on the same page and the caption's key works
  // there.
  auto* label = new QLabel(caption, field->parentWidget());
  label->setBuddy(field);
  grid->addWidget(label, row, 0);
  // row moves on only here, after the label has been placed, so label and field share a row and
  // the caller's counter is ready for the next one.
  grid->addWidget(field, row++, 1, 1, span);
}

// The text of a control, modified: the engine's edit takes it.
void Take(TParsEdit& edit, const QString& text) {
  // Modified is set even when the user types the old text back, so it means "touched", not
  // "different".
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
  // The pages need no parent here: addTab hands them to the tab widget, which then owns them.
  ItemPage = new QWidget;
  ItemPage->setObjectName("ItemSheet");
  TaskPage = new QWidget;
  TaskPage->setObjectName("TaskSheet");
  Pages->addTab(ItemPage, "Item/Topic");
  Pages->addTab(TaskPage, "Tas&k");
  BuildItemPage();
  BuildTaskPage();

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
  connect(HelpButton, &QPushButton::clicked, this, [] { HelpPagesSeam->ShowTopic("elparam"); });

  // Needs both pages built. It runs with loading_ still set, because filling the comment memo and
  // the category box fires the same change signals as typing; with the flag cleared, opening the
  // dialog would already mark the comment as modified.
  ShowControls();
  loading_ = false;
}

// Chooses the first field to match the page ShowControls has opened. IntervalEdit must not be the
// one: by now loading_ is false, and focus entering that field opens the date dialog.
void TElementParsDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // An item's A-Factor is the algorithm's: its first edit is the ordinal.
  if (engine_.TaskPosition != 0)
    DescriptionMemo->setFocus();
  else
    (engine_.ShownType == etItem ? OrdinalEdit : AFactorEdit)->setFocus();
}

// Creates, lays out and connects the first page but puts no values in it; that is left to
// ShowControls. The connections made here rely on loading_ or on signals that only user input
// emits.
void TElementParsDlg::BuildItemPage() {
  TitleLabel = new QLabel("&Title", ItemPage);
  // A press on the caption is handled in eventFilter, where it changes the dialog's height.
  TitleLabel->installEventFilter(this);
  TitleEdit = Edit(ItemPage, "TitleEdit", "");
  TitleLabel->setBuddy(TitleEdit);

  auto* types = new QGroupBox("Type", ItemPage);
  TopicButton = new QRadioButton("To&pic", types);
  ItemButton = new QRadioButton("Item", types);
  TaskButton = new QRadioButton("Task", types);
  auto* typeGroup = new QButtonGroup(this);
  // The button ids are the element type constants, so idClicked delivers the new type without a
  // lookup.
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
  CategoryCombo->setEditable(true);
  // A typed name must not join the list: the index of an entry is passed to ChooseCategory, so the
  // entries have to stay in step with the engine's Categories.
  CategoryCombo->setInsertPolicy(QComboBox::NoInsert);
  CategoryCombo->lineEdit()->setPlaceholderText("No change");
  CategoryCombo->setToolTip("Another category moves the element into its branch");
  CategoryCombo->installEventFilter(this);
  // Keys for an editable box can arrive at the box or at its line edit, so both are watched for
  // Enter.
  CategoryCombo->lineEdit()->installEventFilter(this);
  TemplateCombo = new QComboBox(ItemPage);
  TemplateCombo->setObjectName("TemplateCombo");

  auto* grid = new QGridLayout(ItemPage);
  // Each row's last widget moves row on; the widgets before it use the same number.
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
  for (const auto& [caption, edit] : numbers) LabeledRow(grid, row, caption, edit, 1);
  LabeledRow(grid, row, "&Comment", CommentMemo, 3);
  LabeledRow(grid, row, "Category", CategoryCombo, 3);
  LabeledRow(grid, row, "T&emplate", TemplateCombo, 3);

  // Enter in the title applies the dialog; in the other edits it first
  // brings the task's figures up to date when they changed.
  connect(TitleEdit, &QLineEdit::returnPressed, this, &TElementParsDlg::Ok);
  for (QLineEdit* e : {AFactorEdit, FIEdit, OrdinalEdit})
    connect(e, &QLineEdit::returnPressed, this, &TElementParsDlg::TaskEnter);
  // textEdited is not emitted by setText, so these four need no loading_ check. The memo below has
  // only textChanged, which fires for both, and does need it.
  connect(TitleEdit, &QLineEdit::textEdited, this, [this](const QString& t) { Take(engine_.Title, t); });
  connect(AFactorEdit, &QLineEdit::textEdited, this, [this](const QString& t) { Take(engine_.AFactor, t); });
  connect(FIEdit, &QLineEdit::textEdited, this, [this](const QString& t) { Take(engine_.ForgettingIndex, t); });
  connect(OrdinalEdit, &QLineEdit::textEdited, this, [this](const QString& t) { Take(engine_.Ordinal, t); });
  connect(CommentMemo, &QPlainTextEdit::textChanged, this, [this] {
    // The registry keeps the comment's lines apart by CR LF.
    if (!loading_) Take(engine_.Comment, CommentMemo->toPlainText().replace('\n', "\r\n"));
  });
  connect(typeGroup, &QButtonGroup::idClicked, this, [this](int type) {
    // A click on the type already shown is ignored, so it does not run ChangeType again on the
    // values entered.
    if (loading_ || type == engine_.ShownType) return;
    engine_.ChangeType(static_cast<uint8_t>(type));
    // From here on the code goes by engine_.ShownType and not by the button clicked: should the
    // engine keep another type, ShowType moves the mark back to it. ShowTaskPage comes before the
    // page switch because it enables the tab.
    ShowType();
    ShowTaskPage();
    if (engine_.ShownType == etTask) Pages->setCurrentWidget(TaskPage);
    if (!engine_.AFactorReadOnly) AFactorEdit->setFocus();
    else FIEdit->setFocus();
  });
  connect(TemplateCombo, &QComboBox::activated, this, [this](int index) { engine_.ChooseTemplate(index); });
  connect(CategoryCombo, &QComboBox::activated, this, [this](int index) {
    // The choice of a category can bring another template with it, so the template box is redrawn.
    engine_.ChooseCategory(index);
    ShowTemplate();
  });
  // Covers both typing and choosing from the list. ShowControls changes this text as well, hence
  // the check.
  connect(CategoryCombo, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (!loading_) engine_.CategoryText = QStringToAnsi(t);
  });
  // Both buttons ask for a date; the interval is then whatever the engine derives from it.
  connect(IntervalButton, &QPushButton::clicked, this, &TElementParsDlg::ChangeNextRepetition);
  connect(DateButton, &QPushButton::clicked, this, &TElementParsDlg::ChangeNextRepetition);
}

// Meant to run once, from the constructor: the category and template boxes are filled without
// being cleared, so a second call would double their entries. It also counts on loading_ being set
// by the caller, unlike ShowTaskPage and ShowTaskValues, which set it themselves.
void TElementParsDlg::ShowControls() {
  const TElementPars& e = engine_;
  setWindowTitle("Element parameters: " + AnsiToQString(e.Caption));
  TitleEdit->setText(AnsiToQString(e.Title.Text));
  TitleEdit->setToolTip(TitleEdit->text());
  IntervalEdit->setText(AnsiToQString(e.Interval.Text));
  NextRepetitionLabel->setText(AnsiToQString(e.NextRepetition));
  FIEdit->setText(AnsiToQString(e.ForgettingIndex.Text));
  OrdinalEdit->setText(AnsiToQString(e.Ordinal.Text));
  // The reverse of the change made when the memo is read: "a\r\nb" is shown as "a\nb" and goes
  // back as "a\r\nb".
  CommentMemo->setPlainText(AnsiToQString(e.Comment.Text).replace("\r\n", "\n"));
  for (const TRegistryBoxEntry& c : e.Categories) CategoryCombo->addItem(AnsiToQString(c.Name), c.Position);
  // Selecting the entry writes its name into the edit line, so the engine's own text has to
  // follow. When that text is empty the placeholder "No change" shows.
  CategoryCombo->setCurrentIndex(e.CategoryIndex);
  CategoryCombo->setEditText(AnsiToQString(e.CategoryText));
  // Moving the element into another category's branch takes full access.
  CategoryCombo->setEnabled(FullAccess());
  for (const TRegistryBoxEntry& t : e.Templates) TemplateCombo->addItem(AnsiToQString(t.Name), t.Position);
  ShowTemplate();
  // Title, type, comment and template are the collection's content.
  for (QWidget* w : std::initializer_list<QWidget*>{TitleEdit, TopicButton, ItemButton, TaskButton, TemplateCombo})
    w->setEnabled(e.ContentEditable);
  // Read-only and not disabled, so a long comment can still be scrolled and copied.
  CommentMemo->setReadOnly(!e.ContentEditable);
  ShowType();
  ShowTaskPage();
  if (e.TaskPosition != 0) Pages->setCurrentWidget(TaskPage);
}

// With an index of -1 no entry is current and the box shows TemplateText as its placeholder.
// Shared by the first fill and the choice of a category.
void TElementParsDlg::ShowTemplate() {
  TemplateCombo->setCurrentIndex(engine_.TemplateIndex);
  TemplateCombo->setPlaceholderText(AnsiToQString(engine_.TemplateText));
}

void TElementParsDlg::BuildTaskPage() {
  DescriptionMemo = new QPlainTextEdit(TaskPage);
  DescriptionMemo->setObjectName("DescriptionMemo");
  DescriptionMemo->setTabChangesFocus(true);
  DescriptionMemo->installEventFilter(this);
  ValueEdit = Edit(TaskPage, "ValueEdit", "The value of the task");
  TimeEdit = Edit(TaskPage, "TimeEdit", "The time the task takes");
  PriorityEdit = Edit(TaskPage, "PriorityEdit", "Value per unit of time, lowered by the deadline function");
  MaxLabel = new QLabel(TaskPage);
  MaxLabel->setObjectName("MaxLabel");
  MaxLabel->setToolTip("The priority without a deadline function");
  PosLabel = new QLabel(TaskPage);
  PosLabel->setObjectName("PosLabel");
  PosLabel->setToolTip("The place this priority takes in the tasklist");
  DeadlineEdit = Edit(TaskPage, "DeadlineEdit", "");
  HalfTimeEdit = Edit(TaskPage, "HalfTimeEdit", "");
  // Dates are chosen with their buttons.
  DeadlineEdit->setReadOnly(true);
  HalfTimeEdit->setReadOnly(true);
  DeadlineButton = new QPushButton("D&eadline", TaskPage);
  HalfTimeButton = new QPushButton("&Half-time", TaskPage);
  RevalueButton = new QPushButton("Revalue", TaskPage);
  RevalueButton->setToolTip("Assign reading time of article assuming 1000 chars/min from read-point");
  IntroducedLabel = new QLabel(TaskPage);
  IntroducedLabel->setObjectName("IntroducedLabel");
  TasklistCombo = new QComboBox(TaskPage);
  TasklistCombo->setObjectName("TasklistCombo");
  TasklistCombo->setEditable(true);
  TasklistCombo->setInsertPolicy(QComboBox::NoInsert);
  TasklistCombo->installEventFilter(this);
  TasklistCombo->lineEdit()->installEventFilter(this);
  for (QPushButton* b : {DeadlineButton, HalfTimeButton, RevalueButton}) b->setAutoDefault(false);

  auto* functions = new QGroupBox("Deadline &function", TaskPage);
  auto* functionGroup = new QButtonGroup(this);
  auto* functionColumn = new QVBoxLayout(functions);
  // The ids 0 to 4 are the deadline function numbers themselves: the click handler passes them on
  // to the engine, and ShowTaskValues uses the engine's number as an index into FunctionButtons.
  for (int f = 0; f < 5; ++f) {
    FunctionButtons[f] = new QRadioButton(DeadlineFunctionNames[f], functions);
    functionGroup->addButton(FunctionButtons[f], f);
    functionColumn->addWidget(FunctionButtons[f]);
  }

  auto* grid = new QGridLayout(TaskPage);
  int row = 0;
  LabeledRow(grid, row, "&Description", DescriptionMemo, 4);
  const std::pair<const char*, QLineEdit*> numbers[] = {{"&Value", ValueEdit}, {"T&ime", TimeEdit}, {"&Priority", PriorityEdit}};
  // The description takes row 0, so this is 1. Revalue then lands in row 2, beside the time it
  // assigns, and the function box spans rows 1 to 5, from Value down to Pos.
  const int firstNumberRow = row;
  for (const auto& [caption, edit] : numbers) LabeledRow(grid, row, caption, edit, 1);
  grid->addWidget(RevalueButton, firstNumberRow + 1, 2);
  LabeledRow(grid, row, "Max", MaxLabel, 1);
  LabeledRow(grid, row, "Pos", PosLabel, 1);
  grid->addWidget(functions, firstNumberRow, 3, 5, 2);
  grid->addWidget(DeadlineButton, row, 0);
  grid->addWidget(DeadlineEdit, row++, 1, 1, 2);
  grid->addWidget(HalfTimeButton, row, 0);
  grid->addWidget(HalfTimeEdit, row++, 1, 1, 2);
  LabeledRow(grid, row, "Introduced", IntroducedLabel, 2);
  LabeledRow(grid, row, "Tasklist", TasklistCombo, 4);
  // row is now one past the tasklist, an empty row that takes up spare height.
  grid->setRowStretch(row, 1);

  connect(DescriptionMemo, &QPlainTextEdit::textChanged, this, [this] {
    if (!loading_) Take(engine_.Description, DescriptionMemo->toPlainText().replace('\n', "\r\n"));
  });
  connect(ValueEdit, &QLineEdit::textEdited, this, [this](const QString& t) { Take(engine_.Value, t); });
  connect(TimeEdit, &QLineEdit::textEdited, this, [this](const QString& t) { Take(engine_.Time, t); });
  connect(PriorityEdit, &QLineEdit::textEdited, this, [this](const QString& t) { Take(engine_.Priority, t); });
  for (QLineEdit* e : {ValueEdit, TimeEdit, PriorityEdit, DeadlineEdit, HalfTimeEdit})
    connect(e, &QLineEdit::returnPressed, this, &TElementParsDlg::TaskEnter);
  connect(functionGroup, &QButtonGroup::idClicked, this, [this](int f) {
    if (loading_) return;
    // The function lowers the priority, so the figures are fetched again after the choice.
    engine_.ChooseDeadlineFunction(static_cast<uint8_t>(f));
    ShowTaskValues();
  });
  connect(DeadlineButton, &QPushButton::clicked, this, [this] { AskDeadline(false); });
  connect(HalfTimeButton, &QPushButton::clicked, this, [this] { AskDeadline(true); });
  connect(RevalueButton, &QPushButton::clicked, this, [this] {
    engine_.Revalue();
    ShowTaskValues();
  });
  connect(TasklistCombo, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (!loading_) engine_.TasklistText = QStringToAnsi(t);
  });
}

// Can run again after each change of type, so it clears the tasklist box before filling it. When
// the engine has the page disabled, the old contents stay behind the disabled tab.
void TElementParsDlg::ShowTaskPage() {
  const TElementPars& e = engine_;
  Pages->setTabEnabled(1, e.TaskPageEnabled);
  if (!e.TaskPageEnabled) return;
  // The former value is kept and put back, not simply cleared: the constructor calls this with
  // loading_ set and must find it set afterwards, while the type handler calls it with the flag
  // off.
  const bool loading = loading_;
  loading_ = true;
  DescriptionMemo->setPlainText(AnsiToQString(e.Description.Text).replace("\r\n", "\n"));
  IntroducedLabel->setText(AnsiToQString(e.Introduced));
  IntroducedLabel->setToolTip(AnsiToQString(e.IntroducedHint));
  // Clearing the box reports an empty text. Without loading_ the handler would store that in
  // engine_.TasklistText, which is the very text read a few lines further down.
  TasklistCombo->clear();
  for (const TRegistryBoxEntry& t : e.Tasklists) TasklistCombo->addItem(AnsiToQString(t.Name), t.Position);
  TasklistCombo->setCurrentIndex(e.TasklistIndex);
  TasklistCombo->setEditText(AnsiToQString(e.TasklistText));
  // Moving a task to another tasklist takes full access.
  TasklistCombo->setEnabled(FullAccess());
  for (QWidget* w : std::initializer_list<QWidget*>{DescriptionMemo, ValueEdit, TimeEdit, PriorityEdit, DeadlineButton,
                                                    HalfTimeButton, RevalueButton})
    w->setEnabled(e.ContentEditable);
  for (QRadioButton* b : FunctionButtons) b->setEnabled(e.ContentEditable);
  loading_ = loading;
  ShowTaskValues();
}

// Redraws only the figures, the dates and the function, so the description and the tasklist are
// left alone when a calculation changes the rest.
void TElementParsDlg::ShowTaskValues() {
  const TElementPars& e = engine_;
  const bool loading = loading_;
  loading_ = true;
  ValueEdit->setText(AnsiToQString(e.Value.Text));
  TimeEdit->setText(AnsiToQString(e.Time.Text));
  PriorityEdit->setText(AnsiToQString(e.Priority.Text));
  MaxLabel->setText(AnsiToQString(e.MaxPriority));
  PosLabel->setText(AnsiToQString(e.PriorityPos));
  DeadlineEdit->setText(AnsiToQString(e.DeadlineText));
  HalfTimeEdit->setText(AnsiToQString(e.HalfTimeText));
  // The bound protects the array of five buttons; a number outside it leaves the marked button as
  // it was.
  if (e.DeadlineFunction < 5) FunctionButtons[e.DeadlineFunction]->setChecked(true);
  loading_ = loading;
}

// Serves both dates; halfTime tells which. days goes in as the preset and comes back as the
// answer, and a refused dialog changes nothing. The focus moves to the marked function button
// either way, or to the first one when the function has no button.
void TElementParsDlg::AskDeadline(bool halfTime) {
  int32_t days = engine_.DeadlineDays(halfTime);
  if (ContentsSeam->AskForInterval(days, MinDeadlineDays, MaxDeadlineDays)) {
    engine_.ChooseDeadline(halfTime, days);
    ShowTaskValues();
  }
  FunctionButtons[engine_.DeadlineFunction < 5 ? engine_.DeadlineFunction : 0]->setFocus();
}

// Recalculate returns true when there were changed figures to work out. So after a new value the
// first Enter shows the new priority, and the next one, with nothing left to work out, applies the
// dialog.
void TElementParsDlg::TaskEnter() {
  if (engine_.Recalculate())
    ShowTaskValues();
  else
    Ok();
}

// Any type other than topic and item is marked as Task. setChecked does not emit idClicked, so the
// type handler is not entered again. The A-Factor is redrawn here because its text and whether it
// can be edited depend on the type.
void TElementParsDlg::ShowType() {
  const TElementPars& e = engine_;
  (e.ShownType == etTopic ? TopicButton : e.ShownType == etItem ? ItemButton : TaskButton)->setChecked(true);
  AFactorEdit->setText(AnsiToQString(e.AFactor.Text));
  AFactorEdit->setReadOnly(e.AFactorReadOnly);
  AFactorEdit->setBackgroundRole(e.AFactorReadOnly ? QPalette::Button : QPalette::Base);
}

// Reached from both buttons and from the focus entering IntervalEdit. The engine works out
// interval and date together from the chosen day, so both fields are redrawn; a cancelled dialog
// leaves them as they were.
void TElementParsDlg::ChangeNextRepetition() {
  TDateTime date = engine_.NextRepetitionPreset();
  if (ContentsSeam->AskForDate(date)) {
    engine_.ChooseNextRepetition(date);
    IntervalEdit->setText(AnsiToQString(engine_.Interval.Text));
    NextRepetitionLabel->setText(AnsiToQString(engine_.NextRepetition));
  }
  // Away from IntervalEdit whatever the answer was, since entering that field again would ask for
  // the date once more.
  AFactorEdit->setFocus();
}

void TElementParsDlg::Ok() {
  // When Apply returns false the dialog stays open with the entries as typed.
  if (engine_.Apply()) accept();
}

// Cancel, Esc and the window's close button all end up here, so the engine is told in each case.
// accept() does not pass this way.
void TElementParsDlg::reject() {
  engine_.Cancel();
  QDialog::reject();
}

// Returning true swallows the event; what is not handled here goes on to QDialog.
bool TElementParsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TitleLabel && event->type() == QEvent::MouseButtonPress) {
    resize(width(), 500);
    return true;
  }
  if (watched == IntervalEdit && event->type() == QEvent::FocusIn && !loading_) {
    // Entering the interval asks for the date; later, so that the focus
    // change in progress ends first.
    QTimer::singleShot(0, this, &TElementParsDlg::ChangeNextRepetition);
    // false lets the field process the focus event as usual; only the dialog is put off.
    return false;
  }
  if ((watched == CommentMemo || watched == DescriptionMemo) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Key_Return is the main key, Key_Enter the one on the number pad.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Plain Enter acts as in the single-line edits, so a new line takes Ctrl or Shift. The key
      // is swallowed in both cases, or the memo would add a line of its own.
      if (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        static_cast<QPlainTextEdit*>(watched)->insertPlainText("\n");
      else
        TaskEnter();
      return true;
    }
  }
  // Enter in the tasklist box goes on to the description, in the category
  // box to the comment.
  const std::pair<QComboBox*, QWidget*> onwards[] = {{TasklistCombo, DescriptionMemo}, {CategoryCombo, CommentMemo}};
  for (const auto& [combo, next] : onwards)
    if ((watched == combo || watched == combo->lineEdit()) && event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Swallowing the key keeps it from the box and from the dialog, so Enter here only moves
        // the focus and applies nothing.
        next->setFocus();
        return true;
      }
    }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kv
