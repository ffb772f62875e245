#pragma once
// What the main window's engine needs of the main window's widgets and of the
// windows the main window manages. The Qt main window implements it; tests
// record the calls. Every step does nothing by default, so that a window that
// does not exist yet (layouts, browsers, the dock) costs no code here.
#include <cstdint>
#include <string>

namespace kv {

class IMainWindowView {
 public:
  virtual ~IMainWindowView() = default;

  // --- Collections ---
  // Saves the window arrangement under a layout name.
  virtual void SaveLayout(const std::string& /*name*/) {}
  // Arranges the windows as the collection's default layout has them.
  virtual void ApplyDefaultLayout() {}
  // Closes the find dialogs, the workload window, the browsers and the
  // registry windows.
  virtual void CloseChildWindows() {}
  // The knowledge tree, the ancestors window and the captions show the open
  // collection (or nothing when none is open).
  virtual void ShowCollection() {}
  // Menus, toolbars and windows follow the user level and the access mode.
  virtual void ApplyAccess() {}
  // The File menu's recent-collections items are rebuilt.
  virtual void UpdateFileMenu() {}
  // The tasklist and category boxes list the collection's tasklists and
  // categories with the current ones.
  virtual void FillTasklists() {}
  virtual void FillCategories() {}

  // --- User levels ---
  // Beginner and Basic: the floating toolbars, the background window and the
  // dock are hidden and the statistics, element data and ancestors windows
  // minimized.
  virtual void HideForLowLevels() {}
  virtual void HideFloatingToolbars() {}
  virtual void CloseBrowsers() {}
  // Every open browser reads its rows again.
  virtual void RefreshBrowsers() {}

  // --- Status, captions and the stopwatch display ---
  virtual void SetHint(const std::string& /*text*/) {}
  virtual void SetCaption(const std::string& /*title*/) {}
  virtual void SetPluginInUse(bool /*inUse*/) {}
  // The stopwatch's button is down while it runs; the display shows text.
  virtual void ShowStopwatch(bool /*running*/, const std::string& /*text*/) {}
  // The component clipbox's button: enabled and down while it holds a
  // component, with its hint.
  virtual void ShowClipBox(bool /*holding*/, const std::string& /*hint*/) {}
  // The alarm timer of the daily plan (milliseconds; 0 stops it).
  virtual void SetAlarmTimer(long long /*milliseconds*/) {}
  // The alarm sound, played again and again until stopped.
  virtual void PlayAlarm(const std::string& /*file*/) {}
  virtual void StopAlarm() {}
  virtual void Beep() {}
  // Waits while the window's events go on.
  virtual void Pause(int /*milliseconds*/) {}

  // --- Program ---
  // The desktop's browser opens the address.
  virtual void OpenAddress(const std::string& /*address*/) {}
  // The date timer runs from the end of start-up on.
  virtual void StartDateTimer() {}
  // The element window, then the main window are brought to the front.
  virtual void ProcessPendingEvents() {}
  // Ends the process at once, nothing closed or written.
  virtual void Halt() {}
  // The menus and windows show the interface texts of the language now in
  // use (English above the level Basic).
  virtual void ApplyInterfaceTexts() {}
  // The about box (the splash screen while the program starts) is drawn
  // again now, where a closed message box left it uncovered.
  virtual void UpdateAboutBox() {}
};

}  // namespace kv
