#include "contents/engine_registry_search.h"
#include "foundation/ui/find_dialog.h"
#include "contents/branch_html_export.h"
#include "gui/qt_fonts.h"
#include "shell/ui/about_box.h"
#include "shell/ui/branch_html_exporter.h"
#include "element_window/element_html_page.h"
#include "shell/ui/main_window.h"
#include "shell/ui/mail_answer_service.h"
#include "shell/help_topics.h"
#include "analysis/planner.h"
#include "analysis/timeline_services.h"

#include <QAction>
#include <QApplication>
#include <QAudioOutput>
#include <QCheckBox>
#include <QCloseEvent>
#include <QSignalBlocker>
#include <QElapsedTimer>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "registries/ui/registry_form.h"
#include "element_window/ui/template_el_wind_form.h"
#include "element_window/ui/el_wind_form.h"
#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/registry_indexes.h"
#include "collection/scheduling_services.h"
#include "collection/ui/rep_history_form.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/path_list_form.h"
#include "contents/ui/find_elements_dialog.h"
#include "contents/ui/params_form.h"
#include "foundation/conversions.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/system_info.h"
#include "foundation/ui/desktop_services.h"
#include "foundation/ui/program_windows.h"
#include "foundation/ui/qt_message_bus.h"
#include "foundation/ui/window_placement_ui.h"
#include "foundation/window_placement.h"
#include "platform/codepage.h"
#include "foundation/clock.h"
#include "platform/file_changes.h"
#include "platform/ini_file.h"
#include "element_window/ui/component_viewers.h"
#include "shell/ui/status_windows.h"
#include "shell/ui/time_bar.h"
#include "shell/ui/toolbar_dock.h"

namespace kv {

namespace {

TProgramSettings Defaults(const QFont& font) {
  TFont mainFont = FromQFont(font);
  mainFont.SetSize(9);
  return DefaultProgramSettings(ScreenWidth, ScreenHeight, mainFont);
}

// The help pages of the program settings, for dialogs that cannot reach
// them.
class TProgramHelpPages final : public IHelpPages {
 public:
  explicit TProgramHelpPages(TMainShell& shell) : shell_(shell) {}
  void ShowTopic(const std::string& topic) override { ShowHelpTopic(shell_.Program(), topic); }

