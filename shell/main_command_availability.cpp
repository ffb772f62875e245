// When the main window's commands and menus are visible, enabled and
// checked, by the user level, the access mode and the state of the windows.
#pragma GCC diagnostic error "-Wswitch"
#include "collection/component_data.h"
#include "collection/registry_services.h"
#include "shell/main_commands.h"

#include <cctype>

namespace kv {

namespace {

using C = TMainCommand;
using M = TMainMenu;

// Hidden and disabled go together here: the command is never seen greyed.
TCommandState Both(bool on) { return {on, on}; }
// The condition decides visibility alone; a hidden command still counts as enabled, which matters
// for whatever is reached by key.
TCommandState Shown(bool visible) { return {visible, true}; }
// The command stays in view and is greyed when the condition fails.
TCommandState Usable(bool enabled) { return {true, enabled}; }

// Relies on the four level commands standing next to each other in the enumeration, in the order
// of the levels: Beginner gives 0 and Professional gives 3. Only meaningful for those four.
int LevelOf(C command) { return static_cast<int>(command) - static_cast<int>(C::Beginner); }

// The rule of the command by level, access and state, before what the
// element window makes of it.
TCommandState Rule(C command, const TMainWindowState& s) {
  // Levels run from 0 to 3, so L > 1 means Middle or Professional and L == 3 means Professional
  // alone. In the results below the first value is visibility, the second is enabling and the
  // third is the check mark.
  const int L = s.Level;
  // An access mode that is neither full nor read-only is writable without being full: commands
  // that test writable still work there, while those that test full do not.
  const bool full = s.Access == amFullAccess;
  const bool writable = s.Access != amReadOnly;
  const bool open = s.CollectionOpen;
  // This already includes the open collection, so a case that tests shown need not test open as
  // well.
  const bool shown = open && s.ElementShown;
  // The learning stages: what the queues offer, without write access nothing.
  const bool outstanding = writable && s.Outstanding > 0;
  const bool fresh = writable && s.Pending > 0;
  const bool drill = writable && s.Drill > 0;
  // There is no default case on purpose: with -Wswitch raised to an error, a command added to the
  // enumeration without a rule here stops the build.
  switch (command) {
    // File
    case C::OpenCollection:
    // An empty result keeps the defaults of TCommandState, so level, access and state set no
    // condition.
    case C::NewCollection: return {};
    // Deleting asks for full access but not for an open collection; repairing, copying and moving
    // need both.
    case C::DeleteCollection: return {L > 1, full};
    case C::RepairCollection: return {L > 1, full && open};
    case C::CopyCollection: return {L > 0, full && open};
    case C::MergeCollection: return Shown(L > 1);
    case C::Properties: return {L > 1, open};
    case C::ResetRepetitionHistory:
    case C::ResetMatrices:
    case C::ResetForgettingIndex:
    case C::ResetResponseTime: return Usable(open);
    case C::SortPendingByOrdinal:
    case C::SortPendingByContents: return {L == 3 && writable, open};
    case C::SemiCopy: return {L == 3, full && open};
    case C::MoveCollection: return {L == 3, full && open};
    case C::QuickBackup: return {L > 0, open};
    case C::RenameCollection: return Usable(full && open);
    case C::ViewAsHtml: return Usable(open);
    case C::ResetCollection: return Both(L > 1 && writable);
    case C::Garbage: return {L == 3 && full, open};
    case C::ImportOlder:
    case C::ImportTranslation:
    case C::ImportQAXML:
    case C::ImportQAText:
    case C::ImportLearningXML:
    case C::ImportLearningText:
    case C::ImportText:
    case C::ImportOtherKelvandors:
    case C::ImportWebPages:
    // The imports disappear as a group when access is not full or no collection is open.
    case C::ImportMail: return Both(full && open);
    // Export reads the collection only.
    case C::ExportXML:
    case C::ExportAsText:
    case C::ExportSubsetText:
    case C::ExportQAText:
    case C::ExportHTML:
    case C::ExportTranslation: return Usable(open);
    case C::ExportLearningProcess: return Usable(open && s.Memorized > 0);
    // Importing the history changes the collection and so needs write access; exporting it below
    // needs just an open collection.
    case C::ImportRepHistory: return Usable(open && writable);
    case C::ExportRepHistory: return Usable(open);
    case C::Beginner:
    case C::Basic:
    case C::Middle:
    case C::Professional: {
      // The current level is checked, and disabled while it is.
      const bool current = LevelOf(command) == L;
      return {true, !current, current};
    }
    case C::Warrior: return Usable(open);
    case C::NextLevel:
    case C::PreviousLevel: return Shown(L == 3);
    case C::Recent1:
    case C::Recent2:
    case C::Recent3:
    case C::Recent4:
    case C::Recent5:
    case C::Recent6:
    case C::Recent7:
    case C::Recent8:
    case C::Recent9:
    case C::Recent10:
    case C::Recent11: {
      // RecentShown holds one bit for each entry, with Recent1 at bit 0. A value of 5, binary 101,
      // shows Recent1 and Recent3. The eleven commands must stay consecutive in the enumeration
      // for the subtraction to hold.
      const int n = static_cast<int>(command) - static_cast<int>(C::Recent1);
      return Shown((s.RecentShown >> n) & 1u);
    }
    case C::Exit: return Shown(L > 1);
    // Edit: the element window adds and changes elements only with full
    // access.
    case C::AddItem: return Usable(full && open);
    case C::AddNote:
    case C::AddArticle:
    // Below Middle these are hidden; from there on they are visible, and greyed without full
    // access or an open collection.
    case C::HTMLFile: return {L >= 2, full && open};
    case C::HTMLNote: return {L == 3, full && open};
    case C::AddTask: return {L == 3, full && open};
    case C::EMailCategory: return {L == 3, full && open};
    // The wizard adds the new category's root element to the tree.
    case C::CreateTasklist: return {L == 3, full && open};
    case C::CreateCategory: return Usable(full && open);
    case C::DeleteElement:
    case C::Duplicate:
    case C::Swap: return Usable(shown && full);
    case C::CopyTranscription: return Usable(shown && s.PhoneticRegistries);
    // The pair goes into the phonetic registries: a change of content.
    case C::AddPronunciation: return Usable(open && full && s.PhoneticRegistries);
    case C::AddText:
    case C::AddRichText:
    case C::AddHTML:
    case C::AddSpell:
    case C::AddSound:
    case C::AddImage:
    case C::AddScript:
    case C::ComposeVideo:
    case C::ComposeOLE:
    case C::ComposeBinary:
    case C::ComposeEllipse:
    case C::ComposeRectangle:
    case C::ComposeRoundRectangle:
    case C::ComposeLine: return Usable(shown && full);
    case C::ComposeOther: return Shown(L == 3);
    case C::EditFirstQuestion: return Usable(shown && s.QuestionText);
    case C::EditFirstAnswer: return Usable(shown && s.AnswerText);
    case C::EditAll: return Usable(shown && s.EditableText);
    case C::EditTitle:
    case C::BoldFont:
    case C::ItalicFont:
    case C::UnderlineFont:
    case C::FontSizeUp:
    case C::FontSizeDown:
    case C::LinkRegistryFont:
    case C::Undo:
    case C::Capitalize:
    case C::DeleteComponent:
    case C::ComponentOrder:
    case C::MergeWithTemplate:
    case C::SaveDefaultTemplate:
    case C::EditFile:
    case C::SaveLocally:
    case C::SwitchImageStretch:
    case C::DownloadImages:
    case C::FilterRTF:
    case C::DeHTMLize:
    case C::Spellcheck: return Usable(shown && full);
    case C::ViewFile:
    case C::RepeatAutoplay: return Usable(shown);
    // The check mark follows SourceView even while no element is shown and the command is greyed.
    case C::ViewSource: return {true, shown, s.SourceView};
    // The element-menu and component-menu buttons; the component menu needs
    // components.
    case C::ElementMenu: return Usable(L > 1 && shown);
    case C::ComponentMenu: return Usable(L > 1 && shown && s.ComponentCount > 0);
    case C::ContentsMenu: return Usable(open);
    case C::BrowserMenu: return Usable(s.BrowserCurrent);
    case C::RegistryMenu: return Usable(s.RegistryCurrent);
    case C::NextComponent:
    // Without full access these two are hidden, not greyed; with it they still need an element on
    // show.
    case C::PlainText: return {full, full && shown};
    case C::DeleteComponents: return {L == 3, shown && s.ComponentCount > 0};
    // The drag keys are those of "Parent element": they work in dragging
    // mode only.
    case C::DragUp:
    case C::DragDown:
    case C::DragLeft:
    // ParentElement tests the opposite of Dragging, so the shared keys are never enabled for both
    // at once.
    case C::DragRight: return Usable(shown && full && s.Dragging);
    case C::EditingMode:
    case C::DraggingMode: return Usable(shown && full);
    case C::NumberTags: return {true, shown, s.NumberTags};
    // Search
    case C::GoToElement: return Usable(open);
    case C::GoToAncestor: return Usable(shown);
    // The search commands vanish in read-only mode and are greyed when there is nothing open to
    // search.
    case C::FindElements: return {writable, open && writable};
    // The found texts become a subset file of the text registry.
    case C::FindTexts: return {writable, open && writable};
    // The searches write their result into the collection's subsets folder.
    case C::FindSelection: return {writable, shown && writable};
    case C::FindUnicode: return {writable, open && writable};
    // A registry window opens on an empty registry too: members are added
    // and files imported there.
    case C::TextRegistry: return Usable(open && (s.Registries >> rkText & 1u));
    // Registries holds one bit for each registry kind, at the position of its rk value. The shift
    // binds tighter than &, so the expression picks out that single bit: for a kind at position 3,
    // a mask of 8 gives 8 >> 3 & 1 = 1.
    case C::ImageRegistry: return Usable(open && (s.Registries >> rkImage & 1u));
    case C::SoundRegistry: return Usable(open && (s.Registries >> rkSound & 1u));
    case C::TemplateRegistry: return Usable(open && (s.Registries >> rkTemplate & 1u));
    case C::FontRegistry: return Usable(open && (s.Registries >> rkFont & 1u));
    case C::VideoRegistry: return Usable(open && (s.Registries >> rkVideo & 1u));
    case C::ScriptRegistry: return Usable(open && (s.Registries >> rkScript & 1u));
    case C::BinaryRegistry: return Usable(open && (s.Registries >> rkProgram & 1u));
    case C::CommentRegistry: return Usable(open && (s.Registries >> rkComment & 1u));
    case C::OLERegistry: return Usable(open && (s.Registries >> rkOLE & 1u));
    // Categories and tasklists follow the same bit test, and are visible to Professional alone.
    case C::Categories: return {L == 3, open && (s.Registries >> rkCategory & 1u)};
    case C::Tasklists: return {L == 3, open && (s.Registries >> rkTasklist & 1u)};
    case C::LexiconRegistry: return Usable(open && (s.Registries >> rkLexicon & 1u));
    case C::TranslationRegistry: return Usable(open && (s.Registries >> rkTranslation & 1u));
    // The twin registries open even while empty: their windows say so.
    case C::PronunciationByWord:
    case C::PronunciationBySound: return Usable(open && s.PhoneticRegistries);
    // Learn
    case C::LearnOutstanding: return Usable(outstanding);
    case C::LearnNew: return Usable(fresh);
    case C::LearnDrill:
    case C::CutDrills: return Usable(drill);
    // One stage with something to offer is enough. All three flags are false in read-only mode, so
    // this is disabled there too.
    case C::LearnAllStages: return Usable(outstanding || fresh || drill);
    case C::PostponeTopics:
    case C::PostponeItems:
    case C::PostponeAll: return Usable(open);
    case C::RandomizeRepetitions: return Usable(open && writable);
    // Random learning needs more than one pending element to choose from.
    case C::RandomLearning: return Usable(writable && s.Pending > 1);
    // View: without a collection there is nothing to browse.
    case C::BrowseAll:
    case C::BrowseTopics:
    case C::BrowseItems:
    case C::BrowseTasks:
    case C::BrowseSubset:
    case C::BrowseFilter:
    case C::BrowseLearned:
    case C::BrowseReviewed:
    case C::BrowseToPostpone:
    case C::BrowsePostponed:
    case C::BrowseAdvanced:
    case C::BrowsePrevious:
    case C::BrowseLeeches:
    case C::BrowseSemiLeeches:
    case C::BrowseRange:
    case C::BrowseHistory: return Usable(open);
    // These test the raw counts and not the outstanding, fresh and drill flags above, because
    // those include write access: looking through the elements must also work in a read-only
    // collection.
    case C::BrowseOutstanding: return Usable(open && s.Outstanding > 0);
    case C::BrowseMemorized: return Usable(open && s.Memorized > 0);
    case C::BrowsePending: return Usable(open && s.Pending > 0);
    case C::BrowseDismissed: return Usable(open && s.Dismissed > 0);
    case C::BrowseLast: return Usable(open && s.LastBrowser);
    case C::BrowseSearched: return Usable(open && s.SearchResults);
    case C::BrowseDrill: return Usable(open && s.Drill > 0);
    // Tools: a queue is shuffled only when it holds more than one.
    case C::RandomizeDrill: return Usable(open && s.Drill > 1);
    case C::RandomizePending: return Usable(open && s.Pending > 1);
    // Alt+F11 resumes the test that exists, else tests all elements.
    case C::ResumeTest: return {true, open && s.RandomTest, false, s.RandomTest};
    // The fourth value says whether the shortcut is active. Here it is the negation of the one
    // given for ResumeTest, so exactly one of the two commands claims the shared key.
    case C::RandomAll: return {true, open && writable, false, !s.RandomTest};
    case C::RandomPending:
    case C::RandomMemorized:
    case C::RandomDismissed:
    case C::RandomTopics:
    case C::RandomItems:
    case C::RandomFilter:
    case C::RandomLeeches:
    case C::RandomSubset:
    case C::RandomBranch: return Usable(open && writable);
    case C::Mercy:
    // Hidden in read-only mode, unlike the random tests above, which are greyed there.
    case C::RandomReview: return {writable, writable && open};
    case C::Simulation:
    case C::StatisticsReport:
    case C::PlugInStatistics:
    case C::Workload: return Usable(open);
    case C::Timeline: return Usable(open);
    case C::Plan: return {};
    case C::Options: return {};
    case C::Analysis: return Usable(open);
    case C::Tasklist: return {L > 2, full};
    // Hidden, not greyed, unless access is full and a collection is open.
    case C::ApplyFilter: return Both(full && open);
    case C::ViewReport: return {L == 3, open};
    case C::StatisticsWindow:
    case C::ElementData: return {};
    case C::ElementParameters: return Usable(shown && writable);
    // Window
    case C::OpenContents:
    case C::SelectCategory:
    case C::SelectTasklist: return Usable(open);
    // The level hides the command but leaves its check mark tied to HintsOn.
    case C::Hints: return {L > 2, true, s.HintsOn};
    case C::NextWindow: return {};
    // Window: the toolbar dock, the layouts, the status bar and the background
    case C::ShowDock: return {true, true, s.DockVisible};
    case C::ToolbarTools:
    case C::ToolbarActions:
    case C::ToolbarFormat:
    case C::ToolbarCompose:
    case C::ToolbarTime:
    case C::ToolbarRead: {
      // Bit 0 of ToolbarsShown belongs to ToolbarTools, so a value of 4 checks ToolbarFormat
      // alone. The mask sets just the check mark: a toolbar that is off must stay enabled so that
      // it can be switched on. The six commands must remain consecutive and in the order of the
      // bits.
      const int bit = static_cast<int>(command) - static_cast<int>(C::ToolbarTools);
      return {true, true, (s.ToolbarsShown >> bit & 1u) != 0};
    }
    case C::DockToolbars: return {};
    case C::LayoutManager:
    case C::ApplyDefaultLayout:
    case C::WarriorLayout:
    case C::ClassicLayout: return Usable(open);
    case C::SaveCustomLayout:
    case C::SaveDefaultLayout:
    case C::BackgroundColor: return Usable(open && writable);
    case C::StatusBar: return {true, true, s.StatusBarVisible};
    case C::Background: return {true, true, s.BackgroundVisible};
    case C::Layout1:
    case C::Layout2:
    case C::Layout3:
    case C::Layout4:
    case C::Layout5:
    case C::Layout6:
    case C::Layout7:
    case C::Layout8:
    case C::Layout9: {
      // Layouts are counted from 1. With LayoutsListed 3 and DefaultLayoutListed 2, the entries
      // Layout1 to Layout3 are visible and Layout2 is checked; a default of 0 checks none of them.
      const int k = static_cast<int>(command) - static_cast<int>(C::Layout1) + 1;
      // Choosing one makes it the collection's default: a write.
      return {k <= s.LayoutsListed, open && writable, k == s.DefaultLayoutListed};
    }
    case C::CopyElement:
    case C::PasteElement:
    case C::FontColor:
    case C::EditFont:
    case C::AlignLeft:
    case C::AlignCenter:
    case C::AlignRight:
    case C::Bullets:
    case C::Numbers:
    case C::Outdent:
    case C::Indent:
    case C::Subscript:
    case C::Superscript:
    case C::ComponentColor:
    case C::AlignmentTool:
    case C::SaveTemplate:
    case C::LoadTemplate: return Usable(shown);
    case C::PresentationMode: return Usable(shown && full);
    case C::HelpFrontPage:
    case C::HelpGuide:
    case C::HelpContents:
    case C::HelpHints:
    case C::HelpContext:
    case C::OnlineHelp:
    case C::About: return {};
    // The hidden groups
    case C::Memorize: return {writable, writable && shown};
    case C::Forget:
    case C::Dismiss:
    case C::Drill:
    case C::JumpInterval:
    case C::ForceRepetition:
    case C::Done:
    case C::LearnBranch:
    case C::PostponeBranch:
    // In read-only mode this group is greyed, while Memorize above is hidden.
    case C::TestRepetitionCycle: return Usable(writable && shown);
    case C::ImportFile: return Usable(full && shown);
    // Hidden without full access; with it, the command needs an element on show.
    case C::RepetitionHistory: return {full, full && shown};
    case C::Ahead:
    case C::Back:
    case C::FirstElement:
    case C::LastElement:
    case C::NextElement:
    case C::PreviousElement: return Usable(open);
    // While dragging, the keys belong to the four drag commands, so this one steps aside.
    case C::ParentElement: return Usable(shown && !s.Dragging);
    // Extract and cloze act on a text, RTF or HTML component in editing;
    // the reference only on HTML.
    case C::Extract:
    case C::Cloze: {
      const bool text = s.CurrentType == ctText || s.CurrentType == ctRTF || s.CurrentType == ctHTML;
      return Usable(shown && text && s.CurrentState == emEditing);
    }
    case C::Reference: return Usable(shown && s.CurrentType == ctHTML && s.CurrentState == emEditing);
    case C::ReadPointSet:
    case C::ReadPointClear:
    case C::ReadPointGoTo:
    case C::ShowReference:
    case C::ReadRememberExtract:
    case C::ReadScheduleExtract:
    case C::ReadTaskExtract:
    case C::ReadQueueExtract:
    case C::ReadRememberCloze:
    case C::ReadScheduleCloze:
    case C::ReadQueueCloze:
    case C::ReadIgnore:
    case C::ReadSetReadPoint:
    case C::ReadClearReadPoint:
    case C::ReadGoToReadPoint:
    case C::EditTextFile: return Usable(shown);
    // Besides full access this needs a current component, whatever its type.
    case C::ApplyHighlighter: return Usable(shown && full && s.CurrentType != ctNone);
    // The font is the collection's.
    case C::ChooseHighlighter: return Usable(open && writable);
    case C::TranslateAll:
    case C::TransliterateAll:
    case C::SendText:
    case C::SendFAQ: return Usable(shown);
    case C::ReadPasteArticle:
    case C::ArticleCategory: return Usable(full && open);
    case C::ArticleTasklist:
    case C::EMailTasklist:
    // These file what they add under the chosen tasklist, so they wait until there is one.
    case C::HTMLFileTasklist: return Usable(full && open && s.TasklistChosen);
    case C::WebPageCategory:
    case C::URLCategory: return Usable(full && open);
    case C::FindString: return Usable(shown && s.CurrentType != ctNone);
    // The mask tested here is RegistryMembers, not the Registries mask that lets the lexicon
    // window open, so the window can be usable while the export is not.
    case C::ExportLexicon: return Usable(open && (s.RegistryMembers >> rkLexicon & 1u));
    case C::Hyperlink:
    case C::RegistryMemberLink:
    case C::ExternalFileLink: return Usable(shown && full);
    case C::QuestionOfTheDay: return Usable(s.TipsFile);
    case C::FAQHelp:
    case C::WebFAQ:
    case C::WebSearch:
    case C::RecommendByMail:
    case C::Escape: return {};
    // Toolbar buttons
    case C::Ancestors: return Usable(shown);
    case C::TasklistRegistry: return Usable(full && open && (s.RegistryMembers >> rkTasklist & 1u));
    // The clipbox is enabled and down while it holds a component.
    case C::ClipBox: return {full, s.ClipBoxHolding, s.ClipBoxHolding};
    // The check mark reflects PlayersBlocked, also while no collection is open and the command is
    // greyed.
    case C::DisableScripts: return {true, open, s.PlayersBlocked};
  }
  // Reached only by a value that is no named command, since each case above returns.
  return {};
}

}  // namespace

// The rule comes first and the element window can then only narrow it: a command disabled by the
// rule stays disabled whatever the element reports, and visibility is not touched. Key handling
// comes last and only takes KeyActive away, so a key given up by the rule is not won back here.
TCommandState MainCommandState(TMainCommand command, const TMainWindowState& state,
                               const TElementCommandState& element) {
  const TMainCommandRow& row = MainCommandRow(command);
  TCommandState s = Rule(command, state);
  if (row.Forwards) {
    s.Enabled = s.Enabled && element.Enabled;
    // A check mark from either side is enough, but the element's mark counts only for commands
    // flagged as checkable.
    if (row.Flags & mfCheckable) s.Checked = s.Checked || element.Checked;
  }
  // A command loses its key when it has none, or when it is trimmable and shortcuts are being
  // trimmed. It can still be chosen from its menu.
  if (!row.Shortcut || ((row.Flags & mfTrimmable) && state.TrimShortcuts)) s.KeyActive = false;
  // Alt+F10 is one context menu's at a time; an active registry window
  // serves its own.
  const bool contextMenu = command == C::ElementMenu || command == C::ComponentMenu || command == C::ContentsMenu ||
                           command == C::BrowserMenu || command == C::RegistryMenu;
  // The owner depends on the window state alone, so for one state at most one of the five commands
  // keeps the key.
  if (contextMenu) s.KeyActive = s.KeyActive && !state.RegistryActive && command == ContextMenuKeyOwner(state);
  return s;
}

// The order of the tests is the order of precedence: with the contents window active and a browser
// current, the contents menu wins. The element menu takes the key when nothing else claims it,
// without a test of whether it is enabled.
TMainCommand ContextMenuKeyOwner(const TMainWindowState& s) {
  if (s.ContentsActive) return C::ContentsMenu;
  if (s.BrowserCurrent) return C::BrowserMenu;
  if (s.RegistryCurrent) return C::RegistryMenu;
  return C::ElementMenu;
}

// Judges the menu on its own, without its parents. MainMenusShown and MainMenusUsable add those,
// so a caller that wants to know whether a menu can be reached must ask them.
TCommandState MainMenuState(TMainMenu menu, const TMainWindowState& s) {
  const int L = s.Level;
  const bool full = s.Access == amFullAccess;
  const bool writable = s.Access != amReadOnly;
  TCommandState state;
  switch (menu) {
    // These menus keep the default state: neither level nor access restricts them.
    case M::None:
    case M::File:
    case M::AddComponents:
    case M::Font:
    case M::SelectedStages:
    case M::Random:
    case M::Recent: break;
    // Disabling as well as hiding matters here, because MainMenusUsable passes a disabled state on
    // to the menus below.
    case M::FileTools: state = Both(L > 1 && full); break;
    case M::ResetParameters: state = Shown(L == 3 && writable); break;
    case M::Import:
    case M::ImportLearning:
    case M::Export: state = Both(L == 3 && full); break;
    // Beginners and Basic users of a collection that hides it do not see
    // the level menu.
    case M::Level: state = Shown(!(L <= ulBasic && s.CollectionOpen && s.HideLevel)); break;
    case M::Edit: state = Shown(full && L > 1); break;
    case M::AddToCategory:
    case M::EditText:
    case M::Menus:
    case M::AddToTasklist:
    case M::Link: state = Shown(L == 3); break;
    case M::Search:
    // Hidden from the two lower levels and in read-only mode, but still enabled, so being hidden
    // does not make the menus beneath unusable.
    case M::Learn: state = Shown(writable && L > 1); break;
    case M::Postpone: state = Usable(s.CollectionOpen && writable); break;
    case M::OtherRegistries: state = Shown(L == 3); break;
    case M::View:
    case M::Window:
    case M::Help: state = Shown(L > 1); break;
    case M::Web: break;
    case M::ViewOther:
    case M::Select: state = Shown(L > 2); break;
    case M::Toolbars:
    case M::Layout: break;
    case M::Tools: state = Both(L > 1); break;
    case M::Randomize:
    // The level decides whether these are seen; access that is not full only greys them.
    case M::Statistics: state = {L > 2, full}; break;
    case M::RandomTests: state = {L > 2, writable}; break;
    // Reached by their keys only.
    case M::GlobalShortcuts:
    case M::Learning:
    case M::ElementShortcuts:
    // Shown(false) hides these groups and leaves them enabled. That is what lets MainMenusUsable
    // report them as usable, so their commands can still be reached by key.
    case M::Jump: state = Shown(false); break;
  }
  // A menu has no shortcut of its own to keep active.
  state.KeyActive = false;
  return state;
}

// A menu counts as shown only when it and all its ancestors are visible. One pass is enough
// because the parent's entry is final by the time a child is reached; with a child listed first,
// it would read the initial false and be hidden.
std::array<bool, MainMenuCount> MainMenusShown(const TMainWindowState& state) {
  // The rows list a menu after its parent.
  std::array<bool, MainMenuCount> shows{};
  // M::None is the root above the top menus. Without this entry each chain of parents would end in
  // false and nothing would show.
  shows[static_cast<size_t>(M::None)] = true;
  for (const TMainMenuRow& row : MainMenuRows())
    shows[static_cast<size_t>(row.Id)] = MainMenuState(row.Id, state).Visible && shows[static_cast<size_t>(row.Parent)];
  return shows;
}

// The same walk for enabling: one disabled ancestor makes everything below it unusable. The two
// results can differ, as a menu may be hidden and yet usable.
std::array<bool, MainMenuCount> MainMenusUsable(const TMainWindowState& state) {
  std::array<bool, MainMenuCount> usable{};
  usable[static_cast<size_t>(M::None)] = true;
  for (const TMainMenuRow& row : MainMenuRows())
    usable[static_cast<size_t>(row.Id)] = MainMenuState(row.Id, state).Enabled && usable[static_cast<size_t>(row.Parent)];
  return usable;
}

// Tells for each element command whether the main menus list it at this level. Unlisted means that
// no counted row forwards to it, Hidden that rows exist but none can be seen, and Shown that at
// least one can.
std::vector<TMenuOffer> ElementCommandOffers(TUserLevel level) {
  // The level alone decides: full access on an open collection with an
  // element, whose commands the element window enables and disables by its
  // own rules of access and state.
  TMainWindowState state;
  state.Level = level;
  // Several rules tie visibility to access, so full access is set here to keep it from hiding a
  // command that the level would show.
  state.Access = amFullAccess;
  state.CollectionOpen = state.ElementShown = true;
  state.ComponentCount = 1;
  state.QuestionText = state.AnswerText = state.EditableText = true;
  const std::array<bool, MainMenuCount> shows = MainMenusShown(state);
  // Climbs to the topmost menu and tests that one, so a command in a nested menu of a shortcut
  // group is recognized as well.
  const auto keysOnly = [](M menu) {
    while (MainMenuRow(menu).Parent != M::None) menu = MainMenuRow(menu).Parent;
    return menu == M::GlobalShortcuts || menu == M::ElementShortcuts;
  };
  std::vector<TMenuOffer> offers(ElementCommandCount, TMenuOffer::Unlisted);
  for (const TMainCommandRow& row : MainCommandRows()) {
    // M::None must be ruled out before keysOnly, which looks up the menu's row and climbs from
    // there.
    if (!row.Forwards || row.Menu == M::None || keysOnly(row.Menu)) continue;
    // Several rows may forward to the same element command. Shown overwrites any earlier value,
    // while Hidden replaces only Unlisted, so the result does not depend on the order of the rows:
    // Hidden then Shown and Shown then Hidden both end as Shown.
    TMenuOffer& offer = offers[static_cast<size_t>(row.Forward)];
    // Only Visible is read, and the element's own state does not affect it, so none is passed.
    if (MainCommandState(row.Id, state).Visible && shows[static_cast<size_t>(row.Menu)])
      offer = TMenuOffer::Shown;
    else if (offer == TMenuOffer::Unlisted)
      offer = TMenuOffer::Hidden;
  }
  return offers;
}

// Wraps around after the top level: 3 + 1 = 4 gives 0.
TUserLevel NextLevel(TUserLevel level) { return static_cast<TUserLevel>((level + 1) % 4); }
// Adding 3 is one step back modulo 4 without a negative operand: 0 gives 3, and 2 gives 5 % 4 = 1.
TUserLevel PreviousLevel(TUserLevel level) { return static_cast<TUserLevel>((level + 3) % 4); }

// "GERMAN" becomes "German tra&nslation". The early return for an empty language also ensures that
// caption[0] below is a real character.
std::string TranslationRegistryCaption(const std::string& language) {
  if (language.empty()) return "Translation";
  std::string caption = language;
  // The cast to unsigned char is required: tolower is undefined for negative values other than
  // EOF, and a plain char above 127 can be negative.
  for (char& c : caption) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  caption[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(caption[0])));
  return caption + " tra&nslation";
}

}  // namespace kv
