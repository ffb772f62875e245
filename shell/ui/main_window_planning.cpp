// The main window's sleep chart (the repetition timeline of the open
// collection, and the repetitions that feed it) and its daily planner.
#include "analysis/planner.h"
#include "analysis/timeline.h"
#include "analysis/ui/activity_parameters_dialog.h"
#include "analysis/ui/planner_window.h"
#include "analysis/ui/timeline_chart_window.h"
#include "shell/plan_alarm.h"
#include "collection/database.h"
#include "foundation/clock.h"
#include "platform/paths.h"
#include "shell/ui/main_window.h"

namespace kv {

namespace {

// The planner's side of the main window: the plan alarm and the activity
// parameters dialog.
class TMainPlannerHost final : public IPlannerHost {
 public:
  TMainPlannerHost(TPlanAlarm& alarm, QWidget* owner) : alarm_(alarm), owner_(owner) {}
  void SetAlarm(double minutes) override { alarm_.SetAlarm(minutes); }
  void ClearAlarm() override { alarm_.ClearAlarm(); }
  TDateTime AlarmTime() override { return alarm_.AlarmTime; }
  std::string AlarmSound() override { return alarm_.SoundFile; }
  void SetAlarmSound(const std::string& file) override { alarm_.SoundFile = file; }
  void EditActivity(uint16_t& length, std::string& text) override {
    TPlanParamDlg dialog(PlanDlg() ? static_cast<QWidget*>(PlanDlg()) : owner_);
    dialog.Values.Length = length;
    dialog.Values.ActivityText = text;
    dialog.setModal(true);
    dialog.exec();
    length = dialog.Values.Length;
    text = dialog.Values.ActivityText;
  }

 private:
  TPlanAlarm& alarm_;
  QWidget* owner_;
};

}  // namespace

void TKV8Main::RecordActivityTime() { Timeline.RecordActivityTime(Now()); }

void TKV8Main::ShowTimeline() {
  TDatabase& db = shell_->Db();
  if (!db.CollectionOpen) return;
  const std::string own = db.CollectionFile("stats\\time.tim");
  Timeline.FileName = own;
  Timeline.CloseActivityBlock();
  ShowSleepSchedule(this);
  // Another log opened in the chart: the collection's timeline comes back.
  if (!SameButCase(Timeline.FileName, own)) Timeline.Load(own), Timeline.FileName = own;
}

void TKV8Main::ShowPlanner() {
  if (!plannerHost_) plannerHost_ = std::make_unique<TMainPlannerHost>(shell_->Alarm(), this);
  OpenPlanner(*plannerHost_, this);
}

}  // namespace kv
