// The simulation dialog.
#include "scheduling/ui/simulation_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "collection/database.h"
#include "foundation/cursor.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/number_format.h"
#include "foundation/system_info.h"
#include "platform/codepage.h"

namespace kv {

// Points to the dialog while one exists and is null otherwise. The constructor sets it, and the
// destructor clears it only if it still refers to that same dialog.
TSimDlg* SimDlg = nullptr;

namespace {

// Written without an alpha byte; QColor ignores alpha when built from a QRgb and gives an opaque
// colour.
constexpr QRgb SimLime = 0x00FF00, SimYellow = 0xFFFF00;

// Returns the spacing of the numbers beside the grid. Lines are drawn at multiples of 10 only, so
// a number appears where both steps meet: at scale 150 the step 20 labels 20, 40 and so on up to
// 140, while the step 25 used from 200 labels just the multiples of 50.
int LabelStep(int scale) {
  if (scale <= 29) return 5;
  if (scale <= 99) return 10;
  if (scale <= 199) return 20;
  return 25;
}

// A decimals value other than 1 gives two places.
QString Fixed(double value, int decimals) {
  return QString::fromStdString(FormatFloat(decimals == 1 ? "0.0" : "0.00", value));
}

}  // namespace

TSimulationGraph::TSimulationGraph(TLearningSimulation& run, QWidget* parent) : QWidget(parent), run_(run) {
  setObjectName("PaintBox1");
  setMinimumSize(400, 160);
}

void TSimulationGraph::paintEvent(QPaintEvent*) {
  QPainter canvas(this);
  canvas.fillRect(rect(), QColor(SimLime));
  // Before the first Start only the plain background is drawn.
  if (!run_.Started()) return;
  const int w = width(), h = height();
  // Pixels for one unit of value, leaving 3 pixels free at the top; the lower limit of 1 avoids a
  // division by zero. With a height of 163 and a scale of 40 a unit is 4 pixels, so the line for
  // 10 lies at y = 123.
  const double unit = (h - 3.0) / std::max<int>(1, run_.Scale);
  for (int m = 10; m <= run_.Scale; m += 10) {
    const int y = h - static_cast<int>(std::lround(unit * m));
    canvas.setPen(QColor(SimYellow));
    canvas.drawLine(0, y, w, y);
    if (m % LabelStep(run_.Scale) == 0) {
      canvas.setPen(Qt::black);
      canvas.drawText(w - 30, y - 5, QString::number(m));
    }
  }
  canvas.setPen(Qt::black);
  // Columns count from 1. The loop ends at the last column filled, the end of the array or the
  // right edge of the widget, whichever comes first.
  for (int x = 1; x <= run_.ColumnCounter && x < SimulationColumns && x < w; ++x) {
    const int bar = static_cast<int>(std::lround(unit * run_.ColumnValues[size_t(x)]));
    // A bar of n covers the n pixels from h - 1 up to h - n. Without the test an empty column
    // would still leave a dot on the bottom line.
    if (bar > 0) canvas.drawLine(x, h - 1, x, h - bar);
  }
  // A second pass, so that the year lines and their numbers lie over all the bars. A mark of 0
  // means that no year is noted at that column.
  for (int x = 1; x <= run_.ColumnCounter && x < SimulationColumns && x < w; ++x) {
    if (run_.YearMarks[size_t(x)] == 0) continue;
    canvas.setPen(QColor(SimYellow));
    canvas.drawLine(x, 0, x, h);
    canvas.setPen(Qt::black);
    canvas.drawText(x + 3, 3 + fontMetrics().ascent(), QString::number(run_.YearMarks[size_t(x)]));
  }
}

TSimDlg::TSimDlg(TDatabase& db, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowCloseButtonHint), db_(db), run_(db) {
  SimDlg = this;
  setObjectName("SimDlg");
  setWindowTitle("Simulation of the learning process");
  auto* heading =
      new QLabel("This dialog simulates the learning process over the next 15 years given the following input "
                 "parameters:", this);
  heading->setObjectName("Label1");
  heading->setWordWrap(true);
  FIBar = new QSlider(Qt::Horizontal, this);
  FIBar->setObjectName("FIBar");
  // The upper limit of 90 also lets the value fit the uint8_t that the run takes.
  FIBar->setRange(3, 90);
  FIBar->setValue(10);
  FIBar->setTickPosition(QSlider::TicksBelow);
  FIBar->setTickInterval(1);
  FILabel = new QLabel("10%", this);
  FILabel->setObjectName("FILabel");
  RepsPerDayEdit = new QLineEdit("200", this);
  RepsPerDayEdit->setObjectName("RepsPerDayEdit");
  auto* strategy = new QGroupBox("Strategy", this);
  OnlyRepeat = new QRadioButton("Only repeat memorized", strategy);
  OnlyRepeat->setObjectName("OnlyRepeat");
  LearnNew = new QRadioButton("Learn new items", strategy);
  LearnNew->setObjectName("LearnNew");
  LearnNew->setChecked(true);
  auto* strategyLayout = new QVBoxLayout(strategy);
  strategyLayout->addWidget(OnlyRepeat);
  strategyLayout->addWidget(LearnNew);
  OriginalFI = new QCheckBox("Use the actual forgetting index", this);
  OriginalFI->setObjectName("OriginalFI");
  Start = new QPushButton("&Start", this);
  Start->setObjectName("Start");
  Stop = new QPushButton("St&op", this);
  Stop->setObjectName("Stop");
  Resume = new QPushButton("&Resume", this);
  Resume->setObjectName("Resume");
  Close = new QPushButton("&Close", this);
  Close->setObjectName("Close");
  const auto readOut = [this](const char* name, const char* text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    return label;
  };
  DateLabel = readOut("DateLabel", "---");
  DayLabel = readOut("DayLabel", "---");
  MemorizedItems = readOut("MemorizedItems", "---");
  AvgRepetitions = readOut("AvgRepetitions", "---");
  AvgNewRepetitions = readOut("AvgNewRepetitions", "---");
  AvgTime = readOut("AvgTime", "---");
  Memory = readOut("Memory", "-");
  ChartType = readOut("ChartType", "New items memorized per day");
  HundredPercent = readOut("HundredPercent", "100%");
  LastDate = readOut("LastDate", "Last date:");
  PaintBox1 = new TSimulationGraph(run_, this);
  UpdateTimer = new QTimer(this);
  UpdateTimer->setObjectName("UpdateTimer");
  UpdateTimer->setInterval(1000);

  auto* inputs = new QFormLayout;
  auto* fiRow = new QHBoxLayout;
  fiRow->addWidget(FIBar, 1);
  fiRow->addWidget(FILabel);
  inputs->addRow("Forgetting index:", fiRow);
  inputs->addRow("Planned repetitions per day:", RepsPerDayEdit);
  auto* readOuts = new QFormLayout;
  readOuts->addRow("Date", DateLabel);
  readOuts->addRow("Day", DayLabel);
  readOuts->addRow("Memorized:", MemorizedItems);
  readOuts->addRow("Avg repetitions/day:", AvgRepetitions);
  readOuts->addRow("Avg new items/day:", AvgNewRepetitions);
  readOuts->addRow("Avg time/day:", AvgTime);
  readOuts->addRow("Memory used:", Memory);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {Start, Stop, Resume, Close}) buttons->addWidget(b);
  buttons->addStretch();
  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(heading);
  left->addLayout(inputs);
  left->addWidget(strategy);
  left->addWidget(OriginalFI);
  top->addLayout(left, 2);
  top->addLayout(readOuts, 1);
  top->addLayout(buttons);
  auto* chart = new QFormLayout;
  chart->addRow("Chart type:", ChartType);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(chart);
  layout->addWidget(HundredPercent);
  layout->addWidget(PaintBox1, 1);
  layout->addWidget(LastDate);
  resize(640, 480);

