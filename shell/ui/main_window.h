#pragma once
// The main window (TKV8Main): a strip at the top of the screen with the main
// menu, the Time toolbar and the status line. Its engine (TMainShell) owns
// the collection object and the program settings and decides every command;
// the window builds the menus, shows what the engine reports through
// IMainWindowView, runs the timers and hands the element window what it
// needs of the main window (IElementWindowHost).
//
// Everything a person triggers here comes from the main window's command
// table (shell/main_commands.h): menu items, toolbar buttons and hidden
// shortcuts carry the rows' stored names as object names (MILearnAll,
// MIRandomizePending, PathListButton ...), so that tests find them.
#include <QElapsedTimer>
#include <QMainWindow>
#include <QKeySequence>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "collection/element_sets.h"
#include "collection/ui/repair_options_dialog.h"
#include "contents/repetitions_graph_seam.h"
#include "element_window/element_window_host.h"
#include "element_window/mail_answer.h"
#include "foundation/element_window_services.h"
#include "registries/registry_window.h"
#include "registries/ui/registry_form.h"
#include "foundation/help_seam.h"
#include "scheduling/ui/statistics_window.h"
#include "scheduling/workload_calendar.h"
#include "shell/main_shell.h"
#include "shell/main_window_view.h"
#include "shell/exchange_commands.h"
#include "shell/main_commands.h"
#include "shell/file_look.h"
#include "shell/upkeep_schedule.h"
#include "shell/window_layouts.h"

