// The "Find elements" dialog.
#include "contents/ui/find_elements_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/shell_open.h"
#include "foundation/ui/window_placement_ui.h"

namespace kv {

namespace {

// A placeholder for the definitions box, not the name of a saved search. SaveClicked compares
// against it to avoid offering it as a name.
constexpr const char* RecentSearches = "Recent searches";
// The key for the window position; restoring in Present and saving in changeEvent and hideEvent
// must use the same one.
constexpr const char* FindPlacementName = "Find";

// Finds the row by its caption, which the constructor also gives each action as its object name.
// Two rows with the same caption would both get the answer of the first, and an unknown caption
// counts as not hidden.
bool FindCommandHidden(const std::string& caption) {
  for (const TFindCommandRow& r : FindCommands())
    if (caption == r.Caption) return r.Hidden;
  return false;
}

// The memo has no parent yet; adding it to the panel's layout gives it one. Tab is made to leave
// the box, as it would otherwise be typed into the phrases.
QPlainTextEdit* Memo(const char* name) {
  auto* memo = new QPlainTextEdit;
  memo->setObjectName(name);
  memo->setTabChangesFocus(true);
  memo->setFixedHeight(60);
  return memo;
}

std::string Text(const QPlainTextEdit* memo) { return memo->toPlainText().toStdString(); }

}  // namespace

TFindElementsDialog::TFindElementsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("FindDlg");
  setWindowTitle("Find elements");
  setModal(false);
  findText_ = new QLineEdit;
  findText_->setObjectName("FindText");
  auto* findLabel = new QLabel("Find te&xt:");
  findLabel->setBuddy(findText_);
  matchWords_ = new QCheckBox("Match &whole word only");
  matchWords_->setObjectName("Matchwords");
  matchCase_ = new QCheckBox("Match &case");
  matchCase_->setObjectName("Matchcase");
  find_ = new QPushButton("&Find");
  find_->setObjectName("FindNextBtn");
  // Enter in the search line presses this button.
  find_->setDefault(true);
  auto* cancel = new QPushButton("Cancel");
  cancel->setObjectName("Cancel");
  details_ = new QPushButton("&Details >>");
  details_->setObjectName("Details");
  save_ = new QPushButton("&Save");
  save_->setObjectName("Save");
  google_ = new QPushButton("Google");
  google_->setObjectName("Google");
  google_->setToolTip("Search for the terms on Google");
  lastUsed_ = new QToolButton;
  lastUsed_->setObjectName("LastUsed");
  lastUsed_->setText("L");
  lastUsed_->setToolTip("Restore the last used search definition (Ctrl+R)");
  delete_ = new QToolButton;
  delete_->setObjectName("Delete");
  delete_->setText("X");
  delete_->setToolTip("Delete the currently selected search definition");
  definitions_ = new QComboBox;
  definitions_->setObjectName("SearchDefinitions");
  // Editable because the box doubles as a name field: Save and Delete read its text, which need
  // not match a listed entry.
  definitions_->setEditable(true);
  definitions_->setMaxVisibleItems(15);
  mustFind_ = Memo("MustFindList");
  mayFind_ = Memo("MayFindList");
  mustNotFind_ = Memo("MustNotFindList");

  auto* top = new QGridLayout;
  top->addWidget(findLabel, 0, 0);
  top->addWidget(findText_, 0, 1);
  top->addWidget(find_, 0, 2);
  top->addWidget(matchWords_, 1, 1);
  top->addWidget(cancel, 1, 2);
  top->addWidget(matchCase_, 2, 1);
  top->addWidget(details_, 2, 2);