  // Day 1 of the run is today, so the last of 15 * 365 = 5475 days lies 5474 days ahead. Leap days
  // are not counted.
  LastDate->setText(AnsiToQString("Last date: " + FormatDateTime("c", db_.DayToDate(db_.GetToday() + 5474))));
  UpdateScaleLabel();
  // The handlers are connected after the controls got their starting values, so the run hears of
  // later changes only. The starting values shown must agree with those the run begins with.
  connect(FIBar, &QSlider::valueChanged, this, [this](int value) {
    run_.ForgettingIndex = static_cast<uint8_t>(value);
    FILabel->setText(QString::number(value) + "%");
  });
  connect(OnlyRepeat, &QRadioButton::toggled, this, [this](bool on) {
    // Switching the strategy toggles both radio buttons; only the one turned on sets the run and
    // the captions.
    if (!on) return;
    run_.Strategy = TSimulationStrategy::OnlyRepeat;
    ChartType->setText("Number of items repeated");
    UpdateScaleLabel();
  });
  connect(LearnNew, &QRadioButton::toggled, this, [this](bool on) {
    if (!on) return;
    run_.Strategy = TSimulationStrategy::LearnNew;
    ChartType->setText("Number of new items memorized");
    UpdateScaleLabel();
  });
  connect(OriginalFI, &QCheckBox::toggled, this, [this](bool on) { run_.OriginalFI = on; });
  connect(Start, &QPushButton::clicked, this, &TSimDlg::StartClick);
  // The day under way is finished; no further day is posted.
  connect(Stop, &QPushButton::clicked, UpdateTimer, &QTimer::stop);
  connect(Resume, &QPushButton::clicked, this, &TSimDlg::ResumeClick);
  connect(Close, &QPushButton::clicked, this, &QDialog::reject);
  // The figures are refreshed once a second and not after each simulated day, which may pass much
  // faster.
  connect(UpdateTimer, &QTimer::timeout, this, &TSimDlg::UpdateLabels);
}

