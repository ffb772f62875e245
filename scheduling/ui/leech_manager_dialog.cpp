/*
 * Builds a modal dialog whose buttons pass the user's decisions to a manager object and whose
 * controls show the state that object holds. The answer must be shown before the grades are
 * enabled, and a grade leaves the window open until a way out is chosen. All ways of closing meet
 * in done(), which saves the window's place and lets the manager store the choices. The
 * postponement interval is a variable outside the dialog, so it carries over from one showing to
 * the next.
 */
#include "scheduling/ui/leech_manager_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "collection/database.h"
#include "foundation/ui/program_windows.h"
#include "foundation/ui/window_placement_ui.h"

namespace kv {

namespace {
// Unpacks 0xRRGGBB: 0xFF8000 gives red 255, green 128 and blue 0.
QColor Rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
constexpr const char* PlacementName = "LeechManager";
}  // namespace

TLeechBar::TLeechBar(QWidget* parent) : QWidget(parent) {
  setMinimumWidth(220);
  setFixedHeight(24);
}

void TLeechBar::Set(const QString& text, double leftPart, uint32_t left, uint32_t right, uint32_t textColor) {
  text_ = text;
  part_ = leftPart;
  left_ = left;
  right_ = right;
  textColor_ = textColor;
  // Asks for a repaint; the new values appear when paintEvent() next runs.
  update();
}

void TLeechBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Rounds to the nearest pixel, and the second rectangle takes what is left, so the two parts
  // meet without a gap. At width 220 a part of 0.48 gives 105.6, so 106 pixels on the left and 114
  // on the right.
  const int split = static_cast<int>(width() * part_ + 0.5);
  p.fillRect(0, 0, split, height(), Rgb(left_));
  p.fillRect(split, 0, width() - split, height(), Rgb(right_));
  p.setPen(Rgb(textColor_));
  p.drawText(rect(), Qt::AlignCenter, text_);
}

