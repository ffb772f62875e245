/*
 * Runs a program session from settings to exit: it owns the database, program settings, collection
 * handling, learning clock, alarm, stopwatch and component clipbox, and shows their state through
 * the view. While it lives, the global Database, the clock seam and the shell seam point at it, so
 * other modules reach it without holding a reference. StartUp turns the command line into an
 * opened collection, and CollectionOpened then fills the window, picks an element and runs due
 * repairs. Values that live in the database, alarm and clock are gathered into the program
 * settings by SaveProgramSettings, which has to run before the collection closes.
 */
#include "shell/main_shell.h"

#include "collection/repair_database.h"
#include "collection/repair_options.h"

#include "element_window/element_titles.h"

#include <filesystem>
#include <utility>

#include "contents/browser_columns.h"
#include "collection/database.h"
#include "collection/scheduling_services.h"
#include "collection/contents_services.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "contents/browser_columns.h"
#include "foundation/day_numbers.h"
#include "foundation/desktop_integration.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/message_bus.h"
#include "platform/ini_file.h"
#include "shell/collection_password.h"
#include "shell/command_line.h"
#include "shell/date_change.h"
#include "shell/main_window_view.h"
#include "foundation/file_selection.h"
#include "shell/termination_report.h"
#include "shell/upgrade_repair.h"