  detailsPanel_ = new QFrame;
  detailsPanel_->setObjectName("DetailsPanel");
  detailsPanel_->setFrameShape(QFrame::NoFrame);
  auto* panel = new QVBoxLayout(detailsPanel_);
  panel->setContentsMargins(0, 0, 0, 0);
  auto* bevel = new QFrame;
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  panel->addWidget(bevel);
  // Adds a caption and its memo to the panel, so the order of the three calls below is the order
  // on the screen. The buddy link lets the caption's Alt key focus its memo.
  auto labelled = [&](const char* caption, QPlainTextEdit* memo) {
    auto* label = new QLabel(caption);
    label->setBuddy(memo);
    panel->addWidget(label);
    panel->addWidget(memo);
  };
  labelled("Phrases that must be included: &AND-Search (Must-Find)", mustFind_);
  labelled("Search for all these phrases: &OR-Search (May-Find):", mayFind_);
  labelled("Phrases that must be excluded: &NOT-Search (MustNot-Find):", mustNotFind_);
  auto* row = new QHBoxLayout;
  row->addWidget(lastUsed_);
  row->addWidget(delete_);
  row->addWidget(definitions_, 1);
  row->addWidget(save_);
  row->addWidget(google_);
  panel->addLayout(row);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(detailsPanel_);
  // Ties the dialog to its layout's size, so it grows and shrinks by itself when ShowDetails shows
  // or hides the panel. This is also why the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The context menu and its keys, from the dialog's one table.
  for (const TFindCommandRow& r : FindCommands()) {
    auto* a = new QAction(r.Caption, this);
    a->setObjectName(r.Caption);
    a->setShortcut(QKeySequence(r.Shortcut));
    // Limits the key to times when the focus is in this dialog or one of its children.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    const TFindCommand id = r.Id;
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    addAction(a);
  }
  // The hidden rows have keys only: the context menu shows the others.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    // The menu borrows the dialog's actions without owning them, so they survive when this local
    // menu is destroyed.
    for (QAction* a : actions())
      if (!FindCommandHidden(a->objectName().toStdString())) menu.addAction(a);
    menu.exec(mapToGlobal(at));
  });

  connect(find_, &QPushButton::clicked, this, &TFindElementsDialog::FindClicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(details_, &QPushButton::clicked, this, [this] { ShowDetails(!DetailsShown()); });
  connect(save_, &QPushButton::clicked, this, &TFindElementsDialog::SaveClicked);
  connect(delete_, &QToolButton::clicked, this, &TFindElementsDialog::DeleteClicked);
  connect(google_, &QPushButton::clicked, this, &TFindElementsDialog::WebSearchClicked);
  connect(lastUsed_, &QToolButton::clicked, this, [this] { RunCommand(TFindCommand::RestoreLast); });
  // The activated signal comes from a choice by the user and not from changes made in code, so
  // refilling the box in ListDefinitions does not load anything. The lists are cleared first,
  // which leaves them empty if the definition cannot be loaded.
  connect(definitions_, &QComboBox::activated, this, [this](int index) {
    ClearLists();
    LoadDefinition(definitions_->itemText(index).toStdString());
  });
  // Comes last because it uses the panel, the button, the memos and the search line, which must
  // exist by then. It also empties the phrase lists in SearchSettings.
  ShowDetails(false);
}

// Clears the settings and the memos together, so that neither keeps phrases the other has lost.
// The search text and the two match options are left alone.
void TFindElementsDialog::ClearLists() {
  SearchSettings.MustFind.clear();
  SearchSettings.MayFind.clear();
  SearchSettings.MustNotFind.clear();
  mustFind_->clear();
  mayFind_->clear();
  mustNotFind_->clear();
}

// Can be called again while the dialog is open: it then brings the window forward. The phrase
// lists start empty each time, but the search text is taken from the settings and the match boxes
// keep their state.
void TFindElementsDialog::Present() {
  ClearLists();
  findText_->setText(QString::fromStdString(SearchSettings.SearchText));
  ListDefinitions(RecentSearches);
  // Where it was last left; the width and height are the layout's.
  RestoreWindowPlacementEx(this, FindPlacementName, false, false);
  show();
  raise();
  activateWindow();
  // With the old text selected, typing replaces it at once.
  findText_->selectAll();
  findText_->setFocus();
}

// With no callback set, or an empty file name from it, the list stays empty and the given text is
// still shown.
void TFindElementsDialog::ListDefinitions(const std::string& shown) {
  definitions_->clear();
  const std::string file = DefinitionsFile ? DefinitionsFile() : std::string();
  if (!file.empty())
    for (const std::string& name : TSearchDefinitions(file).List()) definitions_->addItem(QString::fromStdString(name));
  // Set after the items, because adding the first item to an empty box makes it current and would
  // overwrite the text.
  definitions_->setEditText(QString::fromStdString(shown));
}