 private:
  TMainShell& shell_;
};

// The whole second of the clock a time falls in.
int64_t WholeSecondOf(TDateTime t) { return static_cast<int64_t>(std::floor(t * 86400.0)); }

}  // namespace

TKV8Main::TKV8Main(const std::string& settingsFolder, QWidget* parent)
    : QMainWindow(parent), previousHost_(ElementWindowHostSeam.Install(this)) {
  setObjectName("KV8Main");
  KV8Main = this;
  repairDialog_ = std::make_unique<TQtRepairOptionsDialog>();
  // Windows that ask for a registry member open the registry windows as
  // the Search menu does, owned by this window.
  registryWindows_ = std::make_unique<TQtRegistryWindows>(this);
  previousTemplatePreview_ = MakeTemplatePreview;
  MakeTemplatePreview = MakeTemplateElementPreview;
  previousRepairDialog_ = RepairOptionsDialogSeam.Install(repairDialog_.get());
  registrySearch_ = std::make_unique<TEngineRegistrySearch>();
  previousRegistrySearch_ = RegistrySearchSeam.Install(registrySearch_.get());
  planning_ = std::make_unique<TTimelineServices>();
  previousPlanning_ = PlanningServicesSeam.Install(planning_.get());
  OnHalt = [] {
    std::fflush(nullptr);
    std::_Exit(0);
  };
  shell_ = std::make_unique<TMainShell>(*this, settingsFolder, Defaults(font()));
  help_ = std::make_unique<TProgramHelpPages>(*shell_);
  previousHelp_ = HelpPagesSeam.Install(help_.get());
  exports_ = std::make_unique<TElementExports>(shell_->Db(), shell_->Collections());
  mailAnswer_ = std::make_unique<TMailAnswerService>([this]() -> TDatabase& { return shell_->Db(); }, this);
  previousMailAnswer_ = MailAnswerSeam.Install(mailAnswer_.get());
  BranchHTMLExportSeam.Install(BranchHTMLExporter());
  ElementHtmlPageSeam.Install(ElementHtmlPageWriter());
  QFont interfaceFont = ToQFont(shell_->Program().Settings.MainFont);
  setFont(interfaceFont);
  AvgCharWidth = fontMetrics().averageCharWidth();
  LineHeight = fontMetrics().height() + fontMetrics().leading();
  setWindowTitle(caption_);
  layoutFileName_ = settingsFolder + "/layout.ini";
  statBar_ = new TStatBar(this);
  statBar_->HintBar->OnDoubleClick = [this] { SetHints(!hintsOn_); };
  back_ = std::make_unique<TBack>();
  BuildBrowsing();
  BuildStatistics();
  BuildCommands();
  BuildToolbars();
  // The hints as the program settings have them.
  hintsOn_ = shell_->Program().Settings.Hints;
  {
    const QSignalBlocker quiet(hintsBox_);
    hintsBox_->setChecked(hintsOn_);
  }
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // The current registry window, for its context menu.
    if (now && qobject_cast<TRegistryForm*>(now->window())) lastRegistry_ = now->window();
  });

  repetitionTimer_ = new QTimer(this);
  repetitionTimer_->setObjectName("RepetitionTimer");
  repetitionTimer_->setInterval(250);
  connect(repetitionTimer_, &QTimer::timeout, this, [this] {
    timeBar_->ShowStopwatch(true, QString::fromStdString(shell_->Stopwatch().DisplayText()));
    // The date timer's second comes with the first tick within it.
    if (dateTicking_ && WholeSecondOf(Now()) != dateTickSecond_) DateTimerTick();
  });
  datePickerTimer_ = new QTimer(this);
  datePickerTimer_->setObjectName("DatePickerTimer");
  datePickerTimer_->setInterval(1000);
  connect(datePickerTimer_, &QTimer::timeout, this, &TKV8Main::DateTimerTick);
  // Between commands the open collection's changes reach the disk, at a
  // moment no key waits for, and only while something waits for that
  // (shell/upkeep_schedule.h says when).
  upkeepTimer_ = new QTimer(this);
  upkeepTimer_->setObjectName("UpkeepTimer");
  upkeepTimer_->setSingleShot(true);
  connect(upkeepTimer_, &QTimer::timeout, this, [this] {
    const std::optional<int64_t> due = upkeep_.Due();
    if (due && *due <= MonotonicMs()) {
      RunUpkeep();
    } else {
      ScheduleUpkeep();
    }
  });
  WatchForChanges();
  SyncLeftToUpkeep = true;
  planTimer_ = new QTimer(this);
  planTimer_->setObjectName("PlanTimer");
  planTimer_->setSingleShot(true);
  connect(planTimer_, &QTimer::timeout, this, [this] { Run([this] { shell_->Alarm().RaiseAlarm(); }); });

  // A strip at the top of the screen, its frame included: the other
  // windows stand below it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    PlaceAtDefault(this, area.left(), area.top(), area.width(), DockHeight());
  }
  ApplyAccess();
  UpdateFileMenu();
}

TKV8Main::~TKV8Main() {
  CallOnNextFileChange(nullptr);
  qApp->removeEventFilter(this);
  WithdrawMemberRequests(this);
  EndStatistics();
  StopDateTimer();
  planTimer_->stop();
  SyncLeftToUpkeep = false;  // no upkeep runs any more
  // Element windows made without a main window show every pop-up entry.
  TElWindForm::FollowMainMenus({});
  ElementWindowHostSeam.Install(previousHost_);
  MakeTemplatePreview = previousTemplatePreview_;
  HelpPagesSeam.Install(previousHelp_);
  MailAnswerSeam.Install(previousMailAnswer_);
  BranchHTMLExportSeam.Install(nullptr);
  ElementHtmlPageSeam.Install(nullptr);
  RepairOptionsDialogSeam.Install(previousRepairDialog_);
  RegistrySearchSeam.Install(previousRegistrySearch_);
  PlanningServicesSeam.Install(previousPlanning_);
  registryWindows_.reset();
  // The browsers go while the collection is open. The engine ends the
  // session in its destructor and may call back into this window on the way:
  // shell_ stays set until it is gone, and the tree windows stay until then.
  browsers_.reset();
  std::default_delete<TMainShell>()(shell_.get());
  (void)shell_.release();
  contents_.reset();
  back_.reset();
  layouts_.reset();
  layoutIni_.reset();
}

