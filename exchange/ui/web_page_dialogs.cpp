// The web-page dialogs.
#include "exchange/ui/web_page_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "collection/database.h"
#include "exchange/ui/ok_cancel_row.h"
#include "foundation/cursor.h"
#include "foundation/ui/program_windows.h"
#include "platform/ini_file.h"

namespace kv {

namespace {


// The addresses a drop or the clipboard carries: links first, then text.
std::string AddressText(const QMimeData* data) {
  // Null data gives an empty text, from which ParseAddressList makes no addresses, so callers can
  // pass the pointer on unchecked.
  if (!data) return {};
  std::string text;
  // The line break after each link keeps it apart from the next one and from the text below, since
  // ParseAddressList splits at white space. A drop that carries the same address as link and as
  // text is listed once, because repeats are dropped there.
  for (const QUrl& url : data->urls()) text += url.toString().toStdString() + "\n";
  if (data->hasText()) text += data->text().toStdString();
  return text;
}

// Read by the TURLsDlg constructor and written by ImportURLsClick; changing either string loses
// the mode already kept in a collection.
constexpr const char* ModeSection = "Defaults";
constexpr const char* ModeKey = "URL List Selection";

}  // namespace

// ---------------------------------------------------------------- Add web page

TURLDlg::TURLDlg(QWidget* owner) : QDialog(owner) {
  if (QWidget* main = KV8Main) setFont(main->font());
  setWindowTitle("Add web page");
  setObjectName("URLDlg");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  URLEdit = new QLineEdit(this);
  URLEdit->setMinimumWidth(320);
  DescriptionEdit = new QLineEdit(this);
  form->addRow("&Address:", URLEdit);
  form->addRow("&Description:", DescriptionEdit);
  layout->addLayout(form);
  LiveBox = new QCheckBox("&Open automatically", this);
  layout->addWidget(LiveBox);
  const TOkCancelRow row = AddOkCancelRow(this, layout);
  OKButton = row.Ok;
  CancelButton = row.Cancel;
  URLEdit->setObjectName("URLEdit");
  DescriptionEdit->setObjectName("DescriptionEdit");
  LiveBox->setObjectName("LiveBox");
  // Accepted is what AddWebPageElement waits for; any other end of the dialog makes it return 0
  // without calling make.
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

int32_t AddWebPageElement(uint8_t kind, const TWebElementMaker& make, QWidget* owner) {
  // Trimmed first, so that leading blanks don't use up the three characters within which
  // ProposedWebAddress looks for the address.
  std::string address = ProposedWebAddress(QApplication::clipboard()->text().trimmed().toStdString());
  TURLDlg dialog(owner);
  dialog.URLEdit->setText(QString::fromStdString(address));
  if (dialog.exec() != QDialog::Accepted) return 0;
  // Read again from the field, because the proposal may have been edited.
  address = dialog.URLEdit->text().trimmed().toStdString();
  const bool live = dialog.LiveBox->isChecked();
  const std::string description = dialog.DescriptionEdit->text().trimmed().toStdString();
  const std::string html = LinkHTML(address, description, live);
  TWaitCursor hourglass;
  return make({html, (live ? "Live: " : "Link: ") + (description.empty() ? address : description), kind, live});
}

// ---------------------------------------------------------------- Web articles

TURLsDlg::TURLsDlg(TDatabase& db, TWebElementMaker make, QWidget* owner)
    : QDialog(owner), db_(db), make_(std::move(make)) {
  if (QWidget* main = KV8Main) setFont(main->font());
  setObjectName("URLsDlg");
  // Without this, dragEnterEvent and dropEvent are not called.
  setAcceptDrops(true);
  auto* layout = new QVBoxLayout(this);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setToolTip("List of web articles to import (paste or drop links here)");
  layout->addWidget(ListBox1, 1);
  auto* modes = new QGroupBox("Web page import mode", this);
  auto* modeLayout = new QVBoxLayout(modes);
  auto* group = new QButtonGroup(modes);
  // The order must follow TWebImportMode: the index of a caption becomes the index of its button,
  // the value Mode() casts to the enum and the number kept in the ini file.
  const char* const captions[] = {"Links (only links will be imported)", "Live pages (links that open remote pages)",
                                  "Local pages (elements hold whole web pages)",
                                  "Page of links (one element keeps all links)"};
  for (int i = 0; i < 4; ++i) {
    ImportMode[i] = new QRadioButton(captions[i], modes);
    ImportMode[i]->setObjectName(QString("ImportMode%1").arg(i));
    group->addButton(ImportMode[i], i);
    modeLayout->addWidget(ImportMode[i]);
  }
  layout->addWidget(modes);
  auto* buttons = new QHBoxLayout;
  ImportURLs = new QPushButton("&Import", this);
  ImportURLs->setToolTip("Import selected articles to Kelvandor");
  ImportURLs->setDefault(true);
  SelectAll = new QPushButton("Select &All", this);
  PasteButton = new QPushButton("&Paste addresses", this);
  PasteButton->setToolTip("Add the addresses in the clipboard to the list");
  Cancel = new QPushButton("Cancel", this);
  // Push buttons in a dialog are auto-default, so Enter would press whichever of these has the
  // focus instead of Import.
  for (QPushButton* b : {SelectAll, PasteButton, Cancel}) b->setAutoDefault(false);
  ImportURLs->setObjectName("ImportURLs");
  SelectAll->setObjectName("SelectAll");
  PasteButton->setObjectName("PasteButton");
  Cancel->setObjectName("Cancel");
  buttons->addWidget(ImportURLs);
  buttons->addWidget(SelectAll);
  buttons->addWidget(PasteButton);
  buttons->addStretch();
  buttons->addWidget(Cancel);
  layout->addLayout(buttons);
  connect(ImportURLs, &QPushButton::clicked, this, [this] { ImportURLsClick(); });
  connect(SelectAll, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < ListBox1->count(); ++i) ListBox1->item(i)->setCheckState(Qt::Checked);
  });
  connect(PasteButton, &QPushButton::clicked, this, [this] { PasteClick(); });
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  long long mode = 0;
  // Without an ini file the mode stays 0, Links.
  if (db_.CollectionIni) mode = db_.CollectionIni->ReadInteger(ModeSection, ModeKey, 0);
  // The stored number is checked before it indexes the four buttons; 7 or -1, say, selects button
  // 0.
  ImportMode[mode >= 0 && mode <= 3 ? mode : 0]->setChecked(true);
  UpdateCaption();
}

