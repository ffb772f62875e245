// The element window's command table and the availability of its commands.
#include <algorithm>
#include <array>
#include <vector>
#include <initializer_list>
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/item_info.h"
#include "foundation/font_record.h"
#include "element_window/el_wind_commands.h"

namespace kv {

namespace {

using C = TElementCommand;
using G = TCommandGroup;

// Short names for the flag column of the command rows, combined with | as in Sep | Trim. Being
// constexpr matters: ORing two uint8_t values yields an int, and only a constant expression whose
// value fits may be narrowed inside a braced row. A row that ends before this column takes the
// field's default.
constexpr uint8_t Check = cfCheckable, Sep = cfSeparatorBefore, Shown = cfShortcutShown, Default = cfDefaultButton,
                  Trim = cfTrimmable;

// Each row gives a group its parent, and G::None as parent marks a root. ShownAtLevel climbs these
// links: ComponentHTMLLink leads to ComponentText, then to ComponentMenu, whose parent is None, so
// the climb stops there. A parent named here needs a row of its own or GroupRow throws, and a
// cycle of parents would make that climb endless. Each child stands after its parent, so a single
// pass from top to bottom meets the parent first.
const TCommandGroupRow Groups[] = {
    {G::None, G::None, "", "", nullptr},
    {G::Hidden, G::None, "", "", nullptr},
    {G::DisplayPage, G::None, "", "Display", nullptr},
    {G::ShowAnswerPage, G::None, "", "Show Answer", nullptr},
    {G::GradePage, G::None, "", "Grade", nullptr},
    {G::NextRepetitionPage, G::None, "", "Next Repetition", nullptr},
    {G::NavigationBar, G::None, "Navigation", "NavigationBar", nullptr},
    {G::ElementMenu, G::None, "", "ElementMenu", nullptr},
    {G::ElementLearning, G::ElementMenu, "&Learning", "MILearning", nullptr},
    {G::ElementPriority, G::ElementLearning, "Priority", "MIPriority", nullptr},
    {G::ElementEdit, G::ElementMenu, "&Edit", "MIElementEdit", nullptr},
    {G::ElementCopy, G::ElementMenu, "Copy", "MICopyMenu", nullptr},
    {G::ElementType, G::ElementMenu, "Ty&pe", "MIType", nullptr},
    {G::ElementComponents, G::ElementMenu, "Components", "MIComponents", nullptr},
    {G::ElementBackground, G::ElementMenu, "&Background", "MIBackground", "Choose the background picture of the element"},
    {G::BackgroundArrangement, G::ElementBackground, "&Arrangement", "MIArrangement", nullptr},
    {G::ElementTemplate, G::ElementMenu, "&Template", "MITemplate",
     "Save or load element templates to and from files and/or registries"},
    {G::ElementTemplateFlags, G::ElementTemplate, "Template flags", "MITemplateFlags",
     "How a template is applied to this element"},
    {G::ElementSelection, G::ElementMenu, "&Selection", "MISelection",
     "Perform operations on a group of selected components in the editing mode"},
    {G::ElementMode, G::ElementMenu, "Mode", "MIElementMode", nullptr},
    {G::GoTo, G::ElementMenu, "Go to", "MIGoTo", nullptr},
    {G::SearchPopup, G::None, "", "SearchPopup", nullptr},
    {G::ComponentMenu, G::None, "", "ComponentMenu", nullptr},
    {G::ComponentClipboard, G::ComponentMenu, "Copy/Cut/Paste", "MICopyCutPaste", nullptr},
    {G::ComponentReading, G::ComponentMenu, "&Reading", "MIReading", nullptr},
    {G::ComponentLinks, G::ComponentMenu, "Lin&ks", "MILinks", nullptr},
    {G::ComponentText, G::ComponentMenu, "Te&xt", "MITexts", nullptr},
    {G::ComponentHTMLLink, G::ComponentText, "Insert HTML link", "MIInsertHTMLLink", nullptr},
    {G::ComponentReference, G::ComponentText, "Reference", "MIReference",
     "Mark portions of text as reference items proliferating along extracts"},
    {G::ComponentAlignment, G::ComponentText, "&Alignment", "MITextAlignment", nullptr},
    {G::ComponentEdit, G::ComponentMenu, "&Edit", "MIEditMenu", nullptr},
    {G::ComponentMode, G::ComponentMenu, "Mode", "MIComponentMode", nullptr},
    {G::ComponentMCT, G::ComponentMenu, "&MCT", "MIMCT", nullptr},
    {G::ComponentSound, G::ComponentMenu, "&Sound and video", "MISoundMenu", "Player panel of the component"},
    {G::ComponentImage, G::ComponentMenu, "&Image", "MIImage", "Picture of the component"},
    {G::ComponentImageSize, G::ComponentImage, "&Size", "MIImageSize", "How the picture fills the component"},
    {G::ComponentUnits, G::ComponentText, "Units", "MIUnits", "Convert imperial units in the selection to metric units"},
    {G::ElementMail, G::ElementMenu, "&E-mail", "MIEMail", "Send the element or its texts via e-mail"},
    {G::ComponentShape, G::ComponentMenu, "Shape", "MIShapeMenu", "Shape of the component"},
    {G::ShapeBrush, G::ComponentShape, "&Brush style", "MIBrushStyle", "Brush of the shape"},
    {G::ShapeLineStyle, G::ComponentShape, "Line s&tyle", "MILineStyle", "Style of the line"},
    {G::ShapeLineWidth, G::ComponentShape, "&Line thickness", "MILineThickness", "Thickness of the line"},
    {G::ComponentButtonText, G::ComponentMenu, "&Button text", "MIButtonText", "Captions of the button"},
};

// In the order the menus and pages show them.
const TElementCommandRow Rows[] = {
    // ---- the bottom notebook
    {C::Dismiss, "&Dismiss", nullptr, "Ignore the displayed element in the learning process (Ctrl+D)", G::DisplayPage,
     "Dismiss"},
    {C::Reset, "Fo&rget", nullptr, "Remove the currently displayed element from repetitions (Ctrl+R)",
     G::DisplayPage, "ResetButton"},
    {C::Remember, "Re&member", nullptr,
     "Memorize the currently displayed element (i.e. enter it into the learning process)(Ctrl+M)", G::DisplayPage,
     "Commit"},
    {C::Learn, "Learn", nullptr, "Review and learn (Ctrl+L)", G::DisplayPage, "Learn", Default},
    {C::AddNew, "Add new", nullptr, "Add a new item", G::DisplayPage, "AddNew"},
    {C::ShowAnswer, "Show Answer", nullptr, "Display the answer (e.g. press Enter)", G::ShowAnswerPage, "ShowAnswer",
     Default},
    {C::ShowAnswerCancel, "Cancel", nullptr, "Cancel the repetition", G::ShowAnswerPage, "ShowAnswerCancel"},
    {C::CancelAtGrade, "Cancel", nullptr, "Cancel the repetition", G::GradePage, "CancelAtGrade"},
    {C::GradeNull, "Null", nullptr, "Zero recall - complete blackout (shortcut 0)", G::GradePage, "Null"},
    {C::GradeBad, "Bad", nullptr, "Completely wrong response (shortcut 1)", G::GradePage, "Bad"},
    {C::GradeFail, "Fail", nullptr, "Wrong response that was a near miss (shortcut 2)", G::GradePage, "Fail"},
    {C::GradePass, "Pass", nullptr, "Rather correct response recalled with substantial effort (shortcut 3)",
     G::GradePage, "Pass", Default},
    {C::GradeGood, "Good", nullptr, "Correct response (shortcut 4)", G::GradePage, "Good"},
    {C::GradeBright, "Bright", nullptr, "Excellent response given without hesitation (keyboard shortcut 5)",
     G::GradePage, "Bright"},
    {C::NextRepetition, "&Next Repetition", nullptr, "Proceed with the repetition of the next element (Enter)",
     G::NextRepetitionPage, "NextRepetition", Default},
    {C::StopLearning, "Stop", nullptr, "Stop learning after completing the current repetition (same as Esc)",
     G::NextRepetitionPage, "StopButton"},
    {C::RepetitionCancel, "Cancel", nullptr, "Cancel the repetition", G::NextRepetitionPage, "RepetitionCancel"},

    // ---- the navigation bar
    {C::Contents, "Contents", nullptr, "View or modify the knowledge tree (Alt+C)", G::NavigationBar, "ContentsButton"},
    {C::Back, "<", nullptr, "Go to the previously visited element (Alt+Left)", G::NavigationBar, "BackButton"},
    {C::Forward, ">", nullptr, "Backtrack the steps of revisited elements (Alt+Right)", G::NavigationBar,
     "ForwardButton"},
    {C::SearchButton, "&Search", nullptr, "Search for a text in the current collection", G::NavigationBar,
     "SearchButton"},
    {C::History, "History", nullptr, "Show the list of most recently visited elements", G::NavigationBar,
     "HistoryButton"},
    {C::NextButton, "Next", nullptr, "", G::NavigationBar, "NextButton"},
    {C::FirstElement, "", nullptr, "Go to the first element (Ctrl+Home)", G::NavigationBar, "HomeB", Sep},
    {C::PreviousElement, "", nullptr, "Go to the previous element (Alt+PgUp)", G::NavigationBar, "PElementB"},
    {C::ParentElement, "", nullptr, "Go to the parent (Ctrl+Up)", G::NavigationBar, "ParentB"},
    {C::NextElement, "", nullptr, "Go to the next element (Alt+PgDn)", G::NavigationBar, "NElementB"},
    {C::LastElement, "", nullptr, "Go to the last element (Ctrl+End)", G::NavigationBar, "EndB"},
    {C::PasteArticle, "Article", "Ctrl+Alt+N", "Paste an article to Kelvandor (Ctrl+Alt+N)", G::NavigationBar,
     "PasteArticle", Sep | Trim},
    {C::ExtractButton, "Extract", nullptr, "Extract the selected fragment of text as a separate topic for review (Alt+X)",
     G::NavigationBar, "ExtractButton"},
    {C::ClozeButton, "Cloze", nullptr,
     "Convert a sentence into a cloze question (the selected keyword will become the answer)(Alt+Z)", G::NavigationBar,
     "ClozeButton"},
    {C::FollowHyperlink, "Link", nullptr, "Go to the element this one links to", G::NavigationBar, "HyperlinkBtn",
     Sep},
    {C::InstantTranslation, "Translate", nullptr,
     "Translate texts when mouse is moved over the component (Alt+U)", G::NavigationBar, "InstantTranslation",
     Check},
    {C::InstantTranscription, "Transcribe", nullptr,
     "Replace texts with phonetic transcription when the mouse is moved over the component (Alt+Y)",
     G::NavigationBar, "InstantTranscription", Check},
    {C::MailButton, "Mail", nullptr, "Send current element via e-mail", G::NavigationBar, "MailButton"},

    // ---- the Search button's menu (its keys are this window's, as the main
    // menu's are elsewhere; F3 belongs to the text menu's "Search")
    {C::FindElements, "&Find elements", "Ctrl+F", "Find a text substring in the current collection", G::SearchPopup,
     "MIFindElements"},
    {C::FindWord, "Find word", nullptr, "Review the lexicon registry to find a given word", G::SearchPopup,
     "MIFindWord"},
    {C::SearchTextRegistry, "Search text registry", "Ctrl+Alt+X", "Review texts in the text registry",
     G::SearchPopup, "MISearchTextRegistry", Trim},
    {C::FindString, "Find string", "F3", "Find a string in a text component", G::SearchPopup, "MIFindString",
     cfShortcutShown},

    // ---- ElementMenu
    {C::ForceRepetition, "&Execute repetition", "Ctrl+Shift+R", "Execute element's repetition today",
     G::ElementLearning, "MIExecuteRepetition"},
    {C::JumpInterval, "&Reschedule", "Ctrl+J", "Schedule the next repetition on a given day", G::ElementLearning,
     "MIReschedule"},
    {C::Memorize, "Re&member", "Ctrl+M", "Memorize the element and introduce it into the learning process",
     G::ElementLearning, "MIRemember"},
    {C::Forget, "Fo&rget", "Ctrl+R", "Remove the currently displayed element from the learning process",
     G::ElementLearning, "MIReset"},
    {C::Dismiss, "&Dismiss", "Ctrl+D", "Ignore the current element in the learning process", G::ElementLearning,
     "MIDismiss"},
    {C::Done, "Done", "Ctrl+Shift+Return", "Terminate the life of the element in incremental reading",
     G::ElementLearning, "MIDone"},
    {C::PriorityUp, "Increase", "Ctrl+Shift+Up", "Increase element priority in the learning process",
     G::ElementPriority, "MIPriorityUp"},
    {C::PriorityDown, "Decrease", "Ctrl+Shift+Down", "Decrease element priority in the learning process",
     G::ElementPriority, "MIPriorityDown"},
    {C::Drill, "&Add to drill", "Ctrl+Shift+D", "Add the element to the final drill queue", G::ElementPriority,
     "MIDrill"},
    {C::RepetitionHistory, "Show repetition history", "Ctrl+Shift+H",
     "Show the history of repetitions for the current element", G::ElementLearning, "MIRepetitionHistory"},
    {C::ResetRepetitionHistory, "Reset repetition history", nullptr, "Delete the history of repetitions",
     G::ElementLearning, "MIResetRepHist"},
    {C::LearnBranch, "&Learn branch", "Ctrl+Alt+L", "Make repetitions only in the current branch", G::ElementLearning,
     "MILearnBranch", Sep | Trim},
    {C::Postpone, "&Postpone branch", "Ctrl+Alt+P", "Postpone the repetitions of the current branch",
     G::ElementLearning, "MIPostponeBranch", Trim},
    {C::TestRepetitionCycle, "Test repetition c&ycle", "Ctrl+Shift+L", "Simulate all stages of a repetition",
     G::ElementLearning, "MITestRepetition"},
    {C::EMail, "&Element", nullptr, "Send the element via e-mail", G::ElementMail, "MIMailElement"},

    {C::ElementParameters, "Element &parameters", "Ctrl+Shift+P", "Edit or view item parameters", G::ElementEdit,
     "MIEditParameters"},
    {C::Duplicate, "&Duplicate", "Ctrl+Alt+D", "Duplicate the current element", G::ElementEdit, "MIDuplicate",
     Trim},
    {C::MoveToBranch, "&Move", "Ctrl+Shift+V", "Move the element to a selected branch in Contents", G::ElementEdit,
     "MIMove"},
    {C::EditTitle, "&Title", "Alt+T", "Provide a topic or item title", G::ElementEdit, "MITitle"},
    {C::TransferElement, "Transfer element", "Ctrl+Shift+T", "Transfer the element to another collection",
     G::ElementEdit, "MITransfer"},
    {C::CopyElement, "&Copy element", nullptr, "Copy the element to the clipboard", G::ElementEdit, "MICopyElement"},
    {C::PasteElement, "Paste element", nullptr, "Create a new element pasted from the clipboard", G::ElementEdit,
     "MIPasteElement"},
    {C::PasteTemplate, "Paste template", nullptr,
     "Change the look of the element by pasting the template of another element", G::ElementEdit,
     "MIPasteTemplate"},

    {C::CopyComponent, "Component", nullptr, "Copy the contents of the current component", G::ElementCopy,
     "MICopyComponent"},
    {C::CopyQuestionAnswer, "&Q&&A ", nullptr, "Copy question and answer to the clipboard", G::ElementCopy, "MICopyQA"},
    {C::CopyTexts, "Te&xts", nullptr, "Copy texts to the clipboard", G::ElementCopy, "MICopyTexts"},
    {C::CopyTemplate, "&Source", nullptr, "Copy the source text of the element to the clipboard", G::ElementCopy,
     "MICopySource"},

    {C::SetTopic, "&Topic", nullptr, "Turn the element into a topic", G::ElementType, "MITopic", Check},
    {C::SetItem, "&Item", nullptr, "Turn the element into an item", G::ElementType, "MIItem", Check},
    {C::SetTask, "Tas&k", nullptr, "Turn the element into a task", G::ElementType, "MITask", Check},

    {C::DeleteElement, "Delete element", "Ctrl+Shift+Del", "Delete the displayed element", G::ElementMenu,
     "MIDeleteElement"},
    {C::DeleteAllComponents, "Delete components", nullptr, "Delete all components in the current element",
     G::ElementMenu, "MIDeleteComponents"},
    {C::AutoPlay, "A&utoPlay", nullptr, "Play the sounds and videos of the element as soon as it is displayed",
     G::ElementMenu, "MIAutoPlay", Check},
    {C::Scaled, "Scaled", nullptr, "Scale the components with the size of the window", G::ElementMenu, "MIScaled",
     Check},
    {C::BackgroundImport, "&Import file", nullptr, "Import a picture file as the background of the element",
     G::ElementBackground, "MIImportBackground"},
    {C::BackgroundLink, "&Link from registry", nullptr, "Choose the background picture in the image registry",
     G::ElementBackground, "MILinkBackground"},
    {C::BackgroundDelete, "&Delete", nullptr, "Remove the background picture of the element", G::ElementBackground,
     "MIBckgDelete"},
    {C::ArrangeTopLeft, "Top-&left", nullptr, "The picture in the top-left corner", G::BackgroundArrangement,
     "MIBckgTopLeft", Check},
    {C::ArrangeCenter, "&Center", nullptr, "The picture in the middle", G::BackgroundArrangement, "MIBckgCenter",
     Check},
    {C::ArrangeTile, "&Tile", nullptr, "The picture repeated over the whole element", G::BackgroundArrangement,
     "MIBckgTile", Check},
    {C::ArrangeStretch, "&Stretch", nullptr, "The picture stretched over the whole element",
     G::BackgroundArrangement, "MIBckgStretch", Check},
    {C::ElementColor, "Color", nullptr, "Change the color of the element", G::ElementMenu, "MIElementColor"},
    {C::SelectionLinks, "&Link registry member", nullptr,
     "Link a registry member to a group of components in the editing mode", G::ElementSelection,
     "MILinkRegistryMember"},
    {C::SelectionFonts, "Link registry &font", nullptr,
     "Link a registry font to a group of components in the editing mode", G::ElementSelection,
     "MILinkRegistryFont"},

    {C::NextComponent, "&Next component", nullptr, "Select the next component", G::ElementComponents,
     "MINextComponent"},
    {C::PreviousComponent, "&Previous component", nullptr, "Select the previous component", G::ElementComponents,
     "MIPreviousComponent"},
    {C::NumberTags, "Display component number tags", nullptr, "Display component number tags", G::ElementComponents,
     "MINumberTags", Check},
    {C::DragUp, "Drag up", "Ctrl+Alt+Up", "Move the components in the dragging mode one pixel up",
     G::ElementComponents, "MIDragUp", Sep},
    {C::DragDown, "Drag down", "Ctrl+Alt+Down", "Move the components in the dragging mode one pixel down",
     G::ElementComponents, "MIDragDown"},
    {C::DragLeft, "Drag left", "Ctrl+Alt+Left", "Move the components in the dragging mode one pixel left",
     G::ElementComponents, "MIDragLeft"},
    {C::DragRight, "Drag right", "Ctrl+Alt+Right", "Move the components in the dragging mode one pixel right",
     G::ElementComponents, "MIDragRight"},
    {C::ComponentOrder, "Component &order", "Ctrl+Shift+O", "Change the order of the components",
     G::ElementComponents, "MIComponentOrder", Sep},
    {C::AlignmentTool, "&Alignment and size", nullptr, "Align components in dragging and editing modes", G::ElementComponents,
     "MIAlignment"},

    {C::SaveAsTemplate, "&Save as template", nullptr, "Save current element as a template in the template registry",
     G::ElementTemplate, "MISaveAsTemplate"},
    {C::SaveAsDefaultTemplate, "Save as &default", "Ctrl+Alt+M",
     "Save the current element as the default template for the current category", G::ElementTemplate,
     "MISaveAsDefault", Trim},
    {C::SaveWithObjects, "Save with objects", nullptr, "Save current element as a template with its objects",
     G::ElementTemplate, "MISaveWithObjects"},
    {C::MergeWithTemplate, "&Apply template", "Ctrl+Shift+M", "Change the look of an element with a template",
     G::ElementTemplate, "MIApplyTemplate", Sep},
    {C::ChooseTemplate, "Replace with template", nullptr, "Permanently change the look of an element",
     G::ElementTemplate, "MIReplaceTemplate"},
    {C::DetachTemplate, "Detach template", nullptr, "Remove the currently applied template", G::ElementTemplate,
     "MIDetachTemplate"},
    {C::ImposeTemplate, "Impose template", "Ctrl+Shift+F2", "Permanently set the current look of an element",
     G::ElementTemplate, "MIImposeTemplate"},
    {C::AddTemplate, "Add template", nullptr, "Add new components taken from a selected template", G::ElementTemplate,
     "MIAddTemplate"},
    {C::SourceView, "View source", "Ctrl+Shift+U", "View element's source data (i.e. without the applied template)",
     G::ElementTemplate, "MIViewElementSource", Check | Sep},
    {C::SaveTemplateFile, "Save to file", nullptr, "Save current element as a template file", G::ElementTemplate,
     "MISaveTemplateFile", Sep},
    {C::LoadTemplateFile, "Load from file", nullptr, "Apply a template loaded from a template file",
     G::ElementTemplate, "MILoadTemplateFile"},
    {C::TemplateDeleteExtras, "Delete template extras", nullptr,
     "When applying a template, delete all template components that do not match the source", G::ElementTemplateFlags,
     "MIDeleteTemplateExtras", Check},
    {C::TemplateSkipExtras, "Skip source extras", nullptr, "Delete all source components that do not match the template",
     G::ElementTemplateFlags, "MISkipSourceExtras", Check},
    {C::TemplateCheckSource, "Check source", nullptr, "The source's flags decide how the template is applied",
     G::ElementTemplateFlags, "MICheckSource", Check},
    {C::TemplateCheckTemplate, "Check template", nullptr, "The template's flags decide how the template is applied",
     G::ElementTemplateFlags, "MICheckTemplate", Check},

    {C::EditingMode, "Editing", "Ctrl+E", "Switch to editing mode (Alt+click)", G::ElementMode, "MIEditingMode",
     Check},
    {C::DraggingMode, "Dragging", nullptr, "Switch to dragging mode (Alt+click twice)", G::ElementMode,
     "MIDraggingMode", Check},
    {C::Escape, "Presentation", "Esc", "Switch to presentation mode (Esc)", G::ElementMode, "MIPresentationMode",
     Check},

    {C::Next, "Next", "PgDn", "Move to the next element as defined on a pop-up menu (right click the button)",
     G::GoTo, "MINext", Shown},
    {C::Previous, "Previous ", "PgUp", "Opposite to Next (right-click the Next button to change the mode)", G::GoTo,
     "MIPrevious", Shown},
    {C::NextElement, "Next element", "Alt+PgDown", "Go to the next element in the knowledge hierarchy", G::GoTo,
     "MINextElement"},
    {C::PreviousElement, "Previous element", "Alt+PgUp", "Go to the previous element in the knowledge hierarchy",
     G::GoTo, "MIPreviousElement"},
    {C::FirstElement, "First element", "Alt+Home", "Go to the master node of the collection", G::GoTo,
     "MIFirstElement"},
    {C::LastElement, "Last element", "Alt+End", "Go to the last element", G::GoTo, "MILastElement"},
    {C::ParentElement, "Parent element", "Ctrl+Up", "Go to the parent of the currently displayed element", G::GoTo,
     "MIParentElement"},
    {C::Back, "Back", "Alt+Left", "Return to the recently visited element", G::GoTo, "MIBack"},
    {C::Forward, "Forward", "Alt+Right", "Move forwards on the history list (i.e. list of recently visited elements)",
     G::GoTo, "MIForward"},
    {C::Ancestor, "&Ancestor", "Alt+P", "Open the pathlist to select an ancestor of the current element", G::GoTo,
     "MIAncestor"},

    // ---- the hidden shortcuts of ElementMenu
    {C::SelectAllTexts, "Inv: Select All", "Ctrl+A", "Select the whole text of the current component", G::Hidden,
     "MIInvSelectAll"},
    {C::IncreaseVisibleFonts, "Inv: Increase Font", "Ctrl+]", "Increase the font of every visible text", G::Hidden,
     "MIInvIncreaseFont"},
    {C::DecreaseVisibleFonts, "Inv: Decrease Font", "Ctrl+[", "Decrease the font of every visible text", G::Hidden,
     "MIInvDecreaseFont"},
    {C::BoldVisibleTexts, "Inv: Bold", "Ctrl+B", "Make every visible text bold", G::Hidden, "MIInvBold"},

    // ---- ComponentMenu
    {C::RememberExtract, "Remember extract", "Alt+X", "Extract the selected fragment as a new topic and memorize it",
     G::ComponentReading, "MIRememberExtract"},
    {C::ScheduleExtract, "Schedule extract", nullptr, "Extract the selected fragment and choose its first interval",
     G::ComponentReading, "MIScheduleExtract"},
    {C::QueueExtract, "Queue extract", nullptr, "Extract the selected fragment into the pending queue",
     G::ComponentReading, "MIQueueExtraction"},
    {C::TaskExtract, "Task extract", nullptr, "Extract the selected fragment as a task of the current tasklist",
     G::ComponentReading, "MIExtractTask"},
    {C::RememberCloze, "Remember cloze", "Alt+Z", "Turn the selection into the answer of a new item and memorize it",
     G::ComponentReading, "MIRememberCloze", Sep},
    {C::ScheduleCloze, "Schedule cloze", nullptr, "Make a cloze of the selection and choose its first interval",
     G::ComponentReading, "MIScheduleCloze"},
    {C::QueueCloze, "Queue cloze", nullptr, "Make a cloze of the selection into the pending queue",
     G::ComponentReading, "MIQueueCloze"},
    {C::LocateExtracts, "Locate extracts", nullptr, "Browse all extracts of the source article", G::ComponentReading,
     "MILocateExtracts", Sep},
    {C::SetReadPoint, "&Set read-point", "Ctrl+F7", "Remember how far the text was read", G::ComponentReading,
     "MISetReadPoint", Sep},
    {C::GoToReadPoint, "&Go to read-point", "Alt+F7", "Go to the place where reading stopped", G::ComponentReading,
     "MIGoToReadPoint"},
    {C::ClearReadPoint, "&Clear read-point", "Shift+Ctrl+F7", "Forget the read-point of the element",
     G::ComponentReading, "MIClearReadPoint"},
    {C::Ignore, "&Ignore", nullptr, "Mark text as less important", G::ComponentReading, "MIIgnoreText"},
    {C::RegistryMember, "&Registry member", "Ctrl+Shift+K", "Connect an object from the relevant registry",
     G::ComponentLinks, "MIRegistryMember"},
    // Ctrl+K is the hyperlink's: "Web address" of an HTML text, which the
    // key also names in other programs, would make the key ambiguous.
    {C::Hyperlink, "&Hyperlink", "Ctrl+K", "Specify the component's hyperlink", G::ComponentLinks, "MIHyperlink"},
    {C::HyperlinkNumber, "Hyperlink &number", nullptr,
     "View or input the number of element to link from the component", G::ComponentLinks, "MIHyperlinkNumber"},
    {C::LinkFont, "&Font", "Ctrl+Shift+F", "Link a font from the font registry", G::ComponentLinks, "MIFontLink"},
    {C::PlayOnClick, "&Play on click", nullptr, "Determine which component should be played on mouse click",
     G::ComponentLinks, "MIClickPlay"},
    {C::ExternalFile, "External file", nullptr, "Connect an external file with a given component", G::ComponentLinks,
     "MIExternalFile"},
    {C::DeleteRegistryLink, "&Delete registry link", nullptr, "Delete registry link ", G::ComponentLinks,
     "MIDeleteRegistryLink"},
    {C::DeleteHyperlink, "Delete hyperlink", nullptr, "Delete the hyperlink associated with the component",
     G::ComponentLinks, "MIDeleteHyperlink"},
    {C::DefaultFont, "&Default font", nullptr, "Use the default font of the collection", G::ComponentMenu,
     "MIDefaultFont"},
    {C::EditFont, "&Font", nullptr, "Set the font of the current component", G::ComponentMenu, "MIEditFont"},

    {C::Undo, "Undo", "Ctrl+Z", "Undo the last change of the text", G::ComponentClipboard, "MIUndo", Shown},
    {C::Cut, "Cut", "Ctrl+X", "Cut the selection to the clipboard", G::ComponentClipboard, "MICut", Shown | Sep},
    {C::Copy, "Copy", "Ctrl+C", "Copy the selection to the clipboard", G::ComponentClipboard, "MICopy", Shown},
    {C::Paste, "Paste ", "Ctrl+V", "Paste from the clipboard", G::ComponentClipboard, "MIPaste", Shown},
    {C::DeleteText, "Delete", "Del", "Delete the selection", G::ComponentClipboard, "MIDeleteContent", Shown},
    {C::SelectAll, "Select all", "Ctrl+A", "Select the whole text", G::ComponentClipboard, "MISelectAll",
     Shown | Sep},

    {C::ViewSource, "View source", "Ctrl+Shift+F6", "View the source of the component in a text editor",
     G::ComponentMenu, "MIViewSource"},
    {C::FilterRTF, "Filter", "F6", "Filter the codes of the text", G::ComponentMenu, "MIFilter"},
    {C::BrowserMenu, "Browser menu", nullptr, "Show the menu of the web browser", G::ComponentMenu, "MIHTMLMenu"},
    {C::OpenInNewWindow, "Open in &new window", nullptr,
     "Open a new browser window with the page pointed to by the hyperlink",
     G::ComponentMenu, "MIOpenInNewWindow"},
    {C::DeleteFile, "Delete file", nullptr, "Delete the file of the component", G::ComponentMenu, "MIDeleteFile"},
    {C::ImportFile, "&Import file", "Ctrl+Q", "Import a file into the current component", G::ComponentMenu,
     "MIImport"},
    {C::InsertOLEObject, "Insert OLE object", nullptr, "Insert an object", G::ComponentMenu, "MIInsertOLE"},
    {C::OLEProperties, "OLE properties", nullptr, "Properties of the object", G::ComponentMenu, "MIOLEProperties"},
    // ---- the player panel and the pictures
    {C::PanelNone, "&None", nullptr, "No player controls under the sound or video", G::ComponentSound, "MINoPanel",
     Check},
    {C::PanelButtons, "&Buttons", nullptr, "Media player buttons under the sound or video", G::ComponentSound,
     "MIButtonsPanel", Check},
    {C::PanelSlider, "&Slider", nullptr, "A slider with Play, Pause and Stop", G::ComponentSound, "MISliderPanel",
     Check},
    {C::PanelRecorder, "&Recorder", nullptr, "Record your own pronunciation and compare it with the sound",
     G::ComponentSound, "MIRecorderPanel", Check},
    {C::ContinuousPlay, "Continuous", nullptr, "Play the sound or video again and again", G::ComponentSound,
     "MIContinuousPlay", Check | Sep},
    {C::PlayAt, "Play at", nullptr, "The modes in which the sound plays", G::ComponentSound, "MIPlayAt"},
    {C::VideoFrames, "&Frames", nullptr, "Video frames per step", G::ComponentSound, "MIFrames"},
    {C::ExtractSection, "&Extract section", nullptr, "Play only a section of the track", G::ComponentSound,
     "MIExtract", Sep},
    {C::ResetExtract, "Reset extract", nullptr, "Play the whole track", G::ComponentSound, "MIResetExtract"},
    {C::AutoPlay, "A&utoPlay", nullptr, "Play the sounds and videos of the element as soon as it is displayed",
     G::ComponentSound, "MISoundAutoPlay", Check | Sep},
    {C::RepeatAutoplay, "Repeat Autoplay", nullptr, "Play the element's autoplay again", G::ComponentSound,
     "MIRepeatAutoPlay"},
    {C::ImageNormal, "&Normal", nullptr, "The picture in its natural size", G::ComponentImageSize, "MIImageNormal",
     Check},
    {C::ImageFill, "&Fill", nullptr, "The picture stretched to the component", G::ComponentImageSize, "MIImageFill",
     Check},
    {C::ImageStretch, "&Stretch", nullptr, "The picture stretched keeping its proportions", G::ComponentImageSize,
     "MIImageStretch", Check},
    {C::SwitchImageStretch, "Switch", nullptr, "Switch the size mode of the picture", G::ComponentImage,
     "MISwitchImageSize"},
    {C::ConvertToJPG, "Convert to JPEG", nullptr, "Replace the bitmap file with a JPEG file", G::ComponentImage,
     "MIConvertToJPG", Sep},
    {C::ConvertToGIF, "Convert to GIF", nullptr, "Replace the bitmap file with a GIF file", G::ComponentImage,
     "MIConvertToGIF"},
    {C::ConvertToPNG, "Convert to PNG", nullptr, "Replace the bitmap file with a PNG file", G::ComponentImage,
     "MIConvertToPng"},
    {C::EditHitArea, "&Edit hit-area", nullptr, "Click the areas of a picture test and copy their coordinates",
     G::ComponentImage, "MIEditHitArea", Sep},
    {C::ComponentColor, "&Color", nullptr, "Change the color of the current component", G::ComponentMenu,
     "MIComponentColor"},
    {C::DefaultColor, "Default color", nullptr, "Use the color of the element", G::ComponentMenu, "MIDefaultColor",
     Check},
    // ---- shapes, lines, script and program buttons, hit areas
    {C::BrushSolid, "&Solid", nullptr, "Fill the shape", G::ShapeBrush, "Solid2"},
    {C::BrushClear, "Clea&r", nullptr, "Leave the shape empty", G::ShapeBrush, "Clear1"},
    {C::BrushHorizontal, "&Horizontal", nullptr, "Fill the shape with horizontal lines", G::ShapeBrush,
     "Horizontal1"},
    {C::BrushVertical, "&Vertical", nullptr, "Fill the shape with vertical lines", G::ShapeBrush, "Vertical1"},
    {C::BrushCross, "&Cross", nullptr, "Fill the shape with crossed lines", G::ShapeBrush, "Cross1"},
    {C::LineSolid, "&Solid", nullptr, "A solid line", G::ShapeLineStyle, "Solid1"},
    {C::LineDash, "&Dash", nullptr, "A dashed line", G::ShapeLineStyle, "Dash1"},
    {C::LineDot, "Do&t", nullptr, "A dotted line", G::ShapeLineStyle, "Dot1"},
    {C::LineWidth1, "1", nullptr, "1 pixel wide", G::ShapeLineWidth, "N11"},
    {C::LineWidth2, "2", nullptr, "2 pixels wide", G::ShapeLineWidth, "N21"},
    {C::LineWidth3, "3", nullptr, "3 pixels wide", G::ShapeLineWidth, "N31"},
    {C::LineWidth4, "4", nullptr, "4 pixels wide", G::ShapeLineWidth, "N41"},
    {C::LineWidth6, "6", nullptr, "6 pixels wide", G::ShapeLineWidth, "N61"},
    {C::LineWidth9, "9", nullptr, "9 pixels wide", G::ShapeLineWidth, "N91"},
    {C::LineWidth13, "13", nullptr, "13 pixels wide", G::ShapeLineWidth, "N131"},
    {C::LineWidth18, "18", nullptr, "18 pixels wide", G::ShapeLineWidth, "N181"},
    {C::LineWidth25, "25", nullptr, "25 pixels wide", G::ShapeLineWidth, "N251"},
    {C::ScriptMenu, "&Script", nullptr, "Script of the component", G::ComponentMenu, "MIScript"},
    {C::PlayButtonText, "&Play", nullptr, "Caption of the button while idle", G::ComponentButtonText,
     "MIPlayButtonText"},
    {C::StopButtonText, "&Stop", nullptr, "Caption of the button while the script runs", G::ComponentButtonText,
     "MIStopButtonText"},
    {C::DisplayAt, "&Display at", nullptr, "The modes in which the component is displayed", G::ComponentMenu,
     "MIDisplayAt"},
    {C::AnswerComponent, "&Answer", nullptr, "Display the component only at the answer", G::ComponentMenu,
     "MIAnswer", Check},

    {C::NewFont, "&New font", nullptr, "Add a new font to the font registry and use it with the selected component",
     G::ComponentText, "MINewFont"},
    // The key is the one of "Lin&ks" > "&Font", the same command.
    {C::LinkFont, "&Link font", "Ctrl+Shift+F", "Use a font stored in the font registry", G::ComponentText,
     "MILinkFont", Shown},
    {C::Transparent, "&Transparent", nullptr, "Show the element's background through the text", G::ComponentText,
     "MITransparent", Check},
    {C::ReadOnly, "Read only", nullptr, "Protect the text against changes", G::ComponentText, "MIReadOnly", Check},
    {C::CaseSensitive, "Case sensitive", nullptr, "Tell upper from lower case in the typed answer",
     G::ComponentText, "MICaseSensitive", Check},
    {C::AlignLeft, "&Left", nullptr, "Align the text to the left", G::ComponentAlignment, "MIAlignLeft", Check},
    {C::AlignCenter, "&Center", nullptr, "Center the text", G::ComponentAlignment, "MIAlignCenter", Check},
    {C::AlignRight, "&Right", nullptr, "Align the text to the right", G::ComponentAlignment, "MIAlignRight", Check},
    {C::DefaultRTL, "Default RTL", nullptr, "Right alignment of HTML texts also writes from right to left",
     G::ComponentAlignment, "MIDefaultRTL", Check | Sep},
    {C::SearchText, "Search", "F3", "Find a string in the text", G::ComponentText, "MISearchText", Sep},
    {C::Uppercase, "Uppercase", nullptr, "Convert the selection to upper case", G::ComponentText, "MICaseUpper",
     Sep},
    {C::Lowercase, "Lowercase", nullptr, "Convert the selection to lower case", G::ComponentText, "MICaseLower"},
    {C::Capitalize, "Capitalized", "Ctrl+Alt+Z", "Capitalize the selection", G::ComponentText, "MICaseCapitalized",
     Trim},
    {C::PlainText, "Plain text", "Ctrl+Shift+F12", "Convert the formatted text to plain text", G::ComponentText,
     "MIPlainText", Sep},
    {C::DeHTMLize, "deHTML-ize", "Ctrl+Shift+1", "Turn the selected HTML source into formatted text",
     G::ComponentText, "MIdeHTMLize"},
    {C::FullHTML, "Full HTML", nullptr, "Keep the whole HTML document with the component", G::ComponentText,
     "MIFullHTML", Check | Sep},
    {C::SwapLTRRTL, "Swap LTR-RTL", nullptr, "Swap the writing direction of the document", G::ComponentText,
     "MITextRTL"},
    {C::PasteHTML, "Paste HTML", nullptr, "Paste the clipboard's text as HTML source", G::ComponentText,
     "MIPasteHTML"},
    {C::HTMLLinkWeb, "Web address", nullptr, "Insert a WWW URL into HTML source text", G::ComponentHTMLLink,
     "MIHTMLLinkWeb"},
    {C::HTMLLinkElement, "Element", nullptr, "Insert a link to another element into HTML source text",
     G::ComponentHTMLLink, "MIHTMLLinkElement"},
    {C::HTMLLinkElementNumber, "Element number", nullptr, "Link to an element with a given number",
     G::ComponentHTMLLink, "MIHTMLLinkElementNumber"},
    {C::HTMLLinkText, "Text registry", nullptr, "Insert a link to another registry text into HTML source text",
     G::ComponentHTMLLink, "MIHTMLLinkText"},
    {C::HTMLLinkFile, "HTML file", nullptr, "Insert a link to another HTML file into HTML source text",
     G::ComponentHTMLLink, "MIHTMLLinkFile"},
    {C::HTMLLinkImage, "Registry image", nullptr, "Insert an image from image registry", G::ComponentHTMLLink,
     "MIHTMLLinkImage"},
    {C::HTMLLinkScript, "Registry script", nullptr, "Insert a link to a Kelvandor script", G::ComponentHTMLLink,
     "MIHTMLLinkScript"},
    {C::SelectReference, "Select", "Alt+Q", "Choose the reference label of the selection", G::ComponentReference,
     "MISelectReference"},
    {C::MarkTitle, "Title", nullptr, "Mark the selection as the title", G::ComponentReference, "MITitleRef"},
    {C::MarkAuthor, "Author", nullptr, "Mark the selection as the author", G::ComponentReference, "MIAuthor"},
    {C::MarkDate, "Date", nullptr, "Mark the selection as the date", G::ComponentReference, "MIDateRef"},
    {C::MarkSource, "Source", nullptr, "Mark the selection as the source", G::ComponentReference, "MISource"},
    {C::MarkEMail, "E-mail", nullptr, "Mark the selection as the author's e-mail", G::ComponentReference,
     "Email1"},
    {C::MarkLink, "Link", nullptr, "Mark the selection as the link of the source", G::ComponentReference, "Link1"},
    {C::MarkImage, "&Image", nullptr, "Mark the selected picture as the illustration", G::ComponentReference,
     "MIImageReference"},
    {C::CopyReference, "Copy Reference", nullptr, "Copy the reference of the text to the clipboard",
     G::ComponentReference, "MICopyReference", Sep},
    {C::ShowReference, "Show Reference", "Shift+Ctrl+F3", "Show the reference of the text", G::ComponentReference,
     "MIShowReference"},
    {C::ShowCitation, "Show Citation", nullptr, "Show the citation of the text", G::ComponentReference,
     "MIShowCitation"},
    {C::InsertCitation, "Insert Citation", nullptr, "Insert the citation of the text", G::ComponentReference,
     "MIInsertCitation"},
    {C::DownloadImages, "Download images", "Ctrl+F8", "Download the images of the HTML text", G::ComponentText,
     "MIDownloadImages"},
    {C::CopyTranscription, "Copy transcription", "Ctrl+Shift+Y", "Copy the phonetic transcription of the text",
     G::ComponentText, "MICopyTranscription"},
    {C::Spellcheck, "Spell-check", "F7", "Check the spelling of the text", G::ComponentText, "MISpellCheck"},

    {C::EditFile, "Edit file", "Ctrl+F9", "Edit the file of the component", G::ComponentEdit, "MIEditFile"},
    {C::ViewFile, "&View file", "F9", "View the file of the component", G::ComponentEdit, "MIViewFile"},
    {C::SaveFile, "&Save file", "Ctrl+Alt+S", "Save a copy of the component's file", G::ComponentEdit,
     "MISaveFile", Trim},
    {C::MoveToClipBox, "&Move to ClipBox", nullptr, "Hand the component to the component ClipBox", G::ComponentEdit,
     "MIMoveToClipBox", Sep},

    {C::ComponentPresentation, "Presentation mode", nullptr, "Show the component as presented", G::ComponentMode,
     "MICompPresentation", Check},
    {C::ComponentEditing, "Editing mode", nullptr, "Edit the component", G::ComponentMode, "MICompEditing", Check},
    {C::ComponentDragging, "Dragging mode", nullptr, "Move and size the component", G::ComponentMode,
     "MICompDragging", Check},

    {C::MCTNone, "&None", nullptr, "Not a multiple-choice answer", G::ComponentMCT, "MIMCTNone", Check},
    {C::MCTWrong, "&Wrong", nullptr, "A wrong multiple-choice answer", G::ComponentMCT, "MIMCTWrong", Check},
    {C::MCTCorrect, "&Correct", nullptr, "The correct multiple-choice answer", G::ComponentMCT, "MIMCTCorrect",
     Check},

    {C::DeleteComponent, "Delete component", "Ctrl+Del", "Delete the current component", G::ComponentMenu,
     "MIDeleteComponent", Sep},

    // ---- the main window's commands without a control here
    {C::RandomReview, "Random review", nullptr, "Show a random element", G::None, ""},
    {C::ImportHTMLArticle, "&HTML file", nullptr, "Add a new article from an HTML file", G::None, ""},
    {C::RandomLearning, "Random learning", nullptr, "Learn the random-test set", G::None, ""},
    {C::RandomTest, "Random test", nullptr, "Test the random-test set", G::None, ""},
    {C::BoldFont, "Bold font", nullptr, "Bold the current font", G::None, ""},
    {C::ItalicFont, "Italic font", nullptr, "Italicize the current font", G::None, ""},
    {C::UnderlineFont, "Underline font", nullptr, "Underline the current font", G::None, ""},
    {C::FontSizeUp, "Increase font size", nullptr, "Increase font size", G::None, ""},
    {C::FontSizeDown, "Decrease font size", nullptr, "Decrease font size", G::None, ""},
    {C::FontColor, "Font color", nullptr, "Change the color of the current font", G::None, ""},
    {C::LinkRegistryFont, "Link registry font", nullptr, "Link a registry font to the current component", G::None,
     ""},
    {C::Bullets, "Bullets", nullptr, "Bullet the text in a rich text component (RTF) or HTML component", G::None, ""},
    {C::Numbers, "Numbers", nullptr, "Convert to a numbered list (HTML only)", G::None, ""},
    {C::Indent, "Indent", nullptr, "Decrease HTML indent", G::None, ""},
    {C::Outdent, "Outdent", nullptr, "Increase HTML indent", G::None, ""},
    {C::Subscript, "Subscript", nullptr, "Subscript of the selected HTML text", G::None, ""},
    {C::Superscript, "Superscript", nullptr, "Superscript of the selected HTML text", G::None, ""},
    {C::ComponentMenu, "C&omponent>", nullptr, "The menu of the current component", G::None, ""},
    {C::ElementMenu, "&Element>", nullptr, "The menu of the element", G::None, ""},
    // The main window's key, held here too: a Beginner sees no main menu.
    {C::AddItem, "Add a new &item", "Alt+A", "Add a new item", G::Hidden, "MIAddItem", Trim},
    {C::AddNote, "&Note", nullptr, "Add a new topic reviewed tomorrow", G::None, ""},
    {C::AddHTMLNote, "HTML note", nullptr, "Add a new HTML note reviewed tomorrow", G::None, ""},
    {C::EditFirstQuestion, "Edit first &question", nullptr, "Edit the first question", G::None, ""},
    {C::EditFirstAnswer, "Edit first &answer", nullptr, "Edit the first answer", G::None, ""},
    {C::EditAll, "&Edit all", nullptr, "Edit all texts", G::None, ""},
    {C::SwapQuestionAnswer, "Swap", nullptr, "Swap question and answer", G::None, ""},
    {C::AddPronunciation, "Add pronunciation", nullptr, "Add the pronunciation of a word", G::None, ""},
    {C::SwitchImageStretch, "Switch image stretch", nullptr, "Switch the size mode of the current image", G::None,
     ""},
    {C::RepeatAutoplay, "Repeat autoplay", nullptr, "Play the element's autoplay again", G::None, ""},
    {C::Ahead, "Ahead", nullptr, "Show the answer, or go forward", G::None, ""},
    // ---- encodings and units of texts, translation and transcription, element mail
    {C::MailAttachment, "&Attachment", nullptr, "Send the element as attachments", G::ElementMail,
     "MIMailAttachment"},
    {C::MailQuestionAnswer, "&Q&&A", nullptr, "E-mail the question and the answer included in the component",
     G::ElementMail, "MIMailQA"},
    {C::MailTexts, "Te&xts", nullptr, "Send element texts via e-mail", G::ElementMail, "MIMailTexts"},
    {C::MailHTML, "&HTML", nullptr, "Send the element as an HTML page via e-mail", G::ElementMail, "MIMailHTML"},
    {C::MailSource, "&Source", nullptr, "Send the element's source text via e-mail", G::ElementMail,
     "MIMailSource"},
    {C::MailSelection, "&E-mail", nullptr, "Send the selected text via e-mail", G::ComponentReading,
     "MIMailSelection", Sep},
    {C::MailFAQ, "&E-mail FAQ", nullptr, "Respond to the selected fragment via an FAQ dialog", G::ComponentReading,
     "MIMailFAQ"},
    {C::TranslateAll, "Translate all", nullptr, "Show the translations of all plain texts", G::ComponentText,
     "MITranslate", Sep},
    {C::TransliterateAll, "Transliterate all", nullptr, "Show the phonetic transcriptions of all texts",
     G::ComponentText, "MITransliterate"},
    {C::EncodeUTF8, "Encode UTF-8", nullptr, "Show the text's UTF-8 encoding byte for byte", G::ComponentText,
     "MIEncodeUTF8", Sep},
    {C::DecodeUTF8, "Decode UTF-8", nullptr, "Repair a text whose UTF-8 encoding was read byte for byte",
     G::ComponentText, "MIDecodeUTF8"},
    {C::CodePage, "Unicode", nullptr, "Read the HTML text again in another code page", G::ComponentText,
     "MIUnicode"},
    {C::UnitOunce, "Ounce", nullptr, "Ounces to grams", G::ComponentUnits, "MIConvertOunce"},
    {C::UnitPounds, "Pounds", nullptr, "Pounds:ounces to kilograms", G::ComponentUnits, "MIConvertPounds"},
    {C::UnitStone, "Stone", nullptr, "Stones:pounds to kilograms", G::ComponentUnits, "MIConvertStone"},
    {C::UnitInch, "Inch", nullptr, "Inches to centimeters", G::ComponentUnits, "MIConvertInch"},
    {C::UnitFeet, "Feet", nullptr, "Feet:inches to meters", G::ComponentUnits, "MIConvertFeet"},
    {C::UnitYard, "Yard", nullptr, "Yards:feet to meters", G::ComponentUnits, "MIConvertYard"},
    {C::UnitMile, "Mile", nullptr, "Miles:feet to kilometers", G::ComponentUnits, "MIConvertMile"},
    {C::UnitKnot, "Knot", nullptr, "Knots to kilometers per hour", G::ComponentUnits, "MIConvertKnot"},
    {C::UnitPint, "Pint", nullptr, "Pints to liters", G::ComponentUnits, "MIConvertPint", Sep},
    {C::UnitQuart, "Quart", nullptr, "Quarts to liters", G::ComponentUnits, "MIConvertQuart"},
    {C::UnitGallon, "Gallon", nullptr, "Gallons to liters", G::ComponentUnits, "MIConvertGallon"},
    {C::UnitBarrel, "Barrel", nullptr, "Barrels to liters", G::ComponentUnits, "MIConvertBarrel"},
    {C::UnitBushel, "Bushel", nullptr, "Bushels to liters", G::ComponentUnits, "MIConvertBushel"},
    {C::UnitAcre, "Acre", nullptr, "Acres to hectares", G::ComponentUnits, "MIConvertAcre", Sep},
    {C::UnitFahrenheit, "Fahrenheit", nullptr, "Degrees Fahrenheit to Celsius", G::ComponentUnits,
     "MIConvertFahrenheit"},
    {C::UnitSquareFeet, "Square feet", nullptr, "Square feet to square meters", G::ComponentUnits,
     "MISquareFeet"},
    {C::UnitSquareMiles, "Square miles", nullptr, "Square miles to square kilometers", G::ComponentUnits,
     "MISquareMiles"},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run and needs no copy. It yields
// rows, not distinct commands: Dismiss appears once as a button of DisplayPage and again as an
// entry of ElementLearning, and the row order is the order on screen. Code that wants one row per
// command goes through CommandRow.
std::span<const TElementCommandRow> ElementCommandTable() { return Rows; }
// Also a view of static storage. The first two rows, None and Hidden, have empty captions and
// names and do not stand for a visible menu; GroupAvailability answers for both with the default
// state.
std::span<const TCommandGroupRow> CommandGroupTable() { return Groups; }

// Finds the row that represents a command, through an index built on the first call and reused
// afterwards; the language makes that one-time initialisation safe across threads. The reference
// points into Rows and never dangles. A command with no row at all raises std::logic_error, so a
// new enumerator needs a row before it is passed here or to ShownAtLevel.
const TElementCommandRow& CommandRow(TElementCommand command) {
  // Built once: the first row of each command (a command whose control is a
  // button keeps its menu row too).
  static const auto index = [] {
    // The index needs one slot more than the highest Id in use: if the largest Id were 9, count
    // would become 10 and slots 0 to 9 would exist. Scanning for the maximum means the table need
    // not follow the order of the enum.
    size_t count = 0;
    for (const TElementCommandRow& row : Rows) count = std::max(count, static_cast<size_t>(row.Id) + 1);
    std::vector<const TElementCommandRow*> rows(count, nullptr);
    // The second pass fills the slots. An Id that no row uses keeps its nullptr, which the lookup
    // below turns into an exception.
    for (const TElementCommandRow& row : Rows) {
      // The slot has to be a reference to the pointer inside the vector; a copy would leave the
      // index full of nulls.
      auto& slot = rows[static_cast<size_t>(row.Id)];
      // The test looks at the row already held, not at the new one. A held button row of
      // NavigationBar or DisplayPage gives way to a later row, while any other held row stays.
      // Dismiss first gets its DisplayPage row and then switches to the ElementLearning one;
      // AutoPlay keeps its ElementMenu row when the ComponentSound one comes along. Learn has only
      // a DisplayPage row and therefore keeps it.
      if (!slot || slot->Group == G::NavigationBar || slot->Group == G::DisplayPage) slot = &row;
    }
    return rows;
  }();
  // The cast to an unsigned type lets one comparison cover both ends: a negative value would wrap
  // to a huge number and fail the bounds test too.
  const size_t n = static_cast<size_t>(command);
  // Two situations end in a null row here: a value beyond the highest Id in the table, and a value
  // inside the range that no row uses. Testing the size first keeps the vector access in bounds.
  const TElementCommandRow* row = n < index.size() ? index[n] : nullptr;
  // The message carries the number of the command, because the enum has no text form here. A
  // logic_error signals a gap between the enum and the table, not a condition that a user's action
  // brings about.
  if (!row) throw std::logic_error("Element command without a row: " + std::to_string(static_cast<int>(command)));
  return *row;
}

// Scans the table from the top and returns the first match, as a reference into static storage.
// There is no index as in CommandRow, since the group table is short, but ShownAtLevel calls this
// twice for each step of its climb.
const TCommandGroupRow& GroupRow(TCommandGroup group) {
  for (const TCommandGroupRow& row : Groups)
    if (row.Id == group) return row;
  // Reached only when the scan found nothing. ShownAtLevel relies on this as well: a group used as
  // a parent but without a row stops the climb with an exception instead of a wrong root.
  throw std::logic_error("Menu group without a row: " + std::to_string(static_cast<int>(group)));
}

// ---------------------------------------------------------------- availability

namespace {

// Membership test behind the type rules below. The lists passed in this file never contain ctNone,
// so a context without a component type fails each of them without a separate check.
bool In(uint8_t type, std::initializer_list<uint8_t> types) {
  for (uint8_t t : types)
    if (t == type) return true;
  // An empty list ends up here at once, so it matches nothing.
  return false;
}

// The closed shapes, which take a brush. They share the colour commands with the lines, but the
// brush commands and the ShapeBrush group are theirs alone, and ClickPlays counts them among the
// components that can play another one.
bool IsShape(uint8_t t) { return In(t, {ctEllipse, ctRect, ctRRect}); }
// The lines, which take a style and a width but no brush. No type is in both this list and that of
// IsShape, so ComponentShape opens for either and then offers the brush submenu or the line
// submenus, never both.
bool IsLine(uint8_t t) { return In(t, {ctDownLine, ctUpLine}); }
// The types whose text has a font. This gates the font and letter case commands as well as the
// ComponentText and ComponentUnits groups. The same five types are written out as a list in other
// cases, among them Undo, SelectAll, Spellcheck, the encodings and the units, so a new text type
// has to be added there too.
bool FontKind(uint8_t t) { return In(t, {ctText, ctSpell, ctSound, ctRTF, ctHTML}); }
// The components that play another one when clicked.
bool ClickPlays(uint8_t t) { return In(t, {ctText, ctImage, ctRTF, ctOLE}) || IsShape(t); }

// The three values are visible, enabled and checked, in that order. Here the first two move
// together, so the entry disappears instead of turning grey.
TElementCommandState Both(bool on) { return {on, on, false}; }
// The entry stays in place and only turns grey when it cannot be used, which keeps menus and bars
// from changing their layout.
TElementCommandState Usable(bool enabled) { return {true, enabled, false}; }
// The mark is independent of the enabled flag, so a greyed entry can still tell the current
// setting. In a collection without full access, for instance, SetItem is disabled and yet marked
// for an item.
TElementCommandState Checked(bool enabled, bool checked) { return {true, enabled, checked}; }
// Visible by one rule, enabled only when also usable.
TElementCommandState Show(bool visible, bool enabled) { return {visible, visible && enabled, false}; }
// A button hidden at some levels whose command still works through the
// menus and keys of the main window.
TElementCommandState Button(bool visible, bool enabled) { return {visible, enabled, false}; }

// Names the commands refused in the window that shows a template itself. The test runs ahead of
// the switch in CommandAvailability and therefore overrides the individual rules. SaveTemplateFile
// and the four template flags are not in the list, so they keep their own rules in that window.
bool IsTemplateOperation(TElementCommand command) {
  // Static and constexpr, so the list is laid down once at compile time and not rebuilt on each
  // call, which matters because menus ask for many commands in a row.
  static constexpr TElementCommand operations[] = {
      C::SaveAsTemplate, C::SaveAsDefaultTemplate, C::SaveWithObjects, C::MergeWithTemplate,
      C::ChooseTemplate, C::DetachTemplate,        C::ImposeTemplate,  C::AddTemplate,
      C::SourceView,     C::LoadTemplateFile,      C::PasteTemplate};
  // The search is linear; reaching the end iterator means the command is not in the list.
  return std::find(std::begin(operations), std::end(operations), command) != std::end(operations);
}

}  // namespace

// Works out the state of one command from the context alone, without changing anything, so it can
// be called as often as a menu or bar is refreshed. The tests common to many commands are prepared
// first and the switch then combines them. The restrictions in c.MenuOffers play no part here:
// ShownAtLevel answers that question, and GroupAvailability answers for the menu that holds the
// command.
TElementCommandState CommandAvailability(TElementCommand command, const TCommandContext& c) {
  // Two thresholds of access. Changing content asks for exactly amFullAccess, while repetitions
  // ask only that the mode is not amReadOnly. A mode that is neither of the two passes writable
  // and fails full, so it allows learning but no editing.
  const bool full = c.Access == amFullAccess;
  const bool writable = c.Access != amReadOnly;
  // Many rules start from this flag. Commands that work on the collection as a whole, such as
  // AddItem or RandomTest, leave it out on purpose so that they stay usable while no element is
  // displayed.
  const bool shown = c.ElementShown;
  const bool editable = full && shown;  // the shown element may be changed
  // The type by itself does not prove that a component can be used. Several rules take visibility
  // from t alone and leave the enabled part to current or edit below.
  const uint8_t t = c.Type;
  // Both halves are needed: a type left in the context while no element is shown does not count as
  // a current component.
  const bool current = shown && t != ctNone;
  // Implies full access, a shown element and a component type other than ctNone, so the cases that
  // test edit need not repeat any of these.
  const bool edit = editable && current;  // the current component may be changed
  // The part of the rules that depends on access and user level comes from AccessLayout. It is
  // asked on each call, so a change of level takes effect with the next refresh.
  const TAccessLayout layout = AccessLayout(c.Access, c.Level);
  // A template shown in the template registry's window is itself the
  // template: no template operation applies to it.
  if (c.TemplateWindow && IsTemplateOperation(command)) return Usable(false);
  // There is no default label, which lets a compiler warn about an enumerator without a case. Each
  // case returns, so control gets past the switch only for a command that is not listed.
  switch (command) {
    // Learning: the commands that change the learning status do nothing in
    // a read-only collection.
    case C::Memorize:
    case C::Forget:
    case C::Drill:
    case C::JumpInterval:
    case C::ForceRepetition:
    case C::Done:
    case C::LearnBranch:
    case C::Postpone:
    case C::RandomReview:
    case C::TestRepetitionCycle:
    case C::PriorityUp:
    // The whole run of labels above shares this rule. It asks for writable and not for full,
    // because these commands change the learning status and not the content of the element; a mode
    // between read-only and full access can still use them.
    case C::PriorityDown: return Usable(shown && writable);
    // The parameters dialog writes nothing in a read-only collection.
    case C::ElementParameters: return Usable(shown && writable);
    // Visibility and usability are kept apart. With StatusButtonsVisible false and Buttons.Dismiss
    // true on a shown element the result is {false, true, false}: the button is gone, but the menu
    // entry and Ctrl+D, which share this command, still work.
    case C::Dismiss: return Button(layout.StatusButtonsVisible, shown && c.Buttons.Dismiss);
    // Only reads the history, so a shown element is enough and a read-only collection does not
    // block it.
    case C::RepetitionHistory: return Usable(shown);
    // The main window builds the set; no element need be shown.
    case C::RandomLearning:
    // Writable is required because learning a set changes repetitions.
    case C::RandomTest: return Usable(writable);
    // Stricter than Forget above: deleting the record of past repetitions asks for full access,
    // where Forget is content with writable.
    case C::ResetRepetitionHistory: return Usable(editable);
    // The bottom notebook
    case C::Learn: return Usable(c.Buttons.Learn && layout.LearnEnabled);
    // Built with Show, not with Button: once the level hides the button, the command is disabled
    // too. With AddNewVisible false and AddNewEnabled true in an open collection the result is
    // {false, false, false}.
    case C::AddNew: return Show(layout.AddNewVisible, layout.AddNewEnabled && c.CollectionOpen);
    // Remember is the button and Memorize the menu entry, two separate commands with separate
    // rules. The button follows Buttons.Memorize, which the caller prepares, and the menu entry
    // follows the access mode.
    case C::Remember: return Button(layout.StatusButtonsVisible, shown && c.Buttons.Memorize);
    // The same pairing as above: Reset is the button on the bottom page, Forget the entry in the
    // Learning menu.
    case C::Reset: return Button(layout.StatusButtonsVisible, shown && c.Buttons.Forget);
    case C::ShowAnswer:
    case C::ShowAnswerCancel:
    case C::GradeNull:
    case C::GradeBad:
    case C::GradeFail:
    case C::GradePass:
    case C::GradeGood:
    case C::GradeBright:
    case C::CancelAtGrade:
    case C::NextRepetition:
    case C::StopLearning:
    // The labels of the three repetition pages share this rule, which does not look at the stage
    // of the repetition. Which page is in front has to be decided by the code that shows the
    // notebook, since GroupAvailability also reports these pages as available at any time.
    case C::RepetitionCancel: return Usable(shown);
    // Fonts and formatting of the current component
    // Checked by the style at the selection or the caret, as a word
    // processor's buttons are.
    case C::BoldFont: return Checked(edit && FontKind(t), (c.FontStyle & fsBold) != 0);
    // FontStyle is a set of bits, so each style is tested by itself. With fsBold | fsItalic set,
    // the bold and italic buttons are both down and the underline button is up. The mark does not
    // depend on edit, so it remains readable while the button is grey.
    case C::ItalicFont: return Checked(edit && FontKind(t), (c.FontStyle & fsItalic) != 0);
    case C::UnderlineFont: return Checked(edit && FontKind(t), (c.FontStyle & fsUnderline) != 0);
    // A colour is chosen and not toggled, so there is no mark to report.
    case C::FontColor: return Usable(edit && FontKind(t));
    case C::FontSizeUp:
    // Stepping the size changes the text itself, so no member of the font registry is needed,
    // unlike in the next case.
    case C::FontSizeDown: return Usable(edit && FontKind(t));
    case C::EditFont:
    // Visible for any type that has a font, enabled only when the component may be changed and the
    // registry has a font to offer. For an RTF text and an empty registry this gives {true, false,
    // false}.
    case C::DefaultFont: return Show(FontKind(t), edit && c.FontRegistryHasMembers);
    // Deliberately without the registry test of its neighbours: this command adds a font, so it
    // has to work while the registry is still empty.
    case C::NewFont: return Show(FontKind(t), edit);
    case C::LinkFont: return Show(FontKind(t), edit && c.FontRegistryHasMembers);
    // The counterpart of LinkFont for a command that has no control in this window. It uses
    // Usable, so it turns grey where LinkFont would vanish.
    case C::LinkRegistryFont: return Usable(edit && FontKind(t) && c.FontRegistryHasMembers);
    // Templates chosen in the template registry.
    case C::MergeWithTemplate:
    case C::ChooseTemplate:
    // No template needs to be in place already, in contrast to DetachTemplate and ImposeTemplate,
    // which also ask for HasTemplate.
    case C::AddTemplate: return Usable(editable);
    case C::SelectionLinks:
    // These act on a group of components, so only a changeable element is required and the current
    // component does not matter.
    case C::SelectionFonts: return Usable(editable);
    case C::ComponentColor:
    // Two commands share the rule for visibility, and only DefaultColor can carry a mark.
    case C::DefaultColor: {
      // The types whose colour can be set. ctHTML is absent although it has a font, and so are
      // images, videos, scripts and programs; for these both commands disappear.
      const bool colours = In(t, {ctText, ctSpell, ctSound, ctRTF}) || IsShape(t) || IsLine(t);
      // For a ctRect that may be changed and follows the element's colour, DefaultColor gives
      // {true, true, true} and ComponentColor {true, true, false}. The leading colours in the last
      // two values keeps a hidden entry from being enabled or marked.
      return {colours, colours && edit, colours && command == C::DefaultColor && c.FollowsElementColor};
    }
    case C::AlignLeft:
    case C::AlignCenter:
    case C::AlignRight: {
      // The context's alignment code is trusted for these two types only. An RTF or HTML text can
      // be aligned as well, but its alignment is not read here, so none of the three entries is
      // marked for it.
      const bool stored = t == ctText || t == ctSound;
      // Maps the command to the number used in c.Alignment: left is 0, center 1, right 2. A
      // component with Alignment 1 therefore marks AlignCenter and leaves the other two unmarked.
      const uint8_t code = command == C::AlignLeft ? 0 : command == C::AlignCenter ? 1 : 2;
      // The first argument covers four types and the second only the two with a stored code. Hence
      // an HTML text gets usable entries without a mark, while a ctText shows its present
      // alignment too.
      return Checked(edit && In(t, {ctText, ctSound, ctRTF, ctHTML}), stored && c.Alignment == code);
    }
    // A setting that outlives the current component: an open collection and full access suffice,
    // and no element need be shown.
    case C::DefaultRTL: return Checked(c.CollectionOpen && full, c.UseRTL);
    // The element window reports the component types these do not suit.
    case C::Bullets:
    case C::Numbers:
    case C::Indent:
    case C::Outdent: return Usable(edit);
    case C::Subscript:
    // Narrower than the list and indent commands above: the type is settled here, so other
    // components show these as grey instead of getting a message afterwards.
    case C::Superscript: return Usable(edit && t == ctHTML);
    // Needs edit because undoing changes the text just as typing does. The type list equals that
    // of FontKind, so the image type, which Cut and DeleteText accept, is absent here.
    case C::Undo: return Usable(edit && In(t, {ctText, ctSpell, ctSound, ctRTF, ctHTML}));
    case C::Capitalize:
    case C::Uppercase:
    case C::Lowercase: return Usable(edit && FontKind(t));
    // The text of the current component
    case C::Copy:
    // Copy and Cut differ only in the last test. On an HTML text in a read-only collection Copy is
    // enabled because command == C::Copy holds, while Cut depends on full and is grey. Images are
    // in the list because a picture can go to the clipboard as well.
    case C::Cut: return Usable(current && In(t, {ctText, ctSpell, ctImage, ctSound, ctRTF, ctHTML}) &&
                               (command == C::Copy || full));
    // The conditional reads as two branches. An image component takes a bitmap and nothing else;
    // for other types, including ctNone, a text or a bitmap will do, and an HTML component is
    // accepted whatever these two flags say. With only text on the clipboard an image component
    // thus refuses the paste and a ctText takes it.
    case C::Paste: {
      // A picture goes into an image component, the current one or another.
      const bool fits = t == ctImage ? c.ClipboardBitmap : t == ctHTML || c.ClipboardText || c.ClipboardBitmap;
      // Tests editable and not edit, so a paste is possible while no component is current.
      return Usable(editable && fits);
    }
    // Follows the types of Cut but leaves the clipboard alone; it changes the component, so edit
    // is required.
    case C::DeleteText: return Usable(edit && In(t, {ctText, ctSpell, ctImage, ctSound, ctRTF, ctHTML}));
    // Selecting changes nothing, so a current component is enough and the command works in a
    // read-only collection too. Images are left out because they have no text to select.
    case C::SelectAll: return Usable(current && In(t, {ctText, ctSpell, ctSound, ctRTF, ctHTML}));
    // The flag counts for ctText only. For another type the mark is forced off, whatever
    // c.Transparent happens to hold.
    case C::Transparent: return Checked(edit && t == ctText, t == ctText && c.Transparent);
    case C::ReadOnly: {
      // Used for both the enabled state and the mark, so the ReadOnly flag of the context is
      // disregarded outside RTF and HTML texts.
      const bool rich = t == ctRTF || t == ctHTML;
      return Checked(edit && rich, rich && c.ReadOnly);
    }
    // Appears for ctSpell alone and then shows its mark even when the component may not be
    // changed. Each of the three values repeats the type test, so other types yield {false, false,
    // false}.
    case C::CaseSensitive: return {t == ctSpell, edit && t == ctSpell, t == ctSpell && c.CaseSensitive};
    // Searching only reads, so full access is not required. FindString, which has the same F3 key,
    // follows the same rule further down; a change to one usually belongs in the other.
    case C::SearchText: return Usable(current && In(t, {ctText, ctRTF, ctHTML}));
    // The same pattern as CaseSensitive, bound to ctHTML: hidden for other types, marked but grey
    // where the text cannot be changed.
    case C::FullHTML: return {t == ctHTML, edit && t == ctHTML, t == ctHTML && c.FullHTML};
    // Acts on the document once and has no state to mark. It uses Usable and so stays visible but
    // grey for a text that is not HTML, unlike FullHTML above.
    case C::SwapLTRRTL: return Usable(edit && t == ctHTML);
    // Asks for text on the clipboard, since the text is taken as HTML source. A bitmap alone,
    // which Paste would accept for an HTML component, is not enough.
    case C::PasteHTML: return Show(t == ctHTML, edit && c.ClipboardText);
    // Links wrapped around the selection of the HTML text being edited.
    case C::HTMLLinkWeb:
    case C::HTMLLinkElement:
    case C::HTMLLinkElementNumber:
    case C::HTMLLinkText:
    case C::HTMLLinkFile:
    case C::HTMLLinkImage:
    // State belongs to the current component, so being changeable is not enough: it must be in
    // editing mode at that moment. The ComponentHTMLLink group repeats this condition in
    // GroupAvailability; the two have to stay in step, or the submenu would open onto grey
    // entries.
    case C::HTMLLinkScript: return Usable(edit && t == ctHTML && c.State == emEditing);
    // References: labels are marked in HTML texts only.
    case C::ShowReference:
    // Both only read the reference of the element, so neither the access mode nor the type of the
    // component is tested.
    case C::CopyReference: return Usable(shown);
    // Without a current component the first text is cited.
    case C::ShowCitation: return Show(t == ctNone || In(t, {ctText, ctRTF, ctHTML}), shown);
    case C::SelectReference:
    case C::MarkTitle:
    case C::MarkAuthor:
    case C::MarkDate:
    case C::MarkSource:
    case C::MarkEMail:
    case C::MarkLink:
    case C::MarkImage:
    // InsertCitation belongs with the labels because it writes into the text, whereas ShowCitation
    // above only displays it and gets by with a shown element.
    case C::InsertCitation: return Show(t == ctHTML, edit);
    // A hidden shortcut on Ctrl+A, the same key as SelectAll in the clipboard menu. Its range is
    // narrower: SelectAll also accepts ctText, ctSpell and ctSound.
    case C::SelectAllTexts: return Usable(current && (t == ctRTF || t == ctHTML));
    case C::IncreaseVisibleFonts:
    case C::DecreaseVisibleFonts:
    // These run over the texts of the element and not over the current component, so the count of
    // components replaces the test for a current one.
    case C::BoldVisibleTexts: return Usable(editable && c.ComponentCount > 0);
    // Components
    case C::NextComponent:
    // With no component there is nothing to step to. A current one is not required, so the first
    // step can start from no selection.
    case C::PreviousComponent: return Usable(editable && c.ComponentCount > 0);
    case C::DeleteComponent: return Usable(edit);
    // The level can remove this entry altogether, and once hidden it is disabled as well. An
    // element without components leaves it visible but grey.
    case C::DeleteAllComponents: return Show(layout.DeleteComponentsAvailable, editable && c.ComponentCount > 0);
    case C::DragUp:
    case C::DragDown:
    case C::DragLeft:
    // Dragging has to be on already: the arrow shortcuts move components by a pixel and do nothing
    // in the other modes.
    case C::DragRight: return Usable(editable && c.Dragging);
    // The comparison needs the levels to be numbered in ascending order, with ulBasic below those
    // that get the menu. The ComponentMenu group follows a looser rule in GroupAvailability, which
    // tests neither the level nor edit.
    case C::ComponentMenu: return Usable(edit && c.Level > ulBasic);
    // Uses the same layout flag as the ElementMenu group, and adds that an element must be shown.
    case C::ElementMenu: return Usable(shown && layout.ElementMenuPopup);
    // A display option only, so it works without write access.
    case C::NumberTags: return Checked(shown, c.TagsShown);
    case C::MoveToClipBox: return Usable(edit);
    // The test is >= and not ==, so a state numbered above emPresentation also counts as
    // presentation. The numbering of these modes therefore matters, and a new editing state would
    // have to be placed below it. Going back to presentation needs only a current component, while
    // the next two commands need the right to change it.
    case C::ComponentPresentation: return Checked(current, c.State >= emPresentation);
    case C::ComponentEditing: return Checked(edit, c.State == emEditing);
    case C::ComponentDragging: return Checked(edit, c.State == emDragging);
    // The mark comes straight from the context and stays readable when the component may not be
    // changed.
    case C::AnswerComponent: return Checked(edit, c.AnswerComponent);
    case C::MCTNone:
    case C::MCTWrong:
    case C::MCTCorrect: {
      // Maps the three entries to the number in c.TestRole: none is 0, wrong 1, correct 2. With
      // TestRole 2 only MCTCorrect is marked.
      const uint8_t role = command == C::MCTNone ? 0 : command == C::MCTWrong ? 1 : 2;
      return Checked(edit, c.TestRole == role);
    }
    // A script shows the entry but never enables it, because the second argument excludes
    // ctScript. An HTML text that may be changed gives {true, true, false}, a script under the
    // same conditions {true, false, false}.
    case C::ViewSource: return Show(In(t, {ctScript, ctRTF, ctHTML}), edit && t != ctScript);
    case C::FilterRTF: return Show(t == ctRTF || t == ctHTML, edit);
    case C::PlainText: return Show(t == ctRTF || t == ctHTML, edit);
    // HTML only, while the two commands before it also serve RTF texts.
    case C::DeHTMLize: return Show(t == ctHTML, edit);
    // Incremental reading works on the edited text, whichever component is
    // current.
    case C::RememberExtract:
    case C::ScheduleExtract:
    case C::QueueExtract:
    case C::RememberCloze:
    case C::ScheduleCloze:
    // Tests HasEditableText in place of the current type. An image can therefore be current while
    // an extract is taken from a text that is being edited.
    case C::QueueCloze: return Usable(editable && c.HasEditableText);
    case C::ExtractButton:
    // The toolbar counterparts of the extract and cloze commands, with the same condition for use.
    // Button leaves them enabled even when the level hides the extra buttons of the navigation
    // bar, so a route other than the button still works.
    case C::ClozeButton: return Button(layout.NavigationExtrasVisible, editable && c.HasEditableText);
    case C::TaskExtract: return Usable(editable && c.HasEditableText);
    case C::LocateExtracts: return Usable(shown);
    case C::SetReadPoint:
    // Setting a read-point writes to the element, hence edit; it takes an RTF or HTML text.
    // GoToReadPoint below only moves the view and asks for no more than a shown element with a
    // read-point.
    case C::Ignore: return Usable(edit && (t == ctRTF || t == ctHTML));
    case C::GoToReadPoint: return Usable(shown && c.HasReadPoint);
    // Needs something to clear as well as the right to change the element. The types include
    // ctText, which SetReadPoint does not accept.
    case C::ClearReadPoint: return Usable(edit && c.HasReadPoint && In(t, {ctText, ctRTF, ctHTML}));
    // Adds an element of its own, so the collection must be open with full access while the
    // element on display is irrelevant.
    case C::PasteArticle: return Button(layout.NavigationExtrasVisible, full && c.CollectionOpen);
    case C::ImportHTMLArticle: return Usable(full && c.CollectionOpen);
    case C::Hyperlink:
    // No type test: any current component that may be changed can carry a hyperlink, including
    // shapes and lines.
    case C::HyperlinkNumber: return Usable(edit);
    // Like Hyperlink, but disabled while there is no link to remove.
    case C::DeleteHyperlink: return Usable(edit && c.HasHyperlink);
    // ClickPlays decides about visibility and edit about use. A sound does not see this entry,
    // since it is not one of the types that play another component when clicked.
    case C::PlayOnClick: return Show(ClickPlays(t), edit);
    case C::DeleteRegistryLink:
      // The list matches that of RegistryMember below except for ctSpell: such a component can be
      // linked to a member but gets no entry for deleting the link.
      return Show(In(t, {ctText, ctImage, ctSound, ctVideo, ctScript, ctProgram, ctRTF, ctHTML, ctOLE}), edit);
    case C::RegistryMember:
      return Show(In(t, {ctText, ctSpell, ctImage, ctSound, ctVideo, ctScript, ctProgram, ctRTF, ctHTML, ctOLE}), edit);
    // The next three cases look alike but differ in their types. DeleteFile leaves out ctImage and
    // ctRTF, ImportFile has both but not ctOLE, and ExternalFile has ctImage and ctOLE but not
    // ctRTF. They are separate rules, so merging the lists would change what the menu shows.
    case C::DeleteFile: return Show(In(t, {ctSound, ctVideo, ctScript, ctProgram, ctHTML, ctOLE}), edit);
    case C::ImportFile: return Show(In(t, {ctImage, ctSound, ctVideo, ctScript, ctProgram, ctRTF, ctHTML}), edit);
    case C::ExternalFile: return Show(In(t, {ctImage, ctSound, ctVideo, ctScript, ctProgram, ctHTML, ctOLE}), edit);
    case C::InsertOLEObject: return Show(t == ctOLE, edit);
    // Viewing properties is possible without the right to change the component, in contrast to
    // inserting the object in the case above.
    case C::OLEProperties: return Show(t == ctOLE, current);
    case C::PlayAt: return Show(t == ctSound, edit);
    // Four exclusive settings of the player panel. Only the code that equals c.PanelKind gets the
    // mark, so a kind outside 1 to 4 leaves the four entries unmarked.
    case C::PanelNone:
    case C::PanelButtons:
    case C::PanelSlider:
    case C::PanelRecorder: {
      // The codes do not follow the order of the menu: none is 1, buttons 2, recorder 3 and slider
      // 4, although the slider is listed before the recorder. Changing the order in the table must
      // not touch these numbers.
      const uint8_t kind = command == C::PanelNone      ? 1
                           : command == C::PanelButtons ? 2
                           : command == C::PanelRecorder ? 3
                                                         : 4;
      // Recording suits sounds only; the other three panels also serve videos. For a video the
      // recorder entry is therefore hidden and the rest remain.
      const bool fits = command == C::PanelRecorder ? t == ctSound : t == ctSound || t == ctVideo;
      // With a sound that may be changed and PanelKind 4, PanelSlider gives {true, true, true} and
      // the other three give {true, true, false}.
      return {fits, fits && edit, fits && c.PanelKind == kind};
    }
    // Remains visible for any type and is merely grey outside sounds and videos; the
    // ComponentSound submenu that holds it is what disappears for those.
    case C::ContinuousPlay: return Checked(edit && (t == ctSound || t == ctVideo), c.Continuous);
    // Needs an open player but no right to change the component, whereas the extract command in
    // the next line needs both.
    case C::VideoFrames: return Show(t == ctVideo, current && c.PlayerOpen);
    case C::ExtractSection: return Show(t == ctSound || t == ctVideo, edit && c.PlayerOpen);
    // Does not need the open player that ExtractSection asks for.
    case C::ResetExtract: return Show(t == ctSound || t == ctVideo, edit);
    case C::ImageNormal:
    case C::ImageFill:
    case C::ImageStretch: {
      // Maps the command to the number in c.Stretch: normal is 0, fill 1, stretch 2. With Stretch
      // 1 only ImageFill is marked.
      const uint8_t mode = command == C::ImageNormal ? 0 : command == C::ImageFill ? 1 : 2;
      return Checked(edit && t == ctImage, t == ctImage && c.Stretch == mode);
    }
    case C::ConvertToJPG:
    case C::ConvertToGIF:
    // Converting replaces the file of the component, so the right to change it is needed. The
    // present format of the picture is not examined here.
    case C::ConvertToPNG: return Usable(edit && t == ctImage);
    case C::ScriptMenu: return Show(t == ctScript, edit);
    // Reads coordinates off the picture and copies them, which leaves the component unchanged; a
    // current image is enough.
    case C::EditHitArea: return Show(t == ctImage, current);
    case C::BrushSolid:
    case C::BrushClear:
    case C::BrushHorizontal:
    case C::BrushVertical:
    case C::BrushCross: return Show(IsShape(t), edit);
    case C::LineSolid:
    case C::LineDash:
    case C::LineDot:
    case C::LineWidth1:
    case C::LineWidth2:
    case C::LineWidth3:
    case C::LineWidth4:
    case C::LineWidth6:
    case C::LineWidth9:
    case C::LineWidth13:
    case C::LineWidth18:
    // Styles and widths share one rule, and the width does not enter into it. The limit on dashes
    // and dots is set one level higher, where GroupAvailability greys the ShapeLineStyle submenu
    // unless LineWidth is 1; anything that offers LineDash outside that submenu has to test the
    // width itself.
    case C::LineWidth25: return Show(IsLine(t), edit);
    case C::PlayButtonText: return Show(t == ctScript || t == ctProgram, edit);
    // A program button gets only the caption for the idle state in the line above; the second
    // caption belongs to scripts.
    case C::StopButtonText: return Show(t == ctScript, edit);
    case C::BrowserMenu: return Show(t == ctHTML, current);
    // Testing shown is as strict as testing current here: the type is already ctHTML where the
    // entry is visible, so it cannot be ctNone.
    case C::OpenInNewWindow: return Show(t == ctHTML, shown);
    case C::DisplayAt: return Usable(edit);
    case C::ComponentOrder:
    // Both deal with several components at once, so no current one is asked for.
    case C::AlignmentTool: return Usable(editable);
    // Adding elements
    case C::AddItem:
    case C::AddNote:
    // Does not test shown, so the first element can be added to a collection that displays none
    // yet.
    case C::AddHTMLNote: return Usable(full && c.CollectionOpen);
    // Editing modes and views
    case C::EditingMode: return Checked(editable, c.ElementMode == emEditing);
    case C::DraggingMode: return Checked(editable, c.ElementMode == emDragging);
    // Enabled without any condition, so there is always a way back to presentation, even with no
    // element shown. As with ComponentPresentation, modes numbered from emPresentation upwards
    // count.
    case C::Escape: return Checked(true, c.ElementMode >= emPresentation);
    case C::EditFirstQuestion: return Usable(editable && c.HasQuestionText);
    case C::EditFirstAnswer: return Usable(editable && c.HasAnswerText);
    // Unlike the two cases before it, this one accepts an editable text in any role, so an element
    // with neither a question nor an answer text can still be edited.
    case C::EditAll: return Usable(editable && c.HasEditableText);
    // Viewing the source changes nothing, so full access is not needed, but without a template
    // there would be no difference to see. In the window of the template registry this case is not
    // reached, because the early return has already refused the command.
    case C::SourceView: return Checked(shown && c.HasTemplate, c.SourceView);
    // The shown element
    case C::EditTitle: return Both(editable) ;
    case C::DeleteElement: return Usable(editable);
    case C::Duplicate:
    case C::MoveToBranch: return Usable(editable);
    case C::SwapQuestionAnswer: return Usable(editable);
    case C::CopyElement:
    // The weakest condition among the copying commands: any shown element will do.
    // CopyShortcutCommand depends on that when it falls back to CopyTemplate.
    case C::CopyTemplate: return Usable(shown);
    // The current component is required by name, so a click on the empty part of the element
    // leaves this one grey while CopyTexts may still be available.
    case C::CopyComponent: return Usable(current && c.ComponentCount > 0);
    case C::CopyQuestionAnswer: return Usable(shown && c.HasQuestionAndAnswer);
    case C::CopyTexts: return Usable(shown && c.HasTexts);
    case C::SetTopic:
    case C::SetItem:
    case C::SetTask: {
      // Translates the command into the element type it stands for, so a single comparison sets
      // the mark for topic, item or task.
      const uint8_t type = command == C::SetTopic ? etTopic : command == C::SetItem ? etItem : etTask;
      // A template in its own window also has a type, so it counts even when ElementShown is
      // false.
      const bool typed = shown || c.TemplateWindow;
      // Uses full && typed and not editable, because editable would require ElementShown and so
      // shut out the template window. With full access, TemplateWindow true and ElementType
      // etItem, SetItem is enabled and marked.
      return Checked(full && typed, typed && c.ElementType == type);
    }
    // Two rows carry this command, one in the element's menu and one in the sound menu; both take
    // their state from here and so show the same mark. The shown in the second argument drops a
    // flag left over from an element no longer on display.
    case C::AutoPlay: return Checked(editable, shown && c.AutoPlay);
    case C::Scaled: return Checked(editable, shown && c.Scaled);
    case C::DetachTemplate:
    // There has to be an applied template to remove or to make permanent, so both add HasTemplate
    // to the usual right to edit.
    case C::ImposeTemplate: return Usable(editable && c.HasTemplate);
    // Backgrounds and colours
    case C::BackgroundImport:
    case C::BackgroundLink:
    case C::ElementColor: return Usable(editable);
    // The only background command that needs a picture to be there already; importing and linking
    // can start from none.
    case C::BackgroundDelete: return Usable(editable && c.HasBackground);
    // The style numbers are tile 0, center 1, top-left 2 and stretch 3, which is not the order of
    // the menu. With BackgroundStyle 0 the mark stands at ArrangeTile. The mark is not tied to
    // HasBackground, so the chosen arrangement shows before a picture is set.
    case C::ArrangeTopLeft: return Checked(editable, c.BackgroundStyle == 2);
    case C::ArrangeCenter: return Checked(editable, c.BackgroundStyle == 1);
    case C::ArrangeTile: return Checked(editable, c.BackgroundStyle == 0);
    case C::ArrangeStretch: return Checked(editable, c.BackgroundStyle == 3);
    // Templates and element paste
    case C::SaveAsTemplate:
    case C::SaveWithObjects:
    case C::SaveAsDefaultTemplate:
    // The commands that save to the registry ask for the right to edit just as loading does,
    // because the registry is part of the collection.
    case C::LoadTemplateFile: return Usable(editable);
    // Writes to a file and leaves the collection as it is, so any shown element qualifies. This
    // command is also missing from IsTemplateOperation, hence a template in its own window can be
    // saved to a file.
    case C::SaveTemplateFile: return Usable(shown);
    case C::PasteTemplate: return Usable(editable && c.ClipboardElementText);
    // Creates a new element, so it needs an open collection instead of a shown element.
    // PasteTemplate above changes the element on display and therefore tests editable.
    case C::PasteElement: return Usable(full && c.CollectionOpen && c.ClipboardElementText);
    case C::TransferElement: return Usable(editable);
    case C::TemplateDeleteExtras:
    case C::TemplateSkipExtras:
    case C::TemplateCheckSource:
    case C::TemplateCheckTemplate: {
      // The distance from the first of the four commands is the number of the bit. This works only
      // as long as the enum keeps them next to each other in the order of the labels above; an
      // enumerator inserted between them would shift the marks to the wrong flags.
      const int bit = static_cast<int>(command) - static_cast<int>(C::TemplateDeleteExtras);
      // Shifts the wanted flag down to bit 0 and isolates it; >> binds more tightly than &, so no
      // inner brackets are needed. With TemplateFlags 5, binary 101, offsets 0 and 2 are marked,
      // which are the commands for deleting template extras and checking the source.
      return Checked(editable, shown && (c.TemplateFlags >> bit & 1) != 0);
    }
    // The pair goes into the phonetic registries, a change of content.
    case C::AddPronunciation: return Usable(editable && c.HasPhonetics);
    // Plays the element's media again whichever component is current, so any element with media
    // qualifies and no write access is needed.
    case C::RepeatAutoplay: return Usable(shown && c.HasMedia);
    // Works on an image of the element and not necessarily on the current component, hence
    // HasImage in place of a type test.
    case C::SwitchImageStretch: return Usable(editable && c.HasImage);
    // A script is edited in the script editor, the other files by the
    // desktop's programs. Viewing a script or a rich text edits it.
    case C::EditFile: return Show(In(t, {ctText, ctImage, ctSound, ctVideo, ctScript, ctRTF, ctHTML}),
                                  edit && In(t, {ctImage, ctSound, ctScript, ctRTF, ctHTML}));
    // The enabled part has two branches. Types that can be viewed without being changed need only
    // a current component; scripts and RTF texts need edit. In a read-only collection an image
    // therefore gives {true, true, false} and an RTF text {true, false, false}.
    case C::ViewFile: return Show(In(t, {ctText, ctImage, ctSound, ctVideo, ctScript, ctRTF, ctHTML}),
                                  (current && In(t, {ctText, ctImage, ctSound, ctVideo, ctHTML})) ||
                                      (edit && In(t, {ctScript, ctRTF})));
    // Saves a copy elsewhere and leaves the component alone, so scripts and RTF texts, which
    // ViewFile ties to edit, are open to it in a read-only collection.
    case C::SaveFile: return Show(In(t, {ctText, ctImage, ctSound, ctVideo, ctScript, ctRTF, ctHTML}), current);
    case C::DownloadImages: return Show(t == ctHTML, edit);
    // Only reads the text, so no write access is asked for, but phonetic data must be available to
    // produce a transcription.
    case C::CopyTranscription: return Show(t == ctText || t == ctSpell, current && c.HasPhonetics);
    case C::Spellcheck: return Show(In(t, {ctText, ctSpell, ctSound, ctRTF, ctHTML}), edit);
    // Navigation
    case C::Back: return Usable(c.History.Back);
    // Follows the visited list and not the displayed element, so shown is not tested. The caller
    // must refresh c.History after each move for the button to be right.
    case C::Forward: return Usable(c.History.Forward);
    case C::History: return Usable(c.History.History);
    case C::FirstElement:
    // A target exists as soon as a collection is open, so no element need be shown. Button leaves
    // Alt+Home and Alt+End working when the level hides the extra buttons of the bar.
    case C::LastElement: return Button(layout.NavigationExtrasVisible, c.CollectionOpen);
    // The caller determines in Buttons.Hyperlink whether there is a link to follow. This concerns
    // the shown element, so the current component is not consulted.
    case C::FollowHyperlink: return Button(layout.NavigationExtrasVisible, shown && c.Buttons.Hyperlink);
    case C::Ahead:
    case C::NextElement:
    case C::PreviousElement:
    case C::ParentElement:
    case C::Ancestor:
    case C::Next:
    case C::Previous:
    // No test for the ends of the tree or for a parent: the commands stay enabled on the last
    // element, and it is up to their execution to find that there is nowhere to go.
    case C::NextButton: return Usable(shown);
    case C::Contents: return Usable(c.CollectionOpen);
    case C::SearchButton:
    case C::FindElements:
    case C::FindWord:
    case C::SearchTextRegistry: return Usable(c.CollectionOpen);
    // The same condition as SearchText, since both look inside the current text. The three
    // commands above search the collection and need only that it is open.
    case C::FindString: return Usable(current && In(t, {ctText, ctRTF, ctHTML}));
    case C::InstantTranslation:
      // Behaves like Button with a mark added, which is why the three values are written out:
      // hiding the button at some levels neither disables the command nor clears its mark.
      return {layout.NavigationExtrasVisible, c.CollectionOpen, c.TranslateOnMouseMove};
    case C::InstantTranscription:
      return {layout.NavigationExtrasVisible, c.CollectionOpen, c.TranscribeOnMouseMove};
    case C::MailButton: return Button(layout.NavigationExtrasVisible, shown);
    // Encodings, units and mail
    case C::EncodeUTF8:
    // Both rewrite the text, so edit is needed for showing the encoding as well as for repairing
    // it.
    case C::DecodeUTF8: return Show(In(t, {ctText, ctSpell, ctSound, ctRTF, ctHTML}), edit);
    case C::CodePage: return Show(t == ctHTML, edit);
    case C::UnitOunce:
    case C::UnitPounds:
    case C::UnitStone:
    case C::UnitInch:
    case C::UnitFeet:
    case C::UnitYard:
    case C::UnitMile:
    case C::UnitKnot:
    case C::UnitPint:
    case C::UnitQuart:
    case C::UnitGallon:
    case C::UnitBarrel:
    case C::UnitBushel:
    case C::UnitAcre:
    case C::UnitFahrenheit:
    case C::UnitSquareFeet:
    // The units remain visible at this level and turn grey for components without text. The whole
    // submenu is hidden by GroupAvailability when FontKind fails, and FontKind covers the same
    // five types as this list.
    case C::UnitSquareMiles: return Usable(edit && In(t, {ctText, ctSpell, ctSound, ctRTF, ctHTML}));
    case C::EMail:
    case C::MailAttachment:
    case C::MailHTML:
    // Sending only reads the element, so read-only access is sufficient.
    case C::MailSource: return Usable(shown);
    case C::MailQuestionAnswer: return Usable(shown && c.HasQuestionAndAnswer);
    case C::MailTexts: return Usable(shown && c.HasTexts);
    case C::MailSelection:
    // These send the selected text, so a text type is required; the type test rules out ctNone as
    // well, and no separate test for a current component is needed.
    case C::MailFAQ: return Usable(shown && In(t, {ctText, ctRTF, ctHTML}));
    case C::TranslateAll: return Usable(shown && c.HasTranslations);
    // Like TranslateAll above, depends on data supplied through the context: without phonetics
    // nothing could be shown, so the entry turns grey but stays in place.
    case C::TransliterateAll: return Usable(shown && c.HasPhonetics);
  }
  // Reached only by a command without a case. The result is the default state of the struct, so a
  // new command has to get a case above before it can take part.
  return {};
}

// Tells whether the list of menu offers lets a command appear. It finds the root popup of the
// command's group, then takes the command's own offer, or, if there is none, that of the button or
// entry which opens the popup. It says nothing about whether the command can be used;
// CommandAvailability does that, so both answers are needed for a menu entry.
bool ShownAtLevel(TElementCommand command, const TCommandContext& c) {
  // An empty list means that there are no restrictions, so everything is shown and the table
  // lookups are skipped.
  if (c.MenuOffers.empty()) return true;
  const auto offer = [&c](C x) {
    // The offers are indexed by the numeric value of the command, so their order has to follow the
    // enum.
    const size_t i = static_cast<size_t>(x);
    // The list may be shorter than the enum. A command past its end counts as Unlisted and then
    // inherits from its popup, so it is not hidden by accident.
    return i < c.MenuOffers.size() ? c.MenuOffers[i] : TMenuOffer::Unlisted;
  };
  // CommandRow prefers a menu row to a button row, and that matters here. Dismiss starts from
  // ElementLearning and climbs to ElementMenu; if its DisplayPage row were used, no popup would be
  // found and the offers would not apply to it.
  TCommandGroup popup = CommandRow(command).Group;
  while (GroupRow(popup).Parent != G::None) popup = GroupRow(popup).Parent;
  // Left unset on purpose: each branch below either assigns it or returns, so it has a value
  // whenever it is read.
  C opener;
  // Only the three popups have a command that opens them. Groups with another root, such as
  // NavigationBar, Hidden or None, end in the last branch and are shown whatever the list says
  // about the command itself.
  if (popup == G::ElementMenu)
    opener = C::ElementMenu;
  else if (popup == G::ComponentMenu)
    opener = C::ComponentMenu;
  else if (popup == G::SearchPopup)
    opener = C::SearchButton;
  else
    return true;
  // The command's own entry is looked up after the popup is known, so an offer for a button on the
  // bar or a page is not consulted.
  const TMenuOffer own = offer(command);
  // An explicit offer wins over that of the popup: own Shown gives true even under a Hidden
  // opener, and own Hidden gives false. If the command is Unlisted, only an opener marked Hidden
  // suppresses it; an opener that is itself Unlisted leaves it visible.
  return own == TMenuOffer::Unlisted ? offer(opener) != TMenuOffer::Hidden : own == TMenuOffer::Shown;
}

// Does for menus, submenus and pages what CommandAvailability does for their entries. The answer
// concerns the one group and does not consult its parent, so a submenu can report itself available
// while the menu above it is hidden; several cases below count on the parent to do the filtering.
TElementCommandState GroupAvailability(TCommandGroup group, const TCommandContext& c) {
  const bool shown = c.ElementShown;
  const uint8_t t = c.Type;
  // As in CommandAvailability, there is no default label, so a compiler can point out a new group
  // that lacks a case.
  switch (group) {
    case G::None:
    // Neither group is something to display. The commands in Hidden still work through their
    // shortcuts, because their own state comes from CommandAvailability.
    case G::Hidden: return {};
    case G::DisplayPage:
    case G::ShowAnswerPage:
    case G::GradePage:
    case G::NextRepetitionPage:
    case G::NavigationBar:
    case G::ComponentEdit:
    // The pages and the bar are containers that stay available. ComponentEdit and ComponentMode
    // apply to any component type, so they leave the decision to ComponentMenu above them and to
    // the rules of their entries.
    case G::ComponentMode: return Both(true);
    // The level alone decides, with no test for a shown element; the entries inside turn grey when
    // there is none.
    case G::ElementMenu: return Both(AccessLayout(c.Access, c.Level).ElementMenuPopup);
    case G::ElementLearning:
    case G::ElementPriority:
    case G::ElementEdit:
    case G::ElementCopy:
    case G::ElementType:
    case G::ElementComponents:
    case G::ElementTemplate:
    case G::ElementTemplateFlags:
    case G::ElementSelection:
    // These submenus stay in their places and turn grey without an element, so the menu keeps its
    // shape.
    case G::GoTo: return Usable(shown);
    // Always open because it contains Escape, which is enabled without conditions.
    case G::ElementMode: return Both(true);
    // The commands inside change the element, so the submenu is grey without full access and
    // nobody opens it just to find grey entries.
    case G::ElementBackground: return Usable(shown && c.Access == amFullAccess);
    // Needs no test of its own: it can be reached only through ElementBackground, which is already
    // grey when no element may be changed.
    case G::BackgroundArrangement: return Both(true);
    // Requires a current component, the same test as current in CommandAvailability. The submenus
    // below it can therefore look at the type alone.
    case G::ComponentMenu: return Both(shown && t != ctNone);
    case G::SearchPopup: return Both(c.CollectionOpen);
    // Based on the type only. Write access is left to the entries, because Copy and SelectAll
    // remain useful in a read-only collection.
    case G::ComponentClipboard: return Both(In(t, {ctText, ctSpell, ctImage, ctSound, ctRTF, ctHTML}));
    // Every component type except the two lines gets the links; the shapes are included because
    // they can play another component on a click.
    case G::ComponentLinks: return Both(t != ctNone && !IsLine(t));
    // The gate for the nested text submenus too: alignment, units, references and HTML links have
    // this group as their parent.
    case G::ComponentText: return Both(FontKind(t));
    case G::ComponentHTMLLink: {
      const bool html = t == ctHTML;
      // Visible for HTML texts and enabled only during editing, the condition also used for the
      // link commands themselves. An HTML text in presentation mode gives {true, false, false}.
      return {html, html && shown && c.Access == amFullAccess && c.State == emEditing, false};
    }
    case G::ComponentReading:
    // One rule for two submenus at different depths: reading hangs directly under ComponentMenu,
    // references under the text submenu.
    case G::ComponentReference: return Both(In(t, {ctText, ctRTF, ctHTML}));
    // Uses Usable and not Both. ctSpell passes FontKind, so its text submenu opens, but it cannot
    // be aligned: the submenu then stays visible in grey.
    case G::ComponentAlignment: return Usable(In(t, {ctText, ctSound, ctRTF, ctHTML}));
    // The types that can serve as an answer to choose. ctHTML and ctSpell are not among them,
    // although both hold text.
    case G::ComponentMCT: return Both(In(t, {ctText, ctImage, ctSound, ctVideo, ctRTF, ctOLE}));
    case G::ComponentSound: return Both(t == ctSound || t == ctVideo);
    case G::ComponentImage: return Both(t == ctImage);
    // Relies on its parent: ComponentImage appears for images only, so no second test of the type
    // is needed here.
    case G::ComponentImageSize: return Both(true);
    // Also hangs under ComponentText, which applies the same test; the two agree, so the submenu
    // is present wherever its parent is.
    case G::ComponentUnits: return Both(FontKind(t));
    case G::ElementMail: return Usable(shown);
    // Opens for both families of figures. The submenus that follow then split them: a rectangle
    // sees the brush, a line sees width and style.
    case G::ComponentShape: return Both(IsShape(t) || IsLine(t));
    case G::ShapeBrush: return Both(IsShape(t));
    // Width is offered at any time for a line, while style depends on it. Setting the width back
    // to 1 is thus the way to make the style submenu usable again.
    case G::ShapeLineWidth: return Both(IsLine(t));
    // Dashes and dots are drawn one pixel wide only.
    case G::ShapeLineStyle: return Show(IsLine(t), c.LineWidth == 1);
    // Opens for scripts and programs alike, though a program finds only the idle caption inside,
    // as StopButtonText is limited to scripts.
    case G::ComponentButtonText: return Both(t == ctScript || t == ctProgram);
  }
  // Only a group without a case gets this far and receives the default state.
  return {};
}

// Chooses what one shortcut for copying stands for, by asking CommandAvailability about the
// candidates in order of preference. An element with both a question and an answer yields
// CopyQuestionAnswer; without the pair but with a current component it is CopyComponent; with
// neither, but with texts, it is CopyTexts.
TElementCommand CopyShortcutCommand(const TCommandContext& c) {
  // The order of this list is the priority and the first enabled command wins, so moving an entry
  // changes what the shortcut copies. CopyComponent stands before CopyTexts, so the current
  // component is preferred to the texts of the whole element.
  for (C command : {C::CopyQuestionAnswer, C::CopyComponent, C::CopyTexts})
    if (CommandAvailability(command, c).Enabled) return command;
  // The fallback is returned without a test. It is enabled whenever an element is shown; with none
  // shown the result is still CopyTemplate but disabled, so a caller has to check the state before
  // executing it.
  return C::CopyTemplate;
}

}  // namespace kv
