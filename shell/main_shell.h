#pragma once
// The main window's engine: everything the main window holds and decides,
// without a widget. It owns the one collection object and the program
// settings for the run, keeps the recent collections, the repetition
// stopwatch, the learning date, the plan alarm and the component clipbox,
// and stands in ShellSeam for the rest of the program. The Qt main window is
// its view (IMainWindowView) and hands it every command.
//
// Life: construction is the main window's creation (the collection object,
// the settings read), StartUp the start once the windows stand, CloseQuery
// and the destructor the orderly end; HaltProgram ends at once.
#include <memory>
#include <string>
#include <vector>

#include "foundation/program_build.h"
#include "foundation/shell_services.h"
#include "shell/collection_commands.h"
#include "shell/collection_files.h"
#include "shell/interface_translation.h"
#include "shell/element_commands.h"
#include "shell/learning_date.h"
#include "shell/plan_alarm.h"
#include "shell/program_settings.h"
#include "shell/repetition_stopwatch.h"
#include "scheduling/workload_window_settings.h"

namespace kv {

class TDatabase;
class IMainWindowView;

class TMainShell final : public TNoShell {
 public:
  // settingsFolder: where kelvandor.ini lives (the user's settings folder).
  TMainShell(IMainWindowView& view, const std::string& settingsFolder, const TProgramSettings& defaults);
  // The orderly end: writes the program settings (unless halted or
  // read-only) and frees the collection object.
  ~TMainShell() override;
  TMainShell(const TMainShell&) = delete;
  TMainShell& operator=(const TMainShell&) = delete;

  TDatabase& Db() { return *db_; }
  TProgramIni& Program() { return program_; }
  TCollectionCommands& Collections() { return collections_; }
  TCollectionFiles& Files() { return files_; }
  TInterfaceTranslation& Translation() { return translation_; }
  TRepetitionStopwatch& Stopwatch() { return stopwatch_; }
  TPlanAlarm& Alarm() { return alarm_; }
  TLearningDateClock& LearningDate() { return clock_; }
  TComponentClipBox& ClipBox() { return clipBox_; }
  // Whether the start registers the collection file type with the desktop.
  bool RegisterDesktopEntry = true;
  // Set by HaltProgram: the end writes nothing.
  bool Terminating() const { return terminating_; }

  // The start, after every window exists: the report of a failed previous
  // end, the command line (args: the arguments after the program's name),
  // the question of the day, the date timer.
  void StartUp(const std::vector<std::string>& args);
  // Closing the main window: false refuses it (the alarm question was not
  // answered Yes). Otherwise the collection is closed; the close goes on
  // even after an error.
  bool CloseQuery();
  // The desktop session ends: the collection is closed cleanly and the
  // settings written now, in case the session manager ends the process.
  void SessionEnding();
  // The session went on after all (a cancelled logout): the collection
  // closed by SessionEnding opens again, unless another one is open by now.
  void SessionGoesOn();
  // The program settings as they stand now, written at once (a change of
  // the level or the learning date must outlive a broken-off run).
  void SaveProgramSettings();
  // The category and tasklist boxes: the choice becomes current. A category
  // shows the newest element of its branch (the last descendant of its hook).
  void SelectCategory(int32_t category);
  void SelectTasklist(int32_t tasklist);
  // Full access for a collection that has less, unless its file is
  // write-protected or its password is not given: the level Professional and
  // the options' "Full access" ask alike. A collection opened read-only is
  // opened again for writing. True when the access is full.
  bool RaiseToFullAccess();
  // The workload window's settings, kept from start to end for that window.
  TWorkloadWindowSettings Workload;

  // ---- messages posted to the main window ----
  // After a collection opened: the first element is shown.
  void CollectionOpened();
  // The date-change question; any answer but Yes closes the collection.
  void DateChangeWarning();
  // The element shown first: the default element, else the most recent of
  // the navigation history, else the root.
  int32_t FirstElement();

  // ---- stopwatch and date ----
  // The element window starts it (keepCount false) when a question is shown
  // and stops it when the question is left.
  void StartStopwatch(bool keepCount);
  void StopStopwatch();
  double LastResponseTime() const { return stopwatch_.LastResponseTime(); }
  void ResetStopwatch();
  // The date picker's change of the learning date.
  TDatePick PickDate(TDateTime picked);
  // The date timer: the learning date kept at or after the open
  // collection's first day; true when it was moved (the collection
  // recounted).
  bool KeepLearningDate();

