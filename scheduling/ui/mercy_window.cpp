/*
 * Shows a rescheduling plan, lets the user change its figures and finally carries it out. The
 * engine holds the plan: edits go to it through UpdateClick(), and ShowPlan() refills the controls
 * from its view. Flags record which fields the user typed in since the last update, and filling_
 * marks the times when the code itself sets the controls. The free function at the end prepares
 * the data and runs the window modally.
 */
#include "scheduling/ui/mercy_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "collection/database.h"
#include "foundation/collection_access.h"
#include "foundation/cursor.h"
#include "foundation/element_window_services.h"
#include "foundation/ui/program_windows.h"
#include "platform/codepage.h"
#include "scheduling/ui/mercy_options.h"

namespace kv {

namespace {
}  // namespace

TMercyForm::TMercyForm(TDatabase& db, const std::vector<int32_t>* set, QWidget* owner)
    : QDialog(owner), db_(db), engine_(db, set) {
  if (KV8Main) setFont(KV8Main->font());
  setWindowTitle("Mercy rescheduling");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  Outstanding = new QLabel(this);
  Today = new QLabel(this);
  ElementsToReschedule = new QLabel(this);
  grid->addWidget(new QLabel("Outstanding:", this), 0, 0);
  grid->addWidget(Outstanding, 0, 1);
  grid->addWidget(new QLabel("Today:", this), 1, 0);
  grid->addWidget(Today, 1, 1);
  grid->addWidget(new QLabel("Elements to reschedule:", this), 2, 0);
  grid->addWidget(ElementsToReschedule, 2, 1);
  ElementsPerDay = new QLineEdit(this);
  ReschedulingPeriod = new QLineEdit(this);
  GatheringPeriod = new QLineEdit(this);
  GatheringLabel = new QLabel("Gathering period (days):", this);
  GatheringDate = new QLabel(this);
  grid->addWidget(new QLabel("Elements per day:", this), 3, 0);
  grid->addWidget(ElementsPerDay, 3, 1);
  grid->addWidget(new QLabel("Rescheduling period (days):", this), 4, 0);
  grid->addWidget(ReschedulingPeriod, 4, 1);
  grid->addWidget(GatheringLabel, 5, 0);
  grid->addWidget(GatheringPeriod, 5, 1);
  grid->addWidget(GatheringDate, 5, 2);
  layout->addLayout(grid);
  CollectedLine = new QLabel(this);
  GatheredLine = new QLabel(this);
  ScheduledLine = new QLabel(this);
  for (QLabel* l : {CollectedLine, GatheredLine, ScheduledLine}) layout->addWidget(l);
  ConsiderFuture = new QCheckBox("Consider &future repetitions", this);
  GenerateReport = new QCheckBox("Generate re&port", this);
  layout->addWidget(ConsiderFuture);
  layout->addWidget(GenerateReport);
  auto* buttons = new QHBoxLayout;
  Update = new QPushButton("&Update", this);
  Ok = new QPushButton("OK", this);
  Criteria = new QPushButton("&Criteria", this);
  Cancel = new QPushButton("Cancel", this);
  for (QPushButton* b : {Update, Ok, Criteria, Cancel}) buttons->addWidget(b);
  layout->addLayout(buttons);

  // The order here fixes the indexes of modified_, and UpdateClick() passes the flags on in the
  // same order.
  QLineEdit* edits[3] = {ElementsPerDay, ReschedulingPeriod, GatheringPeriod};
  for (int i = 0; i < 3; ++i) {
    // textEdited fires for typing but not for setText(), so the refill in ShowPlan() marks no
    // field as modified.
    connect(edits[i], &QLineEdit::textEdited, this, [this, i] {
      modified_[i] = true;
      // Enter now recalculates the plan instead of running it; UpdateClick() gives the default
      // back to OK.
      Update->setDefault(true);
    });
  }
  connect(Update, &QPushButton::clicked, this, &TMercyForm::UpdateClick);
  connect(ConsiderFuture, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    engine_.SetConsiderFuture(on);
    ShowPlan();
  });
  connect(Criteria, &QPushButton::clicked, this, [this] {
    TMercyOptions options(db_, this);
    options.exec();
    // Runs whether the criteria were accepted or cancelled, so the plan is refreshed either way.
    UpdateClick();
  });
  connect(Ok, &QPushButton::clicked, this, [this] {
    // Takes in figures typed but not yet updated; without it the run would follow the plan from
    // before those edits.
    UpdateClick();
    engine_.Run(GenerateReport->isChecked());
    accept();
  });
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  Ok->setDefault(true);
  ShowPlan();
}

void TMercyForm::UpdateClick() {
  TMercyEdits edits{QStringToAnsi(ElementsPerDay->text()), QStringToAnsi(ReschedulingPeriod->text()), QStringToAnsi(GatheringPeriod->text()),
                    modified_[0], modified_[1], modified_[2]};
  engine_.Update(edits);
  // Cleared once the engine has had them, so the next update reports just newer typing.
  for (bool& m : modified_) m = false;
  ShowPlan();
  Ok->setDefault(true);
}

void TMercyForm::ShowPlan() {
  filling_ = true;
  // Taken once, so all the texts below describe the same state of the plan.
  const TMercyView v = engine_.View();
  Outstanding->setText(AnsiToQString(v.Outstanding));
  Today->setText(AnsiToQString(v.Today));
  ElementsToReschedule->setText(AnsiToQString(v.ElementsToReschedule));
  // Overwrites what was typed: a period of "soon" turns back into the number the plan uses.
  ElementsPerDay->setText(AnsiToQString(v.ElementsPerDay));
  ReschedulingPeriod->setText(AnsiToQString(v.ReschedulingPeriod));
  GatheringPeriod->setText(AnsiToQString(v.GatheringPeriod));
  GatheringDate->setText(AnsiToQString(v.GatheringDate));
  CollectedLine->setText(AnsiToQString(v.Collected));
  GatheredLine->setText(AnsiToQString(v.Gathered + "  " + v.GatheringDate));
  ScheduledLine->setText(AnsiToQString(v.Scheduled));
  ConsiderFuture->setEnabled(v.FutureEnabled);
  // setChecked() emits toggled when the state changes. With filling_ set the handler returns at
  // once; otherwise it would call the engine and enter this method again.
  ConsiderFuture->setChecked(engine_.Plan().ConsiderFuture);
  for (QWidget* w : std::initializer_list<QWidget*>{GatheringPeriod, GatheringLabel, GatheringDate})
    w->setEnabled(v.GatheringEnabled);
  filling_ = false;
}

void ShowMercyRescheduling(const std::vector<int32_t>* set) {
  // Returns without a message when no collection is open or it is read-only.
  if (!Database || !Database->CollectionOpen || CollectionAccess == amReadOnly) return;
  std::unique_ptr<TMercyForm> form;
  {
    TWaitCursor wait;
    // Comes before the form is built, because the constructor already computes and shows the plan.
    ElementWindowSeam->CommitRepetition(false);
    // The form is declared outside this block so that it survives it, while the wait cursor ends
    // before the window starts taking input.
    form = std::make_unique<TMercyForm>(*Database, set, ElWind);
  }
  form->exec();
}

}  // namespace kv
