/*
 * Two modal dialogs built in code, each run by a blocking function that hands back its result.
 * Both make their buttons from a command table, keep them in buttons_ under the command id, and
 * send clicks through Run. The add dialog calls the picker for single characters, inserts them at
 * the caret, and on OK passes the pair to AddPronunciationPair before it closes. Results stay in
 * members of the dialog object, so the blocking functions read them after exec returns and while
 * the dialog still exists.
 */
#include "registries/ui/pronunciation_dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "collection/database.h"
#include "foundation/element_window_services.h"
#include "platform/codepage.h"

namespace kv {

namespace {

// The font size in points whatever unit the font was given in.
double PointSize(const QFont& font) {
  // pointSizeF is -1 for a font set in pixels. Those are converted at 96 pixels to the inch: 16
  // pixels give 16 * 72 / 96 = 12 points.
  if (font.pointSizeF() > 0) return font.pointSizeF();
  return font.pixelSize() * 72.0 / 96.0;
}

}  // namespace

QString PhoneticFontFamily() {
  // The font setting counts only while a collection is open; with none open, or no font named in
  // it, the fixed family below is used.
  if (Database && Database->CollectionOpen && !Database->Settings.PhoneticFontName.empty())
    return AnsiToQString(Database->Settings.PhoneticFontName);
  return "Kelvandor IPA";
}

// ---------------------------------------------------------------- the picker

TFontForm::TFontForm(const QString& phoneticFont, QWidget* owner) : QDialog(owner) {
  setObjectName("FontForm");
  setWindowTitle("Char");
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  AsciiList = new QListWidget(this);
  AsciiList->setObjectName("AsciiList");
  AsciiList->setToolTip("ASCII character used to insert a phonetic character from keyboard");
  PhoneticList = new QListWidget(this);
  PhoneticList->setObjectName("PhoneticList");
  PhoneticList->setToolTip("Phonetic character that is to be inserted");
  QFont phonetic = PhoneticList->font();
  phonetic.setFamily(phoneticFont);
  PhoneticList->setFont(phonetic);
  // One loop fills both lists from the same characters, so a row number means the same character
  // in each. The coupling of the rows and Pick both depend on this.
  for (char c : PhoneticChars) {
    AsciiList->addItem(QString(QChar(c)));
    PhoneticList->addItem(QString(QChar(c)));
  }
  for (QListWidget* list : {AsciiList, PhoneticList}) {
    list->setMinimumWidth(60);
    lists->addWidget(list);
  }
  layout->addLayout(lists);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (const auto& row : CharPickerCommands()) {
    auto* b = new QPushButton(row.Caption, this);
    b->setObjectName(QString(row.Caption).remove('&') + "Button");
    b->setToolTip(row.Hint);
    // Copied so that the lambda holds the id itself and not a reference to the loop's row.
    const TCharPickerCommand id = row.Id;
    connect(b, &QPushButton::clicked, this, [this, id] { Run(id); });
    buttons_.emplace_back(id, b);
    buttons->addWidget(b);
  }
  // The command table must hold an Ok row, since Button returns null for an id it does not find.
  Button(TCharPickerCommand::Ok)->setDefault(true);
  layout->addLayout(buttons);
  resize(300, 440);
  // A row selected in either list, by mouse or key, is selected in both.
  connect(AsciiList, &QListWidget::currentRowChanged, PhoneticList, [this](int row) { PhoneticList->setCurrentRow(row); });
  // The two connections do not chase each other: setting a row that is already current emits no
  // currentRowChanged, so the echo ends there.
  connect(PhoneticList, &QListWidget::currentRowChanged, AsciiList, [this](int row) { AsciiList->setCurrentRow(row); });
  for (QListWidget* list : {AsciiList, PhoneticList})
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { Run(TCharPickerCommand::Ok); });
}

QPushButton* TFontForm::Button(TCharPickerCommand id) const {
  for (const auto& [command, button] : buttons_)
    if (command == id) return button;
  return nullptr;
}

// Each show puts both lists on the first row, so OK without a choice picks the first character.
void TFontForm::showEvent(QShowEvent* event) {
  AsciiList->setCurrentRow(0);
  PhoneticList->setCurrentRow(0);
  // The list with the smaller font takes the other's size.
  QFont ascii = AsciiList->font(), phonetic = PhoneticList->font();
  // With 9 points beside 12 the 9 becomes 12. Equal sizes take the else branch, which then changes
  // no size.
  if (std::abs(PointSize(ascii)) < std::abs(PointSize(phonetic))) {
    ascii.setPointSizeF(PointSize(phonetic));
    AsciiList->setFont(ascii);
  } else {
    phonetic.setPointSizeF(PointSize(ascii));
    PhoneticList->setFont(phonetic);
  }
  QDialog::showEvent(event);
}

