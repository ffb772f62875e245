/*
 * Puts a TPostponeEditor on screen as a dialog of three pages. Handlers that need the typed values
 * collect them with Boxes() and pass them to the editor; ShowScope and ShowSettings then redraw
 * the controls from the editor's state. Numbers stay plain text here, since the editor reads and
 * judges them. When it refuses a box the redraw is skipped, so the typed text survives. A run that
 * completes marks the editor as closed, which ends the dialog as accepted.
 */
#include "scheduling/ui/postpone_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "collection/database.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/ui/program_windows.h"
#include "foundation/help_seam.h"
#include "foundation/shell_services.h"
#include "platform/codepage.h"

namespace kv {

namespace {


// No validator is set, so any text can be typed; the editor reports a bad number when the boxes
// are handed to it.
QLineEdit* NumberBox(QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setMaximumWidth(80);
  return box;
}

}  // namespace

// The pages and the buttons must exist before the first ShowScope and ShowSettings, which write to
// controls on all pages and to the Postpone button. The editor's last argument is true only when
// the data is scoped to psBrowser.
TPostponeDlg::TPostponeDlg(TDatabase& db, const TPostponeData& data, QWidget* owner)
    : QDialog(owner), editor_(std::make_unique<TPostponeEditor>(db, data, data.Scope == psBrowser)) {
  if (QWidget* main = KV8Main) setFont(main->font());
  setWindowTitle("Postpone Repetitions");
  auto* layout = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  // Made without a parent because addTab passes each page to the tab widget, which then owns it.
  Scope = new QWidget;
  Parameters = new QWidget;
  Adjust = new QWidget;
  Pages->addTab(Scope, "Scope");
  Pages->addTab(Parameters, "Parameters");
  Pages->addTab(Adjust, "Adjust");
  layout->addWidget(Pages);
  BuildScopePage();
  BuildParametersPage();
  BuildAdjustPage();

  auto* buttons = new QHBoxLayout;
  Postpone = new QPushButton("Postpone", this);
  Simulate = new QPushButton("Simulate", this);
  Simulate->setToolTip("Compute and report the delays without changing anything");
  CloseDlg = new QPushButton("Close", this);
  Help = new QPushButton("Help", this);
  for (QPushButton* b : {Postpone, Simulate, CloseDlg, Help}) buttons->addWidget(b);
  layout->addLayout(buttons);
  // Both buttons go through Run, so a simulation reads the boxes and deals with a refusal just as
  // a real run does.
  connect(Postpone, &QPushButton::clicked, this, [this] { Run(false); });
  connect(Simulate, &QPushButton::clicked, this, [this] { Run(true); });
  connect(CloseDlg, &QPushButton::clicked, this, &QDialog::reject);
  connect(Help, &QPushButton::clicked, this, [] { HelpPagesSeam->ShowTopic("postpone"); });

  Pages->setCurrentWidget(Scope);
  ShowScope();
  // Also replaces the window title and the Postpone caption set above with the editor's own texts.
  ShowSettings();
}

TPostponeDlg::~TPostponeDlg() = default;

void TPostponeDlg::BuildScopePage() {
  auto* page = new QVBoxLayout(Scope);
  auto* group = new QGroupBox("Repetition subset", Scope);
  auto* radios = new QVBoxLayout(group);
  RadioGroup1 = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    // The loop index serves as array index, group id and scope number passed to ScopeClick. The
    // order of PostponeScopeNames must therefore agree with the numbers that ScopeIndex() returns.
    ScopeButtons[i] = new QRadioButton(PostponeScopeNames[i], group);
    RadioGroup1->addButton(ScopeButtons[i], i);
    radios->addWidget(ScopeButtons[i]);
  }
  page->addWidget(group);
  BranchScope = new QLineEdit(Scope);
  BranchScope->setReadOnly(true);
  ChangeBranch = new QPushButton("Branch", Scope);
  ChangeBranch->hide();
  auto* branchRow = new QHBoxLayout;
  branchRow->addWidget(BranchScope);
  branchRow->addWidget(ChangeBranch);
  page->addLayout(branchRow);