void TKV8Main::StartUp(const std::vector<std::string>& args) { Run([&] { shell_->StartUp(args); }); }

void TKV8Main::CommitSessionData() {
  Run([this] { shell_->SessionEnding(); });
  // Still running after a while: the session went on.
  QTimer::singleShot(SessionResumeDelayMs, this, [this] { Run([this] { shell_->SessionGoesOn(); }); });
}

void TKV8Main::RunUpkeep() {
  std::optional<double> again;
  Run([&] { again = CollectionUpkeep(shell_->Db()); });
  // Changes made from here on wake the upkeep again.
  WatchForChanges();
  upkeep_.Ran(MonotonicMs(), again ? std::optional<int64_t>(std::llround(*again * 1000)) : std::nullopt);
  ScheduleUpkeep();
}

void TKV8Main::ScheduleUpkeep() {
  const std::optional<int64_t> due = upkeep_.Due();
  if (!due) {
    upkeepTimer_->stop();
    return;
  }
  upkeepTimer_->start(static_cast<int>(std::clamp<int64_t>(*due - MonotonicMs(), 0, TUpkeepSchedule::AtMostMs)));
}

void TKV8Main::WatchForChanges() {
  // The change may come on another thread: the schedule is kept on this one.
  CallOnNextFileChange([this] {
    const int64_t at = MonotonicMs();
    QMetaObject::invokeMethod(
        this,
        [this, at] {
          upkeep_.Changed(at);
          ScheduleUpkeep();
        },
        Qt::QueuedConnection);
  });
}

void TKV8Main::WritePendingVisits() {
  if (!shell_) return;
  TDatabase& db = shell_->Db();
  if (db.CollectionOpen && db.History) Run([&db] { db.History->WritePending(); });
}

void TKV8Main::Run(const std::function<void()>& command) {
  try {
    command();
  } catch (const THaltRequest&) {
    // The program's halt does not return; a test's ends the command here.
  }
}

QAction* TKV8Main::Action(const char* name) const { return findChild<QAction*>(name); }
QMenu* TKV8Main::Menu(const char* name) const { return findChild<QMenu*>(name); }

// ---- messages and closing ----------------------------------------------------------------

bool TKV8Main::event(QEvent* event) {
  if (event->type() == RefreshSoonEvent) {
    if (refreshPending_) RefreshCommands();
    return true;
  }
  if (event->type() != TUserMessageEvent::EventType) return QMainWindow::event(event);
  const auto* message = static_cast<TUserMessageEvent*>(event);
  switch (message->Message) {
    case UM_CollectionOpened: Run([this] { shell_->CollectionOpened(); }); break;
    case UM_CheckDateChange: Run([this] { shell_->DateChangeWarning(); }); break;
    case UM_ElementChanged: Run([this, message] { ElementChanged(static_cast<int32_t>(message->LParam)); }); break;
    case UM_ShowQuestionOfTheDay: Run([this] { ShowQuestionOfTheDay(); }); break;
    case UM_ShowRegistryMember:
      Run([this, message] { ShowRegistryMember(message->WParam, message->LParam); });
      break;
    default: break;  // the messages of the browsing and help commands
  }
  return true;
}

void TKV8Main::closeEvent(QCloseEvent* event) {
  // A modal box is up: the code that raised it goes on with what it shows
  // (a member of a registry, an element) once the box is gone, and closing
  // the collection now would free that under it. The close waits for the
  // box (for every box, when one follows another).
  if (QWidget* box = QApplication::activeModalWidget(); box && box != this) {
    event->ignore();
    if (!closeWaits_) {
      closeWaits_ = true;
      QTimer::singleShot(kCloseRetry, this, [this] {
        closeWaits_ = false;
        close();
      });
    }
    return;
  }
  bool close = true;
  Run([&] { close = shell_->CloseQuery(); });
  if (close) {
    StopDateTimer();
    event->accept();
    if (OnClosed) OnClosed();
  } else {
    event->ignore();
  }
}

