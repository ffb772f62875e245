/*
 * Shows the two choice dialogs, one with tick boxes and one with radio buttons, and returns the
 * user's answer as a string. RunChoiceDialog picks the class by the request's kind, then Setup
 * fills the dialog, exec shows it and Result is read. The geometry is worked out in showEvent,
 * after Setup, because it depends on the texts, the number of options and the font. Both dialogs
 * share one remembered position, which done stores on closing.
 */
#include "foundation/ui/select_dialogs.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/ui/program_windows.h"
#include "foundation/shell_services.h"
#include "foundation/ui/msg_dialog.h"
#include "foundation/window_placement.h"
#include "platform/codepage.h"

namespace kv {

// Each points to the dialog of its kind shown last. It is set in showEvent, and a destructor
// clears it only if it still points to the dialog being destroyed, so the entry of a newer one
// survives.
TChecksDlg* ChecksDlg = nullptr;
TChoicesDlg* ChoicesDlg = nullptr;

namespace {

constexpr int kWidth = 420;
constexpr int kMargin = 15;
constexpr int kMessageTop = 15;
constexpr int kCheckItemHeight = 20;
constexpr int kSelectButtonWidth = 90;


// A list item shows no accelerator: "&Impose" reads "Impose", "&&" is "&".
QString WithoutAccelerator(const std::string& caption) {
  QString text = AnsiToQString(caption);
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    // Skips the mark and takes the next character unseen, which is how "&&" leaves one "&". A "&"
    // at the very end has nothing to mark and stays.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

void PrepareForm(QDialog* form, const char* name, const char* caption) {
  form->setObjectName(name);
  form->setWindowTitle(caption);
  form->setModal(true);
  form->setWindowFlag(Qt::Tool, true);
  // Without a main window the dialog keeps the application's font.
  if (QWidget* main = KV8Main.data()) form->setFont(main->font());
}

QPushButton* AddButton(QDialog* form, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, form);
  b->setObjectName(name);
  return b;
}

// The message wraps above the list; the list takes the height of its items,
// 15 pixels below the message; OK and Cancel stand 10 pixels below the list.
// The dialog widens for a list or buttons wider than its usual width.
// Opens where a choice dialog was last closed, else centred on the screen.
void LayOut(QDialog* form, QLabel* message, QWidget* list, QSize listSize, QPushButton* ok, QPushButton* cancel) {
  const int buttonWidth = std::max({kSelectButtonWidth, ok->sizeHint().width(), cancel->sizeHint().width()});
  // With 90-pixel buttons the row needs 2 * 90 + 8 + 30 = 218, so the usual 420 stands until a
  // caption or a larger font asks for more.
  const int width = std::max({kWidth, listSize.width() + 2 * kMargin, 2 * buttonWidth + 8 + 2 * kMargin});
  const int textWidth = width - 2 * kMargin;
  // Measures the wrapped text at the width it will really get; 10000 is just a height it should
  // not reach.
  const QRect text =
      message->fontMetrics().boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, message->text());
  const int messageHeight = text.height() + 2;
  message->setGeometry(kMargin, kMessageTop, textWidth, messageHeight);
  const int listTop = kMessageTop + messageHeight + 15;
  list->setGeometry(kMargin, listTop, textWidth, listSize.height());
  const int buttonHeight = ok->sizeHint().height();
  const int buttonTop = listTop + listSize.height() + 10;
  cancel->setGeometry(width - kMargin - buttonWidth, buttonTop, buttonWidth, buttonHeight);
  ok->setGeometry(width - kMargin - 2 * buttonWidth - 8, buttonTop, buttonWidth, buttonHeight);
  // Height of the whole window with its caption, needed for centring; the caption is taken off
  // again for setFixedSize, which sets the inner area. With a message of 20, a list of 65 and
  // buttons of 25, the list starts at 50 and the buttons at 125, and the inner height of 160
  // leaves 10 below them.
  const int height = CaptionHeight + kMessageTop + messageHeight + listSize.height() + 15 + buttonHeight + 10 + 10;
  form->setFixedSize(width, height - CaptionHeight);
  // A place of 0, 0 counts as none remembered.
  if (ChoiceX != 0 || ChoiceY != 0)
    form->move(ChoiceX, ChoiceY);
  else
    form->move((ScreenWidth - width) / 2, (ScreenHeight - height) / 2);
  // Showing the dialog again brings a second showEvent and so a second pass through here; the
  // steps above must therefore give the same result when repeated.
  SetFormTopmost(form, true);
}

// Called from done, which OK, Cancel, Esc and the close box all reach in a QDialog, so the place
// is kept however the dialog is closed.
void RememberPlace(QWidget* form) {
  ChoiceX = form->x();
  ChoiceY = form->y();
}

QLabel* AddMessageLabel(QDialog* form, const std::string& text) {
  auto* label = new QLabel(AnsiToQString(text), form);
  label->setObjectName("MessageLabel");
  // Keeps Qt from reading a message with angle brackets as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

// ---- Select ---------------------------------------------------------------

TChecksDlg::TChecksDlg(QWidget* owner) : QDialog(owner) {
  PrepareForm(this, "ChecksDlg", "Select");
  MessageLabel = AddMessageLabel(this, {});
  CheckListBox1 = new QListWidget(this);
  CheckListBox1->setObjectName("CheckListBox1");
  OK = AddButton(this, "OK", "OK");
  OK->setDefault(true);
  Cancel = AddButton(this, "Cancel", "Cancel");
  connect(OK, &QPushButton::clicked, this, &TChecksDlg::OKClick);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TChecksDlg::~TChecksDlg() {
  if (ChecksDlg == this) ChecksDlg = nullptr;
}

// Pairs keys with captions by index and ignores a surplus of either. The first letter of a key
// carries the starting state: a capital is ticked, anything else is not. Keys "A" and "b" give the
// letters "Ab" with only the first box ticked. An empty key becomes a blank, which keeps the
// letters in step with the rows.
void TChecksDlg::Setup(const TChoiceRequest& request) {
  MessageLabel->setText(AnsiToQString(request.Message));
  letters_.clear();
  CheckListBox1->clear();
  for (size_t i = 0; i < request.Keys.size() && i < request.Captions.size(); ++i) {
    const char letter = request.Keys[i].empty() ? ' ' : request.Keys[i][0];
    letters_ += letter;
    auto* item = new QListWidgetItem(WithoutAccelerator(request.Captions[i]), CheckListBox1);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(letter >= 'A' && letter <= 'Z' ? Qt::Checked : Qt::Unchecked);
  }
}

void TChecksDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  ChecksDlg = this;
  // Items are 20 pixels high, or as high as a larger font needs.
  const int indicator = CheckListBox1->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, CheckListBox1);
  const int itemHeight = std::max({kCheckItemHeight, CheckListBox1->fontMetrics().height() + 4, indicator + 4});
  const int frame = 2 * CheckListBox1->frameWidth();
  // The width the captions need, measured without the heights set below
  // (making the dialog topmost shows it a second time).
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setSizeHint(QSize());
  // Three items of 20 pixels give a height of 3 * 20 + 5 = 65.
  const QSize list(CheckListBox1->sizeHintForColumn(0) + frame + 4, itemHeight * CheckListBox1->count() + 5);
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setSizeHint(QSize(0, itemHeight));
  LayOut(this, MessageLabel, CheckListBox1, list, OK, Cancel);
  if (CheckListBox1->count() > 0) CheckListBox1->setCurrentRow(0);
  CheckListBox1->setFocus();
}

void TChecksDlg::done(int r) {
  RememberPlace(this);
  QDialog::done(r);
}

void TChecksDlg::OKClick() {
  // Starts from the letters of Setup and changes only their case to match the ticks, so the answer
  // has one character for each row. Cancel never gets here and leaves the result as it was.
  result_ = letters_;
  for (int i = 0; i < CheckListBox1->count() && i < static_cast<int>(result_.size()); ++i) {
    char& c = result_[i];
    const bool checked = CheckListBox1->item(i)->checkState() == Qt::Checked;
    // Capital and small letters lie 32 apart in ASCII. From "Ab", unticking the first and ticking
    // the second gives "aB"; a character that is no letter stays the same whatever its tick.
    if (checked && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!checked && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  accept();
}

// ---- Choices --------------------------------------------------------------

TChoicesDlg::TChoicesDlg(QWidget* owner) : QDialog(owner) {
  PrepareForm(this, "ChoicesDlg", "Choices");
  MessageLabel = AddMessageLabel(this, {});
  RadioGroup1 = new QGroupBox("Select one of the following:", this);
  RadioGroup1->setObjectName("RadioGroup1");
  // A layout built with a parent installs itself there and belongs to it, so the pointer need not
  // be kept.
  new QVBoxLayout(RadioGroup1);
  OK = AddButton(this, "OK", "OK");
  OK->setDefault(true);
  Cancel = AddButton(this, "Cancel", "Cancel");
  connect(OK, &QPushButton::clicked, this, &TChoicesDlg::OKClick);
  connect(Cancel, &QPushButton::clicked, this, &TChoicesDlg::CancelClick);
}

TChoicesDlg::~TChoicesDlg() {
  if (ChoicesDlg == this) ChoicesDlg = nullptr;
}

void TChoicesDlg::Setup(const TChoiceRequest& request) {
  MessageLabel->setText(AnsiToQString(request.Message));
  keys_ = request.Keys;
  // Gives the options their indices as ids, which idClicked passes to RadioGroup1Click as
  // positions in keys_.
  auto* group = new QButtonGroup(RadioGroup1);
  for (size_t i = 0; i < request.Keys.size() && i < request.Captions.size(); ++i) {
    auto* option = new QRadioButton(AnsiToQString(request.Captions[i]), RadioGroup1);
    option->setObjectName(QString("Option%1").arg(i));
    RadioGroup1->layout()->addWidget(option);
    group->addButton(option, static_cast<int>(i));
    Options.push_back(option);
  }
  // Ticking from code sends no idClicked, so the preselected option does not reach the result
  // until the user clicks one or presses OK.
  if (!Options.empty()) Options.front()->setChecked(true);
  connect(group, &QButtonGroup::idClicked, this, &TChoicesDlg::RadioGroup1Click);
}

int TChoicesDlg::SelectedIndex() const {
  for (size_t i = 0; i < Options.size(); ++i)
    if (Options[i]->isChecked()) return static_cast<int>(i);
  return -1;
}

void TChoicesDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  ChoicesDlg = this;
  // 19 pixels an option and 50 for the group's frame and title, or what a
  // larger font needs.
  const QSize content = RadioGroup1->sizeHint();
  // Three options ask for 19 * 3 + 50 = 107 pixels; the larger of this and the layout's own wish
  // is used.
  const int height = std::max(19 * static_cast<int>(Options.size()) + 50, content.height());
  LayOut(this, MessageLabel, RadioGroup1, QSize(content.width(), height), OK, Cancel);
  if (!Options.empty()) Options.front()->setFocus();
}

void TChoicesDlg::done(int r) {
  RememberPlace(this);
  QDialog::done(r);
}

void TChoicesDlg::keyPressEvent(QKeyEvent* e) {
  // Esc is the Cancel button; only the close box keeps a clicked option.
  if (e->key() == Qt::Key_Escape) {
    // QDialog's own handling of Esc goes straight to reject and would leave a clicked option in
    // the result.
    CancelClick();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Records the choice at once, so that it still stands when the dialog is closed by its close box.
void TChoicesDlg::RadioGroup1Click(int index) {
  if (index >= 0 && index < static_cast<int>(keys_.size())) result_ = keys_[index];
}

void TChoicesDlg::OKClick() {
  const int i = SelectedIndex();
  // Reads the ticked button and not the last click, which covers the preselected option. With no
  // options the index is -1 and the answer is empty.
  result_ = i >= 0 && i < static_cast<int>(keys_.size()) ? keys_[i] : std::string();
  accept();
}

void TChoicesDlg::CancelClick() {
  // Wipes what an earlier click recorded, so Cancel returns an empty string.
  result_.clear();
  reject();
}

// ---- running ----------------------------------------------------------------

std::string RunChoiceDialog(const TChoiceRequest& request) {
  // May be null, in which case the dialog simply has no parent.
  QWidget* owner = ElWind.data();
  if (request.Kind == TChoiceKind::Checks) {
    TChecksDlg dialog(owner);
    dialog.Setup(request);
    // Blocks in its own event loop until the dialog closes. The return code is not needed, as the
    // result string carries the answer; it is read before the dialog goes out of scope.
    dialog.exec();
    return dialog.Result();
  }
  TChoicesDlg dialog(owner);
  dialog.Setup(request);
  dialog.exec();
  return dialog.Result();
}

std::string TQtMessageBox::SelectChoices(const TChoiceRequest& request) { return RunChoiceDialog(request); }

}  // namespace kv