void TURLsDlg::AddAddresses(const std::string& text) {
  for (const std::string& address : ParseAddressList(text)) {
    // An address already listed keeps its row and its tick. ParseAddressList removes repeats
    // within one text, this line those between texts.
    if (!ListBox1->findItems(QString::fromStdString(address), Qt::MatchExactly).isEmpty()) continue;
    // Passing the list box as parent appends the row and gives the list its ownership.
    auto* item = new QListWidgetItem(QString::fromStdString(address), ListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The check box appears only once a state is set. Rows start unticked, so an address is
    // imported only after the user ticks it or uses Select All.
    item->setCheckState(Qt::Unchecked);
  }
  UpdateCaption();
}

std::vector<std::string> TURLsDlg::TickedAddresses() const {
  std::vector<std::string> ticked;
  // Row order is kept, and with it the order of the import and of the items in a page of links.
  for (int i = 0; i < ListBox1->count(); ++i)
    if (ListBox1->item(i)->checkState() == Qt::Checked) ticked.push_back(ListBox1->item(i)->text().toStdString());
  return ticked;
}

TWebImportMode TURLsDlg::Mode() const {
  for (int i = 0; i < 4; ++i)
    if (ImportMode[i]->isChecked()) return static_cast<TWebImportMode>(i);
  return TWebImportMode::Links;
}

void TURLsDlg::UpdateCaption() {
  // Counts the rows, ticked or not, so it must run after rows are added but not after a tick
  // changes.
  const int n = ListBox1->count();
  setWindowTitle(n == 0   ? "No browser documents found"
                 : n == 1 ? "One web article found"
                          : QString::number(n) + " web articles available");
}

void TURLsDlg::PasteClick() { AddAddresses(AddressText(QApplication::clipboard()->mimeData())); }

void TURLsDlg::dragEnterEvent(QDragEnterEvent* event) {
  // The drag has to be accepted here for the drop to be delivered; data with neither links nor
  // text is refused.
  if (event->mimeData()->hasUrls() || event->mimeData()->hasText()) event->acceptProposedAction();
}

void TURLsDlg::dropEvent(QDropEvent* event) {
  AddAddresses(AddressText(event->mimeData()));
  event->acceptProposedAction();
}


void TURLsDlg::ImportURLsClick() {
  // With an empty list the click does nothing and the dialog stays open.
  if (ListBox1->count() == 0) return;
  const std::vector<std::string> ticked = TickedAddresses();
  // The mode is kept for the next import (a cancelled dialog keeps the old one).
  const long long mode = static_cast<int>(Mode());
  // Written only when it differs from the stored value. A missing key reads as 0, so choosing
  // Links in a new collection writes nothing.
  if (db_.CollectionIni && db_.CollectionIni->ReadInteger(ModeSection, ModeKey, 0) != mode)
    db_.CollectionIni->WriteInteger(ModeSection, ModeKey, mode);
  {
    // The block ends the wait cursor before the dialog closes.
    TWaitCursor hourglass;
    Imported = ImportWebPages(ticked, Mode(), make_);
  }
  // Closes even when some pages failed; ImportWebPages has reported those by then.
  accept();
}

void ShowWebPagesImport(TDatabase& db, const TWebElementMaker& make, QWidget* owner) {
  if (!db.CollectionOpen) return;
  // The window that was active is active again when the dialog is gone.
  const QPointer<QWidget> previous = QApplication::activeWindow();
  {
    // The block destroys the dialog before the previous window is activated below.
    TURLsDlg dialog(db, make, owner);
    dialog.AddAddresses(AddressText(QApplication::clipboard()->mimeData()));
    dialog.exec();
  }
  // Handles the events left by the closing dialog first, so that they don't disturb the activation
  // that follows.
  QApplication::processEvents();
  // The QPointer is null if that window was destroyed while the dialog ran.
  if (previous) previous->activateWindow();
  QApplication::processEvents();
}

}  // namespace kv
