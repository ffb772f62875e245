#pragma once
// The knowledge-tree window, the element data window and the interval and
// filter dialogs as the lower modules reach them through ContentsSeam. The
// shell makes one at start-up; it makes the main tree window and installs
// itself until it goes.
#include <functional>
#include <memory>
#include <string>

#include "contents/contents_install.h"

namespace kv {

class TDatabase;
class TContents;
class TContentsForm;
class TParamsForm;
class TPathListForm;

class TContentsWindows final : public TContentsServices {
 public:
  explicit TContentsWindows(TDatabase& db);
  ~TContentsWindows() override;
  TContentsWindows(const TContentsWindows&) = delete;
  TContentsWindows& operator=(const TContentsWindows&) = delete;

  TContentsForm& Contents() { return *contents_; }
  // The second tree window, nullptr while there is none.
  TContentsForm* Mirror() { return mirror_.get(); }
  // The mirror beside the main window, both halves of the screen; made when
  // there is none.
  void OpenMirror();
  // The mirror goes (later, so that it may ask for it inside its own
  // events).
  void CloseMirror();
  // The tree window, the element window and the element data window side
  // by side for reviewing, the element window following the tree.
  void ArrangeForReview(TContentsForm& tree);
  // The tree window was resized: the mirror stays to the right of the main
  // window; without a mirror, an element window docked to the tree's right
  // edge follows it, and the element data window with it.
  void FollowNeighbours(TContentsForm& tree);
  TParamsForm& Params() { return *params_; }
  TPathListForm& PathList() { return *pathList_; }
  // Both tree windows in the interface language (the tree untouched).
  void ApplyInterfaceTexts();
  // The ancestors window on the element, in the tree's font.
  void ShowAncestors(int32_t element);

  // --- Knowledge-tree window ---
  bool ContentsExists() override { return true; }
  void SetContentsMinimized(bool minimized) override;
  void InvalidateTree() override;
  void GetContentsOptions(TContentsOptions& options) override;
  void SetContentsOptions(const TContentsOptions& options) override;
  void GetContentsFont(TFontRecord& font) override;
  void SetContentsFont(const TFontRecord& font) override;
  void MakeVisible(int32_t element, bool resetSelection) override;
  void RestoreElementNode(int32_t element) override;
  void UnrestoreNode(int32_t element) override;
  void UpdateCaption() override;
  void ApplyContentsAccess() override;
  void StartElementChoice(const TElementChoice& choice) override;
  void EndElementChoiceOf(IElementChoiceCaller* caller) override;
  void MoveElementTo(int32_t element, int32_t target) override;
  void MoveElementToCategory(int32_t element, int32_t category, bool ask, int32_t templ) override;
  void CloseContents() override;

  // --- Element data window ---
  void SetParamsMinimized(bool minimized) override;
  void ParamsClearData() override;
  void ParamsShowElementData(int32_t element) override;
  void ParamsShowRepetitionResults(const TRepetitionData& data) override;
  void ParamsShowTopicRepetitionData(const TItemInfo& info) override;

  // --- Element parameters dialog ---
  // Edits the element's parameters modally; true when closed with OK.
  bool EditElementParameters(int32_t element);

  // --- Interval and date dialog ---
  bool AskForInterval(int32_t& interval, int32_t min, int32_t max) override;
  bool AskForDate(TDateTime& date) override;

  // --- Task manager, while it is open ---
  bool TaskManagerOpen() override;
  void TaskManagerFocusGrid() override;
  void LoadTasklist(bool force) override;

  // Runs the search the settings hold over the tree's selected branch and
  // shows what it found; the shell supplies it, as it does the subset
  // browser on a file and the options dialog.
  std::function<void(TContents& tree)> SearchBranch;
  std::function<void(const std::string& file)> BrowseSubset;
  std::function<void()> OpenOptions;

 private:
  TDatabase& db_;
  std::unique_ptr<TContentsForm> contents_;
  std::unique_ptr<TContentsForm> mirror_;
  std::unique_ptr<TParamsForm> params_;
  std::unique_ptr<TPathListForm> pathList_;
  IContentsServices* previous_;
};

}  // namespace kv
