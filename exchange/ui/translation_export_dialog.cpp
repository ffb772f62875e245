// The translation export dialog.
#include "exchange/ui/translation_export_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "collection/database.h"
#include "collection/registry_services.h"
#include "exchange/translation_export.h"
#include "exchange/ui/ok_cancel_row.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/file_selection.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "foundation/ui/program_windows.h"
#include "platform/codepage.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

// Offers the options of a translation export, keeps those that depend on each other consistent and
// writes the chosen texts to a file. Sorting leads: only "By occurrence" opens the choice of
// elements, the duplicates box and the context box, while the other two sortings export a whole
// registry. SortingClicked and OutputTextClicked adjust the dependent boxes, and UpdateFields
// enables the fields and OK. OKClick asks for the file name, turns the buttons into a mode and
// picks the export to run. ShowTranslationExport wraps the dialog so that the element window is
// deactivated meanwhile.
QGroupBox* RadioGroup(const char* caption, std::initializer_list<std::pair<QRadioButton**, const char*>> buttons,
                      QWidget* parent) {
  auto* box = new QGroupBox(caption, parent);
  auto* layout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  // The buttons do not exist yet when the list is written, so it carries the addresses of the
  // dialog's pointers, which are filled in here.
  for (const auto& [button, text] : buttons) {
    *button = new QRadioButton(text, box);
    // Each box has a group of its own, so a choice in one box does not clear the choice in
    // another.
    group->addButton(*button);
    layout->addWidget(*button);
  }
  return box;
}

}  // namespace

TTranslationExportDlg::TTranslationExportDlg(TDatabase& db, QWidget* owner) : QDialog(owner), db_(db) {
  if (QWidget* main = KV8Main) setFont(main->font());
  setWindowTitle("Translation export options");
  setObjectName("TranslationExportDlg");
  auto* layout = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout;
  groups->addWidget(RadioGroup("Sorting",
                               {{&ByOriginal, "By &original text"},
                                {&ByTranslation, "By &translation"},
                                {&ByOccurrence, "By o&ccurrence"}},
                               this));
  groups->addWidget(RadioGroup("Output elements",
                               {{&WholeSystem, "&Whole system"}, {&Subset, "&Subset"}, {&Range, "Ran&ge"}}, this));
  groups->addWidget(RadioGroup("Output texts",
                               {{&Translated, "Only t&ranslated"}, {&Untranslated, "&Not translated"},
                                {&All, "&All texts"}},
                               this));
  layout->addLayout(groups);
  NotDuplicated = new QCheckBox("Do not output &duplicated entries", this);
  Context = new QCheckBox("Output conte&xt", this);
  layout->addWidget(NotDuplicated);
  layout->addWidget(Context);
  auto* fields = new QGridLayout;
  SubsetFileEdit = new QLineEdit(this);
  BrowseButton = new QPushButton("&Browse", this);
  BrowseButton->setAutoDefault(false);
  RangeEdit = new QLineEdit(this);
  auto* subsetLabel = new QLabel("Subset &file:", this);
  subsetLabel->setBuddy(SubsetFileEdit);
  auto* rangeLabel = new QLabel("Rang&e:", this);
  rangeLabel->setBuddy(RangeEdit);
  fields->addWidget(subsetLabel, 0, 0);
  fields->addWidget(SubsetFileEdit, 0, 1);
  fields->addWidget(BrowseButton, 0, 2);
  fields->addWidget(rangeLabel, 1, 0);
  fields->addWidget(RangeEdit, 1, 1);
  layout->addLayout(fields);
  const TOkCancelRow row = AddOkCancelRow(this, layout, "&OK", "&Cancel");
  OKButton = row.Ok;
  CancelButton = row.Cancel;

  // The table copies the pointers, so it has to come after all these widgets have been created.
  const std::pair<QWidget*, const char*> names[] = {
      {ByOriginal, "ByOriginal"},       {ByTranslation, "ByTranslation"},   {ByOccurrence, "ByOccurrence"},
      {WholeSystem, "WholeSystem"},     {Subset, "Subset"},                 {Range, "Range"},
      {Translated, "Translated"},       {Untranslated, "Untranslated"},     {All, "All"},
      {NotDuplicated, "NotDuplicated"}, {Context, "Context"},               {SubsetFileEdit, "SubsetFileEdit"},
      {RangeEdit, "RangeEdit"},         {BrowseButton, "BrowseButton"}};
  for (const auto& [widget, name] : names) widget->setObjectName(name);

  // The defaults are set before the signals are connected, so no handler runs on a half-prepared
  // dialog. The call of SortingClicked at the end then brings everything in line with them.
  ByTranslation->setChecked(true);
  WholeSystem->setChecked(true);
  Translated->setChecked(true);
  NotDuplicated->setChecked(true);
  // clicked comes from the user only. The handlers may therefore call setChecked on these buttons
  // without setting each other off.
  for (QRadioButton* b : {ByOriginal, ByTranslation, ByOccurrence})
    connect(b, &QRadioButton::clicked, this, [this] { SortingClicked(); });
  for (QRadioButton* b : {Translated, Untranslated, All})
    connect(b, &QRadioButton::clicked, this, [this] { OutputTextClicked(); });
  // toggled also reports changes made by code, and comes from the button switched off as well as
  // from the one switched on. UpdateFields only derives its state from the widgets, so running it
  // twice does no harm.
  for (QRadioButton* b : {WholeSystem, Subset, Range})
    connect(b, &QRadioButton::toggled, this, [this] { UpdateFields(); });
  // Leaving out duplicates and giving the context exclude each other. Checking one clears the
  // other, but both may be off.
  connect(NotDuplicated, &QCheckBox::clicked, this, [this](bool on) {
    if (on) Context->setChecked(false);
  });
  connect(Context, &QCheckBox::clicked, this, [this](bool on) {
    if (on) NotDuplicated->setChecked(false);
  });
  connect(SubsetFileEdit, &QLineEdit::textChanged, this, [this] { UpdateFields(); });
  connect(RangeEdit, &QLineEdit::textChanged, this, [this] { UpdateFields(); });
  connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseClick(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  SortingClicked();
}

// Resets the dependent choices to suit the sorting. By occurrence with "Not translated" turns the
// context on and duplicates removal off; any other combination does the reverse. The context box
// can be changed only in that one combination.
void TTranslationExportDlg::SortingClicked() {
  const bool occurrence = ByOccurrence->isChecked();
  const bool byTranslation = ByTranslation->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(WholeSystem), static_cast<QWidget*>(Subset),
                     static_cast<QWidget*>(Range), static_cast<QWidget*>(NotDuplicated)})
    w->setEnabled(occurrence);
  for (QRadioButton* b : {Translated, Untranslated, All}) b->setEnabled(!byTranslation);
  // Sorting by translation needs translated texts, so this choice is forced and its group
  // disabled. It must happen before Untranslated is read below, or a leftover choice would count.
  if (byTranslation) Translated->setChecked(true);
  const bool untranslated = Untranslated->isChecked();
  Context->setEnabled(occurrence && untranslated);
  if (occurrence) {
    NotDuplicated->setChecked(!untranslated);
    Context->setChecked(untranslated);
  } else {
    NotDuplicated->setChecked(true);
    Context->setChecked(false);
  }
  UpdateFields();
}

