// The statistics window, the workload calendar, the learning simulation and
// the statistics report, as the main window offers them.
#include <QApplication>
#include <QLabel>
#include <QStatusBar>

#include "analysis/ui/analysis_window.h"
#include "analysis/ui/repetitions_graph_window.h"
#include "collection/database.h"
#include "collection/scheduling_services.h"
#include "contents/ui/browser_windows.h"
#include "foundation/clock.h"
#include "foundation/errors.h"
#include "scheduling/statistics_rows.h"
#include "scheduling/ui/simulation_dialog.h"
#include "scheduling/ui/statistics_window.h"
#include "scheduling/ui/workload_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/status_windows.h"

namespace kv {

namespace {

// The plan alarm and the windows the statistics window opens.
class TStatisticsHost final : public IStatisticsHost {
 public:
  // main_ is set before the body runs, which Counter needs because it reads the main window's
  // font. The labels stay the status window's and are only borrowed here.
  explicit TStatisticsHost(TKV8Main& main) : main_(main) {
    memorized_ = Counter(main.StatusBarWindow()->MemorizedLabel);
    outstanding_ = Counter(main.StatusBarWindow()->OutstandingLabel);
  }
  void ShowStatusCounters(const std::string& memorized, const std::string& outstanding) override {
    memorized_->setText(QString::fromStdString(memorized));
    outstanding_->setText(QString::fromStdString(outstanding));
    main_.RefreshOutstandingBar();
    // A long text takes a smaller font, down to 5 points, rather than being
    // cut; measured again only when the text, the width or the font changed
    // (the counters are shown several times a repetition).
    QFont font = main_.StatusBarWindow()->font();
    // The key holds the status window's font before any shrinking. Starting from that font each
    // time lets a counter grow back when its text gets shorter.
    const TFitted fit{outstanding_->text(), outstanding_->width(), font};
    if (fit == fitted_) return;
    // Goes down a point at a time until the text is narrower than the label less 3 pixels. In a
    // label of 112 pixels a text of 109 still shrinks and one of 108 fits.
    while (font.pointSize() > 5 && QFontMetrics(font).horizontalAdvance(fit.Text) >= fit.Width - 3)
      font.setPointSize(font.pointSize() - 1);
    outstanding_->setFont(font);
    // fit kept its own copy of the unshrunk font. Storing the shrunk one would make the next
    // comparison fail and measure again.
    fitted_ = fit;
  }
  TDateTime AlarmTime() override { return main_.Shell().Alarm().AlarmTime; }
  void SetAlarm(double minutes) override {
    // Zero or negative minutes mean no alarm, so they clear it instead of setting one.
    if (minutes <= 0) main_.Shell().Alarm().ClearAlarm();
    else main_.Shell().Alarm().SetAlarm(minutes);
  }
  void ShowWorkload() override { main_.ShowWorkload(); }
  void ShowAnalysis() override { main_.ShowAnalysis(); }
  void ApplyWarriorLayout() override { main_.WarriorLayoutCommand(); }
  void BringElementWindowToFront() override {
    // With no collection open the request is dropped and the element window stays as it is.
    if (main_.Shell().Db().CollectionOpen) ElementWindowSeam->ShowElementWindow();
  }

 private:
  // What the outstanding counter's font was last fitted to.
  struct TFitted {
    QString Text;
    // No label has a negative width, so the first comparison fails and the first text is measured.
    int Width = -1;
    QFont Font;
    friend bool operator==(const TFitted&, const TFitted&) = default;
  };
  TFitted fitted_;

  QLabel* Counter(QLabel* label) {
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The width is fixed at 16 average characters, for example 112 pixels at 7 each, so changing
    // numbers do not move the status bar. Longer texts are left to the font fitting.
    label->setFixedWidth(main_.fontMetrics().averageCharWidth() * 16);
    return label;
  }

