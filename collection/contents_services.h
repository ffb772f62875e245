#pragma once
// What the foundation and the collection need of the knowledge-tree window,
// the element browser and filter, the element data window and the tasklists.
// The contents module installs itself in ContentsSeam. Without it the windows
// are absent (their commands do nothing), no filter is set (every element
// passes), tasks and categories are not integrated (0), and no tasklist file
// can be opened (OpenTasklist gives nullptr).
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/codecs.h"
#include "foundation/seam.h"

namespace kv {

class TQueue;
struct TItemInfo;
struct TFilterRecord;
struct TRepetitionData;
struct TTaskRecord;
struct TFontRecord;

// The subset or branch being learned (one instance, SubsetLearning).
struct TSubsetLearnRec {
  std::string Title;           // at most 60 characters for a branch
  std::string SubsetFileName;  // empty for a branch
  std::string Date;            // short date format
  int32_t BranchRoot = 0;      // 0 = a subset file
  int32_t RepItemCounter = 0;
  int32_t RepOtherCounter = 0;
  TQueue* RepetitionQueue = nullptr;  // none while not learning
  TQueue* NewQueue = nullptr;
  uint8_t LearningMode = 0;  // TLearningMode 3, 4 or 5
};
extern TSubsetLearnRec SubsetLearning;

// An open tasklist: its task file (base + ".dat", 57-byte records,
// collection/task_record.h) and its priority queue (base + ".ptr").
class ITasklist {
 public:
  virtual ~ITasklist() = default;
  virtual int32_t AddTask(int32_t element, const std::string& description, double value,
                          double time) = 0;
  virtual void DeleteTask(int32_t task) = 0;
  virtual int32_t GetDescriptionMember(int32_t task) = 0;  // 0 = none
  virtual int32_t GetFirstTaskElement() = 0;               // 0 = empty tasklist
  virtual void ReadTask(int32_t task, TTaskRecord& record) = 0;
  virtual bool TaskExists(int32_t task) = 0;
  virtual void WriteTask(int32_t task, const TTaskRecord& record) = 0;
  // The task positions in priority order (saved on every change).
  virtual TQueue& PriorityQueue() = 0;
};

// What an element the user chooses in the knowledge tree is for. The
// numbers are those the choice kinds have always had.
enum class TElementChoiceKind : uint8_t {
  ComponentHyperlink = 5,  // the element window links a component to it
  MoveBranch = 6,          // a tree window's branch becomes its last child
  MoveBrowserSet = 8,      // the caller (a browser) moves its set under it
  MoveElement = 9,         // the element window's element moves under it
  HTMLLinkElement = 11,    // the element window links the selected HTML text to it
  BranchChild = 10,        // the caller (a browser) browses its branch
  CategoryRoot = 22,       // the caller (a category editor) takes it as root
  CategoryHook = 23,       // ... and as the hook of new elements
  DefaultElement = 24,     // the options dialog's default element
};

struct TElementChoice;

// A window that asked for an element and takes the one accepted. Every
// choice names one; what the chosen element is for is the caller's to do.
class IElementChoiceCaller {
 public:
  // An exception leaves the choice waiting, so that the user can try
  // another element.
  virtual void ElementChosen(const TElementChoice& choice, int32_t element) = 0;

 protected:
  ~IElementChoiceCaller() = default;
};

// A request for an element, made by another window and answered when the
// user accepts a node of the main tree window.
struct TElementChoice {
  TElementChoiceKind Kind = TElementChoiceKind::ComponentHyperlink;
  int32_t Element = 0;    // the element the caller acts on
  uint8_t Parameter = 0;  // the component of a hyperlink
  int32_t Preset = 0;     // shown in the tree when the choice starts; 0 none
  // The window the chosen element goes to; it withdraws its requests before
  // it goes (EndElementChoiceOf).
  IElementChoiceCaller* Caller = nullptr;
};

// Settings of the knowledge-tree window kept with the collection settings.
struct TContentsOptions {
  bool Synch = false;
  bool SynchPar = false;
  bool AutoScroll = false;
  bool Sorted = false;
};

class IContentsServices {
 public:
  virtual ~IContentsServices() = default;

  // --- Knowledge-tree window (Contents) ---
  virtual bool ContentsExists() = 0;
  virtual void SetContentsMinimized(bool minimized) = 0;
  // Collapses the outline's first node and marks it so that the tree reloads.
  virtual void InvalidateTree() = 0;
  virtual void GetContentsOptions(TContentsOptions& options) = 0;
  virtual void SetContentsOptions(const TContentsOptions& options) = 0;
  virtual void GetContentsFont(TFontRecord& font) = 0;
  virtual void SetContentsFont(const TFontRecord& font) = 0;
  virtual void ArrangeBranchInFolders(int32_t element, bool keepBranches) = 0;
  virtual void MakeVisible(int32_t element, bool flag) = 0;
  // The element moves into the category's branch and takes the category and
  // a template: templ, or with 0 the category's own as its record says; with
  // ask an element already there is told so.
  virtual void MoveElementToCategory(int32_t element, int32_t category, bool ask, int32_t templ) = 0;
  virtual void RestoreElementNode(int32_t element) = 0;
  virtual void UnrestoreNode(int32_t element) = 0;
  virtual void UpdateCaption() = 0;
  // The user level or the access mode changed: the tree shows and enables
  // its controls for them.
  virtual void ApplyContentsAccess() {}
  // The main tree window comes up waiting for the user to accept an element
  // for the request; a new request replaces one still waiting.
  virtual void StartElementChoice(const TElementChoice& choice) {}
  // A caller that goes ends a request of its own still waiting.
  virtual void EndElementChoiceOf(IElementChoiceCaller* caller) {}
  // The main tree window moves the element under the target in its
  // drag-and-drop mode and shows it there.
  virtual void MoveElementTo(int32_t element, int32_t target) {}
  // Closes the main tree window (it stays for the run, hidden).
  virtual void CloseContents() {}

