/*
 * Shows a mailbox as two parallel lists over a TMailImport engine, which holds the folders, the
 * mails and the current index; the widgets only mirror them. A click goes to the engine first,
 * then FillLists rebuilds both lists and ShowMail refreshes the details and buttons. Selecting a
 * row takes the shorter path through SelectRow. Since row numbers double as engine indexes, a
 * change to the engine's mails must be followed by FillLists. ShowMailImport runs the dialog
 * modally and refreshes caption and tree afterwards.
 */
#include "exchange/ui/mail_import_dialog.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/element_links.h"
#include "exchange/mail_helpers.h"
#include "exchange/ui/mail_view_window.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

// Takes the engine's mail texts, which are UTF-8; folder names go through AnsiToQString instead,
// so the two must not be swapped.
QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// A QPushButton in a QDialog is auto-default unless told otherwise, and Enter could then press a
// button, such as Delete, that nobody clicked.
QPushButton* Button(const char* name, const char* caption, const char* hint) {
  auto* b = new QPushButton(caption);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// Builds the widgets, connects them and loads the mail last, when all that LoadMail fills exists.
// Widgets made without a parent are owned by the dialog once their layout is part of it.
TImportMailDlg::TImportMailDlg(TDatabase& db, QWidget* parent) : QDialog(parent), db_(db), engine_(db) {
  setObjectName("ImportMailDlg");
  setWindowTitle("Import Mail");
  senders_ = new QListWidget;
  senders_->setObjectName("Senders");
  senders_->setToolTip("The list of mail senders");
  subjects_ = new QListWidget;
  subjects_->setObjectName("Subjects");
  subjects_->setToolTip("The list of mail subjects");
  from_ = new QLabel("From:");
  to_ = new QLabel("To:");
  sent_ = new QLabel("Sent:");
  subject_ = new QLabel("Subject:");
  fromLabel_ = new QLabel("From:");
  fromLabel_->setObjectName("FromLabel");
  preview_ = new QPlainTextEdit;
  preview_->setObjectName("Preview");
  preview_->setReadOnly(true);
  preview_->setToolTip("Preview the mail text");
  importFolder_ = new QLineEdit;
  importFolder_->setObjectName("ImportFolder");
  importFolder_->setReadOnly(true);
  importFolder_->setToolTip("Select a mailbox (Maildir folder or mbox file) whose mail is to be processed");
  archiveFolder_ = new QLineEdit;
  archiveFolder_->setObjectName("ArchiveFolder");
  archiveFolder_->setReadOnly(true);
  archiveFolder_->setToolTip("Select a Maildir folder that will be used as a default archive for mail");
  auto* pickInbox = Button("PickInbox", "Pick Folder", "Select a mailbox (Maildir folder or mbox file) whose mail is to be processed");
  auto* pickArchive = Button("PickArchive", "Pick Archive", "Select a Maildir folder that will be used as a default archive for mail");
  import_ = Button("Import", "&Import", "Import the selected e-mail to Kelvandor");
  importAll_ = Button("ImportAll", "Import All", "Import all e-mails from the import folder to Kelvandor");
  skip_ = Button("Skip", "S&kip", "Skip the selected e-mail (it will only be removed from view)");
  toArchive_ = Button("ToArchive", "Archive", "Move the selected e-mail to the archive folder");
  move_ = Button("Move", "Move", "Move the selected e-mail to a given Maildir folder");
  delete_ = Button("Delete", "Delete",
                   "Delete the selected e-mail (it will be stored in the Trash folder of its mailbox)");
  view_ = Button("ViewMail", "View", "Inspect the selected e-mail");
  reply_ = Button("Reply", "Reply", "Reply to the selected e-mail");
  auto* close = Button("Close", "Close", "Close");
  auto* sortSenders = new QToolButton;
  sortSenders->setObjectName("SortSenders");
  sortSenders->setText("Sort");
  sortSenders->setToolTip("Sort mail by senders");
  auto* sortSubjects = new QToolButton;
  sortSubjects->setObjectName("SortSubjects");
  sortSubjects->setText("Sort");
  sortSubjects->setToolTip("Sort mail by subject");

  auto* grid = new QGridLayout;
  auto* sendersHead = new QHBoxLayout;
  sendersHead->addWidget(fromLabel_);
  sendersHead->addWidget(sortSenders);
  auto* subjectsHead = new QHBoxLayout;
  subjectsHead->addWidget(new QLabel("Subject:"));
  subjectsHead->addWidget(sortSubjects);
  grid->addLayout(sendersHead, 0, 0);
  grid->addLayout(subjectsHead, 0, 1);
  grid->addWidget(senders_, 1, 0);
  grid->addWidget(subjects_, 1, 1);
  grid->setColumnStretch(1, 2);
  auto* folders = new QGridLayout;
  folders->addWidget(new QLabel("Importing from:"), 0, 0);
  folders->addWidget(importFolder_, 0, 1);
  folders->addWidget(pickInbox, 0, 2);
  folders->addWidget(new QLabel("Archive:"), 1, 0);
  folders->addWidget(archiveFolder_, 1, 1);
  folders->addWidget(pickArchive, 1, 2);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {import_, importAll_, skip_, toArchive_, move_, delete_, view_, reply_}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(folders);
  layout->addLayout(grid, 2);
  for (QLabel* l : {from_, to_, sent_, subject_}) layout->addWidget(l);
  layout->addWidget(preview_, 1);
  layout->addLayout(buttons);

  connect(senders_, &QListWidget::currentRowChanged, this, [this](int row) { SelectRow(row); });
  connect(subjects_, &QListWidget::currentRowChanged, this, [this](int row) { SelectRow(row); });
  connect(pickInbox, &QPushButton::clicked, this, [this] { PickInboxClick(); });
  connect(pickArchive, &QPushButton::clicked, this, [this] { PickArchiveClick(); });
  connect(import_, &QPushButton::clicked, this, [this] { ImportClick(); });
  connect(importAll_, &QPushButton::clicked, this, [this] { ImportAllClick(); });
  connect(skip_, &QPushButton::clicked, this, [this] { SkipClick(); });
  connect(toArchive_, &QPushButton::clicked, this, [this] { ToArchiveClick(); });
  connect(move_, &QPushButton::clicked, this, [this] { MoveClick(); });
  connect(delete_, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(view_, &QPushButton::clicked, this, [this] { ViewMailClick(); });
  for (QListWidget* list : {senders_, subjects_})
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { ViewMailClick(); });
  connect(reply_, &QPushButton::clicked, this, [this] { ReplyClick(); });
  connect(sortSenders, &QToolButton::clicked, this, [this] { SortClick(TMailImport::TSort::Senders); });
  connect(sortSubjects, &QToolButton::clicked, this, [this] { SortClick(TMailImport::TSort::Subjects); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // The pop-up menu: Close (Esc) and Switch (Tab) between the two lists.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  // A shortcut works only once its action is added to a widget, hence the addAction calls below.
  // Tab then reaches SwitchClick in place of Qt's usual step to the next widget.
  auto* closeItem = new QAction("Close", this);
  closeItem->setObjectName("MIClose");
  closeItem->setShortcut(Qt::Key_Escape);
  connect(closeItem, &QAction::triggered, this, &QDialog::reject);
  auto* switchItem = new QAction("Switch", this);
  switchItem->setObjectName("MISwitch");
  switchItem->setShortcut(Qt::Key_Tab);
  connect(switchItem, &QAction::triggered, this, [this] { SwitchClick(); });
  addAction(closeItem);
  addAction(switchItem);
  // Both lists start silver; the filter turns one white when the focus reaches it, which LoadMail
  // requests for the senders.
  for (QListWidget* list : {senders_, subjects_}) {
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, QColor(192, 192, 192));
    list->setPalette(palette);
    list->installEventFilter(this);
  }
  importFolder_->setText(AnsiToQString(engine_.ImportFolder()));
  archiveFolder_->setText(AnsiToQString(engine_.ArchiveFolder()));
  resize(720, 560);
  LoadMail();
}

// Gives the engine the current category as the place for new topics, or element 1, the whole
// collection, when the global record holds no valid element. It is read at each import, not kept.
int32_t TImportMailDlg::Hook() const {
  return db_.IsValidElement(CurrentCategoryRecord.Hook) ? CurrentCategoryRecord.Hook : 1;
}

// Without an import folder the engine is not asked to load, but the lists are still filled, so
// labels and buttons take their empty state.
void TImportMailDlg::LoadMail() {
  if (!engine_.ImportFolder().empty()) engine_.LoadMail();
  FillLists();
  senders_->setFocus();
}

bool TImportMailDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
    if (auto* list = qobject_cast<QListWidget*>(watched)) {
      QPalette palette = list->palette();
      palette.setColor(QPalette::Base, event->type() == QEvent::FocusIn ? QColor(Qt::white) : QColor(192, 192, 192));
      list->setPalette(palette);
    }
  return QDialog::eventFilter(watched, event);
}

void TImportMailDlg::SwitchClick() { (subjects_->hasFocus() ? senders_ : subjects_)->setFocus(); }

// Both lists hold the mails in the engine's order: one row, one mail.
void TImportMailDlg::FillLists() {
  {
    // Without the blockers, clearing a list or setting its row could emit currentRowChanged, and
    // SelectRow would change the engine's current mail while the lists are half filled.
    const QSignalBlocker a(senders_), b(subjects_);
    senders_->clear();
    subjects_->clear();
    for (const TMailItem& mail : engine_.Mails()) {
      senders_->addItem(U(mail.SenderName));
      subjects_->addItem(U(mail.Subject));
    }
    // Read after the refill, so the selection follows the mail that the engine made current after
    // a removal or a sort. An index of -1 leaves nothing selected.
    senders_->setCurrentRow(engine_.Current());
    subjects_->setCurrentRow(engine_.Current());
  }
  fromLabel_->setText("From: (" + QString::number(senders_->count()) + ")");
  ShowMail();
}

// Brings the engine, the other list and the details to the chosen row. The row is read back from
// the engine, so both lists show what the engine holds. The blockers keep setCurrentRow on the
// other list from calling this method again.
void TImportMailDlg::SelectRow(int row) {
  engine_.SetCurrent(row);
  const QSignalBlocker a(senders_), b(subjects_);
  senders_->setCurrentRow(engine_.Current());
  subjects_->setCurrentRow(engine_.Current());
  ShowMail();
}

void TImportMailDlg::ShowMail() {
  const TMailItem* mail = engine_.CurrentMail();
  const bool any = mail != nullptr;
  // Archive, Move and Delete stay offered on an mbox, whose mail is never
  // changed here: pressed, they say why.
  for (QPushButton* b : {import_, skip_, toArchive_, move_, delete_, view_, reply_}) b->setEnabled(any);
  // Importing everything needs no selection, only a list that is not empty.
  importAll_->setEnabled(!engine_.Mails().empty());
  if (!mail) {
    from_->setText("From:");
    to_->setText("To:");
    sent_->setText("Sent:");
    subject_->setText("Subject:");
    preview_->clear();
    return;
  }
  from_->setText("From: " + U(mail->SenderName));
  to_->setText("To: " + U(mail->Recipients));
  sent_->setText("Sent: " + U(MailDateText(mail->Date, false)));
  // The cut applies to the subject alone, before the prefix is added: a subject of 100 characters
  // gives a label of 9 + 60 = 69.
  subject_->setText("Subject: " + U(mail->Subject).left(60));
  // The preview shows text only: an HTML mail is shown as its plain text.
  preview_->setPlainText(U(mail->PlainBody.empty() ? mail->HtmlBody : mail->PlainBody));
}

// A Maildir is taken as it is; from another folder the user picks a file, whose path then replaces
// the folder's. Cancelling either step returns before the engine is touched, so the old mailbox
// stays loaded.
void TImportMailDlg::PickInboxClick() {
  std::string folder;
  if (!FileDialogsSeam->SelectDirectory(engine_.ImportFolder(), folder) || folder.empty()) return;
  // A folder that is no Maildir holds mbox files: one of them is chosen.
  if (!IsMaildir(folder)) {
    folder = BrowseForFile(folder, ksAnyFile);
    if (folder.empty()) return;
  }
  // The engine must have the new mailbox before LoadMail, which looks at the engine's folder and
  // not at the edit field.
  engine_.SetImportFolder(folder);
  importFolder_->setText(AnsiToQString(folder));
  LoadMail();
}

void TImportMailDlg::PickArchiveClick() {
  std::string folder;
  if (!FileDialogsSeam->SelectDirectory(engine_.ArchiveFolder(), folder) || folder.empty()) return;
  engine_.SetArchiveFolder(folder);
  archiveFolder_->setText(AnsiToQString(folder));
}

// Nothing is imported unless the interval question is confirmed. The refill picks up whatever the
// import did to the engine's list and current index.
void TImportMailDlg::ImportClick() {
  if (!engine_.CurrentMail()) return;
  int32_t interval = 1;
  if (!ContentsSeam->AskForInterval(interval, 1, 400)) return;
  engine_.ImportCurrent(Hook(), interval);
  FillLists();
  ContentsSeam->InvalidateTree();
}

// Two questions come first: anything but Yes ends the command, and so does leaving the interval
// question. The interval starts at 2, against 1 for a single mail.
void TImportMailDlg::ImportAllClick() {
  if (engine_.Mails().empty()) return;
  if (AskYesNoCancel("Are you sure you want to import all mail?") != mrYes) return;
  int32_t interval = 2;
  if (!ContentsSeam->AskForInterval(interval, 1, 500)) return;
  engine_.ImportAll(Hook(), interval);
  FillLists();
  ContentsSeam->InvalidateTree();
}

void TImportMailDlg::SkipClick() {
  engine_.RemoveCurrentMail();
  FillLists();
}

// On false the lists stay as they are, with the mail still selected.
void TImportMailDlg::ToArchiveClick() {
  if (engine_.ArchiveCurrent()) FillLists();
}

// CanArchive is asked before the folder is, so that the user does not pick a target for a move
// that cannot be made. The archive folder is merely where the folder dialog starts.
void TImportMailDlg::MoveClick() {
  if (!engine_.CurrentMail()) return;
  if (!engine_.CanArchive()) {
    engine_.MoveCurrent({});  // says why
    return;
  }
  std::string folder;
  if (!FileDialogsSeam->SelectDirectory(engine_.ArchiveFolder(), folder) || folder.empty()) return;
  if (engine_.MoveCurrent(folder)) FillLists();
}

void TImportMailDlg::DeleteClick() {
  if (engine_.DeleteCurrent()) FillLists();
}

// The window is modeless but a child of this modal dialog, so Qt lets the user work in both.
void TImportMailDlg::ViewMailClick() {
  if (const TMailItem* mail = engine_.CurrentMail()) ShowMailView(*mail, this);
}

// The mail's texts are UTF-8 and are converted to the stored encoding for sending; the subject
// Tides goes out as RE: Tides. Only the result Failed is reported, other outcomes pass silently.
void TImportMailDlg::ReplyClick() {
  const TMailItem* mail = engine_.CurrentMail();
  if (!mail) return;
  std::string error;
  if (SendMapiMail({Utf8ToStored(mail->SenderName), Utf8ToStored(mail->ReplyAddress),
                    Utf8ToStored("RE: " + mail->Subject), "", {}},
                   error) == TMailResult::Failed)
    ShowError("Error replying to the mail\r\n" + error);
}

// The engine sorts its own mails and both lists are rebuilt from them; sorting one list widget
// alone would break the match between row and mail.
void TImportMailDlg::SortClick(TMailImport::TSort by) {
  engine_.Sort(by);
  FillLists();
}

// The constructor already loads the mailbox, so it stands inside the try block together with exec.
// Caption and tree are refreshed after a failure too, as mails may have been imported by then.
void ShowMailImport(TDatabase& db, QWidget* owner) {
  try {
    TImportMailDlg dialog(db, owner);
    dialog.setModal(true);
    dialog.exec();
  } catch (const std::exception& e) {
    ShowExceptionError("Error importing mail", e);
  }
  ContentsSeam->UpdateCaption();
  ContentsSeam->InvalidateTree();
}

}  // namespace kv