TSimDlg::~TSimDlg() {
  if (SimDlg == this) SimDlg = nullptr;
}

// Passes the typed number to the run if it is a whole number in range. Empty or other text fails
// in toInt and is treated like a number out of range: the run is given 100, the user is told, and
// the edit keeps its text and gets the focus.
bool TSimDlg::CheckPlannedRepetitions() {
  bool ok = false;
  const int planned = RepsPerDayEdit->text().trimmed().toInt(&ok);
  if (ok && planned >= MinPlannedRepetitions && planned <= MaxPlannedRepetitions) {
    // The cast is made only after the range check, so a large number cannot wrap into a valid one.
    run_.Planned = static_cast<uint16_t>(planned);
    return true;
  }
  run_.Planned = 100;
  ShowInformation("Wrong value of planned repetitions per day [5.." + std::to_string(MaxPlannedRepetitions) + "]");
  RepsPerDayEdit->setFocus();
  return false;
}

// The number is checked before Reset, so a wrong one leaves the chart of an earlier run on screen.
void TSimDlg::StartClick() {
  if (!CheckPlannedRepetitions()) return;
  run_.Reset(PaintBox1->width());
  // An active timer is also the sign that the run is going. It must be started before Step, which
  // returns at once otherwise.
  UpdateTimer->start();
  UpdateScaleLabel();
  UpdateLabels();
  PaintBox1->update();
  Step();
}

void TSimDlg::ResumeClick() {
  // Before the first Start there is no run to go on with.
  if (!run_.Started()) return;
  // There is no Reset here, so the run goes on from the day where it was stopped.
  UpdateTimer->start();
  UpdateLabels();
  Step();
}

void TSimDlg::PostStep() {
  // Posted, so that input and painting come between two days.
  QMetaObject::invokeMethod(this, &TSimDlg::Step, Qt::QueuedConnection);
}

// Simulates one day and posts the next call, so the run is a chain of queued steps and not a loop.
// It ends when a call posts no successor.
void TSimDlg::Step() {
  // A step may already be queued when Stop is clicked; it finds the timer inactive and does
  // nothing.
  if (!UpdateTimer->isActive()) return;
  if (run_.Finished()) {
    SetArrowCursor();
    return;
  }
  // The run can also give up on a day; stopping the timer then ends the refresh of the figures
  // too.
  if (!run_.Step()) {
    UpdateTimer->stop();
    return;
  }
  if (run_.ScaleGrew) {
    // Taken down here so that the label is rewritten once for each growth of the scale.
    run_.ScaleGrew = false;
    UpdateScaleLabel();
  }
  PaintBox1->update();
  if (UpdateTimer->isActive()) PostStep();
}

// Needed after a change of scale and after a change of strategy, since the text names both.
void TSimDlg::UpdateScaleLabel() {
  const char* unit = run_.Strategy == TSimulationStrategy::OnlyRepeat ? "repetitions" : "new items";
  HundredPercent->setText(QString("100% is equivalent to %1 %2").arg(run_.Scale).arg(unit));
}

void TSimDlg::UpdateLabels() {
  Memory->setText(QString::number(GetAllocatedMemory() / 1024) + " KB");
  DayLabel->setText(QString::number(run_.K));
  // Day K lies K - 1 days after today, because today is day 1.
  DateLabel->setText(AnsiToQString(FormatDateTime("c", db_.DayToDate(db_.GetToday() + run_.K - 1))));
  AvgRepetitions->setText(Fixed(run_.AverageRepetitions, 2));
  AvgNewRepetitions->setText(Fixed(run_.AverageNewItems, 2));
  // Seconds for one repetition, held between 1 and 20 so that a missing or extreme average still
  // gives a usable estimate. At 200 repetitions a day and 6 seconds each, the line below shows
  // 20.0 min.
  const double t = std::clamp(Real48ToDouble(db_.DataRecord.AverageResponseTime), 1.0, 20.0);
  AvgTime->setText(Fixed(run_.AverageRepetitions * t / 60, 1) + " min");
  MemorizedItems->setText(QString::number(run_.Memorized));
  // repaint draws at once, where the update that setText asks for would wait for the event loop.
  for (QLabel* label : {Memory, DayLabel, DateLabel, AvgRepetitions, AvgNewRepetitions, AvgTime, MemorizedItems})
    label->repaint();
}

// Does nothing without an open collection. Otherwise it returns when the dialog closes, and SimDlg
// is null again after that.
void ShowSimulation(TDatabase& db, QWidget* owner) {
  if (!db.CollectionOpen) return;
  TSimDlg dialog(db, owner);
  dialog.setModal(true);
  dialog.exec();
}

}  // namespace kv
