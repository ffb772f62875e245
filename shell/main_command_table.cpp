// The rows of the main window's command table, in the order the menus show
// them.
#include <array>
#include <stdexcept>
#include <string>

#include "shell/main_commands.h"

namespace kv {

namespace {

using C = TMainCommand;
using E = TElementCommand;
using M = TMainMenu;

// Short names for the flag bits, so that a row of the tables below stays on one or two lines.
// Flags are joined with the bitwise or, as in "Sep | Front" on the row of DeleteElement, and a row
// that needs no flag passes 0 or leaves the argument out. Sep serves both tables: menu rows carry
// it as well as command rows. mfCheckable has no short name and is written out where it is used.
constexpr uint16_t Sep = mfSeparatorBefore;
// Marks rows whose command waits for later work, such as Warrior or TranslateAll. Such a command
// keeps its full row, with name, caption and sometimes a key, because the row count check and the
// lookup by command both need a row for it. When the work arrives, the flag is taken off the
// existing row and no second row is added.
constexpr uint16_t Later = mfLater;
// Stands on rows of both kinds: those the main window carries out itself, such as AddItem, and
// those it forwards, such as HTMLNote. It is therefore independent of the forwarding mark that F
// sets, and changing a row from R to F does not make it appear or vanish.
constexpr uint16_t Front = mfToFront;
// Each row that carries this flag also names a key, for example Duplicate with "Ctrl+Alt+D". It is
// often joined with Front, as on AddItem, but the two are separate: Duplicate has Trim alone and
// DeleteElement has Front without Trim.
constexpr uint16_t Trim = mfTrimmable;

// A command the main window carries out itself.
constexpr TMainCommandRow R(C id, M menu, const char* name, const char* caption, const char* key = nullptr,
                            uint16_t flags = 0, const char* hint = nullptr) {
  // The braces fill the row in the order of its fields, which differs from the order of the
  // parameters: the menu is the second argument but comes after the hint here. Name, caption, key
  // and hint are all plain strings, so two of them swapped would still compile. E::Memorize is
  // only a filler, because the field needs some value; the false after it says that nothing is
  // forwarded. Code that reads a row must test that mark first, or each command built here would
  // look like Memorize.
  return {id, name, caption, key, hint, menu, TMainToolbar::None, E::Memorize, false, flags};
}
// A command the element window carries out.
constexpr TMainCommandRow F(C id, M menu, const char* name, const char* caption, E forward, const char* key = nullptr,
                            uint16_t flags = 0, const char* hint = nullptr) {
  // The true marks the forwarded command as a real one, which also tells the row of C::Memorize,
  // where E::Memorize is meant, from the rows of R, where it is a filler. The forwarded command
  // stands before the key in the parameters, so it can't be left out. Several rows may forward the
  // same one: AddArticle, ArticleCategory and ReadPasteArticle all pass E::PasteArticle. The way
  // back from an element command to a main window command is therefore not unique.
  return {id, name, caption, key, hint, menu, TMainToolbar::None, forward, true, flags};
}
// The row with a button on a toolbar as well.
constexpr TMainCommandRow OnToolbar(TMainCommandRow row, TMainToolbar toolbar) {
  // R and F both leave the toolbar at None, and this replaces it while the menu stays as it was.
  // BrowseOutstanding thus keeps M::View and gains the Actions toolbar, while Ancestors, built
  // with M::None, has only its button. A row has room for one toolbar: wrapping it twice would
  // keep the outer one and lose the inner one.
  row.Toolbar = toolbar;
  // The row came in by value, so the change was made to a copy and reaches the table only through
  // this result. That lets the call wrap R or F directly inside the initializer, and the whole
  // expression is still worked out at compile time.
  return row;
}

// Each row gives the menu, its parent, its name and caption, a command and the flags. M::None as
// the parent marks a top-level entry; among these are GlobalShortcuts and ElementShortcuts, which
// group commands for their keys. Where a command is given, its own row lies in the parent menu:
// FileTools names Recent1, and both belong to File. Keep this so when a command moves to another
// menu. A parent's row stands before those of its children, as File, FileTools, Import and
// ImportLearning show, so one pass from the top meets each parent first.
constexpr TMainMenuRow Menus[] = {
    {M::File, M::None, "MIFile", "&File", {}, 0},
    {M::FileTools, M::File, "MIFileTools", "&Tools", C::Recent1, Sep},
    {M::ResetParameters, M::FileTools, "MIResetOptimization", "Reset &parameters", C::SortPendingByOrdinal, 0},
    {M::Import, M::FileTools, "MIImport", "&Import", {}, Sep},
    {M::ImportLearning, M::Import, "MIImportLearning", "&Learning process", C::ImportText, 0},
    {M::Export, M::FileTools, "MIExport", "&Export", {}, 0},
    {M::Level, M::File, "MILevel", "&Level", C::Recent1, 0},
    {M::Edit, M::None, "MIEdit", "&Edit", {}, 0},
    {M::AddToCategory, M::Edit, "MIAddToCategory", "Add to category", C::AddTask, 0},
    {M::AddComponents, M::Edit, "MIAddComponents", "Add components", C::NextComponent, Sep},
    {M::EditText, M::Edit, "MIEditText", "Edit text", C::NextComponent, 0},
    {M::Font, M::Edit, "MIFontMenu", "Font", C::NextComponent, 0},
    {M::Menus, M::Edit, "MIMenus", "&Menus", C::NextComponent, 0},
    {M::Search, M::None, "MISearch", "&Search", {}, 0},
    {M::OtherRegistries, M::Search, "MIOtherRegistries", "&Other registries", {}, 0},
    {M::Learn, M::None, "MILearn", "&Learn", {}, 0},
    {M::SelectedStages, M::Learn, "MISelectedStages", "&Selected stages", {}, 0},
    {M::Postpone, M::Learn, "MIPostpone", "&Postpone", {}, 0},
    {M::Random, M::Learn, "MIRandom", "&Random", {}, 0},
    {M::View, M::None, "MIView", "&View", {}, 0},
    {M::Recent, M::View, "MIRecent", "&Recent", {}, Sep},
    {M::ViewOther, M::View, "MIViewOther", "Other", {}, 0},
    {M::Tools, M::None, "MITools", "T&ools", {}, 0},
    {M::Randomize, M::Tools, "MIRandomize", "Randomi&ze", C::Mercy, 0},
    {M::RandomTests, M::Tools, "MIRandomTests", "R&andom test", C::Mercy, 0},
    {M::Statistics, M::Tools, "MIStatisticsMenu", "&Statistics", C::Workload, Sep},
    {M::Window, M::None, "MIWindow", "&Window", {}, 0},
    {M::Select, M::Window, "MISelect", "Select", {}, Sep},
    {M::Help, M::None, "MIHelpMenu", "&Help", {}, 0},
    {M::Web, M::Help, "MIWeb", "&Web", C::About, Sep},
    {M::GlobalShortcuts, M::None, "MIGlobalShortcuts", "GlobalShortcuts", {}, 0},
    {M::Learning, M::GlobalShortcuts, "Classify1", "Learning", {}, 0},
    {M::ElementShortcuts, M::None, "MIElementShortcuts", "ElementShortcuts", {}, 0},
    {M::Jump, M::ElementShortcuts, "MIJump", "Jump", {}, 0},
    {M::AddToTasklist, M::Edit, "MIAddToTasklist", "Add to tasklist", C::CreateCategory, 0},
    {M::Link, M::Edit, "MILinkMenu", "&Link", C::NextComponent, 0},
};

// One row for each command, built by R or F and, for a button, wrapped in OnToolbar. To add a
// command, add its enum value and one row here; the lookup goes by the command's value, so the
// row's position matters only to code that walks the table. The rows of one menu need not stand
// together: FindString belongs to Search but comes near the end. Rows with M::None are the ones
// that appear on a toolbar alone. In captions "&" marks the access key and "&&" gives a real
// ampersand, so "&Q&&A XML" reads "Q&A XML".
constexpr TMainCommandRow Commands[] = {
    // ---- File
    R(C::OpenCollection, M::File, "ActOpen", "&Open collection", "Ctrl+O"),
    R(C::NewCollection, M::File, "ActNew", "New collection"),
    R(C::DeleteCollection, M::File, "ActDelete", "&Delete collection"),
    R(C::RepairCollection, M::File, "ActRecover", "&Repair collection", "Ctrl+F12", Sep),
    R(C::CopyCollection, M::File, "MICopy", "&Copy collection", "Ctrl+Shift+C"),
    R(C::MergeCollection, M::File, "MIMerge", "&Merge collection"),
    R(C::Properties, M::File, "MIProperties", "&Properties"),
    R(C::ResetRepetitionHistory, M::ResetParameters, "MIResetRepetitionHistory", "&Repetition history"),
    R(C::ResetMatrices, M::ResetParameters, "MIResetMatrices", "&Optimization matrices"),
    R(C::ResetForgettingIndex, M::ResetParameters, "MIResetFI", "&Forgetting index record"),
    R(C::ResetResponseTime, M::ResetParameters, "MIResetAvgRepetitionTime", "&Average response time"),
    R(C::SortPendingByOrdinal, M::FileTools, "MISortPending", "Sort pending by &ordinal"),
    R(C::SortPendingByContents, M::FileTools, "MISortByHierarchy", "Sort pending by &contents"),
    R(C::SemiCopy, M::FileTools, "MISemiCopy", "&Semi-copy", nullptr, Sep),
    R(C::MoveCollection, M::FileTools, "MIMove", "Move co&llection"),
    R(C::RenameCollection, M::FileTools, "MIRename", "Rename collection"),
    R(C::QuickBackup, M::FileTools, "MIQuickBackup", "&Quick backup", "Shift+F12"),
    R(C::ResetCollection, M::FileTools, "MIReset", "&Reset collection"),
    R(C::Garbage, M::FileTools, "MIGarbage", "&Garbage"),
    R(C::ViewAsHtml, M::FileTools, "MIViewHTML", "View as &HTML"),
    R(C::ImportQAXML, M::Import, "MIImportQAXML", "&Q&&A XML"),
    R(C::ImportQAText, M::Import, "MIImportQA", "Q&&A text", "F8"),
    R(C::ImportLearningXML, M::ImportLearning, "MIImportXML", "&XML file"),
    R(C::ImportLearningText, M::ImportLearning, "MIImportLearningProcess", "&Text file"),
    R(C::ImportText, M::Import, "MIImportText", "Te&xt"),
    R(C::ImportTranslation, M::Import, "MITranslationImport", "&Translation"),
    R(C::ImportRepHistory, M::Import, "MIImportRepHistory", "Repetition history"),
    R(C::ImportOlder, M::Import, "MIImportSM", "&Kelvandor 6 or 7"),
    R(C::ImportOtherKelvandors, M::Import, "MIImportOther", "Other Kelvandors"),
    R(C::ExportXML, M::Export, "MIExportXML", "As &XML"),
    R(C::ExportLearningProcess, M::Export, "MIExportLearningProcess", "&Learning process"),
    R(C::ExportRepHistory, M::Export, "MIExportRepHistory", "Repetition history"),
    R(C::ExportAsText, M::Export, "MIExportAsText", "As text"),
    R(C::ExportSubsetText, M::Export, "MITransferSubset", "&Subset as text"),
    R(C::ExportQAText, M::Export, "MIExportQA", "&Q&&A text"),
    R(C::ExportHTML, M::Export, "MIExportHTML", "&HTML"),
    R(C::ExportTranslation, M::Export, "MIExportTranslation", "&Translation"),
    R(C::Beginner, M::Level, "ActBeginner", "&Beginner", nullptr, mfCheckable),
    R(C::Basic, M::Level, "ActBasic", "Ba&sic", nullptr, mfCheckable),
    R(C::Middle, M::Level, "ActMiddle", "&Middle", nullptr, mfCheckable),
    R(C::Professional, M::Level, "ActProfessional", "&Professional", nullptr, mfCheckable),
    // The built-in layouts come with later work.
    R(C::Warrior, M::Level, "MIWarrior", "Warrior", nullptr, Later),
    R(C::NextLevel, M::Level, "MINextLevel", "&Next level", "Ctrl+Alt+F12", Sep),
    R(C::PreviousLevel, M::Level, "MIPreviousLevel", "Previous level", "Ctrl+Alt+Shift+F12"),
    // The captions of the recent collections come from the settings.
    R(C::Recent1, M::File, "MI1", "", nullptr, Sep),
    R(C::Recent2, M::File, "MI2", ""),
    R(C::Recent3, M::File, "MI3", ""),
    R(C::Recent4, M::File, "MI4", ""),
    R(C::Recent5, M::File, "MI5", ""),
    R(C::Recent6, M::File, "MI6", ""),
    R(C::Recent7, M::File, "MI7", ""),
    R(C::Recent8, M::File, "MI8", ""),
    R(C::Recent9, M::File, "MI9", ""),
    R(C::Recent10, M::File, "MI10", ""),
    R(C::Recent11, M::File, "MI11", "11 (dummy)"),
    R(C::Exit, M::File, "MIExit", "E&xit", nullptr, Sep),

    // ---- Edit
    R(C::AddItem, M::Edit, "MIAddItem", "Add a new &item", "Alt+A", Front | Trim),
    R(C::AddNote, M::Edit, "MINote", "&Note", "Alt+N", Front | Trim),
    F(C::AddArticle, M::Edit, "MIAddArticle", "Add a new &article", E::PasteArticle, "Ctrl+Alt+N", Front | Trim),
    F(C::HTMLNote, M::AddToCategory, "MIHTMLNote", "HTML note", E::AddHTMLNote, "Ctrl+H", Front),
    F(C::HTMLFile, M::AddToCategory, "MIHTMLFile", "&HTML file", E::ImportHTMLArticle, "Ctrl+Alt+H", Front | Trim),
    R(C::EMailCategory, M::AddToCategory, "MIEMailCat", "&E-mail", "Ctrl+Alt+E", Front | Trim),
    R(C::AddTask, M::Edit, "ActAddTask", "Add a new task", "Ctrl+Alt+A", Front | Trim),
    R(C::CreateCategory, M::Edit, "MICreateCategory", "Create &category"),
    R(C::CreateTasklist, M::Edit, "MICreateTasklist", "Create &tasklist"),
    F(C::DeleteElement, M::Edit, "MIDeleteElement", "&Delete element", E::DeleteElement, "Ctrl+Shift+Del", Sep | Front),
    F(C::Duplicate, M::Edit, "MIDuplicate", "Duplicate", E::Duplicate, "Ctrl+Alt+D", Trim),
    F(C::Swap, M::Edit, "MISwap", "Swap", E::SwapQuestionAnswer, "Ctrl+Shift+S"),
    F(C::CopyTranscription, M::Edit, "MICopyTranscription", "Copy trascription", E::CopyTranscription, "Ctrl+Shift+Y"),
    R(C::ImportWebPages, M::Edit, "MIImportWebPages", "Import &web pages", "Shift+F8", Sep),
    R(C::ImportMail, M::Edit, "MIImportMail", "Import mail", "Shift+F4"),
    R(C::AddText, M::AddComponents, "MIAddText", "&Text"),
    R(C::AddRichText, M::AddComponents, "MIAddRichText", "&Rich text"),
    R(C::AddHTML, M::AddComponents, "MIAddHTML", "&HTML"),
    R(C::AddSpell, M::AddComponents, "MIAddSpell", "&Spell"),
    R(C::AddSound, M::AddComponents, "MIAddSound", "Soun&d"),
    R(C::AddImage, M::AddComponents, "MIAddImage", "&Image"),
    R(C::AddScript, M::AddComponents, "MIAddScript", "Scrip&t"),
    // The Compose toolbar comes with the toolbar dock.
    R(C::ComposeOther, M::AddComponents, "MIShowComposeToolbar", "&Other", nullptr, Sep | Later),
    // The letter shows in the shortcut column; the keys belong to the element window.
    R(C::EditFirstQuestion, M::EditText, "MIEditFirstQ", "Edit first &question\tQ", nullptr, Front),
    R(C::EditFirstAnswer, M::EditText, "MIEditFirstA", "Edit first &answer\tA", nullptr, Front),
    R(C::EditAll, M::EditText, "MIEditTexts", "&Edit all\tE", nullptr, Front),
    F(C::EditTitle, M::EditText, "MIEditTitle", "Edit &title", E::EditTitle, "Alt+T", Front),
    R(C::AddPronunciation, M::EditText, "MIAddPronunciation", "Add pronunciation", "Ctrl+Alt+Q", 0,
      "Add a new phonetic transcription entry in the phonetic registry"),
    F(C::BoldFont, M::Font, "MIBold", "Bold font", E::BoldFont, "Ctrl+B"),
    F(C::ItalicFont, M::Font, "MIItalic", "Italic font", E::ItalicFont, "Ctrl+I"),
    F(C::UnderlineFont, M::Font, "MIUnderline", "Underline font", E::UnderlineFont, "Ctrl+U"),
    F(C::FontSizeUp, M::Font, "MIFontUp", "Increase font size", E::FontSizeUp, "Ctrl+]"),
    F(C::FontSizeDown, M::Font, "MIFontDown", "Decrease font size", E::FontSizeDown, "Ctrl+["),
    F(C::LinkRegistryFont, M::Font, "MILinkRegistryFont", "Link registry font", E::LinkRegistryFont, "Ctrl+Shift+F",
      Sep),
    F(C::Undo, M::Font, "MIUndo", "Undo", E::Undo, "Alt+Backspace", Front),
    F(C::Capitalize, M::Font, "MICapitalize", "Capitalize", E::Capitalize, "Ctrl+Alt+Z", Trim),
    F(C::ElementMenu, M::Menus, "MIElementMenu", "&Element>", E::ElementMenu),
    F(C::ComponentMenu, M::Menus, "MIComponentMenu", "C&omponent>", E::ComponentMenu, nullptr, Front),
    // The context menus of the other windows come with later work.
    R(C::ContentsMenu, M::Menus, "MIContentsMenu", "&Contents>", nullptr, Later),
    R(C::BrowserMenu, M::Menus, "MIBrowserMenu", "&Browser>", nullptr, Later),
    R(C::RegistryMenu, M::Menus, "MIRegistryMenu", "&Registry>", nullptr, 0,
      "Bring up the pop-up menu of the current registry"),
    F(C::NextComponent, M::Edit, "MINextComponent", "Next component", E::NextComponent, "Ctrl+T", Front),
    F(C::DeleteComponent, M::Edit, "MIDeleteComponent", "Delete current component", E::DeleteComponent, "Ctrl+Del"),
    F(C::DeleteComponents, M::Edit, "MIDeleteComponents", "Delete components", E::DeleteAllComponents, nullptr, 0,
      "Delete all components in the current element"),
    F(C::ComponentOrder, M::Edit, "MIComponentOrder", "Component order", E::ComponentOrder, "Ctrl+Shift+O"),
    F(C::DragUp, M::Edit, "MIDragUp", "Drag up", E::DragUp, "Ctrl+Alt+Up"),
    F(C::DragDown, M::Edit, "MIDragDown", "Drag down", E::DragDown, "Ctrl+Alt+Down"),
    F(C::DragLeft, M::Edit, "MIDragLeft", "Drag left", E::DragLeft, "Ctrl+Alt+Left"),
    F(C::DragRight, M::Edit, "MIDragRight", "Drag right", E::DragRight, "Ctrl+Alt+Right"),
    R(C::EditingMode, M::Edit, "MIEditingMode", "Editing mode", "Ctrl+E", Sep),
    R(C::DraggingMode, M::Edit, "MIDraggingMode", "Dragging mode"),
    F(C::ViewSource, M::Edit, "MIViewSource", "View source", E::ViewSource, "Ctrl+Shift+F6", mfCheckable),
    R(C::NumberTags, M::Edit, "NumberButton", "Display component number tags", nullptr, mfCheckable | Front,
      "Display component number tags"),
    F(C::MergeWithTemplate, M::Edit, "MIMergeWithTemplate", "Merge with template", E::MergeWithTemplate,
      "Ctrl+Shift+M", Sep),
    F(C::SaveDefaultTemplate, M::Edit, "MISaveDefaultTemplate", "Save as default template", E::SaveAsDefaultTemplate,
      "Ctrl+Alt+M", Trim),
    F(C::EditFile, M::Edit, "MIEditFile", "Edit file", E::EditFile, "Ctrl+F9", Sep),
    F(C::SaveLocally, M::Edit, "MISaveLocally", "Save locally", E::SaveFile, "Ctrl+Alt+S", Trim),
    F(C::ViewFile, M::Edit, "MIViewFile", "View file", E::ViewFile, "F9"),
    F(C::SwitchImageStretch, M::Edit, "MISwitchImageStretch", "Switch image stretch", E::SwitchImageStretch,
      "Ctrl+Shift+Q"),
    F(C::RepeatAutoplay, M::Edit, "MIRepeatAutoplay", "Repeat autoplay", E::RepeatAutoplay, "Ctrl+F10"),
    F(C::DownloadImages, M::Edit, "MIDownloadImages", "Download images", E::DownloadImages, "Ctrl+F8"),
    F(C::FilterRTF, M::Edit, "MIFilterRTF", "Filter RTF", E::FilterRTF, "F6"),
    F(C::DeHTMLize, M::Edit, "MIDeHTMLize", "deHTMLize", E::DeHTMLize, "Ctrl+Shift+1"),
    F(C::PlainText, M::Edit, "Plaintext1", "Plain text", E::PlainText, "Ctrl+Shift+F12"),
    F(C::Spellcheck, M::Edit, "MISpellcheck", "Spellcheck", E::Spellcheck, "F7"),

    // ---- Search
    R(C::GoToElement, M::Search, "MIGoTo", "&Go to element no", "Ctrl+G"),
    F(C::GoToAncestor, M::Search, "MIGoToAncestor", "Go to ancestor", E::Ancestor, "Alt+P"),
    R(C::FindElements, M::Search, "MIFindElements", "&Find elements", "Ctrl+F", Sep,
      "Find a text substring in the current collection"),
    R(C::FindTexts, M::Search, "MIFindSubstring", "Find texts", "Ctrl+S", 0,
      "Find text registry members containing a text"),
    R(C::FindSelection, M::Search, "MIFindSelection", "Find selection", nullptr, 0,
      "Find elements containing the currently selected text"),
    R(C::FindUnicode, M::Search, "MIFindUnicode", "Find &Unicode", nullptr, 0,
      "Search for a Unicode string (as typed in or selected in a component)"),
    R(C::TextRegistry, M::Search, "MITextRegistry", "Te&xt registry", "Ctrl+Alt+X", Sep,
      "Review texts in the text registry"),
    R(C::ImageRegistry, M::Search, "MIImages", "&Images", nullptr, 0, "Review images used in the collection"),
    R(C::SoundRegistry, M::Search, "MISounds", "&Sounds", nullptr, 0, "Review sounds used in the collection"),
    R(C::TemplateRegistry, M::Search, "MITemplates", "&Templates", nullptr, 0,
      "Open a registry with templates used in the collection"),
    R(C::FontRegistry, M::OtherRegistries, "MIFont", "&Font", nullptr, 0,
      "Open a registry with fonts used in the collection"),
    R(C::VideoRegistry, M::OtherRegistries, "MIVideo", "&Video"),
    R(C::ScriptRegistry, M::OtherRegistries, "MIScript", "&Script"),
    R(C::BinaryRegistry, M::OtherRegistries, "MIBinary", "&Binary"),
    R(C::CommentRegistry, M::OtherRegistries, "MIComment", "&Comment", nullptr, 0,
      "Open a registry with comments to individual elements"),
    R(C::OLERegistry, M::OtherRegistries, "MIOLEObject", "&OLE Object", nullptr, 0,
      "Open a registry with all OLE objects used by the collection"),
    R(C::Categories, M::Search, "MICategories", "&Categories", nullptr, 0, "Open the registry with all categories"),
    R(C::Tasklists, M::Search, "MITasklists", "Tas&klists", nullptr, 0, "Open a registry with all tasklists"),
    R(C::LexiconRegistry, M::OtherRegistries, "MIFindWord", "Find word", nullptr, 0,
      "Review the lexicon registry to find a given word"),
    R(C::TranslationRegistry, M::OtherRegistries, "MITranslation", "Tra&nslation", nullptr, 0,
      "Open a registry with all translation texts"),
    R(C::PronunciationByWord, M::OtherRegistries, "MIPronunciationByWord", "&Pronunciation by word", nullptr, 0,
      "Open a registry with phonetic transcription"),
    R(C::PronunciationBySound, M::OtherRegistries, "MIPronunciationBySound", "Pronunciation by soun&d", nullptr, 0,
      "Open a registry with phonetic transcription sorted by transcription"),

    // ---- Learn
    R(C::LearnAllStages, M::Learn, "MILearnAll", "All stages", "Ctrl+L"),
    R(C::LearnOutstanding, M::SelectedStages, "MILearnOutstanding", "1. &Outstanding material"),
    R(C::LearnNew, M::SelectedStages, "MILearnNew", "2. &New material", "Ctrl+F2"),
    R(C::LearnDrill, M::SelectedStages, "MILearnDrill", "3. &Final drill", "Ctrl+F3"),
    R(C::PostponeTopics, M::Postpone, "MIPostponeTopics", "&Topics"),
    R(C::PostponeItems, M::Postpone, "MIPostponeItems", "&Items"),
    R(C::PostponeAll, M::Postpone, "MIPostponeAll", "&All"),
    R(C::RandomizeRepetitions, M::Random, "MIRandomizeRepetitions", "Randomi&ze repetitions", "Ctrl+Shift+F11"),
    R(C::RandomLearning, M::Random, "MIRandomLearning", "Ran&dom learning", "Ctrl+F11"),
    R(C::CutDrills, M::Random, "MICutDrills", "&Cut drills"),

    // ---- View
    R(C::BrowseAll, M::View, "MIBrowseAll", "&All"),
    OnToolbar(R(C::BrowseOutstanding, M::View, "MIBrowseOutstanding", "&Outstanding", nullptr, 0,
                "Display all elements scheduled for repetition for today"),
              TMainToolbar::Actions),
    R(C::BrowseMemorized, M::View, "MIBrowseMemorized", "&Memorized"),
    R(C::BrowsePending, M::View, "MIBrowsePending", "&Pending"),
    R(C::BrowseDismissed, M::View, "MIBrowseDismissed", "&Dismissed"),
    R(C::BrowseTopics, M::View, "MIBrowseTopics", "&Topics"),
    R(C::BrowseItems, M::View, "MIBrowseItems", "&Items"),
    R(C::BrowseTasks, M::View, "MIAllTasks", "Tas&ks"),
    R(C::BrowseLast, M::View, "MILast", "&Last browser", nullptr, Sep),
    R(C::BrowseSearched, M::View, "MIBrowseSearched", "&Search results"),
    R(C::BrowseSubset, M::View, "MIBrowseSubset", "S&ubset"),
    R(C::BrowseFilter, M::View, "MIBrowseFilter", "&Filter"),
    R(C::BrowseLearned, M::Recent, "MILearned", "&Learned"),
    R(C::BrowseReviewed, M::Recent, "MIReview", "&Reviewed"),
    R(C::BrowseToPostpone, M::Recent, "MIElementsToPostpone", "To postpone"),
    R(C::BrowsePostponed, M::Recent, "MIPostponedElements", "&Postponed"),
    R(C::BrowseAdvanced, M::Recent, "Advanced1", "&Advanced"),
    R(C::BrowsePrevious, M::Recent, "MIPreviousBrowser", "&Previous"),
    R(C::BrowseLeeches, M::ViewOther, "MIBrowseLeeches", "&Leeches", "Shift+F3"),
    R(C::BrowseSemiLeeches, M::ViewOther, "MISemiLeeches", "&Semi-leeches"),
    R(C::BrowseDrill, M::ViewOther, "MIBrowseDrill", "&Drill"),
    R(C::BrowseRange, M::ViewOther, "MIBrowseRange", "&Range"),
    R(C::BrowseHistory, M::ViewOther, "MIHistory", "&History"),

    // ---- Tools
    R(C::RandomizeDrill, M::Randomize, "MIRandomizeDrill", "&Drill"),
    R(C::RandomizePending, M::Randomize, "MIRandomizePending", "&Pending"),
    R(C::ResumeTest, M::RandomTests, "MIResumeTest", "&Resume test", "Alt+F11"),
    R(C::RandomAll, M::RandomTests, "MIRandomAll", "&All", "Alt+F11", Sep),
    R(C::RandomPending, M::RandomTests, "MIRandomPending", "&Pending"),
    R(C::RandomMemorized, M::RandomTests, "MIRandomMemorized", "&Memorized"),
    R(C::RandomDismissed, M::RandomTests, "MIRandomDismissed", "&Dismissed"),
    R(C::RandomTopics, M::RandomTests, "MIRandomTopics", "&Topics"),
    R(C::RandomItems, M::RandomTests, "MIRandomItems", "&Items"),
    R(C::RandomFilter, M::RandomTests, "MIRandomFilter", "&Filter"),
    R(C::RandomLeeches, M::RandomTests, "MIRandomLeeches", "&Leeches"),
    R(C::RandomSubset, M::RandomTests, "MIRandomSubset", "&Subset"),
    R(C::RandomBranch, M::RandomTests, "MIRandomNode", "&Branch"),
    R(C::Mercy, M::Tools, "MIMercy", "&Mercy", "Ctrl+Y"),
    F(C::RandomReview, M::Tools, "MIRandomReview", "&Random review", E::RandomReview, "F11"),
    R(C::Simulation, M::Statistics, "MISimulation", "&Simulation"),
    R(C::StatisticsReport, M::Statistics, "MIGenerateReport", "&Report"),
    R(C::PlugInStatistics, M::Statistics, "MIPlugInStatistics", "&Plug-in statistics"),
    R(C::Workload, M::Tools, "MIWorkload", "&Workload", "Ctrl+W"),
    R(C::Tasklist, M::Tools, "MITasklist", "Tasklist", "F4", 0),
    R(C::ApplyFilter, M::Tools, "MIApplyFilter", "&Apply filter"),
    R(C::ViewReport, M::Tools, "MIReport", "&View report"),
    R(C::Plan, M::Tools, "MIPlan", "&Plan", "Ctrl+P", Sep),
    R(C::Timeline, M::Tools, "MITime", "&Timeline", nullptr, 0),
    R(C::Analysis, M::Tools, "MIAnalysis", "&Analysis", "Ctrl+Alt+I", Trim),
    R(C::StatisticsWindow, M::Tools, "MIStatistics", "Statistics", nullptr, Sep),
    R(C::ElementData, M::Tools, "MIElementData", "&Element data"),
    F(C::ElementParameters, M::Tools, "MIElementParameters", "Element parameters", E::ElementParameters,
      "Ctrl+Shift+P"),
    R(C::Options, M::Tools, "MIOptions", "&Options", "Ctrl+Alt+O", Sep | Trim),

    // ---- Window
    R(C::OpenContents, M::Window, "MIOpenContents", "Contents element", "Alt+C"),
    R(C::Hints, M::Window, "MIHints", "H&ints", nullptr, Later),
    R(C::SelectCategory, M::Select, "MISelectCategory", "&Category", "Ctrl+Alt+C", Trim),
    R(C::SelectTasklist, M::Select, "MISelectTasklist", "&Tasklist", "Ctrl+Alt+T", Trim),
    R(C::NextWindow, M::Select, "MINextWindow", "&Next window", "Ctrl+F6"),

    // ---- Help
    R(C::HelpFrontPage, M::Help, "MIFrontPage", "&Welcome - ABC"),
    R(C::HelpGuide, M::Help, "MIHelpGuide", "&Guide"),
    R(C::HelpContents, M::Help, "MIHelpContents", "&Contents"),
    R(C::HelpHints, M::Help, "MIHintsAndTips", "&Hints and tips"),
    R(C::HelpContext, M::Help, "MIHelpContext", "Context", "F1"),
    R(C::OnlineHelp, M::Web, "MIInternetHelp", "&On-line help"),
    R(C::About, M::Help, "MIAbout", "&About", nullptr, Sep),

    // ---- The hidden group "Learning"
    F(C::Memorize, M::Learning, "Memorize1", "Memorize", E::Memorize, "Ctrl+M"),
    F(C::Forget, M::Learning, "Reset1", "Reset", E::Forget, "Ctrl+R"),
    F(C::Dismiss, M::Learning, "Dismiss1", "Dismiss", E::Dismiss, "Ctrl+D"),
    F(C::Drill, M::Learning, "Drill1", "Drill", E::Drill, "Ctrl+Shift+D"),
    F(C::JumpInterval, M::Learning, "Jumpinterval1", "Jump interval", E::JumpInterval, "Ctrl+J"),
    F(C::ForceRepetition, M::Learning, "Forcerepetition1", "Force repetition", E::ForceRepetition, "Ctrl+Shift+R"),
    F(C::Done, M::Learning, "Done1", "Done", E::Done, "Ctrl+Shift+Return"),
    F(C::RepetitionHistory, M::Learning, "Repetitionhistory2", "Repetition history", E::RepetitionHistory,
      "Ctrl+Shift+H"),
    // ---- The hidden element shortcuts
    F(C::LearnBranch, M::ElementShortcuts, "MILearnBranch", "Learn", E::LearnBranch, "Ctrl+Alt+L", Trim),
    F(C::PostponeBranch, M::ElementShortcuts, "MIPostpone1", "Postpone", E::Postpone, "Ctrl+Alt+P", Trim),
    F(C::TestRepetitionCycle, M::ElementShortcuts, "MITestRepetition", "Test repetition cycle",
      E::TestRepetitionCycle, "Ctrl+Shift+L"),
    // The element window carries the same key: each is a window shortcut, so
    // the key is this window's only while it is the active one, and either
    // way the element window runs the command.
    F(C::ImportFile, M::ElementShortcuts, "MIImportFile", "Import file", E::ImportFile, "Ctrl+Q", Front),
    F(C::Ahead, M::Jump, "Ahead1", "Ahead", E::Ahead, "Alt+Right"),
    F(C::Back, M::Jump, "Back1", "Back", E::Back, "Alt+Left"),
    F(C::FirstElement, M::Jump, "FirstElement1", "First Element", E::FirstElement, "Alt+Home"),
    F(C::LastElement, M::Jump, "LastElement1", "Last Element", E::LastElement, "Alt+End"),
    F(C::NextElement, M::Jump, "NextElement1", "Next element", E::NextElement, "Alt+PgDown"),
    F(C::PreviousElement, M::Jump, "PreviousElement1", "Previous element", E::PreviousElement, "Alt+PgUp"),
    F(C::ParentElement, M::Jump, "ParentElement1", "Parent element", E::ParentElement, "Ctrl+Alt+Up"),

    // ---- Toolbar buttons
    OnToolbar(R(C::Ancestors, M::None, "PathListButton", "Ancestors", nullptr, 0, "Ancestors of the displayed element"),
              TMainToolbar::Actions),
    OnToolbar(R(C::TasklistRegistry, M::None, "TasklistButton", "Tasklists", nullptr, 0,
                "Open a registry with all tasklists"),
              TMainToolbar::Actions),
    OnToolbar(R(C::ClipBox, M::None, "CompClipBox", "ClipBox", nullptr, mfCheckable, "Component ClipBox (empty)"),
              TMainToolbar::Actions),

    // ---- Reading, articles, registries, search, links, help and Esc
    // The element shortcuts of incremental reading: the element window's
    // commands on a current text of the right kind in editing.
    F(C::Extract, M::ElementShortcuts, "MIExtract", "Extract", E::RememberExtract, "Alt+X"),
    F(C::Cloze, M::ElementShortcuts, "MICloze", "Cloze", E::RememberCloze, "Alt+Z"),
    F(C::Reference, M::ElementShortcuts, "MIReference", "Reference", E::SelectReference, "Alt+Q"),
    F(C::ReadPointSet, M::ElementShortcuts, "MISetReadPoint", "Set read-point", E::SetReadPoint, "Ctrl+F7"),
    F(C::ReadPointClear, M::ElementShortcuts, "MIClearReadPoint", "Clear read-point", E::ClearReadPoint,
      "Ctrl+Shift+F7"),
    F(C::ReadPointGoTo, M::ElementShortcuts, "MIGoToReadPoint", "Go to read-point", E::GoToReadPoint, "Alt+F7"),
    F(C::ShowReference, M::ElementShortcuts, "MIShowReference", "Show reference", E::ShowReference,
      "Ctrl+Shift+F3"),
    // Their engine, translation and transcription, comes with later work.
    R(C::TranslateAll, M::ElementShortcuts, "MITranslateAll", "Translate all", "Alt+U", Later),
    R(C::TransliterateAll, M::ElementShortcuts, "MITransliterateAll", "Transliterate all", "Alt+Y", Later),
    // The Read toolbar: the element window's command, then the element
    // window to the front.
    OnToolbar(F(C::ReadRememberExtract, M::None, "RememberExtract", "Remember extract", E::RememberExtract, nullptr, 0,
                "Extract a fragment and memorize it"),
              TMainToolbar::Reading),
    OnToolbar(F(C::ReadScheduleExtract, M::None, "ScheduleExtract", "Schedule extract", E::ScheduleExtract, nullptr, 0,
                "Extract a fragment and schedule it for repetition on a given day"),
              TMainToolbar::Reading),
    OnToolbar(F(C::ReadTaskExtract, M::None, "TaskExtract", "Task extract", E::TaskExtract, nullptr, 0,
                "Extract a fragment and place it on the selected tasklist"),
              TMainToolbar::Reading),
    OnToolbar(F(C::ReadQueueExtract, M::None, "QueueExtract", "Queue extract", E::QueueExtract, nullptr, 0,
                "Extract a fragment and place it in the pending queue"),
              TMainToolbar::Reading),
    OnToolbar(F(C::ReadRememberCloze, M::None, "RememberCloze", "Remember cloze", E::RememberCloze, nullptr, 0,
                "Create a cloze deletion and memorize it"),
              TMainToolbar::Reading),
    OnToolbar(F(C::ReadScheduleCloze, M::None, "ScheduleCloze", "Schedule cloze", E::ScheduleCloze, nullptr, 0,
                "Create a cloze deletion and schedule it for repetition on a given day"),
              TMainToolbar::Reading),
    OnToolbar(F(C::ReadQueueCloze, M::None, "QueueCloze", "Queue cloze", E::QueueCloze, nullptr, 0,
                "Create a cloze deletion and place it in the pending queue"),
              TMainToolbar::Reading),
    OnToolbar(F(C::ReadIgnore, M::None, "IgnoreText", "Ignore", E::Ignore, nullptr, 0,
                "Ignore the selected text in further reading"),
              TMainToolbar::Reading),
    OnToolbar(F(C::ReadSetReadPoint, M::None, "SetReadPoint", "Set read-point", E::SetReadPoint, nullptr, 0,
                "Set the read-point on the selected text"),
              TMainToolbar::Reading),
    OnToolbar(F(C::ReadClearReadPoint, M::None, "ClearReadPoint", "Clear read-point", E::ClearReadPoint, nullptr, 0,
                "Delete the read-point"),
              TMainToolbar::Reading),
    OnToolbar(F(C::ReadGoToReadPoint, M::None, "GoToReadPoint", "Go to read-point", E::GoToReadPoint, nullptr, 0,
                "Go to the read-point"),
              TMainToolbar::Reading),
    OnToolbar(R(C::ApplyHighlighter, M::None, "ApplyHighlighter", "Highlighter", nullptr, 0, "Apply highlighter font"),
              TMainToolbar::Reading),
    OnToolbar(R(C::ChooseHighlighter, M::None, "ChooseHighlighter", "Highlighter font", nullptr, 0,
                "Choose highlighter font"),
              TMainToolbar::Reading),
    OnToolbar(F(C::EditTextFile, M::None, "EditTextFile", "Edit file", E::EditFile, nullptr, 0,
                "Edit the text in the default word processor"),
              TMainToolbar::Reading),
    // Their engine, element mail, comes with later work.
    OnToolbar(R(C::SendText, M::None, "SendText", "E-mail", nullptr, Later, "Send selected text via e-mail"),
              TMainToolbar::Reading),
    OnToolbar(R(C::SendFAQ, M::None, "SendFAQ", "E-mail FAQ", nullptr, Later, "Respond to selected text via FAQ dialog"),
              TMainToolbar::Reading),
    OnToolbar(F(C::ReadPasteArticle, M::None, "PasteArticle", "Article", E::PasteArticle, nullptr, 0,
                "Paste an article to Kelvandor (Ctrl+Alt+N)"),
              TMainToolbar::Reading),
    // Adding articles; the key of the category's article is "Add a new
    // article"'s, one command in two menus.
    F(C::ArticleCategory, M::AddToCategory, "MIArticleCat", "&Article", E::PasteArticle, nullptr, Front),
    // Their engine, the web-page import, comes with later work.
    R(C::WebPageCategory, M::AddToCategory, "MIWebPage", "&Web page", "Ctrl+Alt+U", Later),
    R(C::URLCategory, M::AddToCategory, "MIURL", "&URL", nullptr, Later),
    R(C::ArticleTasklist, M::AddToTasklist, "MIArticleTask", "&Article", "Ctrl+Alt+R", Front),
    R(C::EMailTasklist, M::AddToTasklist, "MIEMailTask", "&E-mail", nullptr, Front),
    R(C::HTMLFileTasklist, M::AddToTasklist, "MIHTMLFileTask", "&HTML file", nullptr, Front),
    // Search, registries and links
    F(C::FindString, M::Search, "MIFindString", "Find string", E::FindString, "F3", 0,
      "Search the currently selected text component"),
    R(C::ExportLexicon, M::Export, "MIExportLexicon", "Lex&icon", nullptr, 0,
      "Export lexicon in the order of word-appearance in the collection"),
    F(C::Hyperlink, M::Link, "MIHyperlink", "Hyperlink", E::Hyperlink, "Ctrl+K"),
    F(C::RegistryMemberLink, M::Link, "MIRegistryMember", "Registry member", E::RegistryMember, "Ctrl+Shift+K"),
    // Its key in the element window is the registry member's: here it has
    // none, so that one key names one command.
    F(C::ExternalFileLink, M::Link, "MIExternalFile", "External file", E::ExternalFile),
    // Help and the web
    R(C::QuestionOfTheDay, M::Help, "MITipOfTheDay", "&Question of the Day"),
    R(C::FAQHelp, M::Help, "MIFAQHelp", "&FAQ"),
    R(C::WebFAQ, M::Web, "MIFAQ", "&FAQ"),
    R(C::WebSearch, M::Web, "MISearchWeb", "&Search", nullptr, 0, "Search Google for articles about Kelvandor"),
    // The Esc procedure
    R(C::Escape, M::GlobalShortcuts, "MIEscape", "Escape", "Esc"),
};

// A command added to the enum and its count without a row, or a row added without a command, stops
// the build here. The check compares only the numbers. With three commands A, B and C and rows for
// A, A and C, it would pass, since both sides are 3, although B has no row. That case comes to
// light in MainCommandRow, which finds an empty slot for B when it is asked for that command.
static_assert(std::size(Commands) == MainCommandCount, "one row per command");

}  // namespace

// The span only refers to the constant table and copies no rows. The table lasts as long as the
// program, so callers may keep the span, or pointers to its rows, without owning anything. The
// rows come in table order, parents before their children, and none of them is for M::None.
std::span<const TMainMenuRow> MainMenuRows() { return Menus; }
// Gives the whole table, unfiltered: forwarded commands, rows marked Later, hidden shortcut groups
// and commands that exist only as toolbar buttons are all in it. A caller that builds one menu or
// one toolbar has to pick its rows by menu or toolbar and look at the flags itself. As with the
// menus, the span refers to constant data that lives as long as the program.
std::span<const TMainCommandRow> MainCommandRows() { return Commands; }

// Finds a command's row through an index of pointers instead of a search. The first call builds
// the index and later calls only read it, so the cost doesn't grow with the table. The reference
// points into Commands itself and stays valid for the life of the program. A command that has no
// row, or a value outside the enum's count, ends in an exception and never in a default row.
const TMainCommandRow& MainCommandRow(TMainCommand command) {
  // A static local is initialised once, when control first gets here, and the language makes other
  // threads wait until that is finished. After that the array is constant, so calls from several
  // threads need no lock. Calling the lambda on the spot lets the array be filled by a loop and
  // still be declared const.
  static const std::array<const TMainCommandRow*, MainCommandCount> index = [] {
    // The empty braces set every slot to null. This is needed, not just tidy: a command without a
    // row is recognised below by its null slot, and without the braces that slot would hold an
    // indeterminate pointer and the test would mean nothing.
    std::array<const TMainCommandRow*, MainCommandCount> rows{};
    // The slot is the command's numeric value, not the row's place in the table: a row at position
    // 12 whose Id has the value 5 is stored in slot 5. This is why rows can be reordered freely.
    // The loop variable must stay a reference, since the address of a copy would dangle after each
    // pass. The square brackets don't check the range, so every Id in the table has to be below
    // MainCommandCount. If two rows had the same Id, the later one would win.
    for (const TMainCommandRow& row : Commands) rows[static_cast<size_t>(row.Id)] = &row;
    // Returning the array by value does no harm to the pointers in it, because they lead to the
    // rows of Commands and not to anything local to the lambda.
    return rows;
  }();
  // Unlike the filling loop, the lookup checks the range, because the value comes from the caller.
  // A number cast to the enum that is equal to or above MainCommandCount makes at() throw
  // std::out_of_range, and so does a negative one, which turns into a very large size_t. The null
  // test that follows is thus reached only for values inside the array.
  const TMainCommandRow* row = index.at(static_cast<size_t>(command));
  // Reached when the value is in range but no row has that Id, which the count check at compile
  // time can't rule out if another Id stands twice. The message holds the number of the command,
  // since the enum has no text form here; count through the enum to find the one meant.
  // std::out_of_range is derived from std::logic_error, so one handler for std::logic_error
  // catches both this failure and that of the range check.
  if (!row) throw std::logic_error("Main window command without a row: " + std::to_string(static_cast<int>(command)));
  // The pointer is known to be set at this point, so the caller gets a plain reference and has no
  // null to test for.
  return *row;
}

// Finds a menu's row by walking the table from the top, with no index, as the table is short. It
// can be used to climb from a submenu to its top-level menu: ImportLearning leads to Import, then
// FileTools, then File, whose parent is M::None. Such a climb has to stop at M::None, because that
// value has no row and asking for it throws.
const TMainMenuRow& MainMenuRow(TMainMenu menu) {
  // The loop variable is a reference because its address leaves the function: returning a
  // reference to a copy would dangle, while this one leads to the constant table and stays valid.
  // The first match ends the search, so if a menu stood twice the earlier row would be used, the
  // opposite of the command index, where the later one wins.
  for (const TMainMenuRow& row : Menus)
    if (row.Id == menu) return row;
  // Reached for M::None and for a menu that was added to the enum but not to the table. No check
  // at compile time compares the number of menu rows with the enum, so a forgotten row shows
  // itself only here, at the first request for it. The exception type is the same as for a missing
  // command, and the number in the message is again the value of the enum.
  throw std::logic_error("Main window menu without a row: " + std::to_string(static_cast<int>(menu)));
}

}  // namespace kv