// The way back from Fields: it copies the settings into the controls, so it has to cover the same
// six entries.
void TFindElementsDialog::FillFromSettings() {
  findText_->setText(QString::fromStdString(SearchSettings.SearchText));
  mustFind_->setPlainText(QString::fromStdString(PhraseLines(SearchSettings.MustFind)));
  mayFind_->setPlainText(QString::fromStdString(PhraseLines(SearchSettings.MayFind)));
  mustNotFind_->setPlainText(QString::fromStdString(PhraseLines(SearchSettings.MustNotFind)));
  matchCase_->setChecked(SearchSettings.CaseSensitive);
  matchWords_->setChecked(SearchSettings.MatchWords);
}

// When there is no file or the load fails, the controls keep what they show.
void TFindElementsDialog::LoadDefinition(const std::string& name) {
  const std::string file = DefinitionsFile ? DefinitionsFile() : std::string();
  if (file.empty() || !TSearchDefinitions(file).Load(name, SearchSettings)) return;
  FillFromSettings();
}

// Asks whether the panel would be visible once the dialog is. A plain isVisible would say no to
// everything before the dialog is first shown.
bool TFindElementsDialog::DetailsShown() const { return detailsPanel_->isVisibleTo(this); }

// Closing the panel drops its phrases, so a search cannot be narrowed by text the user no longer
// sees. Opening it keeps them.
void TFindElementsDialog::ShowDetails(bool show) {
  detailsPanel_->setVisible(show);
  details_->setText(show ? "<< &Details" : "&Details >>");
  if (show) {
    // Focus moves to the first memo when the user opens the panel in a visible dialog, not while
    // the dialog is still hidden.
    if (isVisible()) mustFind_->setFocus();
  } else {
    ClearLists();
    findText_->setFocus();
  }
}

TFindFields TFindElementsDialog::Fields() const {
  TFindFields f;
  f.FindText = findText_->text().toStdString();
  f.MustFind = Text(mustFind_);
  f.MayFind = Text(mayFind_);
  f.MustNotFind = Text(mustNotFind_);
  f.MatchCase = matchCase_->isChecked();
  f.MatchWords = matchWords_->isChecked();
  return f;
}

// Copies the controls into SearchSettings and tells the user when the may-find phrases are ignored
// because must-find phrases exist. The result says whether that message was shown.
bool TFindElementsDialog::ReadDialog() {
  const bool mayIgnored = ReadFindFields(Fields(), SearchSettings);
  if (mayIgnored) ShowInformation("\"May find\" entries are meaningless if \"Must find\" is non-empty");
  return mayIgnored;
}

// Reads the controls without the message that ReadDialog may show. The pattern is prepared last,
// since it is built from the settings filled in just before.
void TFindElementsDialog::TakeSettings() {
  ReadFindFields(Fields(), SearchSettings);
  SearchSettings.MultiTerm = true;
  PrepareSearchPattern(SearchSettings);
}

void TFindElementsDialog::FindClicked() {
  ReadDialog();
  const std::string file = DefinitionsFile ? DefinitionsFile() : std::string();
  // Stored before the search runs, so that Ctrl+R can bring this search back whatever OnFind does
  // next. Without a definitions file this step is skipped and the search still runs.
  if (!file.empty()) TSearchDefinitions(file).Save(TSearchDefinitions::LastUsed, SearchSettings);
  if (OnFind) OnFind();
}

void TFindElementsDialog::SaveClicked() {
  const std::string file = DefinitionsFile ? DefinitionsFile() : std::string();
  if (file.empty()) return;
  std::string name = definitions_->currentText().toStdString();
  // Chooses the name to propose: the text of the definitions box, else the search text, else
  // "Noname". With the box at "Recent searches" and "apple" in the search line, "apple" is
  // proposed.
  if (name.empty() || name == RecentSearches) name = findText_->text().toStdString();
  if (name.empty()) name = "Noname";
  // The query changes name in place, so cancelling and clearing the name both have to be caught
  // here. SearchSettings has not been touched at this point.
  if (!MessageBoxSeam->InputQuery("New search definition", "Save as:", name) || name.empty()) return;
  ReadDialog();
  // Both options are taken straight from the boxes, so the saved definition matches what is
  // ticked.
  SearchSettings.CaseSensitive = matchCase_->isChecked();
  SearchSettings.MatchWords = matchWords_->isChecked();
  TSearchDefinitions definitions(file);
  // The list is rebuilt after a successful save alone, with the new name shown; on failure the box
  // stays as it was.
  if (definitions.Save(name, SearchSettings)) ListDefinitions(name);
}

