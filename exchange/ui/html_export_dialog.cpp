// The HTML export dialog.
#include "exchange/ui/html_export_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>

#include "collection/database.h"
#include "exchange/ui/ok_cancel_row.h"
#include "exchange/web_site_export.h"
#include "foundation/collection_access.h"
#include "foundation/file_kinds.h"
#include "foundation/file_selection.h"
#include "foundation/text_utils.h"
#include "foundation/ui/program_windows.h"
#include "foundation/ui/window_placement_ui.h"

namespace kv {

namespace {

std::string S(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

// Builds the controls, connects them and only then fills them from the settings. Filling last does
// not set off the price rule, because textEdited is sent for typing and not for setText. The
// widgets are freed by Qt through their parents.
THTMLForm::THTMLForm(TDatabase& db, int32_t root, QWidget* owner) : QDialog(owner), db_(db), root_(root) {
  // The main window may not exist, and then the default font stays.
  if (QWidget* main = KV8Main) setFont(main->font());
  setWindowTitle("HTML Export");
  setObjectName("HTMLForm");
  PlaceWhenShown(this);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  TheTitleEdit = new QLineEdit(this);
  TheTitleEdit->setToolTip("Title displayed at the top of individual HTML pages");
  top->addRow("&Title", TheTitleEdit);
  layout->addLayout(top);

  auto* author = new QGroupBox("Author Data", this);
  auto* authorForm = new QFormLayout(author);
  AuthorEdit = new QLineEdit(author);
  EMailEdit = new QLineEdit(author);
  WebsiteEdit = new QLineEdit(author);
  AddressEdit = new QLineEdit(author);
  authorForm->addRow("name", AuthorEdit);
  authorForm->addRow("e-mail", EMailEdit);
  authorForm->addRow("website", WebsiteEdit);
  authorForm->addRow("address", AddressEdit);
  layout->addWidget(author);

  auto* status = new QGroupBox("Status", this);
  auto* statusLayout = new QHBoxLayout(status);
  auto* group = new QButtonGroup(status);
  Free = new QRadioButton("Free", status);
  Shareware = new QRadioButton("Shareware", status);
  Commercial = new QRadioButton("Commercial", status);
  for (QRadioButton* b : {Free, Shareware, Commercial}) {
    group->addButton(b);
    statusLayout->addWidget(b);
  }
  layout->addWidget(status);

  auto* urls = new QFormLayout;
  DownloadURLEdit = new QLineEdit(this);
  InfoURLEdit = new QLineEdit(this);
  PriceEdit = new QLineEdit(this);
  urls->addRow("URL download", DownloadURLEdit);
  urls->addRow("URL info", InfoURLEdit);
  urls->addRow("Price", PriceEdit);
  layout->addLayout(urls);

  auto* templ = new QHBoxLayout;
  UseTemplateBox = new QCheckBox("Use Template", this);
  TemplateFileEdit = new QLineEdit(this);
  FindTemplate = new QPushButton("...", this);
  // Push buttons in a QDialog are auto-default, so Enter in an edit field could otherwise open the
  // file browser.
  FindTemplate->setAutoDefault(false);
  FindTemplate->setMaximumWidth(32);
  FindTemplate->setToolTip("Choose a template file (any HTML file with tags such as #pages#, #element#, etc.)");
  templ->addWidget(UseTemplateBox);
  // The stretch of 1 gives the file name all the spare width of the row.
  templ->addWidget(TemplateFileEdit, 1);
  templ->addWidget(FindTemplate);
  layout->addLayout(templ);

  const TOkCancelRow row = AddOkCancelRow(this, layout);
  OKButton = row.Ok;
  CancelButton = row.Cancel;

  // The object names repeat the member names, so that findChild and style sheets can reach each
  // control; a control added above needs its line here to be found that way.
  const std::pair<QWidget*, const char*> names[] = {
      {TheTitleEdit, "TheTitleEdit"},       {AuthorEdit, "AuthorEdit"},   {EMailEdit, "EMailEdit"},
      {WebsiteEdit, "WebsiteEdit"},         {AddressEdit, "AddressEdit"}, {Free, "Free"},
      {Shareware, "Shareware"},             {Commercial, "Commercial"},   {DownloadURLEdit, "DownloadURLEdit"},
      {InfoURLEdit, "InfoURLEdit"},         {PriceEdit, "PriceEdit"},     {UseTemplateBox, "UseTemplateBox"},
      {TemplateFileEdit, "TemplateFileEdit"}, {FindTemplate, "FindTemplate"}};
  for (const auto& [widget, name] : names) widget->setObjectName(name);

  // Typing a price makes the collection commercial.
  connect(PriceEdit, &QLineEdit::textEdited, this, [this] { Commercial->setChecked(true); });
  // The typing signal alone would miss a user who only enters the field; eventFilter handles that
  // case.
  PriceEdit->installEventFilter(this);
  connect(FindTemplate, &QPushButton::clicked, this, [this] { FindTemplateClick(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  ShowSettings();
}

// Entering the price field marks the collection commercial before anything is typed, even by the
// Tab key. The mouse press is watched too, as a field that already has the focus gets no new
// FocusIn. The event is passed on to the base class, so the field still reacts to it.
bool THTMLForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PriceEdit && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
    Commercial->setChecked(true);
  return QDialog::eventFilter(watched, event);
}

// Loads the collection's settings into the shared settings object and shows them. The controls are
// copied back only in OKClick, so Cancel drops whatever was typed.
void THTMLForm::ShowSettings() {
  THTMLExportSettings& s = HTMLExportSettings();
  LoadHTMLSettings(db_, s);
  TheTitleEdit->setText(QString::fromStdString(s.Title));
  AuthorEdit->setText(QString::fromStdString(s.Author));
  EMailEdit->setText(QString::fromStdString(s.EMail));
  WebsiteEdit->setText(QString::fromStdString(s.Website));
  AddressEdit->setText(QString::fromStdString(s.Address));
  (s.Status == THTMLStatus::Commercial  ? Commercial
   : s.Status == THTMLStatus::Shareware ? Shareware
                                        : Free)
      ->setChecked(true);
  DownloadURLEdit->setText(QString::fromStdString(s.DownloadURL));
  InfoURLEdit->setText(QString::fromStdString(s.InfoURL));
  PriceEdit->setText(QString::fromStdString(s.Price));
  UseTemplateBox->setChecked(s.UseTemplate);
  TemplateFileEdit->setText(QString::fromStdString(s.TemplateFile));
}

void THTMLForm::FindTemplateClick() {
  const std::string current = S(TemplateFileEdit);
  // The browser opens in the folder of the present template: for "web/page.html" that is "web". An
  // empty field gives an empty start folder.
  const std::string start = current.empty() ? std::string() : std::filesystem::path(current).parent_path().string();
  // The set holds a single bit, the one at fkHTML, so HTML is the only kind asked for.
  const std::string file = BrowseForFile(start, TFileKindSet{1} << fkHTML);
  // No file chosen: both the name and the check box stay as they are.
  if (file.empty()) return;
  TemplateFileEdit->setText(QString::fromStdString(file));
  // Choosing a file implies using it, so the box need not be ticked by hand.
  UseTemplateBox->setChecked(true);
}

// Copies the controls into the shared settings, saves them, writes the site from the same object
// and closes the dialog. The save and the export read only that object, so each field must be
// copied before them.
void THTMLForm::OKClick() {
  THTMLExportSettings& s = HTMLExportSettings();
  s.Title = S(TheTitleEdit);
  s.Author = S(AuthorEdit);
  s.EMail = S(EMailEdit);
  s.Website = S(WebsiteEdit);
  s.Address = S(AddressEdit);
  // Free is also the result when no button is checked, as in ShowSettings, where it stands for
  // every status but the other two.
  s.Status = Commercial->isChecked()  ? THTMLStatus::Commercial
             : Shareware->isChecked() ? THTMLStatus::Shareware
                                      : THTMLStatus::Free;
  // The folder follows from the collection and has no field in the dialog, so any value loaded
  // before is replaced.
  s.OutputFolder = CollectionHtmlFolder(db_);
  // The price belongs to a commercial collection; otherwise the held one stays.
  if (s.Status == THTMLStatus::Commercial) s.Price = S(PriceEdit);
  s.DownloadURL = S(DownloadURLEdit);
  s.InfoURL = S(InfoURLEdit);
  // An empty address means there is none and is left empty. The prefix is put into the settings
  // only; the field keeps the text as typed.
  if (!s.DownloadURL.empty()) EnsureHttpPrefix(s.DownloadURL);
  if (!s.InfoURL.empty()) EnsureHttpPrefix(s.InfoURL);
  s.UseTemplate = UseTemplateBox->isChecked();
  s.TemplateFile = S(TemplateFileEdit);
  // The root comes from the caller of the dialog, so a root held from an earlier export must be
  // replaced before the run.
  s.Root = root_;
  // A read-only collection keeps its settings file as it is; the run holds them.
  if (CollectionAccess != amReadOnly) SaveHTMLSettings(db_, s);
  // The settings are saved before this, so they are kept even when the export fails and need not
  // be typed again.
  const bool written = ExportHTMLSite(db_, s);
  // The dialog closes in either case. A failed export ends as Rejected, so ShowHTMLExport answers
  // false for it just as for Cancel.
  done(written ? QDialog::Accepted : QDialog::Rejected);
}

// True only when a site was written. The open check comes first, so MayWriteHTMLSite is asked only
// about an open collection.
bool ShowHTMLExport(TDatabase& db, int32_t root, QWidget* owner) {
  // Refused before the settings are asked for in vain.
  if (!db.CollectionOpen || !MayWriteHTMLSite(db)) return false;
  // The form lives on the stack although it has an owner: exec blocks until it closes, and its
  // destructor takes it off the owner's list of children.
  THTMLForm form(db, root, owner);
  return form.exec() == QDialog::Accepted;
}

}  // namespace kv