  // ---- the component clipbox ----
  bool PutComponentInClipBox(int componentNo, int32_t element) override;
  bool HeldComponent(THeldComponent& held) override;
  void ClearComponentClipBox();

  // ---- IShellServices ----
  TIniFile* ProgramSettings() override;
  bool SettingsReadOnly() override { return program_.ReadOnly(); }
  // The name and build that reports, upgrades and mails give.
  std::string GetProgramVersion() override { return ProgramNameAndBuild(); }
  void UpdateAboutBox() override;
  // The interface texts of the table loaded, the English ones where it has
  // none; in use (the windows show them) at the levels Beginner and Basic.
  std::string TranslatedText(int number) override { return translation_.TranslatedText(number); }
  bool TranslationInUse() override;
  TFont TranslationFont() override { return translation_.Font; }
  // An empty language loads the current one again (a collection opening).
  void LoadInterfaceTranslation(const std::string& language, bool create) override;
  void ApplyInterfaceTexts() override;
  bool TrimShortcuts() override { return program_.Settings.TrimShortcuts; }
  void SetUserLevel(TUserLevel level) override;
  void HaltProgram() override;
  void SetHintBar(const std::string& text) override;
  void SetMainCaption(const std::string& title) override;
  void SetPluginInUse(bool inUse) override;
  TStopWatch* UserStopWatch() override { return &stopwatch_.Watch(); }
  void OpenCollection(std::string& path, int flag) override;
  void CloseCollection() override { collections_.CloseCollection(); }
  bool DeleteCollection(const std::string& knoPath) override;
  void GetLastCollectionName(std::string& path) override;
  void RemoveFirstFromPickList() override;
  // File : Repair collection (mode 0), and after the upgrade of an older
  // structure (mode 1 below format 13): the options dialog, the quick
  // backup when it was ticked, then the repair, at full access for its
  // length.
  void RunRepair(int mode) override;
  void SetKnoFileDate(TDateTime date) override { knoFileDate_ = date; }
  void SetOpenedAt(TDateTime moment) override { openedAt_ = moment; }
  void CheckKnoFileDate() override;
  bool RaiseLearningDate(TDateTime firstDay) override;
  void PostElementChanged(int32_t element) override;
  void FillTasklistCombo() override;
  void FillCategoryCombo() override;
  void RefreshBrowsers() override;
  void CloseBrowsers() override;
  int32_t SetElementTitle(int32_t element, const std::string& title) override;
  std::string AskTemplateFileName() override;
  // Text files of the transfers (backups, exports): an existing one, and a
  // name to write, starting in the folder (the collection folder when none).
  std::string PickTextFileIn(const std::string& folder) override;
  void AskTextFileName(const std::string& folder, const std::string& defaultName, std::string& fileName) override;

 private:
  // The quick backup "&Make a backup" asks for; false when the repair must
  // not start (no backup was made).
  bool BackupBeforeRepair();
  // The browser columns and the workload window's settings in the program
  // settings file; each failure reported.
  void ReadWindowSettings();
  void WriteWindowSettings();
  double& RepetitionTime();

  IMainWindowView& view_;
  TProgramIni program_;
  std::unique_ptr<TDatabase> db_;
  TDatabase* previousDatabase_;
  TCollectionCommands collections_;
  TCollectionFiles files_;
  TInterfaceTranslation translation_;
  TRepetitionStopwatch stopwatch_;
  TLearningDateClock clock_;
  IClock* previousClock_;
  TPlanAlarm alarm_;
  TComponentClipBox clipBox_;
  IShellServices* previousShell_;
  // The last use as a learning date, to compare with the opening's: the
  // collection file's time is the system's.
  TDateTime LastUsedAt() const { return knoFileDate_ + clock_.OffsetDays(); }

  TDateTime knoFileDate_ = 0, openedAt_ = 0;
  double idleRepetitionTime_ = 0;  // while no collection is open
  bool terminating_ = false;
  // The collection that SessionEnding closed, to open again when the
  // session goes on.
  std::string closedForSessionEnd_;
};

}  // namespace kv
