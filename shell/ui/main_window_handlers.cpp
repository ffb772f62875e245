// What each command of the main window's table does.
#pragma GCC diagnostic error "-Wswitch"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QToolBar>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/history_backup.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "collection/item_info.h"
#include "contents/contents.h"
#include "contents/new_task.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/category_wizard_dialog.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/params_form.h"
#include "contents/ui/task_manager_form.h"
#include "exchange/mail_helpers.h"
#include "exchange/registry_text_import.h"
#include "exchange/replace_filter_runs.h"
#include "exchange/qa_text_export.h"
#include "exchange/text_export.h"
#include "exchange/ui/mail_import_dialog.h"
#include "exchange/ui/html_export_dialog.h"
#include "exchange/ui/older_import_dialog.h"
#include "exchange/ui/web_page_dialogs.h"
#include "exchange/ui/text_import_dialog.h"
#include "element_window/reading_services.h"
#include "exchange/ui/translation_export_dialog.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "registries/ui/registry_form.h"
#include "scheduling/algorithm_plugin.h"
#include "scheduling/ui/mercy_window.h"
#include "scheduling/ui/postpone_dialog.h"
#include "shell/element_commands.h"
#include "shell/learn_commands.h"
#include "shell/random_learning.h"
#include "shell/ui/main_window.h"
#include "shell/ui/status_windows.h"
#include "shell/ui/about_box.h"
#include "shell/ui/options_dialog.h"
#include "shell/help_topics.h"
#include "shell/element_transfer.h"
#include "shell/exchange_commands.h"
#include "shell/interface_translation.h"
#include "foundation/shell_open.h"
#include "shell/window_cycle.h"
#include "foundation/window_placement.h"