void TFindElementsDialog::DeleteClicked() {
  const std::string file = DefinitionsFile ? DefinitionsFile() : std::string();
  if (file.empty()) return;
  // Deletes by the text in the box, whether it was picked or typed. The phrases are then cleared
  // and the placeholder returns, but the search line stays.
  TSearchDefinitions(file).Delete(definitions_->currentText().toStdString());
  ClearLists();
  ListDefinitions(RecentSearches);
}

void TFindElementsDialog::WebSearchClicked() {
  ReadDialog();
  const std::string query = WebQuery(SearchSettings);
  // An empty query opens nothing.
  if (!query.empty()) ShellOpenFile(WebSearchAddress(query));
}

// The panel has to be opened first, because a memo in a hidden panel cannot take the focus.
void TFindElementsDialog::FocusMemo(QPlainTextEdit* memo) {
  if (!DetailsShown()) ShowDetails(true);
  memo->setFocus();
}

// The single place where commands are carried out, reached from the context menu, from
// keyPressEvent and from the "L" button.
void TFindElementsDialog::RunCommand(TFindCommand command) {
  switch (command) {
    case TFindCommand::RestoreLast:
      if (!DetailsShown()) ShowDetails(true);
      // Clearing before loading means that a missing last search leaves empty lists, not the
      // phrases of another one.
      ClearLists();
      LoadDefinition(TSearchDefinitions::LastUsed);
      definitions_->setEditText(TSearchDefinitions::LastUsed);
      // Moves the focus away from the memo that ShowDetails may have chosen, so Enter can repeat
      // the restored search directly.
      find_->setFocus();
      return;
    case TFindCommand::ChooseDefinition:
      if (!DetailsShown()) ShowDetails(true);
      definitions_->setFocus();
      definitions_->showPopup();
      return;
    case TFindCommand::EditFindText:
    case TFindCommand::FocusFindText: findText_->setFocus(); return;
    case TFindCommand::EditAndText: FocusMemo(mustFind_); return;
    case TFindCommand::EditOrText: FocusMemo(mayFind_); return;
    case TFindCommand::EditNotText: FocusMemo(mustNotFind_); return;
    // Rejecting hides the dialog, and hideEvent then saves its position.
    case TFindCommand::Close: reject(); return;
    case TFindCommand::ToggleMatchCase:
      matchCase_->toggle();
      matchCase_->setFocus();
      return;
  }
}

// Goes through the same table as the actions, hidden rows included. The first row whose whole
// shortcut equals the pressed key wins; no match gives an empty result.
std::optional<TFindCommand> TFindElementsDialog::CommandOfKey(const QKeyEvent& key) const {
  const QKeySequence pressed(key.keyCombination());
  for (const TFindCommandRow& r : FindCommands())
    if (QKeySequence(r.Shortcut).matches(pressed) == QKeySequence::ExactMatch) return r.Id;
  return std::nullopt;
}

bool TFindElementsDialog::event(QEvent* e) {
  // Claimed before the shortcuts are looked at, so that a program-wide key
  // of the same name neither fires here nor makes the two ambiguous.
  if (e->type() == QEvent::ShortcutOverride && CommandOfKey(*static_cast<QKeyEvent*>(e))) {
    // An accepted override makes Qt deliver the key as an ordinary key press, which keyPressEvent
    // then turns into the command.
    e->accept();
    return true;
  }
  return QDialog::event(e);
}

void TFindElementsDialog::keyPressEvent(QKeyEvent* e) {
  if (const std::optional<TFindCommand> command = CommandOfKey(*e)) {
    e->accept();
    RunCommand(*command);
    return;
  }
  // Other keys must reach the base class, which handles Enter for the default button and Escape
  // for closing.
  QDialog::keyPressEvent(e);
}

void TFindElementsDialog::changeEvent(QEvent* e) {
  // Saves the position when the user switches to another window while this one stays open, which
  // is common as it is not modal.
  if (e->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
    SaveWindowPlacement(this, FindPlacementName);
  QDialog::changeEvent(e);
}

void TFindElementsDialog::hideEvent(QHideEvent* e) {
  // Covers every way of hiding the dialog, be it Cancel, the close button or the Close command.
  SaveWindowPlacement(this, FindPlacementName);
  QDialog::hideEvent(e);
}

}  // namespace kv
