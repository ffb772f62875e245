/*
 * Asks the user what to do with a word the spelling check did not find, and hands the answer back
 * to the element window. AskSpelling runs the dialog and waits; a button goes through Close, which
 * stores the answer and the replacement before it ends the dialog, so both can be read once exec
 * returns.
 */
#include "element_window/ui/spell_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "element_window/ui/el_wind_form.h"

namespace kv {

using A = IElementView::TSpellAnswer;

TSpellDialog::TSpellDialog(const std::string& word, const std::vector<std::string>& suggestions, QWidget* parent)
    : QDialog(parent) {
  setObjectName("SpellDlg");
  setWindowTitle("Spelling");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  errorEdit_ = new QLineEdit(QString::fromStdString(word));
  errorEdit_->setObjectName("ErrorEdit");
  errorEdit_->setReadOnly(true);
  replaceEdit_ = new QLineEdit;
  replaceEdit_->setObjectName("ReplaceEdit");
  suggestions_ = new QListWidget;
  suggestions_->setObjectName("lbSuggestions");
  for (const std::string& s : suggestions) suggestions_->addItem(QString::fromStdString(s));
  // Connected before the first row is selected below, so that selection already fills the
  // replacement. Without suggestions the replacement starts empty; the user can type one in either
  // case.
  connect(suggestions_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    replaceEdit_->setText(item ? item->text() : QString());
  });
  if (suggestions_->count() > 0) suggestions_->setCurrentRow(0);

  auto* form = new QFormLayout;
  form->addRow("Not in dictionary:", errorEdit_);
  form->addRow("Replace with:", replaceEdit_);
  form->addRow("Suggestions:", suggestions_);
  auto* buttons = new QVBoxLayout;
  const struct {
    const char* caption;
    const char* name;
    A answer;
  } rows[] = {{"&Ignore", "Ignore", A::Ignore},
              {"&Change", "Change", A::Change},
              {"Change &all", "ChangeAll", A::ChangeAll},
              {"Cancel", "Cancel", A::Cancel}};
  for (const auto& row : rows) {
    auto* button = new QPushButton(row.caption);
    button->setObjectName(row.name);
    button->setAutoDefault(false);
    // Enter presses Change, so the first suggestion is accepted with one key.
    if (row.answer == A::Change) button->setDefault(true);
    // The lambda needs a copy, since the rows are gone when the constructor returns.
    const A answer = row.answer;
    connect(button, &QPushButton::clicked, this, [this, answer] { Close(answer); });
    buttons->addWidget(button);
  }
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(form, 1);
  layout->addLayout(buttons);
  replaceEdit_->setFocus();
}

void TSpellDialog::Close(A answer) {
  answer_ = answer;
  // The text is read at the click, so it includes what the user typed over a suggestion.
  replacement_ = answer == A::Change || answer == A::ChangeAll ? replaceEdit_->text().toStdString() : std::string();
  if (answer == A::Cancel) reject();
  else accept();
}

IElementView::TSpellAnswer TElWindForm::AskSpelling(const std::string& word, const std::vector<std::string>& suggestions,
                                                    std::string& replacement) {
  // Closing the dialog without a button leaves its initial answer, Cancel, and an empty
  // replacement.
  TSpellDialog dialog(word, suggestions, this);
  dialog.exec();
  replacement = dialog.Replacement();
  return dialog.Answer();
}

}  // namespace kv