  auto* settings = new QGroupBox("Settings", Scope);
  auto* row = new QHBoxLayout(settings);
  ComboBox1 = new QComboBox(settings);
  ComboBox1->setEditable(true);
  ComboBox1->setMinimumWidth(160);
  Save = new QPushButton("Save", settings);
  Save->setToolTip("Save the settings under a name");
  Delete = new QPushButton("Delete", settings);
  Delete->setToolTip("Delete the named settings");
  Default = new QPushButton("Default", settings);
  Default->setToolTip("Save the settings as the default settings of the branch");
  for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, Save, Delete, Default}) row->addWidget(w);
  page->addWidget(settings);

  auto* subsetRow = new QHBoxLayout;
  SubsetName = new QLineEdit(Scope);
  ChangeSubset = new QPushButton("Subset", Scope);
  subsetRow->addWidget(SubsetName);
  subsetRow->addWidget(ChangeSubset);
  page->addLayout(subsetRow);
  page->addStretch();

  // idClicked comes only from a click, so the setChecked in ShowScope does not call the editor
  // again.
  connect(RadioGroup1, &QButtonGroup::idClicked, this, [this](int id) {
    editor_->ScopeClick(static_cast<uint8_t>(id));
    ShowScope();
  });
  // activated also comes when the current entry is chosen again, so a named setting can be
  // reloaded over boxes that were edited since.
  connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
    if (filling_) return;
    editor_->ChooseSetting(QStringToAnsi(ComboBox1->itemText(index)));
    ShowSettings();
    Pages->setCurrentWidget(Scope);
  });
  connect(Save, &QPushButton::clicked, this, [this] {
    // Typing a name in the editable combo tells the editor nothing by itself, so the text is
    // passed on before the save.
    editor_->ComboText = QStringToAnsi(ComboBox1->currentText());
    editor_->SaveClick(Boxes());
    ShowSettingsUnlessRefused();
  });
  connect(Default, &QPushButton::clicked, this, [this] {
    editor_->DefaultClick(Boxes());
    ShowSettingsUnlessRefused();
  });
  connect(Delete, &QPushButton::clicked, this, [this] {
    editor_->ComboText = QStringToAnsi(ComboBox1->currentText());
    editor_->DeleteClick();
    // Deleting hands over no boxes, so none can be refused here. The redraw is unconditional and
    // replaces whatever was typed but not yet passed to the editor.
    ShowSettings();
  });
}