class QAction;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMediaPlayer;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace kv {

class TBrowserWindows;
class TQtRegistryWindows;
class TContentsWindows;
class TTimeBar;
class TToolbarDock;
class TStatBar;
class TBack;
class TIniFile;
class TFindDialog;
class TFindElementsDialog;
class IRegistrySearch;
class IPlanningServices;
class IPlannerHost;
struct TFindRequest;
class TContents;
class TSearchEngine;

class TKV8Main final : public QMainWindow,
                       public IMainWindowView,
                       public IElementWindowHost,
                       public IMemberRequester {
  Q_OBJECT

 public:
  // The creation: the engine with the settings of settingsFolder, the menus
  // and the toolbars. Installs itself as the element window's host.
  explicit TKV8Main(const std::string& settingsFolder, QWidget* parent = nullptr);
  // The end: the engine writes the settings (unless halted).
  ~TKV8Main() override;

  TMainShell& Shell() { return *shell_; }
  // The start once every window exists (arguments after the program's name).
  void StartUp(const std::vector<std::string>& args);
  // What a halt does; by default the process ends at once.
  std::function<void()> OnHalt;
  // Run once the window has closed in order (the program then ends).
  std::function<void()> OnClosed;
  // The desktop's session is about to end: the collection is closed and the
  // settings written, in case the session manager ends the process. When
  // the program still runs SessionResumeDelayMs later, the session went on
  // (a cancelled logout) and the collection is opened again.
  void CommitSessionData();
  int SessionResumeDelayMs = 5000;

  QAction* Action(const char* name) const;
  QMenu* Menu(const char* name) const;
  TTimeBar* TimeBar() const { return timeBar_; }
  // The knowledge-tree and element data windows, and the browsers.
  TContentsWindows& ContentsWindows() { return *contents_; }
  TBrowserWindows& Browsers() { return *browsers_; }
  // The "Find elements" dialog, made on first use.
  TFindElementsDialog& FindDialog();
  // The component clipbox's button on the Actions toolbar.
  QToolButton* ClipBoxButton() const;
  // The workload calendar (Tools, Ctrl+W, the statistics window's menu).
  void ShowWorkload();
  void ShowAnalysis();
  // Closes the analysis window, which keeps its page and any matrix edit.
  void CloseAnalysis();
  // The sleep chart on the collection's repetition timeline.
  void ShowTimeline();
  // The daily planner (one window, not modal).
  void ShowPlanner();
  TStatsForm* StatisticsWindow() const { return stats_.get(); }

  // ---- the toolbar dock (main_window_layouts.cpp) ----
  // The page control of the docked toolbars; the six toolbars.
  TToolbarDock* Dock() const { return dock_; }
  // The dock shows its pages below the menu (the menu stays on the strip).
  bool DockVisible() const;
  void ShowDock(bool show);
  // The menu's height, and with the dock shown the toolbar's and the tabs'.
  int DockHeight() const;
  void FitDockHeight();
  // Shows the dock and docks every toolbar (Alt+F5).
  void DockAllToolbars();
  // Docked: while the dock is visible; floating: while shown.
  bool IsToolbarShown(TToolbarKind kind) const;
  // A docked toolbar floats at the mouse cursor; a hidden one comes back as
  // the layout "Last used" has it.
  void ShowToolbar(TToolbarKind kind);
  void ShowAllToolbars();

  // ---- the window layouts ----
  TLayoutFile& Layouts();
  TLayoutHistory& LayoutHistory() { return layoutHistory_; }
  // Saves the arrangement under name (and as the collection's default).
  bool StoreLayout(const std::string& name, bool asDefault);
  // Applies the layout (empty: "Last used"); false when, above the level
  // Basic, there is no such layout, and always at Beginner and Basic.
  bool RestoreLayout(std::string name);
  void SetDefaultLayout(const std::string& name);
  void DeleteLayout(const std::string& name);
  // Asks the name ("New Layout"); proposal empty: the default layout's name.
  bool SaveLayoutAs(bool asDefault, std::string proposal = {});
  void ApplyStandardArrangement();
  void ApplyClassicLayout();
  void ApplyWarriorLayout();
  // Window > Layout > Warrior layout and the statistics window's button:
  // the arrangement applied and kept under its name, not as the default.
  void WarriorLayoutCommand();
  // The layouts dialog, modal.
  void ShowLayoutManager();
  std::vector<std::string> LayoutNames();
  int DefaultLayoutNumber();
  std::string DefaultLayoutName();

  // ---- hints, the status bar and the background ----
  void SetHints(bool show);
  bool HintsOn() const { return hintsOn_; }
  // Off while an interface translation is in use, else as the user last
  // stored them.
  void UpdateHintsBox();
  TStatBar* StatusBarWindow() const { return statBar_; }
  void SetStatusBar(bool shown);
  bool StatusBarShown() const { return statusBarShown_; }
  TBack* BackgroundWindow() const { return back_.get(); }
  void ShowBackground(bool show);
  void ChooseBackgroundColor();
  // The bar of today's repetitions from the open collection's counts.
  void RefreshOutstandingBar();

  // ---- IMainWindowView ----
  void SaveLayout(const std::string& name) override;
  void CloseChildWindows() override;
  void ShowCollection() override;
  void ApplyAccess() override;
  void UpdateFileMenu() override;
  void FillTasklists() override;
  void FillCategories() override;
  void HideForLowLevels() override;
  void HideFloatingToolbars() override;
  void CloseBrowsers() override;
  void RefreshBrowsers() override;
  void SetHint(const std::string& text) override;
  void SetCaption(const std::string& title) override;
  void UpdateAboutBox() override;
  void ApplyInterfaceTexts() override;
  void SetPluginInUse(bool inUse) override;
  void ShowStopwatch(bool running, const std::string& text) override;
  void ShowClipBox(bool holding, const std::string& hint) override;
  void SetAlarmTimer(long long milliseconds) override;
  void PlayAlarm(const std::string& file) override;
  void StopAlarm() override;
  void Beep() override;
  void Pause(int milliseconds) override;
  void OpenAddress(const std::string& address) override;
  void StartDateTimer() override;
  void ProcessPendingEvents() override;
  void Halt() override;

  // ---- IElementWindowHost (the main window's part) ----
  bool MainWindowVisible() override { return isVisible(); }
  void ShowStatusBar(bool show) override;
  bool ApplyAccessMode() override;
  void CloseProgram() override { close(); }
  bool ComponentTagsShown() override;
  void HideComponentTags() override;
  void SetComponentTagsButton(bool down) override;
  void ShowRepetitionHistory(int32_t element) override;
  // A graded repetition shows in the statistics before it is stored.
  void UpdateStatistics() override;
  void RecordActivityTime() override;
  bool RepetitionHistoryOpen() override;
  void CloseRepetitionHistory() override;
  bool EditElementParameters(int32_t element) override;
  void RefreshAnalysisAndWorkload() override;
  void BrowseSubsetFile(const std::string& file) override;
  void StartResponseStopwatch() override { shell_->StartStopwatch(false); }
  void StopResponseStopwatch() override { shell_->StopStopwatch(); }
  void SetSourceViewButton(bool down) override;
  bool BrowserOpen() override;
  void BringBrowserForward() override;
  bool RegistryWindowsOpen() override;
  void CloseRegistryWindows() override;
  void BringContentsUp() override;
  void UpdateContentsCaptions() override;
  void UpdateContentsTitles(int32_t element) override;
  void UpdatePathList(int32_t element) override;
  void ShowAncestors(int32_t element) override;
  void BrowseHistory() override;
  void RunSearch(TElementSearch what) override;
  std::string LastAppliedLayout() override;
  std::string DefaultLayout() override;
  void ClearLayoutHistoryAndApplyDefault() override;
  void ApplyDefaultLayout() override;
  void SaveCurrentLayout() override;
  void UpdateContextMenuShortcuts() override { RefreshCommandsSoon(); }
  // The success and failure sounds after grading: the sound member through
  // the main window's player.
  void PlaySoundMember(int32_t member) override;
  // "Question of the Day" (Help menu, start-up): the question dialog over
  // the element window, unless the interface speaks another language or
  // there is no tips file.
  void ShowQuestionOfTheDay();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // ---- the command table (main_window_commands.cpp) ----
  // The menus, the toolbar buttons and the hidden shortcut groups, one
  // action per row of the command table.
  void BuildCommands();
  // The one refresh of every menu, action and key from the availability of
  // the commands in the current state.
  void RefreshCommands();
  // The same once for all the changes reported before the program next
  // handles its posted messages (a stored repetition, the next element and
  // its components come one after another in a learning step). Keys and
  // menus refresh at once as they come.
  void RefreshCommandsSoon();
  // The beginner's texts of the File and Level menus in the interface
  // language, while one is in use.
  void ApplyTranslation();
  // The hints flag and its box, nothing stored.
  void SwitchHints(bool show);
  TMainWindowState CurrentState();
  // The main menu's keys act in the program's other windows as on the
  // strip, where the window has no item of its own with the key and none of
  // its controls claims it: true when a command of the menu took the key.
  bool TakeMainMenuKey(QWidget& window, QKeyEvent& key);
  bool RunMainMenuKey(QKeyCombination key);
  QAction* CommandAction(TMainCommand command) const { return commands_[static_cast<size_t>(command)]; }
  // ---- the handler (main_window_handlers.cpp) ----
  void RunCommand(TMainCommand command);
  // "Tasklist" (F4): the task manager on the current tasklist.
  void OpenTaskManager();
  // Tools : Options, modal; the program settings written after it.
  void OpenOptions();
  // The interface language switched, its table loaded or created.
  void SetInterfaceLanguage(const std::string& language);
  // Opens the registry window of the kind asking for a member (the current
  // category or tasklist); MemberAccepted makes the accepted one current.
  void RequestMember(TRegistryKind kind, uint8_t code, int32_t preset);
  void MemberAccepted(const TLinkRequest& request, int32_t member) override;
  void Forward(TElementCommand command);
  void BrowseKind(TBrowserKind kind);
  void RandomTestOf(TBrowserKind kind);
  void ActivateNextWindow();
  void DropDown(QComboBox* box);

  // The windows of the collection's view (main_window_browsing.cpp).
  void BuildBrowsing();
  void ShowContentsWindow();
  void ShowElementDataWindow();
  // The statistics window, the workload calendar, the simulation and the
  // statistics report (main_window_statistics.cpp).
  void BuildStatistics();
  void EndStatistics();
  void ShowStatistics();
  void ShowSimulation();
  void SaveStatisticsReport();
  void BrowseOutstanding();
  // A subset file of the collection's subsets folder, when it holds elements.
  void BrowseRecentSubset(const char* fileName);
  // The find dialogs and the search they start (main_window_search.cpp).
  void OpenFindElements();
  void CloseFindElements();
  void RunElementSearch();
  // "Find texts": the find dialog for a search of the text registry, whose
  // result the text registry window shows as a subset.
  void OpenFindTexts();
  void RunTextSearch(const TFindRequest& request);
  // "Find selection": the elements whose texts hold the text selected in
  // the element window.
  void FindSelection();
  // "Find Unicode": the modal dialog over the element window, then the
  // exact, case-sensitive search of what was typed or pasted into it.
  void FindUnicode();
  // The engine's element search with the floating toolbars out of the way
  // (back afterwards, also after a cancel or a failure) and the element
  // window's deactivation locked.
  bool RunSearchEngine(TSearchEngine& engine);
  // The search of the settings limited to the tree's selected branch.
  void RunBranchSearch(TContents& tree);
  void ShowElementResult(const TSearchEngine& engine);
  void GoToElementNumber();
  // UM_ElementChanged: the element's data, node and browser rows shown
  // again, the element window's learning buttons and the statistics.
  void ElementChanged(int32_t element);
  // Around the element window (main_window_reading.cpp): the web search,
  // the current registry window's menu, the highlighter font, a registry
  // member shown, and the Esc procedure.
  void SearchWeb();
  void PopUpRegistryMenu();
  void ChooseHighlighterFont();
  void ShowRegistryMember(int64_t kind, int64_t position);
  void ProcessEscape();
  // The Read toolbar of the reading commands.
  void BuildReadToolbar();
  // The Time and Actions toolbars (main_window_toolbars.cpp).
  void BuildToolbars();
  void SetLevel(TUserLevel level);
  // The dock and the layouts (main_window_layouts.cpp).
  void RestoreToolbar(const std::string& layout, TToolbarKind kind);
  void ToggleToolbar(TToolbarKind kind);
  void ShowComposeToolbar();
  void SetDefaultLayoutNumber(int n);
  std::array<QWidget*, LayoutWindowCount> LayoutWindows();
  void ApplyWindowEntry(const std::string& layout, TLayoutWindow which, QWidget* w);
  // keepShown: the window's visibility stays as it is.
  void ApplyDefaultPlace(TLayoutWindow which, bool keepShown = false);
  // The windows that still stand at their default place go to it again:
  // the strip they keep clear of changed (the dock came, with the level or
  // by the user).
  void RenewDefaultPlaces();
  int ArrangementDockHeight() const;
  int ArrangementStatusHeight() const;
  void WarriorMode();
  int DefaultLayoutIndex();
  void RefreshLayoutItems(TMainWindowState& s);
  void ApplyListedLayout(int k);
  // "&Contents>", "&Browser>" and "&Registry>": the window's context menu.
  void PopupContextMenu(TMainCommand command);
  void DateTimerTick();
  void StopDateTimer();
  // The statistics window's time rows (while it shows) and the status
  // bar's counters, as the date timer refreshes them.
  void RefreshTimeStatistics();
  // Runs a command of the engine; a halt asked for on the way ends here.
  void Run(const std::function<void()>& command);
  void RunUpkeep();
  // The upkeep's timer set for what waits (shell/upkeep_schedule.h), and
  // stopped when nothing does.
  void ScheduleUpkeep();
  // The next change of a file (on any thread) wakes the upkeep.
  void WatchForChanges();
  // Writes the visits the upkeep has not written yet.
  void WritePendingVisits();

  std::unique_ptr<TMainShell> shell_;
  std::unique_ptr<TContentsWindows> contents_;
  std::unique_ptr<TBrowserWindows> browsers_;
  std::unique_ptr<TFindElementsDialog> findDialog_;
  std::unique_ptr<TFindDialog> findTexts_;
  // The registry window's registry search runs on the search engine.
  std::unique_ptr<IRegistrySearch> registrySearch_;
  IRegistrySearch* previousRegistrySearch_ = nullptr;
  // The repetition timeline, loaded and saved with the collection.
  std::unique_ptr<IPlanningServices> planning_;
  IPlanningServices* previousPlanning_ = nullptr;
  // The planner's alarm and activity dialog.
  std::unique_ptr<IPlannerHost> plannerHost_;
  std::unique_ptr<TStatsForm> stats_;
  std::unique_ptr<IStatisticsHost> statisticsHost_;
  std::unique_ptr<IWorkloadHost> workloadHost_;
  IStatisticsHost* previousStatisticsHost_ = nullptr;
  IWorkloadHost* previousWorkloadHost_ = nullptr;
  std::unique_ptr<IRepetitionsGraphWindow> repetitionsGraph_;
  IRepetitionsGraphWindow* previousRepetitionsGraph_ = nullptr;
  IElementWindowHost* previousHost_;
  // The key press that follows a key the main menu took in another window.
  std::optional<QKeyCombination> takenKey_;
  // The template registry window previews in the element window meanwhile.
  TTemplatePreviewMaker previousTemplatePreview_ = nullptr;
  // The program's help pages for the dialogs below the shell.
  std::unique_ptr<IHelpPages> help_;
  IHelpPages* previousHelp_ = nullptr;
  // The level whose pop-up table the element windows follow (-1: none yet).
  int offersLevel_ = -1;
  TFileLook tipsLook_;  // the question-of-the-day file, looked for at every refresh
  // The tree's and the browsers' exports while this window lives.
  std::unique_ptr<TElementExports> exports_;
  std::unique_ptr<IMailAnswer> mailAnswer_;
  IMailAnswer* previousMailAnswer_ = nullptr;
  // The Repair Options dialog stands in its seam while this window lives.
  std::unique_ptr<TQtRepairOptionsDialog> repairDialog_;
  std::unique_ptr<TQtRegistryWindows> registryWindows_;
  IRepairOptionsDialog* previousRepairDialog_ = nullptr;
  std::array<QAction*, MainCommandCount> commands_{};
  std::array<QAction*, MainCommandCount> keys_{};  // a command's key while its menu entry is hidden
  std::array<QKeySequence, MainCommandCount> rowKeys_{};  // each row's key, read once from its text
  std::array<QMenu*, static_cast<size_t>(MainMenuCount)> menus_{};
  uint16_t recentShown_ = 0;  // bit n-1: recent collection n is listed
  bool clipBoxHolding_ = false;
  bool numberTags_ = false;  // the component number tags are on
  bool sourceView_ = false;  // the element window shows the element's source
  TTimeBar* timeBar_ = nullptr;
  QToolBar* actions_ = nullptr;
  QLabel* memoryLabel_ = nullptr;
  QComboBox* taskCombo_ = nullptr;
  QComboBox* categoryCombo_ = nullptr;
  QTimer* repetitionTimer_ = nullptr;
  QTimer* datePickerTimer_ = nullptr;
  // The date timer is on (from the start-up to the close or a halt); while
  // the stopwatch runs, its ticks bring the date timer's seconds.
  bool dateTicking_ = false;
  int64_t dateTickSecond_ = -1;  // the clock's whole second at the last date tick
  QTimer* planTimer_ = nullptr;
  QTimer* upkeepTimer_ = nullptr;
  TUpkeepSchedule upkeep_;
  QMediaPlayer* planAlarm_ = nullptr;
  QMediaPlayer* soundPlayer_ = nullptr;  // the sounds of grading
  QToolBar* reading_ = nullptr;
  QString caption_ = "Kelvandor 2004";
  TToolbarDock* dock_ = nullptr;
  bool dockShown_ = true;
  bool dockHiddenByLevel_ = false;  // the level hid it, not the user
  TStatBar* statBar_ = nullptr;
  std::unique_ptr<TBack> back_;
  std::string layoutFileName_;
  std::unique_ptr<TIniFile> layoutIni_;
  std::unique_ptr<TLayoutFile> layouts_;
  TLayoutHistory layoutHistory_;
  bool statusBarShown_ = false;
  bool hintsOn_ = false;
  bool refreshPending_ = false;  // a RefreshCommandsSoon is posted and not yet done
  // A close asked for while a modal box was up, tried again every
  // kCloseRetry milliseconds until none is.
  bool closeWaits_ = false;
  static constexpr int kCloseRetry = 50;
  static const QEvent::Type RefreshSoonEvent;
  QCheckBox* hintsBox_ = nullptr;
  // The registry window last active, for "&Registry>".
  QPointer<QWidget> lastRegistry_;
};

}  // namespace kv