TLeechManagerDlg::TLeechManagerDlg(TDatabase& db, int32_t element, ILeechHost& host, QWidget* owner)
    : QDialog(owner), db_(db), manager_(db, element, host) {
  if (KV8Main) setFont(KV8Main->font());
  setWindowTitle("Leech Alert!");
  auto* layout = new QVBoxLayout(this);
  LapsesBar = new TLeechBar(this);
  IntervalBar = new TLeechBar(this);
  layout->addWidget(LapsesBar);
  layout->addWidget(IntervalBar);
  const TLeechColors colors = manager_.Colors();
  // The lapses fill from the left; a long interval takes the rest colour.
  LapsesBar->Set(QString::fromStdString(manager_.LapsesText()), manager_.LapsesFill(), colors.Fill, colors.Rest,
                 colors.Text);
  // The colours are swapped against the bar above, because the left part here is the rest and not
  // the fill. A left part of 1 therefore paints the whole bar in the rest colour.
  IntervalBar->Set(QString::fromStdString(manager_.IntervalText()), manager_.IntervalRest(), colors.Rest, colors.Fill,
                   colors.Text);

  auto* answer = new QHBoxLayout;
  ShowAnswer = new QPushButton("&Show answer", this);
  ShowAnswer->setToolTip("Show the correct answer");
  answer->addWidget(ShowAnswer);
  const char* grades[6] = {"Bright", "Good", "Pass", "Fail", "Bad", "Null"};
  for (int i = 0; i < 6; ++i) {
    GradeButtons[i] = new QPushButton(grades[i], this);
    GradeButtons[i]->setToolTip("Grade your response");
    // Grading stays blocked until the answer has been shown; the ShowAnswer handler enables all
    // six buttons.
    GradeButtons[i]->setEnabled(false);
    answer->addWidget(GradeButtons[i]);
    // The buttons run from best to worst while grades run from 5 down to 0, so button 1, "Good",
    // sends grade 4.
    const uint8_t grade = static_cast<uint8_t>(5 - i);
    connect(GradeButtons[i], &QPushButton::clicked, this, [this, grade] {
      manager_.Grade(grade);
      Continue->setDefault(true);
      Continue->setFocus();
    });
  }
  layout->addLayout(answer);

  auto* ways = new QGridLayout;
  // Each row names the member that receives the new button and the manager method its click runs,
  // so a further way out needs a row here and a member in the class.
  struct Way {
    QPushButton** button;
    const char* caption;
    const char* hint;
    void (TLeechManager::*command)();
  } wayList[] = {
      {&Continue, "&Continue", "Continue without change", &TLeechManager::Continue},
      {&Edit, "Edit", "Edit the element to make it easier to remember", &TLeechManager::Edit},
      {&Forget, "&Forget", "Move the element to the end of the pending queue", &TLeechManager::Forget},
      {&Dismiss, "&Dismiss", "Dismiss the element ", &TLeechManager::Dismiss},
      {&Delete, "Delete", "Delete the leech", &TLeechManager::Delete},
      {&Postpone, "&Postpone", "Reset and reschedule the element to attempt a new memory engram",
       &TLeechManager::Postpone},
      {&Reschedule, "&Reschedule", "Reschedule the repetition", &TLeechManager::Reschedule},
      {&Parameters, "Parameters", "Edit element parameters", &TLeechManager::Parameters},
  };
  int n = 0;
  for (const Way& way : wayList) {
    *way.button = new QPushButton(way.caption, this);
    (*way.button)->setToolTip(way.hint);
    // Four buttons to a row: the sixth, with n = 5, lands in row 1, column 1.
    ways->addWidget(*way.button, n / 4, n % 4);
    ++n;
    // Copied so that the handler can hold it by value; wayList is gone once the constructor
    // returns.
    const auto command = way.command;
    connect(*way.button, &QPushButton::clicked, this, [this, command] {
      // The parameters dialog opens once this one is gone; the rest act
      // first (their messages run after the dialog anyway).
      if (command == &TLeechManager::Parameters) {
        // Closing goes through done(), so the choices are stored before the parameters open. The
        // manager is a member and stays usable here, as accept() does not destroy the dialog.
        accept();
        manager_.Parameters();
        return;
      }
      (manager_.*command)();
      // accept() does not pass through reject(), so Continue() is not run on top of the chosen
      // command.
      accept();
    });
  }
  layout->addLayout(ways);

  auto* interval = new QHBoxLayout;
  auto* intervalLabel = new QLabel("Postpone &interval", this);
  interval->addWidget(intervalLabel);
  PostponeInterval = new QLineEdit(this);
  intervalLabel->setBuddy(PostponeInterval);
  PostponeInterval->setMaximumWidth(60);
  // The field just displays the interval; the "..." button is the way to change it.
  PostponeInterval->setReadOnly(true);
  PostponeInterval->setText(QString::number(LeechPostponeInterval));
  IntervalButton = new QPushButton("...", this);
  IntervalButton->setToolTip("Set the postponement interval");
  SaveLayout = new QPushButton("Save layout", this);
  SaveLayout->setToolTip("Save the current layout (incl. Leech Alert)");
  for (QWidget* w : std::initializer_list<QWidget*>{PostponeInterval, IntervalButton, SaveLayout})
    interval->addWidget(w);
  layout->addLayout(interval);

  AutoPostpone = new QCheckBox("Auto-postpone", this);
  AutoPostpone->setToolTip("Always postpone leeches by the selected interval");
  AutoForget = new QCheckBox("Auto-forget", this);
  AutoForget->setToolTip("Always put leeches to the end of the pending queue");
  SemiLeeches = new QCheckBox("Include semi-leeches", this);
  SemiLeeches->setToolTip("Include items that would become a leech after a single memory lapse");
  auto* boxes = new QHBoxLayout;
  const std::pair<QCheckBox*, TLeechChoices::TBox> choiceList[] = {{AutoPostpone, TLeechChoices::boxAutoPostpone},
                                                                    {AutoForget, TLeechChoices::boxAutoForget},
                                                                    {SemiLeeches, TLeechChoices::boxSemiLeeches}};
  for (const auto& [box, which] : choiceList) {
    boxes->addWidget(box);
    // A plain copy, because lambdas cannot capture structured bindings before C++20.
    const auto id = which;
    // Uses clicked, which setChecked() does not emit. ShowChoices() can therefore set all three
    // boxes without calling Tick() again.
    connect(box, &QCheckBox::clicked, this, [this, id](bool checked) {
      manager_.Choices.Tick(id, checked);
      ShowChoices();
    });
  }
  layout->addLayout(boxes);

  connect(ShowAnswer, &QPushButton::clicked, this, [this] {
    manager_.ShowAnswer();
    for (QPushButton* b : GradeButtons) b->setEnabled(true);
    GradeButtons[2]->setDefault(true);  // Pass
    ShowAnswer->setEnabled(false);
    Continue->setFocus();
  });
  // Reads the shared variable back after the question, so the field shows the value in force
  // whatever the user answered.
  connect(IntervalButton, &QPushButton::clicked, this, [this] {
    manager_.AskPostponeInterval();
    PostponeInterval->setText(QString::number(LeechPostponeInterval));
  });
  connect(SaveLayout, &QPushButton::clicked, this, [this] {
    SaveWindowPlacement(this, PlacementName);
    manager_.SaveLayout();
  });
  ShowAnswer->setDefault(true);
  ShowChoices();
  adjustSize();
  // Comes after adjustSize(), which would otherwise replace a restored size with the fitted one.
  RestoreWindowPlacementEx(this, PlacementName, false, false);
}

// Sets all the boxes from the manager, since ticking one can clear another there.
void TLeechManagerDlg::ShowChoices() {
  AutoPostpone->setChecked(manager_.Choices.AutoPostpone);
  AutoForget->setChecked(manager_.Choices.AutoForget);
  SemiLeeches->setChecked(manager_.Choices.SemiLeeches);
}

void TLeechManagerDlg::reject() {
  // Esc and the window's close button continue, as "&Continue" does.
  manager_.Continue();
  // The base method calls done(), so the command above has already run when the choices are
  // stored.
  QDialog::reject();
}

void TLeechManagerDlg::done(int result) {
  // Every way of closing, Esc included, keeps the place and the choices.
  SaveWindowPlacement(this, PlacementName);
  manager_.Close(db_.Settings);
  // Comes last because it hides the window and ends exec(); the placement is taken while the
  // window is still as the user left it.
  QDialog::done(result);
}

// Does nothing without an open collection. The call blocks until the dialog closes, so the host
// has to stay alive for that long.
void ShowLeechManager(int32_t element, ILeechHost& host) {
  if (!Database || !Database->CollectionOpen) return;
  TLeechManagerDlg dialog(*Database, element, host, ElWind);
  dialog.exec();
}

}  // namespace kv