void TPostponeDlg::BuildParametersPage() {
  auto* grid = new QGridLayout(Parameters);
  grid->addWidget(new QLabel("Items", Parameters), 0, 1);
  grid->addWidget(new QLabel("Topics", Parameters), 0, 3);
  ItemDelay = NumberBox(Parameters);
  TopicDelay = NumberBox(Parameters);
  ItemDelayPercent = new QLabel(Parameters);
  TopicDelayPercent = new QLabel(Parameters);
  ItemMaxInterval = NumberBox(Parameters);
  TopicMaxInterval = NumberBox(Parameters);
  ItemMinInterval = NumberBox(Parameters);
  TopicMinInterval = NumberBox(Parameters);
  ItemSkipInterval = NumberBox(Parameters);
  TopicSkipInterval = NumberBox(Parameters);
  ItemSkipFI = NumberBox(Parameters);
  TopicSkipAF = NumberBox(Parameters);
  ItemNA = NumberBox(Parameters);
  TopicNA = NumberBox(Parameters);
  // The forgetting index row has no topic value and the A-Factor row no item value. These two
  // disabled boxes fill the gaps in the grid; Boxes() and ShowSettings leave them out.
  for (QLineEdit* na : {ItemNA, TopicNA}) {
    na->setText("N/A");
    na->setEnabled(false);
  }
  ItemSkipPostpone = NumberBox(Parameters);
  TopicSkipPostpone = NumberBox(Parameters);
  ItemMaxDelay = NumberBox(Parameters);
  TopicMaxDelay = NumberBox(Parameters);
  // One entry for each grid row: the label goes to column 0, the item box to 1, the topic box to
  // 3. The extras are the percentage labels for columns 2 and 4, null where a row has none.
  struct Row {
    const char* label;
    QWidget *item, *itemExtra, *topic, *topicExtra;
  } rows[] = {
      {"Delay factor:", ItemDelay, ItemDelayPercent, TopicDelay, TopicDelayPercent},
      {"Max interval:", ItemMaxInterval, nullptr, TopicMaxInterval, nullptr},
      {"Min interval:", ItemMinInterval, nullptr, TopicMinInterval, nullptr},
      {"Interval beyond:", ItemSkipInterval, nullptr, TopicSkipInterval, nullptr},
      {"Forgetting index below:", ItemSkipFI, nullptr, TopicNA, nullptr},
      {"A-Factor below:", ItemNA, nullptr, TopicSkipAF, nullptr},
      {"Postpone count:", ItemSkipPostpone, nullptr, TopicSkipPostpone, nullptr},
      {"Delay above (%):", ItemMaxDelay, nullptr, TopicMaxDelay, nullptr},
  };
  // Row 0 holds the headings. The eight entries take rows 1 to 8 and leave r at 9, so the skip
  // boxes land in row 9 and the restore button in row 10.
  int r = 1;
  for (const Row& row : rows) {
    grid->addWidget(new QLabel(row.label, Parameters), r, 0);
    grid->addWidget(row.item, r, 1);
    if (row.itemExtra) grid->addWidget(row.itemExtra, r, 2);
    grid->addWidget(row.topic, r, 3);
    if (row.topicExtra) grid->addWidget(row.topicExtra, r, 4);
    ++r;
  }
  SkipItems = new QCheckBox("Skip items", Parameters);
  SkipTopics = new QCheckBox("Skip topics", Parameters);
  grid->addWidget(SkipItems, r, 1);
  grid->addWidget(SkipTopics, r, 3);
  RestoreDefaultsBtn = new QPushButton("Restore defaults", Parameters);
  RestoreDefaultsBtn->setToolTip("Restore the default postpone parameters");
  grid->addWidget(RestoreDefaultsBtn, r + 1, 0);

  // clicked arrives after the box has changed, so Boxes() already carries the new state. The full
  // redraw is needed because the editor may answer by changing other controls: ticking Skip topics
  // while items are skipped clears Skip items and enables the item boxes again.
  connect(SkipItems, &QCheckBox::clicked, this, [this] {
    if (filling_) return;
    editor_->SkipItemsClick(Boxes());
    ShowSettings();
  });
  connect(SkipTopics, &QCheckBox::clicked, this, [this] {
    if (filling_) return;
    editor_->SkipTopicsClick(Boxes());
    ShowSettings();
  });
  connect(RestoreDefaultsBtn, &QPushButton::clicked, this, [this] {
    editor_->RestoreDefaults();
    ShowSettings();
  });
}

void TPostponeDlg::BuildAdjustPage() {
  auto* page = new QVBoxLayout(Adjust);
  ItemModifyByFIBox = new QCheckBox("Modify item delay in proportion to the forgetting index", Adjust);
  TopicModifyByAFBox = new QCheckBox("Modify topic delay in proportion to the A-Factor", Adjust);
  DelayAllBox = new QCheckBox("Include elements that are not outstanding", Adjust);
  for (QWidget* w : std::initializer_list<QWidget*>{ItemModifyByFIBox, TopicModifyByAFBox, DelayAllBox})
    page->addWidget(w);
  auto* group = new QGroupBox("Sub-branch postpones", Adjust);
  auto* radios = new QVBoxLayout(group);
  SubBranchPostpones = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    // As on the scope page, the index is also the group id, and Boxes() reads it back as
    // SubBranchUse.
    SubBranchButtons[i] = new QRadioButton(SubBranchUseNames[i], group);
    SubBranchPostpones->addButton(SubBranchButtons[i], i);
    radios->addWidget(SubBranchButtons[i]);
  }
  page->addWidget(group);
  List = new QPushButton("List", Adjust);
  List->setToolTip("List the branches with saved settings");
  page->addWidget(List);
  page->addStretch();
  // Unlike the two boxes above it, which are only read at the next handover, this one acts at
  // once: the editor warns about diluting, and the redraw changes the Postpone button to Dilute.
  connect(DelayAllBox, &QCheckBox::clicked, this, [this] {
    if (filling_) return;
    editor_->DelayAllClick(Boxes());
    ShowSettings();
  });
  connect(List, &QPushButton::clicked, this, [this] { editor_->ListClick(); });
}