// Reads the ASCII list, whose text is the character itself whatever symbol the phonetic font draws
// for it. With no current item picked_ keeps its value.
void TFontForm::Pick() {
  const QListWidgetItem* item = AsciiList->currentItem();
  if (item && !item->text().isEmpty()) picked_ = item->text().at(0).toLatin1();
}

void TFontForm::Run(TCharPickerCommand command) {
  switch (command) {
    case TCharPickerCommand::Ok:
      Pick();
      accept();
      return;
    case TCharPickerCommand::Cancel: reject(); return;
  }
}

// The form lives on the stack and exec blocks until it closes, so Picked is read in time. Cancel,
// Escape and closing the window leave the initial blank.
char PickPhoneticChar(QWidget* owner) {
  TFontForm form(PhoneticFontFamily(), owner);
  form.setModal(true);
  form.exec();
  return form.Picked();
}

// ---------------------------------------------------------------- Add pronunciation

TAddTranscription::TAddTranscription(const QString& word, const QString& phoneticFont, QWidget* owner)
    : QDialog(owner) {
  setObjectName("AddTranscription");
  setWindowTitle("Add pronunciation");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  Word = new QLineEdit(word, this);
  Word->setObjectName("Word");
  Word->setToolTip("A word that will be added to the Transcription Registry");
  Transcription = new QLineEdit(this);
  Transcription->setObjectName("Transcription");
  Transcription->setToolTip("Transcription of the word (see Search : Other texts : Pronunciation)");
  QFont font = Word->font();
  font.setPointSize(14);
  Word->setFont(font);
  // The copy already has 14 points, so the two fields share a size and differ only in family.
  font.setFamily(phoneticFont);
  Transcription->setFont(font);
  form->addRow("Te&xt", Word);
  auto* transcriptionRow = new QHBoxLayout;
  transcriptionRow->addWidget(Transcription, 1);
  // A form row whose field is a layout gets no buddy by itself, so the label is made by hand;
  // otherwise its accelerator would not reach the edit.
  auto* transcriptionLabel = new QLabel("&Transcription", this);
  transcriptionLabel->setBuddy(Transcription);
  form->addRow(transcriptionLabel, transcriptionRow);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (const auto& row : PronunciationCommands()) {
    auto* b = new QPushButton(row.Caption, this);
    b->setToolTip(row.Hint);
    // Push buttons in a QDialog are auto-default, and Enter would press the focused one. With this
    // off, Enter goes to the default button, OK.
    b->setAutoDefault(false);
    const TPronunciationCommand id = row.Id;
    connect(b, &QPushButton::clicked, this, [this, id] { Run(id); });
    buttons_.emplace_back(id, b);
    switch (id) {
      case TPronunciationCommand::InsertChar:
        b->setObjectName("CharMapButton");
        b->setText(QString::fromUtf8("\u0259"));  // a phonetic glyph
        // Keeps the button close to square: a hint 24 high gives a width of 32.
        b->setFixedWidth(b->sizeHint().height() + 8);
        transcriptionRow->addWidget(b);
        break;
      case TPronunciationCommand::Ok:
        b->setObjectName("OKButton");
        b->setDefault(true);
        buttons->addWidget(b);
        break;
      case TPronunciationCommand::Cancel:
        b->setObjectName("CancelButton");
        buttons->addWidget(b);
        break;
    }
  }
  layout->addLayout(buttons);
  resize(420, sizeHint().height());
}

QPushButton* TAddTranscription::Button(TPronunciationCommand id) const {
  for (const auto& [command, button] : buttons_)
    if (command == id) return button;
  return nullptr;
}

void TAddTranscription::Run(TPronunciationCommand command) {
  switch (command) {
    case TPronunciationCommand::InsertChar: {
      const char c = PickPhoneticChar(this);
      // A cancelled picker gives a blank: nothing is inserted.
      if (c != ' ') Transcription->insert(QString(QChar(c)));
      // The focus goes back to the field after a pick and after a cancel, so typing can go on at
      // the caret.
      Transcription->setFocus();
      return;
    }
    case TPronunciationCommand::Ok:
      // Both texts are converted to the ANSI code page and kept in the members that
      // AskPronunciation reads once the dialog has closed.
      AcceptedWord = QStringToAnsi(Word->text());
      AcceptedTranscription = QStringToAnsi(Transcription->text());
      AddPronunciationPair(AcceptedWord, AcceptedTranscription);
      accept();
      return;
    case TPronunciationCommand::Cancel: reject(); return;
  }
}

// Both output strings are assigned on every call, so after Cancel whatever the caller had in them
// is replaced by empty text.
void AskPronunciation(QWidget* owner, std::string& word, std::string& transcription) {
  const std::string current = ElementWindowSeam->SelectedText();
  TAddTranscription dialog(QString::fromStdString(FirstWord(current)), PhoneticFontFamily(), owner);
  dialog.setModal(true);
  dialog.exec();
  word = dialog.AcceptedWord;
  transcription = dialog.AcceptedTranscription;
}

}  // namespace kv
