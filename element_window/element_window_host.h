#pragma once
// What the element window needs of the windows above it: the main window,
// the knowledge tree, the ancestors window, browsers, registry windows and
// the workload window. The shell installs its implementation in
// ElementWindowHostSeam; without it (tests, a headless run) the element
// window stands alone: the main window is hidden, no other window is open,
// no layout is applied and the stopwatch does not run.
#include <cstdint>
#include <string>

#include "foundation/seam.h"

namespace kv {

// The main window's searches the element window's Search button offers.
enum class TElementSearch : uint8_t { FindElements, FindWord, TextRegistry };

class IElementWindowHost {
 public:
  virtual ~IElementWindowHost() = default;

  // --- Main window ---
  virtual bool MainWindowVisible() { return false; }
  // Saves the layout under the name and ends the program (closes the
  // browsers and the knowledge tree, then the main window).
  virtual void CloseProgram() {}
  // The tag button that overlays component numbers; turned off by SetMode.
  virtual bool ComponentTagsShown() { return false; }
  virtual void HideComponentTags() {}
  // The tag button follows tags switched from the element window.
  virtual void SetComponentTagsButton(bool down) {}
  // The main window's menu on the element window while the main window is
  // hidden and the navigation shown (lent), or back on the main window.
  virtual void LendMainMenu(bool lend) {}
  // The response-time stopwatch of a repetition.
  virtual void StartResponseStopwatch() {}
  virtual void StopResponseStopwatch() {}
  virtual void UpdateContextMenuShortcuts() {}
  virtual void EnableElementShortcuts(bool enabled) {}
  // The source-view tool button follows the window's source view.
  virtual void SetSourceViewButton(bool down) {}
  // Whether a modal tool window (spell dialog, password, options, planner,
  // tasklist window) keeps the element window from coming forward.
  virtual bool ModalToolWindowOpen() { return false; }

  // --- Layouts ---
  virtual std::string LastAppliedLayout() { return {}; }
  virtual std::string DefaultLayout() { return {}; }
  virtual void ClearLayoutHistoryAndApplyDefault() {}
  virtual void ApplyDefaultLayout() {}

  // --- Other windows ---
  virtual bool RegistryWindowsOpen() { return false; }
  virtual void CloseRegistryWindows() {}
  virtual bool WorkloadShown() { return false; }
  virtual void CloseWorkload() {}
  virtual bool RepetitionHistoryOpen() { return false; }
  virtual void CloseRepetitionHistory() {}
  virtual bool BrowserOpen() { return false; }
  virtual void BringBrowserForward() {}
  virtual void BringContentsUp() {}
  // The ancestors window's list of the element's path.
  virtual void UpdatePathList(int32_t element) {}
  // The ancestors window shown in its normal state on the element's path.
  virtual void ShowAncestors(int32_t element) {}
  // The browser of the visit history.
  virtual void BrowseHistory() {}
  // The subset browser on the elements of a queue file.
  virtual void BrowseSubsetFile(const std::string& file) {}
  // The main window's find-elements dialog, or the registry window of the
  // lexicon or of the texts.
  virtual void RunSearch(TElementSearch what) {}
  // Captions of both knowledge-tree windows after an element went.
  virtual void UpdateContentsCaptions() {}
  // The element's node in both knowledge-tree windows after its title
  // changed.
  virtual void UpdateContentsTitles(int32_t element) {}
  // A new element as the last child of parent in the knowledge tree, of a
  // type and category; 0 when it could not be made. The fallback asks the
  // collection object directly.
  virtual int32_t AddChildElement(int32_t category, int32_t parent, uint8_t type);
  // The statistics window and the repetition timeline after a change.
  virtual void UpdateStatistics() {}
  virtual void RecordActivityTime() {}

  // --- Learning ---
  // The last response time the repetition stopwatch measured (days).
  virtual double LastResponseTime() { return 0; }
  // Plays a sound-registry member through the main window's player (the
  // success and failure sounds).
  virtual void PlaySoundMember(int32_t member) {}
  // The analysis and workload windows after a stored repetition.
  virtual void RefreshAnalysisAndWorkload() {}
  virtual void ShowRepetitionHistory(int32_t element) {}
  // The element parameters dialog, modal; true when it closed with OK.
  virtual bool EditElementParameters(int32_t element) { return false; }
  // The knowledge tree's postpone command for the branch under root.
  virtual void PostponeBranch(int32_t root) {}
  // A new element of a type right after source in the knowledge tree, of
  // source's category; 0 when it could not be made. The fallback asks the
  // collection object directly.
  virtual int32_t AddSiblingElement(int32_t source, uint8_t type);
  // The knowledge tree deletes element with its descendants (asking first
  // when ask is set); false when no tree window is there to do it.
  virtual bool DeleteTreeElement(int32_t element, bool ask) { return false; }
  // Saves the current layout of the windows.
  virtual void SaveCurrentLayout() {}

  // --- Scripts ---
  // The main window's status bar shown or hidden.
  virtual void ShowStatusBar(bool show) {}
  // The access mode (CollectionAccess) applied to every window; false when
  // no main window is there to do it.
  virtual bool ApplyAccessMode() { return false; }
};

extern TSeam<IElementWindowHost> ElementWindowHostSeam;

}  // namespace kv
