#pragma once
// What the foundation and the collection need of the element window. The
// element window installs itself in ElementWindowSeam when it is created;
// until then (and in headless runs) the fallback behaves as a program whose
// element window shows nothing: ElementNo is 0, there are no components, and
// commands that act on the shown element do nothing.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/seam.h"

namespace kv {

class TComponentData;

// The element window's stage while it serves outstanding material.
enum TLearningStage : uint8_t {
  lsNone = 0,
  lsOutstanding = 1,  // outstanding repetitions
  lsPending = 2,      // new (pending) elements
  lsFinalDrill = 3,
};

// What the element window's Next button goes to.
enum TNavigationMode : uint8_t {
  nmNextTopic = 0,
  nmNextInTree = 1,
  nmNextNumber = 2,
  nmNextPending = 3,
};

// The element window's commands: everything a person triggers in the
// element window (its pop-up menus, hidden shortcuts, bottom buttons and
// navigation bar) and every command of the main window that the element
// window carries out on the element it shows. The main window forwards them
// through RunCommand; CommandState tells it whether one is available now.
enum class TElementCommand : uint16_t {
  // Learning
  Memorize,  // "Re&member": asks the first interval
  Forget,    // "Fo&rget": asks the position in the pending queue
  Dismiss,
  Drill,
  JumpInterval,     // "&Reschedule"
  ForceRepetition,  // "&Execute repetition"
  Done,
  LearnBranch,
  Postpone,
  RandomReview,
  // The collection's random-test set, built by the main window, run as
  // random learning (learning mode 6) or as a random test (7).
  RandomLearning,
  RandomTest,
  TestRepetitionCycle,
  RepetitionHistory,
  PriorityUp,
  PriorityDown,
  ResetRepetitionHistory,
  ElementParameters,
  // The bottom notebook
  Learn,
  AddNew,
  Remember,  // the "Re&member" button: no interval asked
  Reset,     // the "Fo&rget" button: to the end of the pending queue
  ShowAnswer,
  ShowAnswerCancel,
  GradeNull,
  GradeBad,
  GradeFail,
  GradePass,
  GradeGood,
  GradeBright,
  CancelAtGrade,
  NextRepetition,
  StopLearning,
  RepetitionCancel,
  // Formatting of the current component
  BoldFont,
  ItalicFont,
  UnderlineFont,
  FontSizeUp,
  FontSizeDown,
  FontColor,
  ComponentColor,
  DefaultColor,
  EditFont,
  NewFont,
  DefaultFont,
  LinkFont,
  LinkRegistryFont,
  AlignLeft,
  AlignCenter,
  AlignRight,
  DefaultRTL,
  Bullets,
  Numbers,
  Indent,
  Outdent,
  Subscript,
  Superscript,
  Undo,
  Capitalize,
  Uppercase,
  Lowercase,
  // Text of the current component
  Cut,
  Copy,
  Paste,
  DeleteText,
  SelectAll,
  Transparent,
  ReadOnly,
  CaseSensitive,
  SearchText,
  FullHTML,
  SwapLTRRTL,
  PasteHTML,
  // "Insert HTML link": a link wrapped around the selection of an HTML text
  HTMLLinkWeb,
  HTMLLinkElement,
  HTMLLinkElementNumber,
  HTMLLinkText,
  HTMLLinkFile,
  HTMLLinkImage,
  HTMLLinkScript,
  // References of the text
  SelectReference,
  MarkTitle,
  MarkAuthor,
  MarkDate,
  MarkSource,
  MarkEMail,
  MarkLink,
  MarkImage,
  CopyReference,
  ShowReference,
  ShowCitation,
  InsertCitation,
  // Hidden shortcuts on every visible text ("Inv: ...")
  SelectAllTexts,
  IncreaseVisibleFonts,
  DecreaseVisibleFonts,
  BoldVisibleTexts,
  // Components
  NextComponent,
  PreviousComponent,
  DeleteComponent,
  DeleteAllComponents,
  ComponentOrder,
  DragUp,
  DragDown,
  DragLeft,
  DragRight,
  ComponentMenu,
  ElementMenu,
  AlignmentTool,
  ViewSource,  // the current component's source in an editor
  NumberTags,  // the component number tags on or off
  MoveToClipBox,
  ComponentEditing,
  ComponentDragging,
  ComponentPresentation,
  AnswerComponent,
  MCTNone,
  MCTWrong,
  MCTCorrect,
  DisplayAt,
  PlayAt,
  // Incremental reading
  RememberExtract,
  ScheduleExtract,
  QueueExtract,
  TaskExtract,
  RememberCloze,
  ScheduleCloze,
  QueueCloze,
  LocateExtracts,
  SetReadPoint,
  GoToReadPoint,
  ClearReadPoint,
  Ignore,
  ExtractButton,  // the navigation bar's buttons of the two
  ClozeButton,
  PasteArticle,
  ImportHTMLArticle,  // a new article from an HTML file, seen again tomorrow
  // "Lin&ks" of the current component
  Hyperlink,
  HyperlinkNumber,
  DeleteHyperlink,
  PlayOnClick,
  DeleteRegistryLink,
  RegistryMember,
  DeleteFile,
  ImportFile,
  ExternalFile,
  InsertOLEObject,
  OLEProperties,
  ExtractSection,
  ScriptMenu,
  // Shapes and lines, script and program buttons, hit areas of images
  BrushSolid,
  BrushClear,
  BrushHorizontal,
  BrushVertical,
  BrushCross,
  LineWidth1,
  LineWidth2,
  LineWidth3,
  LineWidth4,
  LineWidth6,
  LineWidth9,
  LineWidth13,
  LineWidth18,
  LineWidth25,
  LineSolid,
  LineDash,
  LineDot,
  PlayButtonText,
  StopButtonText,
  EditHitArea,
  BrowserMenu,
  OpenInNewWindow,
  // Adding elements
  AddItem,
  AddNote,
  AddHTMLNote,
  // Editing modes and views
  EditingMode,
  DraggingMode,
  EditFirstQuestion,
  EditFirstAnswer,
  EditAll,
  SourceView,  // the element without its template, on or off
  // The shown element
  EditTitle,
  DeleteElement,
  Duplicate,
  MoveToBranch,  // "&Move": under a branch the user accepts in the tree
  SwapQuestionAnswer,
  CopyTranscription,
  AddPronunciation,
  CopyElement,
  PasteElement,
  TransferElement,
  CopyComponent,
  CopyQuestionAnswer,
  CopyTexts,
  SetTopic,
  SetItem,
  SetTask,
  AutoPlay,
  Scaled,
  BackgroundImport,
  BackgroundLink,
  BackgroundDelete,
  ArrangeTopLeft,
  ArrangeCenter,
  ArrangeTile,
  ArrangeStretch,
  ElementColor,
  EMail,
  SelectionLinks,
  SelectionFonts,  // "Link registry &font" for the selected components
  // Templates
  SaveAsTemplate,
  SaveAsDefaultTemplate,
  SaveWithObjects,
  MergeWithTemplate,  // "&Apply template"
  ChooseTemplate,     // "Replace with template"
  DetachTemplate,
  ImposeTemplate,
  AddTemplate,
  SaveTemplateFile,
  LoadTemplateFile,
  CopyTemplate,
  PasteTemplate,
  // "Template flags": how a template is applied (flag bits 0 to 3)
  TemplateDeleteExtras,
  TemplateSkipExtras,
  TemplateCheckSource,
  TemplateCheckTemplate,
  // Component files
  EditFile,
  SaveFile,
  ViewFile,
  SwitchImageStretch,
  RepeatAutoplay,
  DownloadImages,
  FilterRTF,
  DeHTMLize,
  PlainText,
  Spellcheck,
  // The Esc procedure: back to presentation
  Escape,
  // Navigation
  Back,
  Forward,
  Ahead,  // shows the answer on the "Show Answer" page, else Forward
  FirstElement,
  LastElement,
  NextElement,
  PreviousElement,
  ParentElement,
  Ancestor,
  Next,      // "Next" (PgDn): by the Next button's mode, after an edited text
  Previous,  // "Previous " (PgUp)
  NextButton,
  Contents,
  History,
  FollowHyperlink,
  // The navigation bar's Search button and its menu, and the buttons of
  // translation and mail
  SearchButton,
  FindElements,
  FindWord,
  SearchTextRegistry,
  FindString,
  InstantTranslation,
  InstantTranscription,
  MailButton,
  // The player panel of sounds and videos, their sections, and the size
  // mode and conversions of pictures
  PanelNone,
  PanelButtons,
  PanelSlider,
  PanelRecorder,
  ContinuousPlay,
  VideoFrames,
  ResetExtract,
  ImageNormal,
  ImageFill,
  ImageStretch,
  ConvertToJPG,
  ConvertToGIF,
  ConvertToPNG,
  // Encodings and units of texts, translation and transcription, element mail
  EncodeUTF8,
  DecodeUTF8,
  CodePage,  // "Unicode"
  UnitOunce,  // the "Units" submenu, in the order of TImperialUnit
  UnitPounds,
  UnitStone,
  UnitInch,
  UnitFeet,
  UnitYard,
  UnitMile,
  UnitKnot,
  UnitPint,
  UnitQuart,
  UnitGallon,
  UnitBarrel,
  UnitBushel,
  UnitAcre,
  UnitFahrenheit,
  UnitSquareFeet,
  UnitSquareMiles,
  MailAttachment,
  MailQuestionAnswer,
  MailTexts,
  MailHTML,
  MailSource,
  MailSelection,  // "&Reading" > "&E-mail"
  MailFAQ,
  TranslateAll,
  TransliterateAll,
};

// What the element window makes of one of its commands now.
struct TElementCommandState {
  bool Visible = false;
  bool Enabled = false;
  bool Checked = false;
  friend bool operator==(const TElementCommandState&, const TElementCommandState&) = default;
};

// A task the element window added for the task manager.
struct TNewTask {
  int32_t Element = 0;  // 0: none was added
  int32_t Task = 0;     // its position in its tasklist
  bool Cancelled = true;  // the user cancelled its parameters
};

class IElementWindowServices {
 public:
  virtual ~IElementWindowServices() = default;

