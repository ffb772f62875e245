/*
 * Shows an element filter as a dialog and carries the user's input to a TElementFilter engine,
 * which holds the state and takes the decisions. Apart from Cancel and choosing a saved filter,
 * the handlers go the same way: ReadControls copies the widgets into the engine, an engine call
 * does the work, and ShowControls draws the engine's state again. ShowControls overwrites the
 * controls, so whatever was typed has to be read before the engine call or it is lost. OK closes
 * the dialog only when the engine agrees.
 */
#include "contents/ui/element_filter_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/errors.h"
#include "foundation/ui/program_windows.h"
#include "platform/codepage.h"

namespace kv {

namespace {
// The criteria that take dates, each with a button for its minimum and one
// for its maximum.
constexpr TFilterCriterion DateCriteria[2] = {fcLastRepetition, fcNextRepetition};
}  // namespace

TElementFilterForm::TElementFilterForm(TDatabase& db, TFilterMode mode, QWidget* owner)
    : QDialog(owner), engine_(db, mode) {
  setObjectName("ElementFilter");
  auto* ranges = new QGridLayout;
  ranges->addWidget(new QLabel("Minimum", this), 0, 1);
  ranges->addWidget(new QLabel("Maximum", this), 0, 3);
  for (int i = 0; i < FilterCriterionCount; ++i) {
    const auto c = static_cast<TFilterCriterion>(i);
    RangeBoxes[c] = new QCheckBox(FilterCriterionCaptions[c], this);
    MinEdits[c] = new QLineEdit(this);
    MaxEdits[c] = new QLineEdit(this);
    ranges->addWidget(RangeBoxes[c], i + 1, 0);
    ranges->addWidget(MinEdits[c], i + 1, 1);
    ranges->addWidget(MaxEdits[c], i + 1, 3);
    // setChecked does not emit clicked, so ShowControls setting the box does not call this again.
    // ReadControls has already put the new tick into the range when SetChecked runs.
    connect(RangeBoxes[c], &QCheckBox::clicked, this, [this, c](bool checked) {
      ReadControls();
      engine_.SetChecked(c, checked);
      ShowControls();
      // After ShowControls, since a disabled edit cannot take the focus.
      if (checked) MinEdits[c]->setFocus();
    });
  }
  for (int d = 0; d < 2; ++d) {
    for (int end = 0; end < 2; ++end) {
      QToolButton* b = new QToolButton(this);
      b->setText("...");
      b->setToolTip("Select the date");
      // Two buttons for each date, minimum first: the maximum of the next repetition is at 2 * 1 +
      // 1 = 3. ShowControls finds them by the same sum.
      DateButtons[2 * d + end] = b;
      const TFilterCriterion c = DateCriteria[d];
      ranges->addWidget(b, c + 1, end == 0 ? 2 : 4);
      connect(b, &QToolButton::clicked, this, [this, c, end] {
        ReadControls();
        if (engine_.PickDate(c, end == 1)) ShowControls();
      });
    }
  }

  auto* types = new QGroupBox("Type", this);
  auto* typeLayout = new QVBoxLayout(types);
  auto* statuses = new QGroupBox("Status", this);
  auto* statusLayout = new QVBoxLayout(statuses);
  for (int b = 0; b < FilterBoxCount; ++b) {
    Boxes[b] = new QCheckBox(FilterBoxCaptions[b], this);
    (b < fbMemorized ? typeLayout : statusLayout)->addWidget(Boxes[b]);
  }

  FilterCombo = new QComboBox(this);
  FilterCombo->setObjectName("FilterCombo");
  FilterCombo->setEditable(true);
  // Names enter the list only from the engine's FilterNames, not by typing one and pressing Enter.
  FilterCombo->setInsertPolicy(QComboBox::NoInsert);
  SaveButton = new QToolButton(this);
  SaveButton->setText("Save");
  SaveButton->setToolTip("Save the current filter for later use");
  DeleteButton = new QToolButton(this);
  DeleteButton->setText("Delete");
  DeleteButton->setToolTip("Delete the current filter");
  OkButton = new QPushButton("O&K", this);
  OkButton->setDefault(true);
  CancelButton = new QPushButton("Cancel", this);

  // The controls are not read first here: edits made since the last read are dropped when the form
  // is redrawn.
  connect(FilterCombo, &QComboBox::activated, this, [this](int index) {
    engine_.ChooseFilter(QStringToAnsi(FilterCombo->itemText(index)));
    ShowControls();
  });
  connect(SaveButton, &QToolButton::clicked, this, [this] {
    ReadControls();
    engine_.SaveAs();
    ShowControls();
  });
  connect(DeleteButton, &QToolButton::clicked, this, [this] {
    ReadControls();
    engine_.DeleteFilter();
    ShowControls();
  });
  connect(OkButton, &QPushButton::clicked, this, [this] {
    ReadControls();
    // Redrawn even when the engine refuses, so that whatever Ok() changed is visible while the
    // dialog stays open.
    const bool close = engine_.Ok();
    ShowControls();
    if (close) accept();
  });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* sets = new QHBoxLayout;
  sets->addWidget(types);
  sets->addWidget(statuses);
  auto* saved = new QHBoxLayout;
  saved->addWidget(FilterCombo, 1);
  saved->addWidget(SaveButton);
  saved->addWidget(DeleteButton);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(saved);
  layout->addLayout(ranges);
  layout->addLayout(sets);
  layout->addLayout(buttons);

  // Comes last because ShowControls needs the widgets above to exist.
  engine_.Show();
  ShowControls();
}

void TElementFilterForm::ShowControls() {
  setWindowTitle(AnsiToQString(engine_.Caption));
  for (int i = 0; i < FilterCriterionCount; ++i) {
    const TFilterRange& r = engine_.Ranges[i];
    const QSignalBlocker block(RangeBoxes[i]);
    RangeBoxes[i]->setChecked(r.Checked);
    MinEdits[i]->setEnabled(r.Checked);
    MaxEdits[i]->setEnabled(r.Checked);
    MinEdits[i]->setText(AnsiToQString(r.Min));
    MaxEdits[i]->setText(AnsiToQString(r.Max));
  }
  for (int d = 0; d < 2; ++d)
    for (int end = 0; end < 2; ++end) DateButtons[2 * d + end]->setEnabled(engine_.Ranges[DateCriteria[d]].Checked);
  for (int b = 0; b < FilterBoxCount; ++b) {
    Boxes[b]->setChecked(engine_.Boxes[b]);
    Boxes[b]->setEnabled(engine_.BoxesEnabled);
  }
  // Clearing and filling move the current index, and the first item added to an empty box becomes
  // the current one. The filter's name is therefore set last, over that item's text, with the
  // signals blocked meanwhile.
  const QSignalBlocker block(FilterCombo);
  FilterCombo->clear();
  for (const std::string& name : engine_.FilterNames) FilterCombo->addItem(AnsiToQString(name));
  FilterCombo->setEditText(AnsiToQString(engine_.FilterName));
}

void TElementFilterForm::ReadControls() {
  // Unticked ranges are read too, so the texts in their disabled edits survive the next redraw.
  for (int i = 0; i < FilterCriterionCount; ++i) {
    TFilterRange& r = engine_.Ranges[i];
    r.Checked = RangeBoxes[i]->isChecked();
    r.Min = QStringToAnsi(MinEdits[i]->text());
    r.Max = QStringToAnsi(MaxEdits[i]->text());
  }
  for (int b = 0; b < FilterBoxCount; ++b) engine_.Boxes[b] = Boxes[b]->isChecked();
  engine_.FilterName = QStringToAnsi(FilterCombo->currentText());
}

// Runs the dialog modally with KV8Main as its owner. An exception is reported to the user and then
// answered with false, so the caller cannot tell it from Cancel.
bool ShowElementFilter(TDatabase& db, TFilterMode mode) {
  try {
    TElementFilterForm form(db, mode, KV8Main);
    return form.exec() == QDialog::Accepted;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open item filter dialog", e);
    return false;
  }
}

}  // namespace kv