namespace kv {

namespace fs = std::filesystem;

// Install returns what the seam held before, and the old Database pointer is read before the body
// replaces it. The destructor puts all three back, so a shell can be set up inside a process that
// already has one.
TMainShell::TMainShell(IMainWindowView& view, const std::string& settingsFolder, const TProgramSettings& defaults)
    : view_(view),
      program_(settingsFolder, defaults),
      db_(std::make_unique<TDatabase>()),
      previousDatabase_(Database),
      collections_(*db_, program_, view),
      files_(*db_, program_, collections_),
      translation_(program_.Settings.MainFont),
      clock_(*ClockSeam),
      previousClock_(ClockSeam.Install(&clock_)),
      alarm_(view, &program_.Ini(), clock_.System()),
      previousShell_(ShellSeam.Install(this)) {
  Database = db_.get();
  ApplyProgramSettings(program_.Settings);
  // The setting is read back from translation_ afterwards, so it names the language really in
  // force and not just the one asked for.
  if (HasInterfaceLanguage(program_.Settings.InterfaceLanguage)) {
    translation_.SetLanguage(program_.Settings.InterfaceLanguage, true, false);
    program_.Settings.InterfaceLanguage = translation_.Language;
  }
  clock_.SetOffsetDays(program_.Settings.LearningDateOffset);
  db_->ReportPath = program_.Settings.ReportPath;
  alarm_.AlarmTime = program_.Settings.AlarmTime;
  alarm_.SoundFile = program_.Settings.AlarmFile;
  alarm_.FallbackSounds = DefaultAlarmSounds();
  ReadWindowSettings();
  // StopStopwatch books its time through RepetitionTime, which picks the collection's own counter
  // only while the collection is open. A stop made after the closing would go to the idle counter
  // instead.
  collections_.BeforeClosing = [this] {
    StopStopwatch();
    ClearComponentClipBox();
  };
}

TMainShell::~TMainShell() {
  // HaltProgram sets terminating_, and then nothing is saved or closed here. Exceptions are shown
  // and swallowed because one leaving a destructor would end the program.
  if (!terminating_) {
    try {
      SessionEnding();
    } catch (const std::exception& e) {
      ShowExceptionError("Error destroying the main window", e);
    }
  }
  // The global pointer is put back before the database is destroyed, so it does not dangle. The
  // database goes while this clock and this shell are still installed.
  Database = previousDatabase_;
  db_.reset();
  ClockSeam.Install(previousClock_);
  ShellSeam.Install(previousShell_);
}

// ---- start and end -------------------------------------------------------------------------

void TMainShell::StartUp(const std::vector<std::string>& args) {
  try {
    // A collection to open that does not exist is created without a question
    // until the first opening succeeds.
    db_->StartUpOpen = true;
    if (RegisterDesktopEntry) RegisterCollectionFileType();
    collections_.ListCollectionLeftOpen();
    ReportPreviousTermination(kv::GetLastCollectionName(program_.Ini()));
    alarm_.RestoreAlarm();
    const TStartCommand command = ParseCommandLine(args);
    switch (command.Action) {
      case TStartAction::OpenAddress:
        // An address on the command line is all this run is for: it is handed to the view and the
        // program halts, with no collection opened, no tips and no date timer.
        view_.OpenAddress(command.Argument);
        HaltProgram();
        return;
      case TStartAction::OpenCollection: {
        std::string path = command.Argument;
        collections_.OpenCollection(path, true);
        break;
      }
      case TStartAction::OpenLastCollection:
        collections_.OpenLastCollection();
        break;
    }
    // Posted, not called, so the question comes up from the message loop after StartUp has
    // finished.
    if (program_.Settings.ShowTips) PostUserMessage(TWindowId::MainWindow, UM_ShowQuestionOfTheDay);
    view_.StartDateTimer();
  } catch (const std::exception& e) {
    ShowExceptionError("Error entering Kelvandor", e);
  }
}

// False keeps the program open, and only the alarm question can give it: any answer but Yes, No
// included, counts as a refusal. An error while closing is shown and the program still closes.
bool TMainShell::CloseQuery() {
  try {
    if (alarm_.Set()) {
      if (AskYesNoCancel("Stop the alarm timer?\r\nAlarm set at: " + FormatDateTime("hh:nn:ss", alarm_.AlarmTime) +
                         "\r\n" + "Time remaining: " + FormatDaysAsHours(alarm_.Remaining())) != mrYes)
        return false;
    }
    // The repetition in progress is committed while the collection that receives it is still open.
    ElementWindowSeam->CommitRepetition(false);
    view_.SetAlarmTimer(0);
    collections_.CloseCollection();
  } catch (const std::exception& e) {
    ShowExceptionError("Error closing Kelvandor", e);
  }
  return true;
}

// Saves and closes without asking the user anything. The path is remembered so that SessionGoesOn
// can open the same collection again if the session does not end after all.
void TMainShell::SessionEnding() {
  if (db_->CollectionOpen) closedForSessionEnd_ = db_->CollectionPath;
  // What the collection keeps of the program's settings is read before it
  // closes.
  SaveProgramSettings();
  collections_.CloseCollection();
}

void TMainShell::SessionGoesOn() {
  // The exchange empties the remembered path, so a second call does nothing. A collection opened
  // in the meantime is left alone.
  std::string path = std::exchange(closedForSessionEnd_, {});
  if (path.empty() || db_->CollectionOpen) return;
  // The user gave its password in this run already.
  TSkipPasswordOnce skip(path);
  collections_.OpenCollection(path, true);
}

void TMainShell::SaveProgramSettings() {
  program_.Settings.ReportPath = db_->ReportPath;
  // The database's FAQ file counts only while a collection is open; otherwise the program's
  // setting keeps its last value.
  if (db_->CollectionOpen) program_.Settings.FAQFile = db_->Settings.FAQFile;
  CollectProgramSettings(program_.Settings);
  program_.Settings.AlarmFile = alarm_.SoundFile;
  program_.Settings.LearningDateOffset = clock_.OffsetDays();
  // Browser columns and workload settings go straight to the ini file, so they are skipped when it
  // is read-only.
  if (!program_.ReadOnly()) WriteWindowSettings();
  program_.Write();
}

void TMainShell::SelectCategory(int32_t category) {
  if (!db_->CollectionOpen) return;
  CurrentCategory = category;
  db_->RefreshCurrentCategory(true);
  const int32_t hook = CurrentCategoryRecord.Hook;
  // A category without a usable hook still becomes current, but the element window stays where it
  // is. With 100 elements, hooks 0 and 101 are both refused, and so is a deleted element within
  // the range.
  if (hook < 1 || hook > db_->GetElementCount() || db_->IsDeleted(hook)) return;
  IElementWindowServices& window = *ElementWindowSeam;
  window.GoToElement(db_->GetLastDescendant(hook));
  window.ShowElementWindow();
}

void TMainShell::SelectTasklist(int32_t tasklist) {
  if (!db_->CollectionOpen) return;
  try {
    db_->SetCurrentTasklist(tasklist, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Error selecting new tasklist", e);
  }
}

void TMainShell::ReadWindowSettings() {
  // Each group has its own try block, so unreadable browser columns do not keep the workload
  // settings from being read.
  try {
    ReadBrowserColumns(program_.Ini(), BrowserColumns);
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading browser parameters", e);
  }
  try {
    // Read into a copy: if reading fails halfway, Workload keeps its old values as a whole.
    TWorkloadWindowSettings read = Workload;
    ReadWorkloadWindowSettings(program_.Ini(), program_.Settings.MainFont.Height, read);
    Workload = read;
  } catch (const std::exception& e) {
    ShowExceptionError("Error reading Workload parameters", e);
  }
}

void TMainShell::WriteWindowSettings() {
  try {
    WriteBrowserColumns(program_.Ini(), BrowserColumns);
  } catch (const std::exception& e) {
    ShowExceptionError("Error writing browser parameters", e);
  }
  try {
    WriteWorkloadWindowSettings(program_.Ini(), Workload);
  } catch (const std::exception& e) {
    ShowExceptionError("Error writing workload paramters", e);
  }
}

void TMainShell::HaltProgram() {
  // Set before the view halts, because the destructor may run as a result and must then skip
  // SessionEnding.
  terminating_ = true;
  view_.Halt();
  // The program's view does not return; without one the caller's stack
  // unwinds to whoever asked for the halt.
  TNoShell::HaltProgram();
}

// ---- messages ----------------------------------------------------------------------------

int32_t TMainShell::FirstElement() {
  // The collection's default element comes first, then the first valid entry of the back queue,
  // then element 1. With default 0 and a queue of 7 (no longer valid) and 12 (valid), the result
  // is 12.
  TDatabase& db = *db_;
  const int32_t preferred = db.Settings.DefaultElement;
  if (preferred != 0 && db.IsValidElement(preferred)) return preferred;
  if (db.History) {
    // The queue counts from 1, so Count() itself is the last index.
    for (int32_t i = 1; i <= db.History->BackQueue.Count(); ++i) {
      const int32_t e = db.History->BackQueue.GetItem(i);
      if (db.IsValidElement(e)) return e;
    }
  }
  return 1;
}

void TMainShell::CollectionOpened() {
  if (!db_->CollectionOpen) return;
  try {
    ShowWaitHint("Loading element");
    IElementWindowServices& window = *ElementWindowSeam;
    window.SetSourceView(false);
    view_.FillCategories();
    view_.FillTasklists();
    SchedulingServicesSeam->UpdateStatistics();
    db_->InspectFinalDrill();
    const int32_t first = FirstElement();
    window.GoToElement(first);
    ContentsSeam->ParamsShowElementData(first);
    view_.ApplyDefaultLayout();
    ShowWaitHint("");
    // The conditions are functions and not values because each repair can change the format
    // version or leave the collection closed; they look at the database afresh whenever they are
    // asked.
    const int upgradeRuns = RunUpgradeRepairs(
        [this] {
          return db_->CollectionOpen && db_->OlderStructure && db_->DataRecord.FormatVersion < CurrentFormatVersion;
        },
        [this] { return db_->DataRecord.FormatVersion; },
        [](int mode) { ShellSeam->RunRepair(mode); });
    // The repair the user asked for when the opening reported damage; a
    // repair that completed an upgrade has just run.
    if (db_->TakeRepairWanted() && upgradeRuns == 0) ShellSeam->RunRepair(0);
    // The element number is asked of the window again, since a repair above may have reopened the
    // collection and moved it away from the first element.
    PostUserMessage(TWindowId::ElementWindow, UM_StartAutoplay, 3, window.ElementNo());
    window.ShowElementWindow();
  } catch (const std::exception& e) {
    // The error may have come before the hint was cleared above, and the hint would then stay on
    // screen.
    ShowWaitHint("");
    ShowExceptionError("Error displaying the first element", e);
  }
}

void TMainShell::CheckKnoFileDate() {
  // Only posts the message; the question itself is asked by DateChangeWarning, once the opening is
  // over.
  if (DateChangeWarningDue(openedAt_, LastUsedAt())) PostUserMessage(TWindowId::MainWindow, UM_CheckDateChange);
}

void TMainShell::DateChangeWarning() {
  if (TranslationInUse() || !db_->CollectionOpen) return;
  const std::string question = DateChangeQuestion(openedAt_, LastUsedAt(), db_->CollectionName);
  if (question.empty()) return;
  view_.ProcessPendingEvents();
  ElementWindowSeam->ShowElementWindow();
  // The user does not go on with this collection; the program goes on.
  if (AskYesNoCancel(question) != mrYes) collections_.CloseCollection();
}

bool TMainShell::RaiseLearningDate(TDateTime firstDay) {
  // The date is kept as an offset in the program settings, so they are saved only if the clock
  // really moved. The result is true either way.
  if (RaiseLearningDateTo(clock_, firstDay)) SaveProgramSettings();
  return true;
}

// ---- user levels ---------------------------------------------------------------------------

void TMainShell::UpdateAboutBox() { view_.UpdateAboutBox(); }

// A chosen language counts only up to Basic: at ulMiddle this is false even with a language set.
bool TMainShell::TranslationInUse() { return UserLevel <= ulBasic && HasInterfaceLanguage(translation_.Language); }

void TMainShell::LoadInterfaceTranslation(const std::string& language, bool create) {
  // An empty name reloads the language already in use.
  translation_.SetLanguage(language.empty() ? translation_.Language : language, true, create);
  program_.Settings.InterfaceLanguage = translation_.Language;
}

void TMainShell::ApplyInterfaceTexts() { view_.ApplyInterfaceTexts(); }

bool TMainShell::RaiseToFullAccess() {
  // A collection opened read-only holds its files for reading, and only an
  // opening with write access sets right what an interrupted session left:
  // it is opened again.
  const bool reopen = db_->CollectionOpen && !db_->OpenedForWriting();
  // Full access alone is not enough: with the mode already full but the files open for reading
  // only, the steps below still run. Without a collection there is nothing to reopen, and only the
  // mode changes.
  if (CollectionAccess == amFullAccess && !reopen) return true;
  // A read-only file or a refused password ends here, before anything has changed.
  if (db_->CollectionOpen && (db_->IsKnoFileReadOnly() || !ConfirmCollectionPassword(*db_))) return false;
  CollectionAccess = amFullAccess;
  if (!reopen) return true;
  // The mode chosen is the one its settings open it with.
  db_->WriteChosenSettings();
  // Both paths are copied while the collection is open, as they are needed after it has closed.
  // The password was confirmed above, so the reopening skips that question once.
  std::string path = db_->KnoPath();
  const std::string base = db_->CollectionPath;
  collections_.CloseCollection();
  TSkipPasswordOnce skip(base);
  collections_.OpenCollection(path, true);
  // The opening can fail or end in another mode, so the outcome is checked and not assumed.
  return db_->CollectionOpen && CollectionAccess == amFullAccess && !db_->IsReadOnly();
}

void TMainShell::SetUserLevel(TUserLevel level) {
  if (level == UserLevel) return;
  const TUserLevel old = UserLevel;
  IElementWindowServices& window = *ElementWindowSeam;
  bool locked = false;
  try {
    view_.CloseBrowsers();
    // The window records in locked whether the lock was taken, and the unlocking after the catch
    // block uses it, so an error on the way does not leave the window locked.
    window.LockDeactivation(true, locked);
    view_.SaveLayout("Last used");  // the arrangement of the old level
    UserLevel = level;
    // Only a step up to professional asks for full access. If the password is refused, the new
    // level stays and the access mode remains as it was.
    if (old < ulProfessional && level == ulProfessional) {
      window.ShowNavigation();
      RaiseToFullAccess();
    }
    // Going from Middle to Professional changes no toolbars here; going from Basic to Middle hides
    // the floating ones.
    if (level <= ulBasic)
      view_.HideForLowLevels();
    else if (old <= ulBasic)
      view_.HideFloatingToolbars();
    collections_.ApplyAccessMode();
    // Beginners and Basic users see the interface language, the others English.
    view_.ApplyInterfaceTexts();
    // The open collection keeps a level of its own, which it would bring back
    // after a broken-off run.
    if (db_->CollectionOpen) db_->WriteCollectionIni();
    SaveProgramSettings();
    window.ShowElementWindow();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set level", e);
  }
  window.UnlockDeactivation(locked);
}

// ---- stopwatch and date ----------------------------------------------------------------------

double& TMainShell::RepetitionTime() {
  // The stopwatch gets a reference to the counter, chosen at each call: the collection's time for
  // the day while one is open, else the shell's own.
  return db_->CollectionOpen ? db_->Settings.DayRepTime : idleRepetitionTime_;
}

void TMainShell::StartStopwatch(bool keepCount) {
  stopwatch_.Start(keepCount, RepetitionTime());
  view_.ShowStopwatch(stopwatch_.Running(), stopwatch_.DisplayText());
}

void TMainShell::StopStopwatch() {
  stopwatch_.Stop(RepetitionTime());
  view_.ShowStopwatch(stopwatch_.Running(), stopwatch_.DisplayText());
}

void TMainShell::ResetStopwatch() {
  // No counter is passed, so time already booked by earlier stops is untouched.
  stopwatch_.Reset();
  view_.ShowStopwatch(stopwatch_.Running(), stopwatch_.DisplayText());
}

TDatePick TMainShell::PickDate(TDateTime picked) {
  const TDatePick pick = PickLearningDate(clock_, db_.get(), picked);
  // The offset is stored only for a real move; other outcomes leave the settings file alone.
  if (pick == TDatePick::Moved) SaveProgramSettings();
  return pick;
}

bool TMainShell::KeepLearningDate() {
  if (!KeepLearningDateInCollection(clock_, db_.get())) return false;
  SaveProgramSettings();
  return true;
}

// ---- the component clipbox ---------------------------------------------------------------------

bool TMainShell::PutComponentInClipBox(int componentNo, int32_t element) {
  // The kv:: is needed: without it the name would find this method and not the free function. On
  // false, neither clipbox display nor hint changes.
  if (!kv::PutComponentInClipBox(clipBox_, componentNo, element, ElementWindowSeam->ComponentData())) return false;
  view_.ShowClipBox(true, clipBox_.Hint(db_->CollectionOpen ? db_->GetTitleText(element) : std::string()));
  return true;
}

bool TMainShell::HeldComponent(THeldComponent& held) {
  // On false, held is left as the caller passed it.
  if (!clipBox_.Holding()) return false;
  held = clipBox_;
  return true;
}

void TMainShell::ClearComponentClipBox() {
  if (kv::ClearComponentClipBox(clipBox_)) view_.ShowClipBox(false, clipBox_.Hint({}));
}

// ---- IShellServices ------------------------------------------------------------------------------

TIniFile* TMainShell::ProgramSettings() { return &program_.Ini(); }

void TMainShell::SetHintBar(const std::string& text) { view_.SetHint(text); }
void TMainShell::SetMainCaption(const std::string& title) { view_.SetCaption(title); }
void TMainShell::SetPluginInUse(bool inUse) { view_.SetPluginInUse(inUse); }

void TMainShell::OpenCollection(std::string& path, int flag) { collections_.OpenCollection(path, flag != 0); }

bool TMainShell::DeleteCollection(const std::string& knoPath) {
  // Asked for from outside the File menu (the file browser): the user
  // confirms both the collection and its folder.
  return collections_.DeleteCollectionFiles(knoPath, true);
}

void TMainShell::GetLastCollectionName(std::string& path) { path = kv::GetLastCollectionName(program_.Ini()); }

void TMainShell::RemoveFirstFromPickList() {
  kv::RemoveFirstFromPickList(program_.Ini(), program_.ReadOnly());
  view_.UpdateFileMenu();
}

// Raises the access for the length of the repair and then sets the earlier mode back. The raising
// can close and reopen the collection, so the state is checked afterwards and not taken from the
// return value.
void TMainShell::RunRepair(int mode) {
  if (!db_->CollectionOpen) return;
  view_.ProcessPendingEvents();
  ElementWindowSeam->ShowElementWindow();
  const TAccessMode previous = CollectionAccess;
  RaiseToFullAccess();
  if (CollectionAccess != amFullAccess || db_->IsReadOnly()) {
    CollectionAccess = previous;
    ShowError("Cannot turn on full access mode!\r\nRecovery, integrity checks and upgrades are not possible!");
    return;
  }
  view_.ApplyAccess();
  // The order matters: the options come first because BackupBeforeRepair reads RepairOptions, and
  // the repair starts only if both steps agree.
  if (ShowRepairOptions(mode) && BackupBeforeRepair()) RepairCollection();
  CollectionAccess = previous;
  view_.ApplyAccess();
}

bool TMainShell::BackupBeforeRepair() {
  if (!RepairOptions.MakeBackup) return true;
  // The repair rewrites the collection in place: it starts only once the
  // backup asked for is whole, or when the user chose to go on without one.
  switch (Files().QuickBackup()) {
    // Even after a good or declined backup the repair needs an open collection, so the answer is
    // whether there still is one.
    case TBackupResult::Made: return db_->CollectionOpen;
    case TBackupResult::Declined: return db_->CollectionOpen;
    case TBackupResult::Cancelled: return false;
    case TBackupResult::Failed:
      ShowInformation("The collection has not been repaired: its backup could not be made\r\n"
                      "Nothing in the collection was changed");
      return false;
  }
  return false;
}

void TMainShell::PostElementChanged(int32_t element) {
  PostUserMessage(TWindowId::MainWindow, UM_ElementChanged, 0, element);
}

void TMainShell::FillTasklistCombo() { view_.FillTasklists(); }
void TMainShell::RefreshBrowsers() { view_.RefreshBrowsers(); }
void TMainShell::CloseBrowsers() { view_.CloseBrowsers(); }
void TMainShell::FillCategoryCombo() { view_.FillCategories(); }

int32_t TMainShell::SetElementTitle(int32_t element, const std::string& title) {
  // The callee works on a string of its own, so any adjustment of the title stays out of the
  // caller's text.
  std::string stored = title;
  return kv::SetElementTitle(*db_, element, stored);
}

std::string TMainShell::AskTemplateFileName() {
  if (!db_->CollectionOpen) return {};
  const std::string folder = db_->CollectionFile("files");
  std::error_code ec;
  // With an error code the call does not throw. A folder that already exists is no error, and the
  // dialog opens even if the folder could not be made.
  fs::create_directories(folder, ec);
  return BrowseForNewFile(folder, "Noname.tpl", ksAnyFile);
}

namespace {

std::string TransferStart(TDatabase& db, const std::string& folder) {
  // An existing folder is used as given. Otherwise the dialog starts beside the open collection: a
  // CollectionPath of /data/Biology gives /data. With no collection open, the folder goes back
  // unchanged, even if empty.
  if (!folder.empty() && fs::is_directory(folder)) return folder;
  return db.CollectionOpen ? fs::path(db.CollectionPath).parent_path().string() : folder;
}

}  // namespace

std::string TMainShell::PickTextFileIn(const std::string& folder) {
  return BrowseForFile(TransferStart(*db_, folder), ksText);
}

void TMainShell::AskTextFileName(const std::string& folder, const std::string& defaultName, std::string& fileName) {
  // fileName is overwritten with whatever the dialog returns; its earlier content is not used.
  fileName = BrowseForNewFile(TransferStart(*db_, folder), defaultName, ksText);
}

}  // namespace kv