// ---- IMainWindowView -------------------------------------------------------------------------

// Esc in the element window closes the registry windows first.
bool TKV8Main::RegistryWindowsOpen() { return AnyRegistryWindowOpen(); }
void TKV8Main::CloseRegistryWindows() { kv::CloseRegistryWindows(); }

void TKV8Main::UpdateAboutBox() { RepaintShownAboutBox(); }


void TKV8Main::CloseChildWindows() {
  kv::CloseRegistryWindows();
  CloseBrowsers();
  CloseAnalysis();
  // The next collection finds the dialog in its short form, the lists empty.
  if (findDialog_) {
    findDialog_->hide();
    findDialog_->ShowDetails(false);
  }
}

void TKV8Main::ShowCollection() {
  ContentsSeam->UpdateCaption();
  TDatabase& db = shell_->Db();
  if (db.CollectionOpen) {
    back_->SetColor(ToQColor(db.Settings.BackgroundColor));
  } else {
    // Between collections the boxes show nothing of the one closed.
    FillCategories();
    FillTasklists();
  }
  RefreshCommands();
}

void TKV8Main::ShowStatusBar(bool show) { statusBar()->setVisible(show); }

bool TKV8Main::ApplyAccessMode() {
  shell_->Collections().ApplyAccessMode();
  return true;
}

void TKV8Main::ApplyAccess() {
  RefreshCommands();
  // The dock belongs to the levels Middle and Professional: it comes back
  // with them when the level had hidden it.
  if (UserLevel <= ulBasic && dockShown_) {
    ShowDock(false);
    dockHiddenByLevel_ = true;
  } else if (UserLevel > ulBasic && dockHiddenByLevel_) {
    dockHiddenByLevel_ = false;
    ShowDock(true);
  }
  SetStatusBar(statusBarShown_);
}