// Matters only when sorting by occurrence; for the other sortings SortingClicked has already
// settled both boxes and disabled them.
void TTranslationExportDlg::OutputTextClicked() {
  if (!ByOccurrence->isChecked()) return;
  const bool untranslated = Untranslated->isChecked();
  Context->setEnabled(untranslated);
  Context->setChecked(untranslated);
  if (untranslated) NotDuplicated->setChecked(false);
}

// Can be called at any time, as it works from the present state of the widgets alone. OK is held
// back only for a subset without a usable file; the range text is not checked here.
void TTranslationExportDlg::UpdateFields() {
  const bool occurrence = ByOccurrence->isChecked();
  const bool subset = occurrence && Subset->isChecked();
  const bool range = occurrence && Range->isChecked();
  SubsetFileEdit->setEnabled(subset);
  BrowseButton->setEnabled(subset);
  RangeEdit->setEnabled(range);
  bool ok = true;
  if (subset) {
    const std::string file = QStringToAnsi(SubsetFileEdit->text());
    // is_regular_file with an error code gives false for a path it cannot examine, so half-typed
    // names only keep OK disabled. "words.sub" passes the name test as "WORDS.SUB", and the file
    // must exist besides.
    std::error_code ec;
    // The name is compared in upper case; the file keeps its own case.
    ok = UpperCaseAscii(file).find(".SUB") != std::string::npos && fs::is_regular_file(file, ec);
  }
  OKButton->setEnabled(ok);
}

void TTranslationExportDlg::BrowseClick() {
  const std::string file = BrowseForSubsetFile();
  if (file.empty()) return;
  // Setting the text fires textChanged, which runs UpdateFields and so decides on OK again.
  SubsetFileEdit->setText(AnsiToQString(file));
}

// Giving no file name, or declining to overwrite, closes the whole dialog as cancelled and writes
// nothing.
void TTranslationExportDlg::OKClick() {
  std::string file;
  ShellSeam->AskTextFileName(db_.CollectionFile("translat"), "translat", file);
  if (file.empty()) {
    reject();
    return;
  }
  // The extension is added before the overwrite question, so that the question is about the file
  // really written: "list" becomes "list.txt" first.
  if (fs::path(file).extension().empty()) file += ".txt";
  if (!ConfirmOverwrite(file)) {
    reject();
    return;
  }
  int mode = temAll;
  if (Translated->isChecked()) mode = temTranslated;
  if (Untranslated->isChecked()) mode = temUntranslated;
  // These two sortings go through a registry and not through the elements, so the choice of
  // elements and the boxes play no part. By original text lists the text registry, by translation
  // the translation registry.
  if (ByOriginal->isChecked() || ByTranslation->isChecked()) {
    ExportRegistryTranslations(db_, ByOriginal->isChecked() ? rkText : rkTranslation, file, mode);
  } else {
    // The context is a mode of its own that takes the place of the untranslated one; with
    // translated or all texts the box has no effect.
    if (mode == temUntranslated && Context->isChecked()) mode = temContext;
    TTranslationExport run(db_, mode, NotDuplicated->isChecked());
    if (Subset->isChecked()) {
      run.ExportSubset(file, QStringToAnsi(SubsetFileEdit->text()));
    } else if (Range->isChecked()) {
      // The range starts out as the whole collection, from 1 to the number of elements, before the
      // typed text is parsed with the same two limits.
      int32_t first = 1, last = db_.GetElementCount();
      ParseRange(QStringToAnsi(RangeEdit->text()), first, last, 1, db_.GetElementCount());
      run.ExportRange(file, first, last);
    } else {
      run.ExportCollection(file);
    }
  }
  ShowFinishedFile(file);
  accept();
}

// The element window is deactivated before the dialog opens and activated again after it closes,
// whether the export ran or was cancelled.
void ShowTranslationExport(TDatabase& db, QWidget* owner) {
  ElementWindowSeam->DeactivateElement();
  TTranslationExportDlg dialog(db, owner);
  dialog.exec();
  ElementWindowSeam->ActivateElement(true);
}

}  // namespace kv