// Gathers the state of all three pages, whichever is in front, and includes disabled boxes. The
// texts are not trimmed or parsed, so the editor can quote a bad one exactly, even an empty one.
TPostponeBoxes TPostponeDlg::Boxes() const {
  TPostponeBoxes b;
  b.ItemDelay = QStringToAnsi(ItemDelay->text());
  b.TopicDelay = QStringToAnsi(TopicDelay->text());
  b.ItemMaxInterval = QStringToAnsi(ItemMaxInterval->text());
  b.TopicMaxInterval = QStringToAnsi(TopicMaxInterval->text());
  b.ItemMinInterval = QStringToAnsi(ItemMinInterval->text());
  b.TopicMinInterval = QStringToAnsi(TopicMinInterval->text());
  b.ItemSkipInterval = QStringToAnsi(ItemSkipInterval->text());
  b.TopicSkipInterval = QStringToAnsi(TopicSkipInterval->text());
  b.ItemSkipFI = QStringToAnsi(ItemSkipFI->text());
  b.TopicSkipAF = QStringToAnsi(TopicSkipAF->text());
  b.ItemSkipPostpone = QStringToAnsi(ItemSkipPostpone->text());
  b.TopicSkipPostpone = QStringToAnsi(TopicSkipPostpone->text());
  b.ItemMaxDelay = QStringToAnsi(ItemMaxDelay->text());
  b.TopicMaxDelay = QStringToAnsi(TopicMaxDelay->text());
  b.SkipItems = SkipItems->isChecked();
  b.SkipTopics = SkipTopics->isChecked();
  b.ItemModifyByFI = ItemModifyByFIBox->isChecked();
  b.TopicModifyByAF = TopicModifyByAFBox->isChecked();
  b.DelayAll = DelayAllBox->isChecked();
  // checkedId is -1 when no button is checked. Without the lower limit of 0 the cast would turn
  // that into 255.
  b.SubBranchUse = static_cast<uint8_t>(std::max(0, SubBranchPostpones->checkedId()));
  return b;
}

// Touches the scope controls only, so numbers typed on the other pages but not yet handed over
// survive a change of scope.
void TPostponeDlg::ShowScope() {
  // ScopeIndex() is used unchecked as an index and must lie in 0..3.
  ScopeButtons[editor_->ScopeIndex()]->setChecked(true);
  BranchScope->setText(AnsiToQString(editor_->BranchScope()));
  BranchScope->setEnabled(editor_->BranchBoxEnabled());
  SubsetName->setText(AnsiToQString(editor_->Data.SubsetName));
  SubsetName->setEnabled(editor_->SubsetBoxEnabled());
  ChangeSubset->setEnabled(editor_->SubsetBoxEnabled());
}