void TKV8Main::UpdateFileMenu() {
  try {
    const TPickList list = ReadPickList(shell_->Program().Ini());
    recentShown_ = 0;
    for (int n = 1; n <= PickListSize; ++n) {
      const TPickListItem item = PickListItem(n, list[n - 1], UserLevel == ulBeginner);
      QAction* action = CommandAction(static_cast<TMainCommand>(static_cast<int>(TMainCommand::Recent1) + n - 1));
      action->setText(QString::fromStdString(item.Caption));
      action->setStatusTip(QString::fromStdString(item.Hint));
      action->setToolTip(QString::fromStdString(item.Hint));
      if (item.Visible) recentShown_ |= static_cast<uint16_t>(1u << (n - 1));
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating file menu pick-list", e);
  }
  RefreshCommands();
}

void TKV8Main::HideForLowLevels() {
  // The menu stays on this window: it carries every command the user has.
  HideFloatingToolbars();
  ShowBackground(false);
  if (dockShown_) dockHiddenByLevel_ = true;
  ShowDock(false);
  if (!contents_) return;
  for (QWidget* w : {static_cast<QWidget*>(&contents_->Params()), static_cast<QWidget*>(&contents_->PathList()),
                     static_cast<QWidget*>(stats_.get())})
    if (w && w->isVisible()) w->showMinimized();
}

void TKV8Main::SetHint(const std::string& text) {
  // The wait texts of long operations. The bar is painted at once, without
  // running the event loop: a timer served in the middle of an operation
  // could run a command that frees what the operation is working on.
  statBar_->HintBar->ShowHint(AnsiToQString(text));
  if (!text.empty()) statBar_->HintBar->repaint();
}

void TKV8Main::SetCaption(const std::string& title) {
  caption_ = AnsiToQString(title);
  setWindowTitle(caption_);
}

void TKV8Main::SetPluginInUse(bool inUse) {
  setStyleSheet(inUse ? "QMainWindow { background: lime; }" : QString());
}

void TKV8Main::ShowStopwatch(bool running, const std::string& text) {
  timeBar_->ShowStopwatch(running, QString::fromStdString(text));
  running ? repetitionTimer_->start() : repetitionTimer_->stop();
  // While the stopwatch's timer runs, its ticks bring the date timer's
  // seconds: the program wakes four times a second, not five.
  if (dateTicking_) running ? datePickerTimer_->stop() : datePickerTimer_->start();
}

void TKV8Main::ShowClipBox(bool holding, const std::string& hint) {
  clipBoxHolding_ = holding;
  QAction* clipBox = CommandAction(TMainCommand::ClipBox);
  clipBox->setToolTip(AnsiToQString(hint));
  clipBox->setStatusTip(AnsiToQString(hint));
  RefreshCommands();
}

void TKV8Main::SetAlarmTimer(long long milliseconds) {
  planTimer_->stop();
  if (milliseconds > 0) planTimer_->start(static_cast<int>(std::min<long long>(milliseconds, INT32_MAX)));
}

void TKV8Main::PlayAlarm(const std::string& file) {
  if (!planAlarm_) {
    planAlarm_ = new QMediaPlayer(this);
    planAlarm_->setAudioOutput(new QAudioOutput(planAlarm_));
    // The sound repeats until the alarm is answered.
    planAlarm_->setLoops(QMediaPlayer::Infinite);
  }
  planAlarm_->setSource(QUrl::fromLocalFile(QString::fromStdString(file)));
  planAlarm_->play();
}

void TKV8Main::StopAlarm() {
  if (!planAlarm_) return;
  planAlarm_->stop();
  planAlarm_->setSource(QUrl());
}

void TKV8Main::Beep() { QApplication::beep(); }

void TKV8Main::Pause(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void TKV8Main::OpenAddress(const std::string& address) { ShellOpen(address); }

void TKV8Main::StartDateTimer() {
  dateTicking_ = true;
  if (!repetitionTimer_->isActive()) datePickerTimer_->start();
}

void TKV8Main::StopDateTimer() {
  dateTicking_ = false;
  datePickerTimer_->stop();
}

void TKV8Main::ProcessPendingEvents() { QApplication::processEvents(); }

void TKV8Main::Halt() {
  // Nothing is closed or written: the files stay as the last completed
  // operation left them.
  StopDateTimer();
  bool locked = false;
  ElementWindowSeam->LockDeactivation(true, locked);
  if (OnHalt) OnHalt();
}

// ---- the element window's host ----------------------------------------------------------------

bool TKV8Main::ComponentTagsShown() { return numberTags_; }
void TKV8Main::HideComponentTags() { SetComponentTagsButton(false); }
// The element window switches its tags itself too (its own menu item): the
// button must show that, or its next click would switch them the same way.
void TKV8Main::SetComponentTagsButton(bool down) {
  numberTags_ = down;
  CommandAction(TMainCommand::NumberTags)->setChecked(down);
}
void TKV8Main::ShowRepetitionHistory(int32_t element) {
  if (element < 1) return;
  // Over the window that asked (the element window, its date panel, the
  // element parameters), else over this one.
  QWidget* owner = QApplication::activeWindow();
  TRepHistoryForm::ShowRepetitionHistory(owner ? owner : this, shell_->Db(), element);
}
bool TKV8Main::RepetitionHistoryOpen() { return TRepHistoryForm::Instance() != nullptr; }
void TKV8Main::CloseRepetitionHistory() {
  if (TRepHistoryForm* form = TRepHistoryForm::Instance()) form->close();
}
void TKV8Main::SetSourceViewButton(bool down) {
  sourceView_ = down;
  CommandAction(TMainCommand::ViewSource)->setChecked(down);
}

// ---- timers ---------------------------------------------------------------------------------------

void TKV8Main::DateTimerTick() {
  dateTickSecond_ = WholeSecondOf(Now());
  memoryLabel_->setText("  Memory Used: " + QString::fromStdString(FormatByteSize(GetAllocatedMemory())));
  bool moved = false;
  Run([&] { moved = shell_->KeepLearningDate(); });
  timeBar_->ShowDate();
  // The figures change with the collection, which refreshes them; each
  // second brings only the time rows and the status bar's counters (which
  // are drawn again only when they changed), unless the date was moved.
  if (moved)
    SchedulingServicesSeam->UpdateStatistics();
  else
    RefreshTimeStatistics();
}

}  // namespace kv