  // --- The window itself ---
  // Brings the window to the front (restored, default control focused)
  // unless a modal tool window is open.
  virtual void ShowElementWindow() = 0;
  virtual void SetDefaultFocus() = 0;
  virtual void SetMinimized(bool minimized) = 0;  // the repair minimizes it for its run
  // Size in pixels of the component area (ScrollBox1), the reference of
  // scaled component bounds.
  virtual void GetComponentAreaSize(int& width, int& height) = 0;
  // Deactivation lock, set around the progress box's show and free.
  virtual void LockDeactivation(bool lock, bool& setByMe) = 0;
  virtual void UnlockDeactivation(bool setByMe) = 0;

  // --- The shown element ---
  virtual int32_t ElementNo() = 0;  // 0 = none
  virtual uint8_t GetComponentNo() = 0;
  // The selected text of the current text component (UTF-8); empty when
  // nothing is selected.
  virtual std::string SelectedText() { return {}; }
  // The window's own component data (task and category changes are applied
  // to it); nullptr when no element is shown.
  virtual TComponentData* ComponentData() = 0;
  virtual void SetTemplateMember(int32_t member) = 0;
  virtual void GoToElement(int32_t element) = 0;  // browsing mode
  virtual void NewElement(int32_t element, uint8_t elementMode, bool flag) = 0;
  virtual void SetMode(uint8_t elementMode) = 0;  // TElementMode; 2 = presentation
  virtual void RefreshElement() = 0;               // save, then show again
  virtual void MarkForReload(bool flag) = 0;
  // The shown element must be saved again (a registry member it named went
  // away).
  virtual void MarkElementModified() = 0;
  // The shown element's components are loaded again when next shown (a
  // member changed its format).
  virtual void SetReloadPending() = 0;
  virtual void DeactivateElement() = 0;            // save before a batch change
  virtual void ActivateElement(bool flag) = 0;     // reload and lay out afterwards
  virtual void DeleteAllComponents() = 0;
  virtual void DestroyComponents() = 0;
  // member 0 detaches the template; mergeMode 0-3.
  virtual void LoadTemplate(int32_t member, uint8_t mergeMode) = 0;
  // "Reset repetition history" of the shown element (asks first).
  virtual void MIResetRepHistClick() = 0;
  // The classic import template of the older versions (question and answer
  // text components one above the other, a sound component below them with
  // sounds, an image component on the right with images) shown in place of
  // the shown element's components, which stay stored as they are; false
  // when no element is shown.
  virtual bool CreateClassicImportTemplate(bool sounds, bool images) { return false; }
  // Component k of the shown element gets the font member.
  virtual void SetComponentFont(int component, int32_t font) {}
  // Saves the shown element's components (its editors first).
  virtual void SaveComponents() {}
  // The shown element's unsaved changes are forgotten: it is not saved over
  // what an import wrote.
  virtual void ForgetChanges() {}
  // The bottom page "Next Repetition" is up: the repetition results of the
  // shown element are on view.
  virtual bool ShowsRepetitionResults() { return false; }
  // The date panel's text: the date of the next repetition.
  virtual void SetDatePanel(const std::string& text) {}