// Redraws everything but the scope controls from a single View() of the editor. Control contents
// that the editor has not taken over are lost, so handlers that want to keep them pass Boxes()
// first.
void TPostponeDlg::ShowSettings() {
  // Stays up until the last control is written; handlers that test it then ignore changes made by
  // the filling itself.
  filling_ = true;
  const TPostponeView v = editor_->View();
  const TPostponeBoxes& b = v.Boxes;
  ComboBox1->clear();
  for (const std::string& name : editor_->SettingNames) ComboBox1->addItem(AnsiToQString(name));
  // Must follow the loop: clearing empties the edit text, and the first name added to an empty
  // combo becomes the current one.
  ComboBox1->setCurrentText(AnsiToQString(editor_->ComboText));
  // The pointers refer into v, which lives until the end of the function.
  const std::pair<QLineEdit*, const std::string*> texts[] = {
      {ItemDelay, &b.ItemDelay},
      {TopicDelay, &b.TopicDelay},
      {ItemMaxInterval, &b.ItemMaxInterval},
      {TopicMaxInterval, &b.TopicMaxInterval},
      {ItemMinInterval, &b.ItemMinInterval},
      {TopicMinInterval, &b.TopicMinInterval},
      {ItemSkipInterval, &b.ItemSkipInterval},
      {TopicSkipInterval, &b.TopicSkipInterval},
      {ItemSkipFI, &b.ItemSkipFI},
      {TopicSkipAF, &b.TopicSkipAF},
      {ItemSkipPostpone, &b.ItemSkipPostpone},
      {TopicSkipPostpone, &b.TopicSkipPostpone},
      {ItemMaxDelay, &b.ItemMaxDelay},
      {TopicMaxDelay, &b.TopicMaxDelay},
  };
  for (const auto& [box, text] : texts) box->setText(AnsiToQString(*text));
  ItemDelayPercent->setText(AnsiToQString(v.ItemDelayPercent));
  TopicDelayPercent->setText(AnsiToQString(v.TopicDelayPercent));
  // Boxes of a skipped kind are greyed but still filled, so their values are kept. The skip boxes
  // themselves stay enabled, which lets the user undo the skip.
  for (QLineEdit* box : {ItemDelay, ItemMaxInterval, ItemMinInterval, ItemSkipInterval, ItemSkipFI,
                         ItemSkipPostpone, ItemMaxDelay})
    box->setEnabled(v.ItemsEnabled);
  for (QLineEdit* box : {TopicDelay, TopicMaxInterval, TopicMinInterval, TopicSkipInterval, TopicSkipAF,
                         TopicSkipPostpone, TopicMaxDelay})
    box->setEnabled(v.TopicsEnabled);
  ItemDelayPercent->setEnabled(v.ItemsEnabled);
  TopicDelayPercent->setEnabled(v.TopicsEnabled);
  SkipItems->setChecked(b.SkipItems);
  SkipTopics->setChecked(b.SkipTopics);
  ItemModifyByFIBox->setChecked(b.ItemModifyByFI);
  TopicModifyByAFBox->setChecked(b.TopicModifyByAF);
  DelayAllBox->setChecked(b.DelayAll);
  // A value of 4 or more has no button; the one checked before then stays checked.
  if (b.SubBranchUse < 4) SubBranchButtons[b.SubBranchUse]->setChecked(true);
  setWindowTitle(AnsiToQString(v.Caption));
  Postpone->setText(AnsiToQString(v.PostponeCaption));
  Postpone->setToolTip(AnsiToQString(v.PostponeHint));
  filling_ = false;
}

void TPostponeDlg::ShowSettingsUnlessRefused() {
  // A box the editor could not read keeps what was typed, to be mended.
  if (!editor_->BoxesRefused) ShowSettings();
}

// Hands over the boxes and closes the dialog only if the editor has set Closed. A simulation or a
// refused run leaves it open.
void TPostponeDlg::Run(bool simulate) {
  editor_->Execute(Boxes(), simulate);
  if (editor_->Closed) {
    accept();
    return;
  }
  // The redraw shows what the run took over: an item delay typed as 1.1 brings 10% beside its box.
  ShowSettingsUnlessRefused();
}

// Does nothing, without a message, unless a collection is open; this is tested before Database is
// dereferenced.
void ShowPostponeDialog(const TPostponeData& data) {
  if (!Database || !Database->CollectionOpen) return;
  TPostponeDlg dialog(*Database, data, ElWind);
  dialog.exec();
}

}  // namespace kv
