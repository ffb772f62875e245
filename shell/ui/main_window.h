#pragma once
// The main window (TKV8Main): a strip at the top of the screen with the main
// menu, the Time toolbar and the status line. Its engine (TMainShell) owns
// the collection object and the program settings and decides every command;
// the window builds the menus, shows what the engine reports through
// IMainWindowView, runs the timers and hands the element window what it
// needs of the main window (IElementWindowHost).
//
// Menu items and controls carry their stored names as object names
// (MILearnAll, MIRandomizePending, TimerButton ...), so that tests find them.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "element_window/element_window_host.h"
#include "foundation/element_window_services.h"
#include "shell/main_shell.h"
#include "shell/main_window_view.h"
#include "shell/menu_availability.h"

class QAction;
class QComboBox;
class QLabel;
class QMediaPlayer;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace kv {

class TBrowserWindows;
class TContentsWindows;
class TTimeBar;

class TKV8Main final : public QMainWindow, public IMainWindowView, public IElementWindowHost {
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
  QToolButton* ClipBoxButton() const { return clipBox_; }

  // ---- IMainWindowView ----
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
  void CloseProgram() override { close(); }
  bool ComponentTagsShown() override;
  void HideComponentTags() override;
  void StartResponseStopwatch() override { shell_->StartStopwatch(false); }
  void StopResponseStopwatch() override { shell_->StopStopwatch(); }
  void SetSourceViewButton(bool down) override;
  bool BrowserOpen() override;
  void BringBrowserForward() override;
  void BringContentsUp() override;
  void UpdateContentsCaptions() override;
  void UpdateContentsTitles(int32_t element) override;
  void UpdatePathList(int32_t element) override;
  void ShowAncestors(int32_t element) override;
  void BrowseHistory() override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void BuildFileMenu(QMenu* file);
  void BuildEditMenu(QMenu* edit);
  void BuildLearnMenu(QMenu* learn);
  void BuildToolsMenu(QMenu* tools);
  void BuildHiddenShortcuts();
  // The hidden "Jump" group and "Go to ancestor" (main_window_navigation.cpp).
  void BuildNavigationShortcuts(QMenu* search);
  // The windows of the collection's view, and the View and Search menus.
  void BuildBrowsing();
  void BuildViewMenu(QMenu* view);
  void BuildSearchMenu(QMenu* search);
  // Window : Select: the category and tasklist boxes, focused and dropped down.
  void BuildSelectMenu(QMenu* window);
  void ViewMenuOpening();
  void ShowContentsWindow();
  void ShowElementDataWindow();
  void BrowseOutstanding();
  // A subset file of the collection's subsets folder, when it holds elements.
  void BrowseRecentSubset(const char* fileName);
  void GoToElementNumber();
  // UM_ElementChanged: the element's data, node and browser rows shown again.
  void ElementChanged(int32_t element);
  void BuildToolbars();
  // A menu entry with its stored name; an item it has in the level and
  // access table follows that table.
  QAction* AddAction(QMenu* menu, const char* name, const QString& caption, std::function<void()> run,
                     const QKeySequence& shortcut = {});
  QMenu* AddMenu(QMenu* parent, const char* name, const QString& caption);
  void Rule(QObject* item, TMenuItem rule);
  void Forward(QMenu* menu, const char* name, const QString& caption, TElementCommand command,
               const QKeySequence& shortcut = {});
  // Each menu's states as it opens.
  void LearnMenuOpening();
  void RandomizeMenuOpening();
  void EditMenuOpening();
  void EditTextMenuOpening();
  void UpdateMenus();
  void SetLevel(TUserLevel level);
  void DateTimerTick();
  // Runs a command of the engine; a halt asked for on the way ends here.
  void Run(const std::function<void()>& command);

  std::unique_ptr<TMainShell> shell_;
  std::unique_ptr<TContentsWindows> contents_;
  std::unique_ptr<TBrowserWindows> browsers_;
  IElementWindowHost* previousHost_;
  QMenu* file_ = nullptr;
  std::vector<QAction*> recent_;
  std::map<QObject*, TMenuItem> rules_;
  TTimeBar* timeBar_ = nullptr;
  QToolBar* actions_ = nullptr;
  QLabel* memoryLabel_ = nullptr;
  QLabel* hintBar_ = nullptr;
  QToolButton* clipBox_ = nullptr;
  QComboBox* taskCombo_ = nullptr;
  QComboBox* categoryCombo_ = nullptr;
  QAction* numberTags_ = nullptr;
  QAction* viewSource_ = nullptr;
  QTimer* repetitionTimer_ = nullptr;
  QTimer* datePickerTimer_ = nullptr;
  QTimer* planTimer_ = nullptr;
  QMediaPlayer* planAlarm_ = nullptr;
  QString caption_ = "Kelvandor 2004";
};

}  // namespace kv