  // --- Learning ---
  // Stores a graded repetition of the shown element that is not stored yet;
  // true when there was one.
  virtual bool CommitRepetition(bool flag) = 0;
  virtual void StopLearning(bool flag) = 0;
  virtual void ReportNothingToLearn() = 0;
  virtual void UpdateGradingPreview() = 0;
  virtual uint8_t LearningMode() = 0;  // TLearningMode
  virtual TLearningStage LearningStage() = 0;
  virtual void SetLearningStage(TLearningStage stage) = 0;

  // --- Commands handed over by the main window ---
  virtual void RunCommand(TElementCommand command) = 0;
  // Whether each command is visible, enabled and checked in the element
  // window now (by level, access, the shown element and its current
  // component), from one look at the window: element i of the result is
  // the state of commands[i]. A forwarded command follows it; a refresh of
  // the many forwarded commands asks once.
  virtual std::vector<TElementCommandState> CommandStates(std::span<const TElementCommand> commands) = 0;
  TElementCommandState CommandState(TElementCommand command) { return CommandStates({&command, 1}).front(); }
  // Starts learning at a stage: resumes a suspended subset run or starts
  // outstanding learning, or reports "Nothing more to learn".
  virtual void StartLearning(TLearningStage stage) = 0;
  // Runs the set prepared in SubsetLearning from its first element: 3 subset
  // learning, 4 material review, 5 topic review.
  virtual void StartSetLearning(uint8_t mode) {}
  // Appends a new element of the type (0 topic, 1 item, 2 task) with the
  // current category's template and shows it; its number, 0 when none.
  virtual int32_t AddElement(uint8_t elementType) = 0;
  // A new task of the current tasklist, shown, whose parameters the user
  // edits at once (the task manager's "&Add task").
  virtual TNewTask NewTask() { return {}; }
  // The shown element's next review: today + days.
  virtual void RescheduleInDays(int32_t days) = 0;
  // A new component of the type in the element mode, sized to the fraction
  // of the component area; true when made.
  virtual bool AddComponent(uint8_t componentType, uint8_t elementMode, double sizeFraction) = 0;
  // Edits the first question ('Q'), answer ('A') or any text ('E').
  virtual void EditFirst(char key) = 0;
  virtual void SetNumberTags(bool on) = 0;
  virtual void SetSourceView(bool on) = 0;
  virtual void AddToHistory(int32_t element) = 0;
  // Drops the shown element, whose data stays: nothing is shown afterwards.
  virtual void EmptyWindow() = 0;
  // Applies the user level and the access mode to the window's controls.
  virtual void ApplyAccess() = 0;
  virtual void ShowNavigation() = 0;
  // Also records "Hide Navigation" in the collection's settings.
  virtual void HideNavigation() = 0;
  // For stored layouts: moves top by sign x the heights of the parts above
  // the component area (caption, menu, navigation bar) and changes height
  // by them and by the bottom notebook's height.
  virtual void AdjustWindowCoordinates(int sign, int& top, int& height) = 0;
  // The window's caption (the shown element's title).
  virtual void SetCaption(const std::string& title) = 0;
  // Shows the knowledge tree, with the shown element selected when asked.
  virtual void ShowContents(bool select) = 0;

