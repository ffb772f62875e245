#pragma once
// The main window's command table: every command a person can trigger from
// the main window (its menus, its toolbar buttons and its hidden shortcut
// groups), one row a command, and the menus the rows sit in. A row gives the
// command's caption with its accelerator, its key, its hint, where it
// stands, and the element-window command it hands over to, if any. Whether a
// command is visible, enabled and checked is a pure function of the user
// level, the access mode and the state of the windows (TMainWindowState),
// so that the table test is what the person sees: the main window builds
// every menu, button and shortcut from these rows and refreshes them from
// that function.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "element_window/el_wind_commands.h"
#include "foundation/collection_access.h"
#include "foundation/element_window_services.h"
#include "foundation/shell_services.h"

namespace kv {

// The menus of the main window. The two shortcut groups are top-level menus
// that stay invisible: their commands are reached by their keys only.
enum class TMainMenu : uint8_t {
  None,  // a row without a menu entry (a toolbar button only)
  File,
  FileTools,
  ResetParameters,
  Import,
  ImportLearning,
  Export,
  Level,
  Edit,
  AddToCategory,
  AddComponents,
  EditText,
  Font,
  Menus,
  Search,
  OtherRegistries,
  Learn,
  SelectedStages,
  Postpone,
  Random,
  View,
  Recent,
  ViewOther,
  Tools,
  Randomize,
  RandomTests,
  Statistics,
  Window,
  Select,
  Toolbars,
  Layout,
  Help,
  Web,
  GlobalShortcuts,
  Learning,
  ElementShortcuts,
  Jump,
  // Reading, articles, links and the web
  AddToTasklist,
  Link,
};
inline constexpr int MainMenuCount = static_cast<int>(TMainMenu::Link) + 1;

// The main window's toolbars that carry command buttons.
// Every command button of a toolbar comes from a row; the row's Toolbar is
// the first toolbar that shows it, MainToolbarButtons lists them all.
enum class TMainToolbar : uint8_t { None, Actions, Tools, Format, Compose, Time, Read };

enum class TMainCommand : uint16_t {
  // File
  OpenCollection,
  NewCollection,
  DeleteCollection,
  RepairCollection,
  CopyCollection,
  MergeCollection,
  Properties,
  ResetRepetitionHistory,
  ResetMatrices,
  ResetForgettingIndex,
  ResetResponseTime,
  SortPendingByOrdinal,
  SortPendingByContents,
  SemiCopy,
  ResetCollection,
  Garbage,
  MoveCollection,
  QuickBackup,
  RenameCollection,
  ViewAsHtml,
  ImportOlder,
  ImportTranslation,
  ImportRepHistory,
  ExportRepHistory,
  // Import and export of learning material: the exchange module's
  ImportQAXML,
  ImportQAText,
  ImportLearningXML,
  ImportLearningText,
  ImportText,
  ImportOtherKelvandors,
  ExportXML,
  ExportLearningProcess,
  ExportAsText,
  ExportSubsetText,
  ExportQAText,
  ExportHTML,
  ExportTranslation,
  ImportWebPages,
  ImportMail,
  Beginner,
  Basic,
  Middle,
  Professional,
  Warrior,
  NextLevel,
  PreviousLevel,
  Recent1,  // the recent collections, Recent1 .. Recent11 in order
  Recent2,
  Recent3,
  Recent4,
  Recent5,
  Recent6,
  Recent7,
  Recent8,
  Recent9,
  Recent10,
  Recent11,
  Exit,
  // Edit: elements
  AddItem,
  AddNote,
  AddArticle,
  HTMLFile,  // "&HTML file" of "Add to category"
  AddTask,
  CreateCategory,
  CreateTasklist,
  DeleteElement,
  Duplicate,
  Swap,
  CopyTranscription,
  HTMLNote,
  EMailCategory,
  // Edit: Add components
  AddText,
  AddRichText,
  AddHTML,
  AddSpell,
  AddSound,
  AddImage,
  AddScript,
  ComposeOther,
  // Edit: Edit text
  EditFirstQuestion,
  EditFirstAnswer,
  EditAll,
  EditTitle,
  AddPronunciation,
  // Edit: Font
  BoldFont,
  ItalicFont,
  UnderlineFont,
  FontSizeUp,
  FontSizeDown,
  LinkRegistryFont,
  Undo,
  Capitalize,
  // Edit: Menus
  ElementMenu,
  ComponentMenu,
  ContentsMenu,
  BrowserMenu,
  RegistryMenu,
  // Edit: components, modes and views
  NextComponent,
  DeleteComponent,
  DeleteComponents,
  ComponentOrder,
  DragUp,
  DragDown,
  DragLeft,
  DragRight,
  EditingMode,
  DraggingMode,
  ViewSource,
  NumberTags,
  // Edit: templates and component files
  MergeWithTemplate,
  SaveDefaultTemplate,
  EditFile,
  SaveLocally,
  ViewFile,
  SwitchImageStretch,
  RepeatAutoplay,
  DownloadImages,
  FilterRTF,
  DeHTMLize,
  PlainText,
  Spellcheck,
  // Search
  GoToElement,
  GoToAncestor,
  FindElements,
  FindTexts,
  FindSelection,
  FindUnicode,
  TextRegistry,
  ImageRegistry,
  SoundRegistry,
  TemplateRegistry,
  FontRegistry,
  VideoRegistry,
  ScriptRegistry,
  BinaryRegistry,
  CommentRegistry,
  OLERegistry,
  Categories,
  LexiconRegistry,
  TranslationRegistry,
  PronunciationByWord,
  PronunciationBySound,
  // Learn
  LearnAllStages,
  LearnOutstanding,
  LearnNew,
  LearnDrill,
  PostponeTopics,
  PostponeItems,
  PostponeAll,
  RandomizeRepetitions,
  RandomLearning,
  CutDrills,
  // View
  BrowseAll,
  BrowseOutstanding,
  BrowseMemorized,
  BrowsePending,
  BrowseDismissed,
  BrowseTopics,
  BrowseItems,
  BrowseTasks,
  BrowseLast,
  BrowseSearched,
  BrowseSubset,
  BrowseFilter,
  BrowseLearned,
  BrowseReviewed,
  BrowseToPostpone,
  BrowsePostponed,
  BrowseAdvanced,
  BrowsePrevious,
  BrowseLeeches,
  BrowseSemiLeeches,
  BrowseDrill,
  BrowseRange,
  BrowseHistory,
  // Tools
  RandomizeDrill,
  RandomizePending,
  ResumeTest,
  RandomAll,
  RandomPending,
  RandomMemorized,
  RandomDismissed,
  RandomTopics,
  RandomItems,
  RandomFilter,
  RandomLeeches,
  RandomSubset,
  RandomBranch,
  Mercy,
  RandomReview,
  Simulation,
  StatisticsReport,
  PlugInStatistics,
  Workload,
  Tasklist,
  Tasklists,
  ApplyFilter,
  ViewReport,
  Plan,
  Timeline,
  Analysis,
  StatisticsWindow,
  ElementData,
  ElementParameters,
  Options,
  // Window
  OpenContents,
  Hints,
  SelectCategory,
  SelectTasklist,
  NextWindow,
  // Window: the toolbar dock, the layouts, the status bar and the background
  ShowDock,
  ToolbarTools,  // the six toolbars' items, in the order of TToolbarKind
  ToolbarActions,
  ToolbarFormat,
  ToolbarCompose,
  ToolbarTime,
  ToolbarRead,
  DockToolbars,
  LayoutManager,
  ApplyDefaultLayout,
  WarriorLayout,
  ClassicLayout,
  SaveCustomLayout,
  SaveDefaultLayout,
  BackgroundColor,
  StatusBar,
  Background,
  Layout1,  // the listed layouts, Layout1 .. Layout9 in order
  Layout2,
  Layout3,
  Layout4,
  Layout5,
  Layout6,
  Layout7,
  Layout8,
  Layout9,
  // The buttons of the Format and Compose toolbars that no menu carries
  CopyElement,
  PasteElement,
  FontColor,
  EditFont,
  AlignLeft,
  AlignCenter,
  AlignRight,
  Bullets,
  Numbers,
  Outdent,
  Indent,
  Subscript,
  Superscript,
  ComponentColor,
  AlignmentTool,
  SaveTemplate,
  LoadTemplate,
  PresentationMode,
  // Help
  HelpFrontPage,
  HelpGuide,
  HelpContents,
  HelpHints,
  HelpContext,
  OnlineHelp,
  About,
  // The hidden group "Learning"
  Memorize,
  Forget,
  Dismiss,
  Drill,
  JumpInterval,
  ForceRepetition,
  Done,
  RepetitionHistory,
  // The hidden element shortcuts and their group "Jump"
  LearnBranch,
  PostponeBranch,
  TestRepetitionCycle,
  ImportFile,
  Ahead,
  Back,
  FirstElement,
  LastElement,
  NextElement,
  PreviousElement,
  ParentElement,
  // Toolbar buttons without a menu entry
  Ancestors,
  TasklistRegistry,
  ClipBox,
  DisableScripts,
  // The Compose toolbar's components beyond the Add components menu
  ComposeVideo,
  ComposeOLE,
  ComposeBinary,
  ComposeEllipse,
  ComposeRectangle,
  ComposeRoundRectangle,
  ComposeLine,
  // ---- Reading, articles, registries, search, links, help and Esc
  // The element shortcuts of incremental reading
  Extract,
  Cloze,
  Reference,
  ReadPointSet,
  ReadPointClear,
  ReadPointGoTo,
  ShowReference,
  TranslateAll,
  TransliterateAll,
  // The Read toolbar
  ReadRememberExtract,
  ReadScheduleExtract,
  ReadTaskExtract,
  ReadQueueExtract,
  ReadRememberCloze,
  ReadScheduleCloze,
  ReadQueueCloze,
  ReadIgnore,
  ReadSetReadPoint,
  ReadClearReadPoint,
  ReadGoToReadPoint,
  ApplyHighlighter,
  ChooseHighlighter,
  EditTextFile,
  SendText,
  SendFAQ,
  ReadPasteArticle,
  // Adding articles
  ArticleCategory,
  WebPageCategory,
  URLCategory,
  ArticleTasklist,
  EMailTasklist,
  HTMLFileTasklist,
  // Search, registries and links
  FindString,
  ExportLexicon,
  Hyperlink,
  RegistryMemberLink,
  ExternalFileLink,
  // Help and the web
  QuestionOfTheDay,
  FAQHelp,
  WebFAQ,
  WebSearch,
  RecommendByMail,
  // The Esc procedure
  Escape,
};
inline constexpr int MainCommandCount = static_cast<int>(TMainCommand::Escape) + 1;

enum TMainCommandFlag : uint16_t {
  mfCheckable = 0x01,
  mfSeparatorBefore = 0x02,
  // The element window comes to the front before the command runs.
  mfToFront = 0x04,
  // "Trim shortcuts" in the program settings takes its key away.
  mfTrimmable = 0x10,
};

struct TMainMenuRow {
  TMainMenu Id;
  TMainMenu Parent;  // None for the top-level menus
  const char* Name;  // object name of the menu
  const char* Caption;
  // The command of the parent menu it stands before; none: after the
  // parent's commands.
  std::optional<TMainCommand> Before;
  uint16_t Flags;  // mfSeparatorBefore
};

struct TMainCommandRow {
  TMainCommand Id;
  const char* Name;      // object name of its action
  const char* Caption;   // with its & accelerator
  const char* Shortcut;  // portable key text ("Ctrl+Shift+R"), or nullptr
  const char* Hint;      // status bar and tooltip, or nullptr
  TMainMenu Menu;
  TMainToolbar Toolbar;
  // The element-window command it hands over to; Forwards tells whether it
  // does.
  TElementCommand Forward;
  bool Forwards;
  uint16_t Flags;
};

std::span<const TMainMenuRow> MainMenuRows();
std::span<const TMainCommandRow> MainCommandRows();
const TMainCommandRow& MainCommandRow(TMainCommand command);
const TMainMenuRow& MainMenuRow(TMainMenu menu);

// Everything the availability of the main window's commands depends on
// besides the level and the access mode, read when the menus are refreshed.
struct TMainWindowState {
  TUserLevel Level = ulBeginner;
  TAccessMode Access = amFullAccess;
  bool CollectionOpen = false;
  bool HideLevel = false;      // the collection's "Hide Level"
  bool TrimShortcuts = false;  // the program's "Trim shortcuts"
  // The element window
  bool ElementShown = false;
  int ComponentCount = 0;
  bool QuestionText = false;  // a question component of a text kind
  bool AnswerText = false;    // an answer component of a text kind
  bool EditableText = false;  // any component with a text to edit
  bool Dragging = false;      // the shown element is in dragging mode
  // The open collection
  int32_t Pending = 0;
  int32_t Drill = 0;
  int32_t Outstanding = 0;
  int32_t Memorized = 0;
  int32_t Dismissed = 0;  // neither memorized nor pending
  bool RandomTest = false;  // a random-test set exists
  bool LastBrowser = false;    // subsets/last_browser.sub exists
  bool SearchResults = false;  // subsets/searched.sub exists
  bool PhoneticRegistries = false;
  // The collection's translation language when it has a translation
  // registry; empty otherwise.
  std::string TranslationLanguage;
  uint32_t Registries = 0;       // bit k: the collection has a registry of kind k
  uint32_t RegistryMembers = 0;  // bit k: the registry of kind k has members
  // The main window
  uint16_t RecentShown = 0;  // bit n-1: recent collection n is listed
  bool ClipBoxHolding = false;
  bool NumberTags = false;  // the component number tags are on
  bool SourceView = false;  // the element window shows the element's source
  // The dock, the toolbars, the layouts and the other windows
  bool DockVisible = false;
  uint8_t ToolbarsShown = 0;  // bit k: the toolbar of TToolbarKind k is shown
  bool StatusBarVisible = false;
  bool BackgroundVisible = false;
  bool HintsOn = false;
  bool PlayersBlocked = false;  // the collection's "Block players"
  int LayoutsListed = 0;        // layouts in the Window menu's list (at most 9)
  int DefaultLayoutListed = 0;  // the collection's default in that list, 1-based (0: none)
  bool ContentsActive = false;  // the knowledge-tree window is the active window
  bool BrowserCurrent = false;  // a browser is open
  bool RegistryCurrent = false;  // a registry window is open
  bool RegistryActive = false;  // ... and is the active window (it serves its own Alt+F10)
  // The element window's current component: its type (15: none) and state
  uint8_t CurrentType = 15;
  uint8_t CurrentState = 0;
  bool TipsFile = false;  // the question-of-the-day file exists
  bool RegistryWindowOpen = false;
  bool TasklistChosen = false;  // a current tasklist to add tasks to
};

struct TCommandState {
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
  bool KeyActive = true;  // the row's key is given to it now
  friend bool operator==(const TCommandState&, const TCommandState&) = default;
};

// element: what the element window makes of the command the row forwards
// (ignored for the others); a forwarded command is enabled only when the
// element window would run it, and checked as the element window says.
TCommandState MainCommandState(TMainCommand command, const TMainWindowState& state,
                               const TElementCommandState& element = {true, true, false});
TCommandState MainMenuState(TMainMenu menu, const TMainWindowState& state);
// Which menus show in this state (indexed by TMainMenu): a menu shows when
// it and every menu above it are visible. None counts as shown.
std::array<bool, MainMenuCount> MainMenusShown(const TMainWindowState& state);
// Which menus' keys work in this state: a menu's commands keep their keys
// while it and every menu above it are enabled, shown or not.
std::array<bool, MainMenuCount> MainMenusUsable(const TMainWindowState& state);
// How the menus carry each element-window command at the level (indexed by
// TElementCommand), for the element window's pop-up menus to follow: Shown
// when an entry handing over to it shows, Hidden when every such entry is
// hidden, Unlisted when no menu entry hands over to it (the shortcut groups,
// which never show whatever the level, are keys, not entries). The access
// mode and the state are the element window's to apply.
std::vector<TMenuOffer> ElementCommandOffers(TUserLevel level);

// The one of the five context-menu entries (Element, Component, Contents,
// Browser, Registry) that has Alt+F10 now: Contents while the knowledge tree
// is active, else Browser while a browser is open, else Registry while a
// registry window is open, else Element.
TMainCommand ContextMenuKeyOwner(const TMainWindowState& state);
// The Format, Compose, Tools, Actions and Read toolbars' command buttons in
// their order (a command may stand on several toolbars).
struct TMainToolbarButton {
  TMainToolbar Toolbar;
  TMainCommand Command;
};
std::span<const TMainToolbarButton> MainToolbarButtons();

// After Professional comes Beginner; before Beginner comes Professional.
TUserLevel NextLevel(TUserLevel level);
TUserLevel PreviousLevel(TUserLevel level);

// The caption of the translation registry's item: the language with a
// capital first letter + " tra&nslation" while the collection has a
// translation registry (language not empty), else "Translation".
std::string TranslationRegistryCaption(const std::string& language);

}  // namespace kv
