/*
 * Lets the user weigh five criteria on sliders and pick a sorting option, with an editor object
 * holding the values. Every change goes to the editor first, and the controls are then refilled
 * from it, because one move can alter all the shares and the option. A flag keeps this refilling
 * from being taken for user input.
 */
#include "scheduling/ui/mercy_options.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "foundation/ui/program_windows.h"

namespace kv {

TMercyOptions::TMercyOptions(TDatabase& db, QWidget* owner) : QDialog(owner), editor_(db) {
  if (KV8Main) setFont(KV8Main->font());
  setWindowTitle("Mercy criteria");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int i = 0; i < 5; ++i) {
    grid->addWidget(new QLabel(TMercyCriteriaEditor::BarNames[i], this), i, 0);
    Bars[i] = new QSlider(Qt::Horizontal, this);
    // The third slider stops at 1, so the five positions can never add up to zero.
    Bars[i]->setRange(i == 2 ? 1 : 0, 10);
    Bars[i]->setPageStep(1);
    Bars[i]->setToolTip("Set the priority of the corresponding criterion [0..10]");
    Bars[i]->setMinimumWidth(200);
    grid->addWidget(Bars[i], i, 1);
    Shares[i] = new QLabel(this);
    Shares[i]->setMinimumWidth(40);
    grid->addWidget(Shares[i], i, 2);
    // valueChanged also fires when ShowWeights() sets a slider, hence the check of filling_.
    connect(Bars[i], &QSlider::valueChanged, this, [this, i](int value) {
      if (filling_) return;
      editor_.MoveBar(i, static_cast<uint8_t>(value));
      ShowWeights();
    });
  }
  layout->addLayout(grid);
  auto* group = new QGroupBox("Sorting option", this);
  auto* radios = new QVBoxLayout(group);
  SortingOption = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(MercyModeNames[i], group);
    // The button's id is the mode number itself, so the click handler and ShowWeights() need no
    // table.
    SortingOption->addButton(button, i);
    radios->addWidget(button);
  }
  connect(SortingOption, &QButtonGroup::idClicked, this,
          [this](int id) { editor_.Weights.Mode = static_cast<uint8_t>(id); });
  layout->addWidget(group);
  auto* buttons = new QHBoxLayout;
  Ok = new QPushButton("OK", this);
  Cancel = new QPushButton("Cancel", this);
  DefaultBtn = new QPushButton("&Default", this);
  Ok->setDefault(true);
  for (QPushButton* b : {Ok, Cancel, DefaultBtn}) buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(Ok, &QPushButton::clicked, this, [this] {
    editor_.Ok();
    accept();
  });
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Refreshes the controls and leaves the window open, so the defaults can still be adjusted.
  connect(DefaultBtn, &QPushButton::clicked, this, [this] {
    editor_.Default();
    ShowWeights();
  });
  ShowWeights();
}

void TMercyOptions::ShowWeights() {
  filling_ = true;
  for (int i = 0; i < 5; ++i) Bars[i]->setValue(editor_.Bar(i));
  // When there are no percentages, the labels keep their former text.
  if (const auto shares = editor_.Percentages())
    for (int i = 0; i < 5; ++i) Shares[i]->setText(QString::fromStdString((*shares)[i]));
  // A mode without a button gives null here, and the selection stays as it was.
  if (QAbstractButton* b = SortingOption->button(editor_.Weights.Mode)) b->setChecked(true);
  filling_ = false;
}

}  // namespace kv