  // --- Settings kept with the collection ---
  virtual TNavigationMode NavigationMode() = 0;
  // Also rewrites the hint of the Next button.
  virtual void SetNavigationMode(TNavigationMode mode) = 0;
  virtual bool SynchButtonDown() = 0;
  virtual void SetSynchButtonDown(bool down) = 0;
};

extern TSeam<IElementWindowServices> ElementWindowSeam;

// Headless stand-in, also a base for fakes: shows nothing, learns nothing.
class TNoElementWindow : public IElementWindowServices {
 public:
  void ShowElementWindow() override {}
  void SetDefaultFocus() override {}
  void SetMinimized(bool) override {}
  void GetComponentAreaSize(int& width, int& height) override { width = height = 0; }
  void LockDeactivation(bool, bool& setByMe) override { setByMe = false; }
  void UnlockDeactivation(bool) override {}
  int32_t ElementNo() override { return 0; }
  uint8_t GetComponentNo() override { return 0; }
  TComponentData* ComponentData() override { return nullptr; }
  void SetTemplateMember(int32_t) override {}
  void GoToElement(int32_t) override {}
  void NewElement(int32_t, uint8_t, bool) override {}
  void SetMode(uint8_t) override {}
  void RefreshElement() override {}
  void MarkForReload(bool) override {}
  void MarkElementModified() override {}
  void SetReloadPending() override {}
  void DeactivateElement() override {}
  void ActivateElement(bool) override {}
  void DeleteAllComponents() override {}
  void DestroyComponents() override {}
  void LoadTemplate(int32_t, uint8_t) override {}
  void MIResetRepHistClick() override {}
  bool CommitRepetition(bool) override { return false; }
  void StopLearning(bool) override {}
  void ReportNothingToLearn() override {}
  void UpdateGradingPreview() override {}
  uint8_t LearningMode() override { return 0; }
  TLearningStage LearningStage() override { return stage_; }
  void SetLearningStage(TLearningStage stage) override { stage_ = stage; }
  TNavigationMode NavigationMode() override { return navigation_; }
  void SetNavigationMode(TNavigationMode mode) override { navigation_ = mode; }
  bool SynchButtonDown() override { return synch_; }
  void SetSynchButtonDown(bool down) override { synch_ = down; }
  void RunCommand(TElementCommand) override {}
  std::vector<TElementCommandState> CommandStates(std::span<const TElementCommand> commands) override {
    return std::vector<TElementCommandState>(commands.size(), {true, true, false});
  }
  void StartLearning(TLearningStage) override {}
  int32_t AddElement(uint8_t) override { return 0; }
  void RescheduleInDays(int32_t) override {}
  bool AddComponent(uint8_t, uint8_t, double) override { return false; }
  void EditFirst(char) override {}
  void SetNumberTags(bool) override {}
  void SetSourceView(bool) override {}
  void AddToHistory(int32_t) override {}
  void EmptyWindow() override {}
  void ApplyAccess() override {}
  void ShowNavigation() override {}
  void HideNavigation() override {}
  void AdjustWindowCoordinates(int, int&, int&) override {}
  void SetCaption(const std::string&) override {}
  void ShowContents(bool) override {}

 private:
  // Kept so that settings read and written without a window round-trip.
  TLearningStage stage_ = lsNone;
  TNavigationMode navigation_ = nmNextTopic;
  bool synch_ = false;
};

}  // namespace kv
