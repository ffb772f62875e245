#pragma once
// The phonetic character picker "Char" and the "Add pronunciation" dialog.
// The picker shows the ASCII characters beside the symbols the phonetic font
// draws for them and gives back the character picked; "Add pronunciation"
// adds a word with its transcription to the phonetic twin registries.
#include <QDialog>
#include <string>
#include <utility>
#include <vector>

#include "registries/pronunciation_entry.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace kv {

class TFontForm final : public QDialog {
  Q_OBJECT

 public:
  // phoneticFont: the family of the collection's phonetic font.
  TFontForm(const QString& phoneticFont, QWidget* owner);
  // The picked character; a blank before one is picked.
  char Picked() const { return picked_; }
  QPushButton* Button(TCharPickerCommand id) const;

  QListWidget* AsciiList = nullptr;     // the characters in the dialog's font
  QListWidget* PhoneticList = nullptr;  // the same rows in the phonetic font

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Run(TCharPickerCommand command);
  void Pick();

  char picked_ = ' ';
  std::vector<std::pair<TCharPickerCommand, QPushButton*>> buttons_;
};

class TAddTranscription final : public QDialog {
  Q_OBJECT

 public:
  TAddTranscription(const QString& word, const QString& phoneticFont, QWidget* owner);
  QPushButton* Button(TPronunciationCommand id) const;

  QLineEdit* Word = nullptr;
  QLineEdit* Transcription = nullptr;
  // The texts OK accepted.
  std::string AcceptedWord, AcceptedTranscription;

 private:
  void Run(TPronunciationCommand command);

  std::vector<std::pair<TPronunciationCommand, QPushButton*>> buttons_;
};

// Shows the picker modally; the picked character, or a blank.
char PickPhoneticChar(QWidget* owner);
// Shows "Add pronunciation" modally, starting from the first word of the
// element window's current text; the accepted texts (empty after Cancel).
void AskPronunciation(QWidget* owner, std::string& word, std::string& transcription);
// The family of the open collection's phonetic font.
QString PhoneticFontFamily();

}  // namespace kv