namespace kv {

namespace {
// The link requests of the main window: the category and the tasklist
// picked in their registry windows become current.
constexpr uint8_t CategorySelectionRequest = 14, TasklistSelectionRequest = 15;
}  // namespace

namespace {

// The seam's pointer is followed anew on each call and nothing is cached, so a service installed
// later is the one used. No null check is made: an element window must be installed before a
// command gets here.
IElementWindowServices& Window() { return *ElementWindowSeam; }

// New web-page elements are made by the element window, brought to the front.
TWebElementMaker WebElementMaker() {
  // The lambda captures nothing, so the importer that receives it may keep it after this function
  // has returned. The element window is shown before the element is added, and the result of
  // AddHTMLElement goes back to the importer unchanged.
  return [](const TNewWebElement& page) {
    Window().ShowElementWindow();
    return ReadingServicesSeam->AddHTMLElement(page.Html, page.Kind, page.Title, page.ReadOnly);
  };
}

}  // namespace

// Runs one command in four steps: ask whether it is enabled, bring the element window up if the
// row's flags say so, run its case, refresh the commands. The switch has no default on purpose of
// the -Wswitch error set at the top: a command added to the enumeration without a case here stops
// the build.
void TKV8Main::RunCommand(TMainCommand command) {
  using C = TMainCommand;
  // A key may come before the refresh that would have disabled it.
  const TMainCommandRow& row = MainCommandRow(command);
  // A row that forwards is judged by the element window's own state for the forwarded command. For
  // the other rows a constant state is passed, so the element window is not asked and the outcome
  // rests on the row and on CurrentState().
  const TElementCommandState element =
      row.Forwards ? Window().CommandState(row.Forward) : TElementCommandState{true, true, false};
  // A disabled command leaves here before anything is shown or changed, and the refresh at the end
  // is skipped too.
  if (!MainCommandState(command, CurrentState(), element).Enabled) return;
  // Rows with mfToFront raise the element window before their command runs. A few cases below
  // raise it themselves instead, some of them only after the command, so check the case before
  // giving its row this flag.
  if (row.Flags & mfToFront) Window().ShowElementWindow();
  TDatabase& db = shell_->Db();
  TCollectionCommands& collections = shell_->Collections();
  switch (command) {
    case C::OpenCollection: collections.OpenFromBrowser(); break;
    case C::NewCollection: collections.NewCollection(); break;
    case C::DeleteCollection: collections.DeleteOpenCollection(); break;
    case C::RepairCollection: shell_->RunRepair(0); break;
    case C::ResetRepetitionHistory: ResetParameters(db, TResetCommand::RepetitionHistory); break;
    case C::ResetMatrices: ResetParameters(db, TResetCommand::OptimizationMatrices); break;
    case C::ResetForgettingIndex: ResetParameters(db, TResetCommand::ForgettingIndexRecord); break;
    case C::ResetResponseTime: ResetParameters(db, TResetCommand::AverageResponseTime); break;
    case C::SortPendingByOrdinal: SortPendingByOrdinal(db); break;
    case C::SortPendingByContents: SortPendingByContents(db); break;
    case C::ResetCollection: ResetWholeCollection(db); break;
    // The first flag asks for the semi copy and the second for the move. Both false is the plain
    // copy, and no command sets both.
    case C::CopyCollection: shell_->Files().CopyOrMoveCollection(false, false); break;
    case C::SemiCopy: shell_->Files().CopyOrMoveCollection(true, false); break;
    case C::MoveCollection: shell_->Files().CopyOrMoveCollection(false, true); break;
    // The user is told where the copy is; a failed copy has said why.
    case C::QuickBackup:
      if (shell_->Files().QuickBackup() == TBackupResult::Made)
        ShowInformation("The backup copy of the collection is in\r\n" + shell_->Files().LastBackup());
      break;
    case C::RenameCollection: shell_->Files().RenameCollection(); break;
    case C::ViewAsHtml:
      // Without pages, and the user agreeing, the export of the whole collection.
      if (shell_->Files().ViewAsHtml() == TViewHtml::ExportWanted) ShowHTMLExport(db, 1, this);
      break;
    case C::Properties: shell_->Files().Properties(); break;
    case C::Garbage: shell_->Files().Garbage(); break;
    case C::ImportRepHistory: ImportRepetitionHistory(db); break;
    case C::ImportText: RunExchangeCommand(TExchangeCommand::ImportElementText, db, collections); break;
    case C::ImportLearningText: RunExchangeCommand(TExchangeCommand::ImportLearningBackup, db, collections); break;
    case C::ImportLearningXML: RunExchangeCommand(TExchangeCommand::ImportLearningXML, db, collections); break;
    case C::ExportXML: RunExchangeCommand(TExchangeCommand::ExportXML, db, collections); break;
    case C::ImportQAText: ShowTextImport(db, this); break;
    case C::ImportTranslation: ImportTranslationText(db); break;
    case C::ExportLearningProcess: ExportLearningProcess(db, 1); break;
    case C::ExportRepHistory: ExportRepetitionHistory(db); break;
    case C::Beginner:
    case C::Basic:
    case C::Middle:
    case C::Professional:
      // The level is the distance from Beginner, so these four commands must stay next to each
      // other and in the order of TUserLevel's values. Middle lies two places after Beginner and
      // gives level 2.
      SetLevel(static_cast<TUserLevel>(static_cast<int>(command) - static_cast<int>(C::Beginner)));
      break;
    case C::NextLevel: SetLevel(NextLevel(UserLevel)); break;
    case C::PreviousLevel: SetLevel(PreviousLevel(UserLevel)); break;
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
    case C::Recent11:
      // The pick list is counted from 1: Recent1 gives 0 + 1 = 1 and Recent11 gives 10 + 1 = 11.
      // The eleven commands must stay consecutive, or an entry would open another collection than
      // the one shown.
      collections.ChooseFromPickList(static_cast<int>(command) - static_cast<int>(C::Recent1) + 1);
      break;
    // Leaving goes through the window's close event, the same way as the close box, so a refused
    // close leaves the program running. The result is not looked at here.
    case C::Exit: close(); break;
    case C::AddItem: Window().AddElement(etItem); break;
    case C::AddNote:
      // AddElement gives 0 when no element was made. The rescheduling takes no element number, so
      // without this test a failed add would reschedule whatever element is shown already.
      if (Window().AddElement(etTopic) != 0) Window().RescheduleInDays(1);
      break;
    case C::AddTask:
      // The element window comes to the front with the new task.
      Window().ShowElementWindow();
      AddNewTask(shell_->Db());
      break;
    // The menu's entries; a toolbar button's press drags its component
    // onto the element window instead (component_drags.cpp).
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
    case C::ComposeLine: {
      // The lookup's pointer is followed unchecked, so every command in this group needs its entry
      // with type, mode and size. A new compose command has to be added there as well as here.
      const TAddComponentCommand& c = *AddComponentCommandOf(command);
      Window().AddComponent(c.Type, c.Mode, c.Size);
      break;
    }
    case C::EditFirstQuestion: Window().EditFirst('Q'); break;
    case C::EditFirstAnswer: Window().EditFirst('A'); break;
    case C::EditAll: Window().EditFirst('E'); break;
    case C::EditingMode: Window().SetMode(emEditing); break;
    case C::DraggingMode: Window().SetMode(emDragging); break;
    case C::NumberTags:
      // The member is turned over first and then sent, so that the flag kept here and the one the
      // element window receives agree.
      numberTags_ = !numberTags_;
      Window().SetNumberTags(numberTags_);
      break;
    case C::GoToElement: GoToElementNumber(); break;
    case C::LearnAllStages:
    case C::LearnOutstanding: Window().StartLearning(lsOutstanding); break;
    case C::LearnNew: Window().StartLearning(lsPending); break;
    case C::LearnDrill: Window().StartLearning(lsFinalDrill); break;
    case C::PostponeTopics: ShowPostponeDialog(PostponeSettingsFor(TPostponeTarget::Topics)); break;
    case C::PostponeItems: ShowPostponeDialog(PostponeSettingsFor(TPostponeTarget::Items)); break;
    case C::PostponeAll: ShowPostponeDialog(PostponeSettingsFor(TPostponeTarget::All)); break;
    case C::RandomizeRepetitions: RandomizeRepetitions(db); break;
    // This starts the pending set directly and passes true as the last argument. RandomPending
    // uses the same kind, but goes through RandomTestOf, which prepares the browser parameters
    // first and passes false.
    case C::RandomLearning: StartRandomTest(db, bkPending, {}, true); break;
    case C::CutDrills: CutFinalDrill(db); break;
    case C::BrowseAll: BrowseKind(bkElements); break;
    case C::BrowseOutstanding: BrowseOutstanding(); break;
    case C::BrowseMemorized: BrowseKind(bkMemorized); break;
    case C::BrowsePending: BrowseKind(bkPending); break;
    case C::BrowseDismissed: BrowseKind(bkDismissed); break;
    case C::BrowseTopics: BrowseKind(bkTopics); break;
    case C::BrowseItems: BrowseKind(bkItems); break;
    case C::BrowseTasks: BrowseKind(bkTasks); break;
    // The commands that call BrowseRecentSubset differ only in the file name. The name has to be
    // the one the set was written under, so it cannot be changed here alone.
    case C::BrowseLast: BrowseRecentSubset("last_browser.sub"); break;
    case C::BrowseSearched: BrowseRecentSubset("searched.sub"); break;
    case C::FindElements: OpenFindElements(); break;
    case C::FindSelection: FindSelection(); break;
    case C::FindUnicode: FindUnicode(); break;
    // No file name is given here. The task manager uses the same function in OpenTaskManager, but
    // hands over the name of its own file.
    case C::BrowseSubset: browsers_->BrowseSubsetFile({}); break;
    case C::BrowseFilter: BrowseKind(bkFiltered); break;
    case C::BrowseLearned: BrowseRecentSubset("learn.sub"); break;
    case C::BrowseReviewed: BrowseRecentSubset("review.sub"); break;
    case C::BrowseToPostpone: BrowseRecentSubset("postponing.sub"); break;
    case C::BrowsePostponed: BrowseRecentSubset("postponed.sub"); break;
    case C::BrowseAdvanced: BrowseRecentSubset("advance.sub"); break;
    case C::BrowsePrevious: BrowseRecentSubset("prev_browser.sub"); break;
    case C::BrowseLeeches: BrowseKind(bkLeeches); break;
    case C::BrowseSemiLeeches: BrowseKind(bkSemiLeeches); break;
    case C::BrowseDrill: BrowseKind(bkFinalDrill); break;
    case C::BrowseRange: BrowseKind(bkElementRange); break;
    case C::BrowseHistory: BrowseKind(bkHistory); break;
    case C::RandomizeDrill: RandomizeFinalDrill(db); break;
    case C::RandomizePending: RandomizePendingQueue(db); break;
    // The set that exists runs again as a test, however it was started.
    case C::ResumeTest: Forward(TElementCommand::RandomTest); break;
    case C::RandomAll: RandomTestOf(bkElements); break;
    case C::RandomPending: RandomTestOf(bkPending); break;
    case C::RandomMemorized: RandomTestOf(bkMemorized); break;
    case C::RandomDismissed: RandomTestOf(bkDismissed); break;
    case C::RandomTopics: RandomTestOf(bkTopics); break;
    case C::RandomItems: RandomTestOf(bkItems); break;
    case C::RandomFilter: RandomTestOf(bkFiltered); break;
    case C::RandomLeeches: RandomTestOf(bkLeeches); break;
    case C::RandomSubset: RandomTestOf(bkSubset); break;
    // The branch of the element selected in the knowledge tree.
    case C::RandomBranch: contents_->Contents().Engine().RandomTestBranch(); break;
    case C::Mercy: ShowMercyRescheduling(); break;
    case C::PlugInStatistics: AlgorithmPlugIn.ShowStatistics(); break;
    case C::ViewReport: {
      std::string folder;
      // The folder is filled in by the call and used only when it returns true. On false the
      // command ends without a message from here.
      if (db.GetReportsFolder(folder)) BrowseAndOpenTextFile(folder);
      break;
    }
    case C::ElementData: ShowElementDataWindow(); break;
    case C::StatisticsWindow: ShowStatistics(); break;
    case C::Workload: ShowWorkload(); break;
    case C::Analysis: ShowAnalysis(); break;
    case C::Simulation: ShowSimulation(); break;
    case C::StatisticsReport: SaveStatisticsReport(); break;
    case C::OpenContents: ShowContentsWindow(); break;
    case C::SelectCategory: DropDown(categoryCombo_); break;
    case C::SelectTasklist: DropDown(taskCombo_); break;
    case C::NextWindow: ActivateNextWindow(); break;
    case C::HelpFrontPage: ShowHelpTopic(shell_->Program(), "help"); break;
    case C::HelpGuide: ShowHelpTopic(shell_->Program(), "guide"); break;
    case C::HelpContents: ShowHelpTopic(shell_->Program(), "index"); break;
    case C::HelpHints: ShowHelpTopic(shell_->Program(), "hints"); break;
    case C::HelpContext: ShowHelpTopic(shell_->Program(), "helpmenu"); break;
    // The program's help is the one it ships: the web entries open its pages.
    case C::OnlineHelp: ShowHelpTopic(shell_->Program(), "index"); break;
    // Over the window the person works in, so that the box is not left
    // behind the element window.
    case C::About: ShowAboutBox(QApplication::activeWindow() ? QApplication::activeWindow() : this); break;
    case C::Ancestors: ShowAncestors(Window().ElementNo()); break;
    // The modifier is read while the command runs and not from the click itself, so a keyboard
    // shortcut with Ctrl held counts like a Ctrl+click.
    case C::ClipBox:
      // Ctrl+click empties the clipbox; a plain click leaves it as it is.
      if (QApplication::keyboardModifiers() & Qt::ControlModifier) shell_->ClearComponentClipBox();
      break;
    // Running scripts stop at their next line; no player opens while it is down.
    case C::DisableScripts: db.Settings.BlockPlayers = !db.Settings.BlockPlayers; break;
    // The element window carries these out on the element it shows.
    case C::AddArticle:
    case C::HTMLFile:
    case C::HTMLNote:
    case C::DeleteElement:
    case C::Duplicate:
    case C::Swap:
    case C::CopyTranscription:
    case C::EditTitle:
    case C::BoldFont:
    case C::ItalicFont:
    case C::UnderlineFont:
    case C::FontSizeUp:
    case C::FontSizeDown:
    case C::LinkRegistryFont:
    case C::Undo:
    case C::Capitalize:
    case C::ElementMenu:
    case C::ComponentMenu:
    case C::NextComponent:
    case C::DeleteComponent:
    case C::DeleteComponents:
    case C::ComponentOrder:
    case C::DragUp:
    case C::DragDown:
    case C::DragLeft:
    case C::DragRight:
    case C::ViewSource:
    case C::MergeWithTemplate:
    case C::SaveDefaultTemplate:
    case C::AddPronunciation:
    case C::EditFile:
    case C::SaveLocally:
    case C::ViewFile:
    case C::SwitchImageStretch:
    case C::RepeatAutoplay:
    case C::DownloadImages:
    case C::FilterRTF:
    case C::DeHTMLize:
    case C::PlainText:
    case C::Spellcheck:
    case C::GoToAncestor:
    case C::RandomReview:
    case C::ElementParameters:
    case C::Memorize:
    case C::Forget:
    case C::Dismiss:
    case C::Drill:
    case C::JumpInterval:
    case C::ForceRepetition:
    case C::Done:
    case C::RepetitionHistory:
    case C::LearnBranch:
    case C::PostponeBranch:
    case C::TestRepetitionCycle:
    case C::ImportFile:
    case C::Ahead:
    case C::Back:
    case C::FirstElement:
    case C::LastElement:
    case C::NextElement:
    case C::PreviousElement:
    case C::ParentElement:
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
    // None of the commands in this group does work here: the row names the element window's
    // command, and the enabled check above has already asked about that same one. A command added
    // to the group therefore needs a row that forwards, or the check would pass without asking the
    // element window.
    case C::LoadTemplate: Forward(row.Forward); break;
    case C::PresentationMode: Window().SetMode(emPresentation); break;
    // The toolbar dock, the layouts, the status bar and the background
    case C::ShowDock: ShowDock(!DockVisible()); break;
    case C::ToolbarTools:
    case C::ToolbarActions:
    case C::ToolbarFormat:
    case C::ToolbarCompose:
    case C::ToolbarTime:
    case C::ToolbarRead:
      // The toolbar kind is the distance from ToolbarTools, so the six commands must follow the
      // order of TToolbarKind. ToolbarFormat, two places on, gives kind 2.
      ToggleToolbar(static_cast<TToolbarKind>(static_cast<int>(command) - static_cast<int>(C::ToolbarTools)));
      break;
    case C::DockToolbars: DockAllToolbars(); break;
    case C::ComposeOther: ShowComposeToolbar(); break;
    case C::LayoutManager: ShowLayoutManager(); break;
    case C::ApplyDefaultLayout: ApplyDefaultLayout(); break;
    case C::WarriorLayout: WarriorLayoutCommand(); break;
    case C::Warrior: WarriorMode(); break;
    case C::ClassicLayout: ApplyClassicLayout(); break;
    case C::SaveCustomLayout: SaveLayoutAs(false); break;
    case C::SaveDefaultLayout: SaveLayoutAs(true); break;
    case C::BackgroundColor: ChooseBackgroundColor(); break;
    // The window as it is: it may have been closed by other means.
    case C::StatusBar: SetStatusBar(UserLevel == ulBeginner ? !statusBarShown_ : !StatusBarWindow()->isVisible()); break;
    case C::Background: ShowBackground(!BackgroundWindow()->isVisible()); break;
    case C::Hints: SetHints(!hintsOn_); break;
    case C::Layout1:
    case C::Layout2:
    case C::Layout3:
    case C::Layout4:
    case C::Layout5:
    case C::Layout6:
    case C::Layout7:
    case C::Layout8:
    // The listed layouts are counted from 1: Layout1 gives 1 and Layout9 gives 9, as long as the
    // nine commands stay consecutive.
    case C::Layout9: ApplyListedLayout(static_cast<int>(command) - static_cast<int>(C::Layout1) + 1); break;
    case C::ContentsMenu:
    case C::BrowserMenu:
    case C::RegistryMenu: PopupContextMenu(command); break;
    // Disabled until their windows and engines exist (the rows say which).
    case C::MergeCollection: MergeCollection(db, collections); break;
    case C::ImportOlder:
      // The collection is reopened only when the dialog returns true. On false nothing follows but
      // the refresh of the commands. The next command works the same way with another import kind.
      if (ShowOlderImportDialog(db, TOlderImportKind::Converted, this)) ReopenAfterImport(db, collections);
      break;
    case C::ImportOtherKelvandors:
      if (ShowOlderImportDialog(db, TOlderImportKind::QAText, this)) ReopenAfterImport(db, collections);
      break;
    // The same dialog function as for ImportQAText; the added true selects the XML form.
    case C::ImportQAXML: ShowTextImport(db, this, true); break;
    case C::ExportAsText: ExportBranchText(db, 1); break;
    case C::ExportSubsetText: TransferSubset(db, collections); break;
    case C::ExportQAText: {
      std::vector<int32_t> elements;
      // Elements are numbered from 1 and the last number is included: a count of 3 gives 1, 2, 3.
      // The count is read once, before the loop. A count of 0 gives an empty list, which is still
      // handed to the export.
      for (int32_t e = 1, count = db.GetElementCount(); e <= count; ++e) elements.push_back(e);
      ExportQAText(db, elements, false);
      break;
    }
    case C::ExportTranslation: ShowTranslationExport(db, this); break;
    case C::ExportHTML: ShowHTMLExport(db, 1, this); break;
    case C::ImportWebPages: ShowWebPagesImport(db, WebElementMaker(), this); break;
    case C::ImportMail: ShowMailImport(db, this); break;
    // The element window's translation and mail, then the element window.
    case C::TranslateAll:
    case C::TransliterateAll:
    case C::SendText:
    case C::SendFAQ:
      // The order is the reverse of mfToFront: the command runs first and the element window comes
      // up afterwards, once any dialog the command runs to its end is gone.
      Forward(row.Forward);
      Window().ShowElementWindow();
      break;
    // A link to a web page: a topic seen tomorrow, or a task on the tasklist.
    case C::WebPageCategory: AddWebPageElement(etTopic, WebElementMaker(), this); break;
    case C::URLCategory: AddWebPageElement(etTask, WebElementMaker(), this); break;
    // ---- Reading, articles, registries, search, links, help and Esc
    case C::Extract:
    case C::Cloze:
    case C::Reference:
    case C::ReadPointSet:
    case C::ReadPointClear:
    case C::ReadPointGoTo:
    case C::ShowReference:
    case C::FindString:
    case C::Hyperlink:
    case C::RegistryMemberLink:
    case C::ExternalFileLink:
    case C::ArticleCategory:
    // Neither of these two brings the element window to the front.
    case C::EditTextFile:
    case C::ReadPasteArticle: Forward(row.Forward); break;
    // The Read toolbar's buttons: the command, then the element window.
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
      Forward(row.Forward);
      Window().ShowElementWindow();
      break;
    case C::ApplyHighlighter:
      ReadingServicesSeam->HighlightSelection();
      Window().ShowElementWindow();
      break;
    case C::ChooseHighlighter: ChooseHighlighterFont(); break;
    case C::EMailCategory: ReadingServicesSeam->AddClipboardArticle(etTopic, TPastedText::Mail); break;
    case C::ArticleTasklist: ReadingServicesSeam->AddClipboardArticle(etTask, TPastedText::Article); break;
    case C::EMailTasklist: ReadingServicesSeam->AddClipboardArticle(etTask, TPastedText::Mail); break;
    case C::HTMLFileTasklist: ReadingServicesSeam->ImportHTMLArticle(etTask); break;
    case C::ExportLexicon: db.ExportLexiconToText(); break;
    case C::QuestionOfTheDay: ShowQuestionOfTheDay(); break;
    case C::FAQHelp:
    case C::WebFAQ: ShowHelpTopic(shell_->Program(), "faq"); break;
    case C::WebSearch: SearchWeb(); break;
    // The kv:: makes the name lookup start in the namespace, so a member of this class with the
    // same name would not be called instead.
    case C::RecommendByMail: kv::RecommendByMail(); break;
    case C::Escape: ProcessEscape(); break;
    case C::FindTexts: OpenFindTexts(); break;
    case C::Tasklist: OpenTaskManager(); break;
    case C::TextRegistry: OpenRegistryWindow(rkText, this); break;
    case C::ImageRegistry: OpenRegistryWindow(rkImage, this); break;
    case C::SoundRegistry: OpenRegistryWindow(rkSound, this); break;
    case C::TemplateRegistry: OpenRegistryWindow(rkTemplate, this); break;
    case C::FontRegistry: OpenRegistryWindow(rkFont, this); break;
    case C::VideoRegistry: OpenRegistryWindow(rkVideo, this); break;
    case C::ScriptRegistry: OpenRegistryWindow(rkScript, this); break;
    case C::BinaryRegistry: OpenRegistryWindow(rkProgram, this); break;
    case C::CommentRegistry: OpenRegistryWindow(rkComment, this); break;
    case C::OLERegistry: OpenRegistryWindow(rkOLE, this); break;
    case C::Options: OpenOptions(); break;
    // One wizard serves both creation commands; the flag is false for a category and true for a
    // tasklist.
    case C::CreateCategory: RunCategoryWizard(contents_->Contents(), false, this); break;
    case C::CreateTasklist: RunCategoryWizard(contents_->Contents(), true, this); break;
    // Opens the registry with a link request, so the member picked there comes back through
    // MemberAccepted and becomes the current category.
    case C::Categories: RequestMember(rkCategory, CategorySelectionRequest, CurrentCategory); break;
    // The registry window is opened without a link request, so this command does not change the
    // current tasklist. TasklistRegistry is the one that asks for a member and makes it current.
    case C::Tasklists: OpenRegistryWindow(rkTasklist, this); break;
    case C::TasklistRegistry: RequestMember(rkTasklist, TasklistSelectionRequest, CurrentTasklist); break;
    case C::LexiconRegistry: OpenRegistryWindow(rkLexicon, this); break;
    case C::TranslationRegistry: OpenRegistryWindow(rkTranslation, this); break;
    case C::PronunciationByWord: OpenRegistryWindow(rkPhoneticWord, this); break;
    case C::PronunciationBySound: OpenRegistryWindow(rkPhoneticTranscription, this); break;
    case C::ApplyFilter:
      // The windows that show texts close only once a filter was chosen.
      if (ChooseFilterFile(db).empty()) break;
      // The closing stands between the choice and the run, so the browsers and registry windows
      // opened before are told to close ahead of the filter's changes. An empty choice leaves by
      // break and not by return, so the refresh below still runs.
      CloseBrowsers();
      CloseRegistryWindows();
      ApplyFilterToCollection(db);
      break;
    case C::Timeline: ShowTimeline(); break;
    case C::Plan: ShowPlanner(); break;
  }
  // Each case ends in break, so this runs after every command that was enabled. A command may have
  // changed the collection, the level or the element, and with them what is enabled and checked.
  // An exception thrown by a case skips it.
  RefreshCommands();
}

// Sends a request to a registry window; the answer arrives later in MemberAccepted with the same
// code. For example, Categories sends code 14 with the current category as preset. If member 7 is
// accepted, MemberAccepted receives 14 and 7 and selects category 7.
void TKV8Main::RequestMember(TRegistryKind kind, uint8_t code, int32_t preset) {
  TLinkRequest request;
  request.Request = code;
  request.Preset = preset;
  // The request holds a pointer to this window, so the window has to live for as long as the
  // request can be answered.
  request.Requester = this;
  RequestRegistryMember(kind, request, this);
}

// The answering half of RequestMember: the code in the request, and not the registry kind, decides
// what the member is used for. The member is not compared with the preset, so accepting the
// current one selects it again.
void TKV8Main::MemberAccepted(const TLinkRequest& request, int32_t member) {
  switch (request.Request) {
    case CategorySelectionRequest: shell_->SelectCategory(member); break;
    case TasklistSelectionRequest: shell_->SelectTasklist(member); break;
    // A code without a case is a programming error and throws before the refresh. Each new code
    // given to RequestMember needs its case here.
    default: throw std::logic_error("Not a request of the main window: " + std::to_string(request.Request));
  }
  RefreshCommands();
}

// The dialog reaches the main window through the hooks alone, so its choices can take effect while
// it is still open. Around it the order matters: texts windows are closed before, the settings are
// saved and the commands and the element window brought up to date after.
void TKV8Main::OpenOptions() {
  TOptionsHooks hooks;
  hooks.SetLevel = [this](TUserLevel level) { SetLevel(level); };
  // The access mode is applied before the refresh, because the commands' states are worked out
  // from the mode in force at that moment.
  hooks.ApplyAccess = [this] {
    shell_->Collections().ApplyAccessMode();
    RefreshCommands();
  };
  hooks.RaiseToFullAccess = [this] { return shell_->RaiseToFullAccess(); };
  hooks.RefreshCommands = [this] { RefreshCommands(); };
  hooks.PlaySound = [this](int32_t member) { PlaySoundMember(member); };
  hooks.SetInterfaceLanguage = [this](const std::string& language) { SetInterfaceLanguage(language); };
  // A pointer and not a copy: the translation stays the shell's, and the hooks must not be used
  // after the shell is gone.
  hooks.Translation = &shell_->Translation();
  // What the options change is shown afresh by the browsers and registry
  // windows opened after them.
  CloseBrowsers();
  // This happens before the dialog is shown, so the windows are closed even when the user then
  // changes nothing.
  kv::CloseRegistryWindows();
  // The hooks are moved into the call and must not be used after this line.
  ShowOptions(shell_->Db(), shell_->Program(), std::move(hooks), this);
  // Saved whenever the dialog function returns, without asking whether anything was changed.
  shell_->SaveProgramSettings();
  // The keys "Trim shortcuts" gives or takes away, in every window that has them.
  RefreshCommands();
  // Done on every pass, whether or not the ApplyAccess hook was called from the dialog.
  ElementWindowSeam->ApplyAccess();
}

// An empty language is passed on as "None". The translation has to be loaded before the texts are
// applied, or the windows would be given the texts of the former language.
void TKV8Main::SetInterfaceLanguage(const std::string& language) {
  shell_->LoadInterfaceTranslation(language.empty() ? "None" : language, true);
  ApplyInterfaceTexts();
}

void TKV8Main::OpenTaskManager() {
  // The shown element's task is selected when it belongs to the current tasklist.
  int32_t task = 0;
  // The task stays 0, meaning no selection, when there is no component data, no shown element or
  // another tasklist. With current tasklist 3, an element holding tasklist 3 and task 12 gives 12,
  // while one holding tasklist 4 gives 0.
  if (const TComponentData* data = Window().ComponentData(); data && Window().ElementNo() != 0)
    if (data->Parameters.Tasklist == CurrentTasklist) task = data->Parameters.Task;
  // The task manager does not open browsers itself: it passes a subset file to the callback, and
  // this window's browsers show it.
  ShowTaskManager(shell_->Db(), task, [this](const std::string& file) { browsers_->BrowseSubsetFile(file); }, this);
  RefreshCommands();
}

// No check is made here. RunCommand has tested the state before it forwards, and any other caller
// must do the same.
void TKV8Main::Forward(TElementCommand command) { Window().RunCommand(command); }

void TKV8Main::BrowseKind(TBrowserKind kind) { browsers_->OpenBrowser(kind, {}); }

void TKV8Main::RandomTestOf(TBrowserKind kind) {
  // The filter and the subset file are asked as for a browser of the kind.
  TBrowserParameters parameters;
  // False means the parameters were not settled, for instance because the user gave up the choice
  // of a file; then no test is started.
  if (!browsers_->PrepareBrowserParameters(kind, parameters)) return;
  // Of the prepared parameters only the subset file is handed on. The test gets the kind itself
  // and works out the rest of its set from that.
  StartRandomTest(shell_->Db(), kind, parameters.SubsetFile, false);
}

// Works out which kind of window is active, lets NextWindow choose the one that follows, and
// brings that one up. No position is stored between calls, so each step starts from the window
// that is active at the time.
void TKV8Main::ActivateNextWindow() {
  QWidget* active = QApplication::activeWindow();
  TContentsForm& tree = contents_->Contents();
  TParamsForm& data = contents_->Params();
  TMainWindowKind kind = TMainWindowKind::Other;
  // The element window is known here only through its services, so it is recognised by its object
  // name; the other windows are compared by pointer. Renaming that object would make the cycle
  // take it for an unknown window.
  if (active && active->objectName() == "ElWind") kind = TMainWindowKind::ElementWindow;
  else if (active == &tree) kind = TMainWindowKind::Contents;
  else if (active == &data) kind = TMainWindowKind::ElementData;
  else if (active == stats_.get()) kind = TMainWindowKind::Statistics;
  else if (active == this) kind = TMainWindowKind::Dock;
  // The user level and the dock's visibility are passed along because they bear on which windows
  // take part in the cycle.
  switch (NextWindow(kind, UserLevel, DockVisible(), true)) {
    case TMainWindowKind::ElementWindow: Window().ShowElementWindow(); break;
    case TMainWindowKind::Contents: tree.Engine().BringUp(true); break;
    case TMainWindowKind::ElementData:
      ShowElementDataWindow();
      // Showing alone need not make a window active. Without this the next call could start from
      // the old window again and never get past this one.
      data.activateWindow();
      break;
    case TMainWindowKind::Statistics:
      ShowStatistics();
      // The comparison above takes the bare pointer, which may be null. Here it is followed, so
      // ShowStatistics has to run first.
      stats_->activateWindow();
      break;
    case TMainWindowKind::Dock:
      raise();
      activateWindow();
      break;
    case TMainWindowKind::Other: break;
  }
}

// Opens the context menu of another window from the main window's own command. The window is
// brought up first and the menu then placed at its left edge. Any command other than ContentsMenu
// and BrowserMenu is treated as the registry one.
void TKV8Main::PopupContextMenu(TMainCommand command) {
  QMenu* menu = nullptr;
  QWidget* window = nullptr;
  // The distance from the window's top edge to the menu, in the window's own coordinates. The
  // contents window replaces it when it has a toolbar.
  int top = CaptionHeight;
  if (command == TMainCommand::ContentsMenu) {
    TContentsForm& tree = contents_->Contents();
    tree.Engine().BringUp(true);
    window = &tree;
    menu = tree.PopupMenu1;
    // The menu opens just under the toolbar. QRect::bottom() is top + height - 1, so a toolbar at
    // 0 with a height of 30 gives 29.
    if (const QWidget* tools = tree.findChild<QWidget*>("ToolBar")) top = tools->geometry().bottom();
  } else if (command == TMainCommand::BrowserMenu) {
    TBrowserForm* browser = browsers_->CurrentBrowser();
    // Without a current browser the command ends quietly, with no menu.
    if (!browser) return;
    browser->BringUp();
    window = browser;
    menu = browser->PopupMenu1;
  } else {
    // The cast gives null both when no registry window is remembered and when the remembered
    // object is of another class.
    auto* registry = qobject_cast<TRegistryForm*>(lastRegistry_.data());
    if (!registry || !registry->isVisible()) {
      for (int kind = rkText; kind <= rkTasklist && !registry; ++kind)
        registry = RegistryWindow(static_cast<TRegistryKind>(kind));
    }
    if (!registry) return;
    registry->raise();
    registry->activateWindow();
    window = registry;
    menu = registry->PopupMenu1;
  }
  // popup() returns at once and does not wait for a choice, so RunCommand refreshes the commands
  // while the menu is still open. The position is converted after the window was brought up, so it
  // fits where the window now stands.
  if (menu && window) menu->popup(window->mapToGlobal(QPoint(0, top)));
}

// Opens a combo box's list as if the user had clicked it. The toolbar is shown and raised first,
// because the list is placed by the box's position on the screen and needs a visible box.
void TKV8Main::DropDown(QComboBox* box) {
  actions_->show();
  actions_->raise();
  box->setFocus();
  box->showPopup();
}

}  // namespace kv