  TKV8Main& main_;
  QLabel *memorized_, *outstanding_;
};

// The browsers the workload calendar opens on a day.
class TWorkloadHost final : public IWorkloadHost {
 public:
  explicit TWorkloadHost(TBrowserWindows& browsers) : browsers_(browsers) {}
  void BrowseDayRange(int32_t first, int32_t last, int kind) override {
    browsers_.BrowseDayRange(first, last, static_cast<uint8_t>(kind));
  }
  void BrowseSubsetFile(const std::string& file) override { browsers_.BrowseSubsetIfAny(file); }

 private:
  TBrowserWindows& browsers_;
};

}  // namespace

// Installs the hosts through which other code reaches the main window's statistics. Each Install
// returns the previous occupant, kept for EndStatistics to put back. browsers_ must exist by now,
// since the workload host takes a reference to it, and the form comes last, when the seams are
// filled.
void TKV8Main::BuildStatistics() {
  statisticsHost_ = std::make_unique<TStatisticsHost>(*this);
  previousStatisticsHost_ = StatisticsHostSeam.Install(statisticsHost_.get());
  repetitionsGraph_ = std::make_unique<TRepetitionsGraphWindow>(shell_->Db());
  previousRepetitionsGraph_ = RepetitionsGraphSeam.Install(repetitionsGraph_.get());
  workloadHost_ = std::make_unique<TWorkloadHost>(*browsers_);
  previousWorkloadHost_ = WorkloadHostSeam.Install(workloadHost_.get());
  stats_ = std::make_unique<TStatsForm>(shell_->Db(), this);
}

// Takes the windows down while the seams still point at living hosts, so anything they call on the
// way out finds one. Only then do the previous occupants return.
void TKV8Main::EndStatistics() {
  if (TWorkloadForm* workload = TWorkloadForm::Instance()) delete workload;
  delete TAnalysisDlg::Instance();
  // From here on RefreshTimeStatistics finds no form and does nothing.
  stats_.reset();
  WorkloadHostSeam.Install(previousWorkloadHost_);
  StatisticsHostSeam.Install(previousStatisticsHost_);
  RepetitionsGraphSeam.Install(previousRepetitionsGraph_);
}

// Needs BuildStatistics to have run, as the form is used without a check.
void TKV8Main::ShowStatistics() { stats_->BringUp(); }

void TKV8Main::UpdateStatistics() { SchedulingServicesSeam->UpdateStatistics(); }

void TKV8Main::RefreshTimeStatistics() {
  // A refresh can come before the form is built, after it is gone or between collections, and is
  // then ignored.
  if (!stats_ || !shell_->Db().CollectionOpen) return;
  stats_->UpdateStatusBar();
  stats_->UpdateTimeStatistics(false);
}

void TKV8Main::ShowWorkload() {
  TDatabase& db = shell_->Db();
  if (!db.CollectionOpen) return;
  try {
    TWorkloadForm::ShowWorkload(db, shell_->Workload, this);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open Workload", e);
  }
}

void TKV8Main::ShowAnalysis() {
  TDatabase& db = shell_->Db();
  if (!db.CollectionOpen) return;
  try {
    TAnalysisDlg::ShowAnalysis(db, this);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot open Analysis", e);
  }
}

void TKV8Main::CloseAnalysis() {
  if (TAnalysisDlg* analysis = TAnalysisDlg::Instance()) {
    // close() sends the window a close event, which deletion alone would not.
    analysis->close();
    delete analysis;
  }
}

void TKV8Main::RefreshAnalysisAndWorkload() { UpdateAnalysisWindow(); }

// The kv:: prefix picks the free function. Without it the name would find this member, which takes
// no arguments.
void TKV8Main::ShowSimulation() { kv::ShowSimulation(shell_->Db(), this); }

void TKV8Main::SaveStatisticsReport() {
  TDatabase& db = shell_->Db();
  if (!db.CollectionOpen) return;
  // The figures are brought up to date first, because the report is made from the rows the form
  // shows.
  stats_->UpdateStatistics();
  SaveStatisticsToFile(db, CollectionStatisticsText(db, stats_->ShownRows()));
}

}  // namespace kv