  // --- Element filter ---
  virtual bool ElementMatchesFilter(const TItemInfo& info, const TFilterRecord& filter,
                                    bool countOneMoreRepetition) = 0;
  // The current element filter and the leech filter; nullptr = none set.
  virtual const TFilterRecord* CurrentFilter() = 0;
  virtual const TFilterRecord* LeechFilter() = 0;
  // The leech filter's minimum lapse count: an item with that many lapses
  // is a leech.
  virtual int LeechThreshold() { return 5; }

  // --- Interval and date dialog ---
  // Asks for a number of days in [min, max] (the interval is clamped into
  // them first); true with the chosen days on OK.
  virtual bool AskForInterval(int32_t& interval, int32_t min, int32_t max) { return false; }
  // Asks for a date; true with the chosen date on OK.
  virtual bool AskForDate(TDateTime& date) { return false; }

  // --- Element parameters dialog (ElementPars), when open ---
  virtual bool ElementParsOpen() = 0;
  virtual void ElementParsFocusDescription() = 0;
  virtual void ElementParsFocusComment() = 0;
  virtual int32_t ElementParsTemplate() = 0;          // chosen in the dialog
  virtual void SetElementParsTemplate(int32_t member) = 0;
  virtual int32_t ElementParsOriginalTemplate() = 0;  // when the dialog opened
  virtual void ElementParsSetCategory(int32_t category) = 0;

  // --- Element data window (Params) ---
  virtual void SetParamsMinimized(bool minimized) = 0;
  virtual void ParamsClearData() = 0;
  virtual void ParamsShowElementData(int32_t element) = 0;
  virtual void ParamsShowRepetitionResults(const TRepetitionData& data) = 0;
  // The next review of a topic as the element window is about to commit it.
  virtual void ParamsShowTopicRepetitionData(const TItemInfo& info) {}

  // --- Tasklists ---
  // Finds or creates the tasklist, makes it current and appends the element
  // as a task; 0 (and tasklistMember 0) for an empty name or on failure.
  virtual int32_t IntegrateTask(int32_t element, const std::string& tasklistName,
                                const std::string& description, int32_t& tasklistMember,
                                double time, double value) = 0;
  virtual std::unique_ptr<ITasklist> OpenTasklist(const std::string& baseFileName) = 0;
  virtual bool TaskManagerOpen() = 0;
  virtual void TaskManagerFocusGrid() = 0;
  virtual void LoadTasklist(bool force) = 0;
};

extern TSeam<IContentsServices> ContentsSeam;

// Headless stand-in; also a base for fakes.
class TNoContents : public IContentsServices {
 public:
  bool ContentsExists() override { return false; }
  void SetContentsMinimized(bool) override {}
  void InvalidateTree() override {}
  void GetContentsOptions(TContentsOptions& options) override { options = options_; }
  void SetContentsOptions(const TContentsOptions& options) override { options_ = options; }
  void GetContentsFont(TFontRecord&) override {}
  void SetContentsFont(const TFontRecord&) override {}
  void ArrangeBranchInFolders(int32_t, bool) override {}
  void MakeVisible(int32_t, bool) override {}
  void MoveElementToCategory(int32_t, int32_t, bool, int32_t) override {}
  void RestoreElementNode(int32_t) override {}
  void UnrestoreNode(int32_t) override {}
  void UpdateCaption() override {}
  bool ElementMatchesFilter(const TItemInfo&, const TFilterRecord&, bool) override { return true; }
  const TFilterRecord* CurrentFilter() override { return nullptr; }
  const TFilterRecord* LeechFilter() override { return nullptr; }
  bool ElementParsOpen() override { return false; }
  void ElementParsFocusDescription() override {}
  void ElementParsFocusComment() override {}
  int32_t ElementParsTemplate() override { return 0; }
  void SetElementParsTemplate(int32_t) override {}
  int32_t ElementParsOriginalTemplate() override { return 0; }
  void ElementParsSetCategory(int32_t) override {}
  void SetParamsMinimized(bool) override {}
  void ParamsClearData() override {}
  void ParamsShowElementData(int32_t) override {}
  void ParamsShowRepetitionResults(const TRepetitionData&) override {}
  int32_t IntegrateTask(int32_t, const std::string&, const std::string&, int32_t& tasklistMember,
                        double, double) override {
    tasklistMember = 0;
    return 0;
  }
  std::unique_ptr<ITasklist> OpenTasklist(const std::string&) override { return nullptr; }
  bool TaskManagerOpen() override { return false; }
  void TaskManagerFocusGrid() override {}
  void LoadTasklist(bool) override {}

 private:
  TContentsOptions options_;  // settings round-trip without the window
};

}  // namespace kv
