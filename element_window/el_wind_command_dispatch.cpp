// The context of the element window's commands and their one dispatcher.
#include <algorithm>

#include "collection/database.h"
#include "element_window/autoplay_choice.h"
#include "element_window/el_wind.h"
#include "element_window/el_wind_commands.h"
#include "element_window/element_actions.h"
#include "element_window/element_window_host.h"
#include "element_window/component_links.h"
#include "element_window/html_links.h"
#include "element_window/learning_controller.h"
#include "element_window/object_components.h"
#include "element_window/ole_objects.h"
#include "element_window/registry_links.h"
#include "element_window/template_links.h"
#include "element_window/text_document.h"
#include "foundation/errors.h"

namespace kv {

namespace {

// Wider than the question and answer tests in GatherElement: a sound is editable text here but
// counts there as neither question text nor answer text.
bool TextKind(uint8_t t) { return t == ctText || t == ctSpell || t == ctSound || t == ctRTF || t == ctHTML; }

// Fills the part of the context that describes the shown element. GatherCommandContext calls it
// only when ElementNo is not 0 and after it has set c.Access, which the choice of buttons at the
// end reads.
void GatherElement(TElWind& w, TDatabase& db, TCommandContext& c) {
  TComponentData& data = *w.ComponentData;
  c.ElementMode = w.ElementMode;
  c.ElementType = w.GetElementType();
  c.ComponentCount = w.GetComponentNo();
  c.AutoPlay = data.Parameters.AutoPlay != 0;
  c.Scaled = data.Parameters.Scaled != 0;
  c.HasTemplate = db.GetTemplate(w.ElementNo) != 0;
  c.SourceView = w.SourceView;
  c.TemplateFlags = data.Parameters.TemplateFlags;
  c.TagsShown = w.TagsShown;
  // One pass over the components, numbered from 1. The flags are joined with |=, so one matching
  // component is enough and later ones cannot clear it.
  for (int k = 1; k <= c.ComponentCount; ++k) {
    const uint8_t t = w.GetType(k);
    const bool question = w.IsQuestionComponent(k), answer = w.IsAnswerComponent(k);
    c.Dragging |= w.GetComponentState(k) == emDragging;
    // A spelling component counts as question text but not as answer text. An element with a
    // ctSpell question and a ctText answer sets both flags; with ctSpell on both sides only
    // HasQuestionText is set, and HasQuestionAndAnswer stays false.
    c.HasQuestionText |= question && (t == ctText || t == ctSpell || t == ctRTF || t == ctHTML);
    c.HasAnswerText |= answer && (t == ctText || t == ctRTF || t == ctHTML);
    c.HasEditableText |= TextKind(t);
    c.HasImage |= t == ctImage;
    c.HasMedia |= t == ctSound || t == ctVideo;
  }
  c.HasTexts = c.HasEditableText;
  // Component numbers start at 1, so 0 stands for no read point.
  c.HasReadPoint = data.Parameters.ReadPointComponent != 0;
  // Only the element's own picture counts. When the collection's default background is shown,
  // BackgroundImage is 0 and this is false, in line with DeleteBackground, which then has nothing
  // to delete.
  c.HasBackground = data.Parameters.BackgroundImage != 0;
  c.BackgroundStyle = data.Parameters.BackgroundStyle;
  // Has to come after the loop, which settles both flags.
  c.HasQuestionAndAnswer = c.HasQuestionText && c.HasAnswerText;
  c.HasTranslations = db.GetRegistry(rkTranslation) != nullptr;
  c.HasPhonetics = db.Registries.PhoneticRegistries != nullptr;
  c.TranslateOnMouseMove = db.Settings.TranslationOnMouseMove;
  c.TranscribeOnMouseMove = db.Settings.PhoneticOnMouseMove;
  const TItemInfo info = db.GetItemInfo(w.ElementNo);
  // The buttons depend on the access level, on the element's status and type as the database holds
  // them, and on whether the element has a hyperlink.
  c.Buttons = DisplayButtons(c.Access, w.ElementNo, info.Status, info.ElementType, data.Parameters.Hyperlink != 0);
}

// Fills the part that describes the current component. Every read below is indexed by its number,
// so the caller must first make sure that there is one.
void GatherComponent(TElWind& w, TCommandContext& c) {
  const int k = w.CurrentComponent;
  TComponentData& data = *w.ComponentData;
  c.Type = w.GetType(k);
  c.State = w.GetComponentState(k);
  c.AnswerComponent = w.IsAnswerComponent(k);
  c.Transparent = data.GetTransparent(k) != 0;
  c.ReadOnly = data.GetReadOnly(k) != 0;
  c.CaseSensitive = data.GetCaseSensitive(k) != 0;
  c.FullHTML = data.GetHTMLFlag(k) != 0;
  c.Alignment = AlignmentToCenter(data.GetAlignment(k));
  c.TestRole = data.GetTestElement(k);
  // Compares the stored value, not the colour on the screen: StoredDefaultColor means that the
  // component follows the element, whatever colour that gives.
  c.FollowsElementColor = data.GetComponentColor(k) == StoredDefaultColor;
  c.HasHyperlink = data.GetComponentHyperlink(k) != 0;
  // Panel, continuous play and player are read only for sounds and videos; for other kinds these
  // fields keep the values the context started with.
  if (c.Type == ctSound || c.Type == ctVideo) {
    c.PanelKind = data.GetPanel(k);
    c.Continuous = data.GetContinuous(k) != 0;
    IMediaPlayer* player = w.PlayerOf(k);
    // A component without a player counts as one whose player is closed.
    c.PlayerOpen = player && player->IsOpen();
  }
  // The stretch is likewise read for pictures alone.
  if (c.Type == ctImage) c.Stretch = data.GetStretch(k);
  if (TextKind(c.Type)) {
    TFont font;
    w.GetComponentFont(k, font);
    c.FontStyle = font.Style;
    // A plain text undoes only while it is edited.
    const TTextDocument* text = w.TextControl(k);
    // The same three kinds as in UndoCurrent, so that the command is offered under the same
    // condition on which the undo is carried out. A formatted or HTML text needs no editing state;
    // Qt's document says whether there is anything to undo.
    const bool memo = c.Type == ctText || c.Type == ctSpell || c.Type == ctSound;
    c.CanUndo = text && (!memo || c.State == emEditing) && text->Document().isUndoAvailable();
  }
  // A new line stores no width yet: it is drawn one pixel wide.
  c.LineWidth = std::max<uint8_t>(1, data.GetLineWidth(k));
}

// A new type for the shown element, which the status panel names: the
// window itself looks the same.
void SetTypeSaying(TElWind& w, uint8_t type) {
  // Whatever is neither item nor topic is called a task, so only these three types may be passed
  // in.
  const char* name = type == etItem ? "an item" : type == etTopic ? "a topic" : "a task";
  // Setting the type it already has is answered in the status panel, without a call to
  // SetElementType.
  if (w.GetElementType() == type) {
    w.View().SetStatusText(std::string("The element is ") + name + " already", false);
    return;
  }
  // The number is kept because the change can end with another element shown or with the type left
  // as it was. The success message appears only if the same element is still there and has the new
  // type.
  const int32_t element = w.ElementNo;
  w.SetElementType(type, true);
  if (w.ElementNo != element || w.GetElementType() != type) return;
  w.View().SetStatusText(std::string("The element is now ") + name, false);
}

}  // namespace

// Collects the context in stages and returns at the first one that does not apply: access and
// clipboard, then the collection, then the shown element, then the current component. A field of a
// later stage keeps its starting value, so a closed collection yields the clipboard flags and
// little else. An exception is shown, and what was gathered up to that point is still returned.
TCommandContext GatherCommandContext(TElWind& w) {
  TCommandContext c;
  c.Access = CollectionAccess;
  c.Level = UserLevel;
  TDatabase& db = w.Db();
  c.CollectionOpen = db.CollectionOpen;
  try {
    // Read before the check for an open collection, since the clipboard does not depend on one.
    const TClipboardFlags& clip = w.Clipboard().Flags();
    c.ClipboardText = clip.Text;
    c.ClipboardElementText = clip.ElementText;
    c.ClipboardBitmap = clip.Bitmap;
    if (!c.CollectionOpen) return c;
    c.UseRTL = db.Settings.UseRTL;
    // Without a font registry the flag keeps its starting value.
    if (IRegistry* fonts = db.GetRegistry(rkFont)) c.FontRegistryHasMembers = fonts->IndexCount() > 0;
    c.History = w.HistoryButtons();
    c.ElementShown = w.ElementNo != 0;
    c.TemplateWindow = w.ShowsTemplate();
    // A template can be shown while ElementNo is 0. The function then returns on the next line and
    // GatherElement never runs, so the type has to be set here.
    if (c.TemplateWindow) c.ElementType = w.GetElementType();
    if (!c.ElementShown) return c;
    GatherElement(w, db, c);
    if (w.HasCurrentComponent()) GatherComponent(w, c);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting up component pop-up menu", e);
  }
  return c;
}

// Runs one command from start to end: it gathers a fresh context, asks CommandAvailability, calls
// the method that does the work, reports an exception and refreshes the commands. A command that
// is not enabled returns at once, without a message and without a refresh, so a caller need not
// check first.
void RunElementCommand(TElWind& w, TElementCommand command) {
  using C = TElementCommand;
  // A snapshot from before the command. The toggles below that read it turn over the state as it
  // was at this moment.
  const TCommandContext context = GatherCommandContext(w);
  if (!CommandAvailability(command, context).Enabled) return;
  TElementActions& actions = w.Actions();
  TLearningController& learning = w.Learning();
  // Read once, before the command runs: each case that passes k means the component that was
  // current then. It is 0 when there is none.
  const int k = w.CurrentComponent;
  try {
    // There is no default case. A command without a case of its own does nothing here and still
    // reaches the refresh at the end, so a new enumerator needs its line in this switch.
    switch (command) {
      // Learning
      case C::Memorize: actions.MemorizeCommand(true); break;
      case C::Forget: actions.ForgetCommand(true, false); break;
      case C::Dismiss: actions.DismissCommand(); break;
      case C::Drill: actions.AddToDrill(); break;
      case C::JumpInterval: actions.RescheduleCommand(); break;
      case C::ForceRepetition: actions.ExecuteRepetitionCommand(); break;
      case C::Done: actions.DoneOptions(); break;
      case C::LearnBranch: learning.BranchOperation(TBranchCommand::Learn); break;
      case C::Postpone: learning.BranchOperation(TBranchCommand::Postpone); break;
      case C::RandomReview: learning.RandomReview(); break;
      // Random learning and the random test are one method, told apart by the flag alone.
      case C::RandomLearning: learning.StartRandomTest(true); break;
      case C::RandomTest: learning.StartRandomTest(false); break;
      case C::TestRepetitionCycle: learning.TestRepetitionCycle(); break;
      case C::RepetitionHistory: ElementWindowHostSeam->ShowRepetitionHistory(w.ElementNo); break;
      // The argument is a direction: 1 for up and -1 for down.
      case C::PriorityUp: actions.ChangePriority(1); break;
      case C::PriorityDown: actions.ChangePriority(-1); break;
      case C::ResetRepetitionHistory: actions.ResetRepetitionHistory(); break;
      case C::ElementParameters:
        w.EditElementParameters();
        // Runs after the parameters dialog has returned, whether or not anything was changed in
        // it.
        learning.RestoreLearningMode();
        break;
      // The bottom notebook
      case C::Learn: learning.StartLearning(1); break;
      case C::AddNew: w.AddElement(nkItem, false); break;
      // Remember and Reset reach the same methods as Memorize and Forget above, with the flags
      // turned over: MemorizeCommand(false) against (true), ForgetCommand(false, true) against
      // (true, false). A change to either method concerns both commands.
      case C::Remember: actions.MemorizeCommand(false); break;
      case C::Reset: actions.ForgetCommand(false, true); break;
      case C::ShowAnswer: learning.ShowAnswerClick(); break;
      case C::ShowAnswerCancel: learning.ShowAnswerCancelClick(); break;
      // The grade is the distance from GradeNull, so these six enumerators must stay adjacent and
      // in this order: GradeNull gives 0, GradePass 3 and GradeBright 5. An enumerator put between
      // them would shift the grades after it.
      case C::GradeNull:
      case C::GradeBad:
      case C::GradeFail:
      case C::GradePass:
      case C::GradeGood:
      case C::GradeBright:
        learning.GradeClick(static_cast<uint8_t>(static_cast<int>(command) - static_cast<int>(C::GradeNull)));
        break;
      case C::CancelAtGrade: learning.CancelAtGradeClick(); break;
      case C::NextRepetition: learning.NextRepetitionClick(); break;
      case C::StopLearning: learning.StopClick(); break;
      case C::RepetitionCancel: learning.CancelGrade(); break;
      // Fonts and formatting of the current component
      case C::BoldFont: w.ToggleFontStyle(fsBold); break;
      case C::ItalicFont: w.ToggleFontStyle(fsItalic); break;
      case C::UnderlineFont: w.ToggleFontStyle(fsUnderline); break;
      // The argument is a step, not a size: 1 makes the font larger and -1 smaller.
      case C::FontSizeUp: w.SetFontSize(1); break;
      case C::FontSizeDown: w.SetFontSize(-1); break;
      case C::FontColor: w.SetFontColour(); break;
      case C::EditFont: w.MIEditFontClick(); break;
      case C::NewFont: w.MINewFontClick(); break;
      case C::DefaultFont: w.MIDefaultFontClick(); break;
      case C::AlignLeft: w.MIAlignLeftClick(); break;
      case C::AlignCenter: w.MIAlignCenterClick(); break;
      case C::AlignRight: w.MIAlignRightClick(); break;
      case C::DefaultRTL: w.MIDefaultRTLClick(); break;
      case C::Bullets: w.ToggleBullets(k); break;
      case C::Numbers: w.ToggleNumbering(k); break;
      case C::Indent: w.IndentHTML(k, true); break;
      case C::Outdent: w.IndentHTML(k, false); break;
      case C::Subscript: w.HTMLSubscript(k); break;
      case C::Superscript: w.HTMLSuperscript(k); break;
      // Nothing to undo is said rather than done in silence.
      case C::Undo:
        if (context.CanUndo) w.UndoCurrent();
        else w.View().SetStatusText("Nothing to undo", false);
        break;
      // The code of the case does not follow the order of the commands: 0 is upper case, 1 lower
      // case and 2 capitals.
      case C::Capitalize: w.ConvertCase(2); break;
      case C::Uppercase: w.ConvertCase(0); break;
      case C::Lowercase: w.ConvertCase(1); break;
      // The text of the current component
      case C::Cut: w.MICutClick(); break;
      // Two commands with one effect; each has its own enumerator and so its own availability
      // check above.
      case C::Copy:
      case C::CopyComponent: w.MICopyClick(); break;
      case C::Paste: w.PasteFromClipboard(); break;
      case C::DeleteText: w.MIDeleteContentClick(); break;
      case C::SelectAll: w.MISelectAllClick(); break;
      case C::Transparent: w.MITransparentClick(); break;
      case C::ReadOnly: w.MIReadOnlyClick(); break;
      case C::CaseSensitive: w.MICaseSensitiveClick(); break;
      case C::SearchText: w.MISearchTextClick(); break;
      case C::FullHTML:
        // The item shows the component's own flag; the click turns it over.
        w.FullHTMLChecked = context.FullHTML;
        w.MIFullHTMLClick();
        break;
      case C::SwapLTRRTL: w.MITextRTLClick(); break;
      case C::PasteHTML: w.MIPasteHTMLClick(); break;
      // "Inv: ..." shortcuts
      case C::SelectAllTexts:
        w.SelectAllText(k);
        w.ShowElementWindow();
        break;
      // As with the font size of one component, 1 enlarges and -1 reduces, here for the visible
      // texts.
      case C::IncreaseVisibleFonts: w.ChangeVisibleFonts(1); break;
      case C::DecreaseVisibleFonts: w.ChangeVisibleFonts(-1); break;
      case C::BoldVisibleTexts: w.ToggleVisibleBold(); break;
      // Components
      case C::NextComponent: w.SelectComponent(1); break;
      case C::PreviousComponent: w.SelectComponent(255); break;
      case C::DeleteComponent: w.DeleteComponent(k, true); break;
      case C::DeleteAllComponents: w.DeleteComponentsCommand(); break;
      // The pair is the step across and the step down. Vertical values grow downwards, so up is
      // (0, -1) and down is (0, 1).
      case C::DragUp: w.DragComponents(0, -1); break;
      case C::DragDown: w.DragComponents(0, 1); break;
      case C::DragLeft: w.DragComponents(-1, 0); break;
      case C::DragRight: w.DragComponents(1, 0); break;
      case C::ComponentMenu: w.View().Popup(IElementView::TPopup::ComponentMenu); break;
      case C::ElementMenu: w.View().Popup(IElementView::TPopup::ElementMenu); break;
      case C::ViewSource: w.MIViewSourceClick(); break;
      // Turns over the window's current TagsShown, which GatherElement also copied into the
      // context.
      case C::NumberTags: w.SetTagView(!w.TagsShown); break;
      case C::AlignmentTool: w.ShowAlignDialog(); break;
      case C::BackgroundImport: w.ImportBackground(); break;
      case C::BackgroundLink: ChooseBackgroundMember(w); break;
      case C::BackgroundDelete: w.DeleteBackground(); break;
      // The four arrangements store their style in the element's own parameters and repaint. They
      // import or unlink no picture.
      case C::ArrangeTopLeft: w.SetBackgroundStyle(bsTopLeft); break;
      case C::ArrangeCenter: w.SetBackgroundStyle(bsCenter); break;
      case C::ArrangeTile: w.SetBackgroundStyle(bsTile); break;
      case C::ArrangeStretch: w.SetBackgroundStyle(bsStretch); break;
      case C::ElementColor: w.EditElementColor(); break;
      // Without a current component this edits the element's colour instead; EditComponentColor
      // makes that switch itself.
      case C::ComponentColor: w.EditComponentColor(); break;
      // Works in both directions: a component that follows the element gets the element's present
      // colour as its own, and one with its own colour goes back to following.
      case C::DefaultColor: w.MIDefaultColorClick(); break;
      case C::ComponentOrder: w.ComponentOrderCommand(); break;
      case C::DisplayAt: w.DisplayAtCommand(); break;
      case C::PlayAt: w.PlayAtCommand(); break;
      case C::MoveToClipBox: w.MoveToClipBox(); break;
      // These three set the state of component k alone. EditingMode and DraggingMode further down
      // go through SetMode and pass no component.
      case C::ComponentPresentation: w.SetComponentState(k, emPresentation); break;
      case C::ComponentEditing: w.SetComponentState(k, emEditing); break;
      case C::ComponentDragging: w.SetComponentState(k, emDragging); break;
      case C::AnswerComponent: w.MIAnswerClick(); break;
      // The role is stored as 0 for none, 1 for wrong and 2 for correct.
      case C::MCTNone: learning.SetTestElement(k, 0); break;
      case C::MCTWrong: learning.SetTestElement(k, 1); break;
      case C::MCTCorrect: learning.SetTestElement(k, 2); break;
      // Shapes, lines, script and program buttons, hit areas
      case C::EditHitArea: w.View().ShowHitEditor(k); break;
      case C::InsertOLEObject: InsertOLEObject(w, k); break;
      case C::OLEProperties: ShowOLEProperties(w, k); break;
      case C::BrushSolid: SetBrushStyle(w, k, bsSolidBrush); break;
      case C::BrushClear: SetBrushStyle(w, k, bsClearBrush); break;
      case C::BrushHorizontal: SetBrushStyle(w, k, bsHorizontalBrush); break;
      case C::BrushVertical: SetBrushStyle(w, k, bsVerticalBrush); break;
      case C::BrushCross: SetBrushStyle(w, k, bsCrossBrush); break;
      case C::LineSolid: SetLineStyle(w, k, psSolidPen); break;
      case C::LineDash: SetLineStyle(w, k, psDashPen); break;
      case C::LineDot: SetLineStyle(w, k, psDotPen); break;
      // The width is passed as it stands in the command's name. A line that has no stored width is
      // reported as 1 by GatherComponent, so it matches LineWidth1.
      case C::LineWidth1: SetLineWidth(w, k, 1); break;
      case C::LineWidth2: SetLineWidth(w, k, 2); break;
      case C::LineWidth3: SetLineWidth(w, k, 3); break;
      case C::LineWidth4: SetLineWidth(w, k, 4); break;
      case C::LineWidth6: SetLineWidth(w, k, 6); break;
      case C::LineWidth9: SetLineWidth(w, k, 9); break;
      case C::LineWidth13: SetLineWidth(w, k, 13); break;
      case C::LineWidth18: SetLineWidth(w, k, 18); break;
      case C::LineWidth25: SetLineWidth(w, k, 25); break;
      // One editor serves both captions; the flag is false for the play button and true for the
      // stop button.
      case C::PlayButtonText: EditButtonText(w, k, false); break;
      case C::StopButtonText: EditButtonText(w, k, true); break;
      // Adding elements
      case C::AddItem: w.AddElement(nkItem, false); break;
      // A result of 0 means that no element was added. RescheduleInDays takes no element number,
      // so without this test a failed add could reschedule the element that was shown before.
      // AddHTMLNote and ImportHTMLArticle follow the same pattern.
      case C::AddNote:
        if (w.AddElement(nkTopic, false) != 0) w.RescheduleInDays(1);
        break;
      case C::AddHTMLNote:
        if (w.AddHTMLNote(nkTopic, 0) != 0) w.RescheduleInDays(1);
        break;
      // Editing modes and views
      case C::EditingMode: w.SetMode(emEditing); break;
      case C::DraggingMode: w.SetMode(emDragging); break;
      case C::Escape:
        // An open title editor takes the Esc first, as its own Esc would.
        if (!w.View().CloseTitleEditor()) w.ExecuteEsc();
        break;
      // One method opens the texts for editing, and the letter chooses: Q for the first question,
      // A for the first answer, E for all.
      case C::EditFirstQuestion: w.EditFirst('Q'); break;
      case C::EditFirstAnswer: w.EditFirst('A'); break;
      case C::EditAll: w.EditFirst('E'); break;
      case C::SourceView: w.SetSourceView(!w.SourceView); break;
      // The shown element
      case C::EditTitle: w.ChooseTitle(); break;
      case C::DeleteElement: actions.DeleteElement(); break;
      case C::Duplicate: w.MIDuplicateClick(); break;
      case C::MoveToBranch: w.ChooseBranchForElement(); break;
      case C::SwapQuestionAnswer: w.SwapQuestionAnswer(); break;
      // A template is copied in the same element text form as an element.
      case C::CopyElement:
      case C::CopyTemplate: w.CopyElementToClipboard(); break;
      // If the question and answer reading yields no lines, CopyTexts falls back to all texts, so
      // this command can give the same result as the next one.
      case C::CopyQuestionAnswer: w.CopyTexts(TElWind::TCopyKind::QuestionAnswer); break;
      case C::CopyTexts: w.CopyTexts(TElWind::TCopyKind::Texts); break;
      // The three types go through SetTypeSaying rather than SetElementType, because the window
      // looks the same afterwards and the user would see no answer.
      case C::SetTopic: SetTypeSaying(w, etTopic); break;
      case C::SetItem: SetTypeSaying(w, etItem); break;
      case C::SetTask: SetTypeSaying(w, etTask); break;
      // The new value is the opposite of the one in the snapshot: with AutoPlay off,
      // context.AutoPlay is false and SetAutoPlay gets true. Scaled works the same way.
      case C::AutoPlay: w.SetAutoPlay(!context.AutoPlay); break;
      case C::Scaled: w.SetScaled(!context.Scaled); break;
      case C::DetachTemplate: w.DetachTemplate(); break;
      case C::ImposeTemplate: w.ImposeTemplate(true, true); break;
      // The flag is the whole difference between the two commands: true saves the template with
      // its objects.
      case C::SaveAsTemplate: w.SaveAsTemplate(false); break;
      case C::SaveWithObjects: w.SaveAsTemplate(true); break;
      case C::SaveAsDefaultTemplate: w.SaveAsDefaultTemplate(); break;
      case C::SaveTemplateFile: w.SaveTemplateFile(); break;
      case C::LoadTemplateFile: w.ChooseTemplateFile(); break;
      case C::PasteTemplate: w.PasteTemplate(); break;
      // The distance from TemplateDeleteExtras is passed on, from 0 for that command to 3 for
      // TemplateCheckTemplate. It is a position and not a bit mask, and it holds only while the
      // four enumerators stay adjacent and in this order.
      case C::TemplateDeleteExtras:
      case C::TemplateSkipExtras:
      case C::TemplateCheckSource:
      case C::TemplateCheckTemplate:
        w.ToggleTemplateFlag(static_cast<uint8_t>(static_cast<int>(command) - static_cast<int>(C::TemplateDeleteExtras)));
        break;
      case C::PasteElement: w.PasteElement(); break;
      case C::TransferElement: w.TransferElement(); break;
      case C::OpenInNewWindow: w.OpenHyperlinkInNewWindow(); break;
      case C::SaveFile: w.MISaveFileClick(); break;
      case C::EditFile: w.MIEditFileClick(); break;
      case C::ViewFile: w.MIViewFileClick(); break;
      case C::DeleteFile: w.MIDeleteFileClick(); break;
      // True in the last argument makes it an external file.
      case C::ImportFile: w.ImportComponentFile(k, false); break;
      case C::ExternalFile: w.ImportComponentFile(k, true); break;
      case C::FilterRTF: w.MIFilterClick(); break;
      case C::DeHTMLize: w.MIdeHTMLizeClick(); break;
      case C::PlainText: w.ConvertToPlainText(k, true); break;
      case C::SwitchImageStretch: w.SwitchImageStretch(); break;
      // Navigation
      case C::Back: w.GoBack(); break;
      case C::Forward: w.GoForward(); break;
      case C::Ahead: w.GoAhead(); break;
      case C::FirstElement: w.NavigationButtonClick(TNavigationButton::First); break;
      case C::LastElement: w.NavigationButtonClick(TNavigationButton::Last); break;
      case C::NextElement: w.NavigationButtonClick(TNavigationButton::NextElement); break;
      case C::PreviousElement: w.NavigationButtonClick(TNavigationButton::PreviousElement); break;
      case C::ParentElement: w.NavigationButtonClick(TNavigationButton::Parent); break;
      case C::Ancestor: w.ShowAncestors(); break;
      // Next and Previous go through NextCommand, while NextButton below takes the path of the
      // navigation buttons. The two are separate commands in spite of their names.
      case C::Next: w.NextCommand(true); break;
      case C::Previous: w.NextCommand(false); break;
      case C::NextButton: w.NavigationButtonClick(TNavigationButton::Next); break;
      case C::Contents: w.ShowContents(true); break;
      case C::History: w.BrowseHistory(); break;
      case C::FollowHyperlink: w.FollowElementHyperlink(); break;
      case C::Hyperlink: w.ChooseHyperlinkElement(); break;
      // Searches are run by the host of the window, reached through ElementWindowHostSeam; the
      // window itself only names the kind of search.
      case C::SearchButton:
      case C::FindElements: ElementWindowHostSeam->RunSearch(TElementSearch::FindElements); break;
      case C::FindWord: ElementWindowHostSeam->RunSearch(TElementSearch::FindWord); break;
      case C::SearchTextRegistry: ElementWindowHostSeam->RunSearch(TElementSearch::TextRegistry); break;
      // The same handler as SearchText, so both commands search within the text of the component.
      case C::FindString: w.MISearchTextClick(); break;
      case C::RegistryMember: ChooseComponentMember(w, false); break;
      // True asks for a font instead of the member the component shows. ChooseGroupMember below
      // uses its flag the same way for a selection.
      case C::LinkFont:
      case C::LinkRegistryFont: ChooseComponentMember(w, true); break;
      case C::SelectionLinks: ChooseGroupMember(w, false); break;
      case C::SelectionFonts: ChooseGroupMember(w, true); break;
      case C::HyperlinkNumber: AskHyperlinkNumber(w); break;
      case C::DeleteHyperlink: DeleteHyperlink(w); break;
      case C::PlayOnClick: AskPlayOnClick(w); break;
      case C::DeleteRegistryLink: UnlinkRegistryMember(w); break;
      case C::HTMLLinkWeb: InsertWebLink(w); break;
      case C::HTMLLinkElement: ChooseHTMLLinkElement(w); break;
      case C::HTMLLinkElementNumber: InsertElementNumberLink(w); break;
      // One chooser serves texts, pictures and scripts; the registry kind says which members it
      // offers.
      case C::HTMLLinkText: ChooseHTMLLinkMember(w, rkText); break;
      case C::HTMLLinkFile: InsertHTMLFileLink(w); break;
      case C::HTMLLinkImage: ChooseHTMLLinkMember(w, rkImage); break;
      case C::HTMLLinkScript: ChooseHTMLLinkMember(w, rkScript); break;
      // Component scripts
      case C::ScriptMenu: w.EditScript(k); break;
      // The number is the way the chosen template is used: 0 to apply it, 1 to merge, 3 to add.
      // None of the commands here passes 2.
      case C::ChooseTemplate: ChooseTemplateMember(w, 0); break;
      case C::MergeWithTemplate: ChooseTemplateMember(w, 1); break;
      case C::AddTemplate: ChooseTemplateMember(w, 3); break;
      // Incremental reading and references
      case C::RememberExtract:
      // The two flags separate the three ways to extract: remember is (true, false), schedule
      // (true, true) and queue (false, false). GenerateCloze takes the same pairs, so the two
      // families have to be kept in step. TaskExtract uses the queue pair and differs only in
      // making a task.
      case C::ExtractButton: w.ExtractSelection(nkTopic, true, false); break;
      case C::ScheduleExtract: w.ExtractSelection(nkTopic, true, true); break;
      case C::QueueExtract: w.ExtractSelection(nkTopic, false, false); break;
      case C::RememberCloze:
      case C::ClozeButton: w.GenerateCloze(true, false); break;
      case C::ScheduleCloze: w.GenerateCloze(true, true); break;
      case C::QueueCloze: w.GenerateCloze(false, false); break;
      case C::SetReadPoint: w.SetReadPoint(); break;
      case C::GoToReadPoint: w.GoToReadPoint(); break;
      case C::ClearReadPoint: w.ClearReadPoint(); break;
      case C::Ignore: w.IgnoreText(); break;
      case C::PasteArticle: w.PasteArticleClick(); break;
      case C::ShowReference: w.ShowReference(); break;
      case C::ShowCitation: w.ShowCitation(); break;
      case C::CopyReference: w.CopyReference(); break;
      case C::TaskExtract: w.ExtractSelection(nkTask, false, false); break;
      case C::LocateExtracts: w.LocateExtracts(); break;
      case C::SelectReference: w.SelectReferenceLabel(); break;
      // The argument is the text of the label itself, so changing one of these strings changes
      // which label is marked.
      case C::MarkTitle: w.MarkReferenceLabel("Title"); break;
      case C::MarkAuthor: w.MarkReferenceLabel("Author"); break;
      case C::MarkDate: w.MarkReferenceLabel("Date"); break;
      case C::MarkSource: w.MarkReferenceLabel("Source"); break;
      case C::MarkEMail: w.MarkReferenceLabel("E-mail"); break;
      case C::MarkLink: w.MarkReferenceLabel("Link"); break;
      case C::MarkImage: w.MarkReferenceLabel("Image"); break;
      case C::InsertCitation: w.InsertCitation(); break;
      case C::DownloadImages: w.MIDownloadImagesClick(); break;
      // The player panel, track sections and pictures
      case C::PanelNone: w.SetPlayerPanel(k, 1); break;
      case C::PanelButtons: w.SetPlayerPanel(k, 2); break;
      case C::PanelRecorder: w.SetPlayerPanel(k, 3); break;
      case C::PanelSlider: w.SetPlayerPanel(k, 4); break;
      case C::ContinuousPlay: w.ToggleContinuous(k); break;
      case C::VideoFrames: w.AskVideoFrames(k); break;
      case C::ExtractSection: w.EditExtract(k); break;
      case C::ResetExtract: w.ResetExtract(k); break;
      case C::RepeatAutoplay:
        // AutoplayComponent returns 0 when nothing plays in the present mode. That is said in the
        // status panel, so that the command does not seem to have been ignored.
        if (AutoplayComponent(w) != 0) w.Autoplay(true);
        else w.View().SetStatusText("No sound or video of the element plays in this mode", false);
        break;
      // The stretch is stored as 0 for normal, 1 for fill and 2 for stretch, and GatherComponent
      // reads it back into c.Stretch for a picture.
      case C::ImageNormal: w.SetImageStretch(k, 0); break;
      case C::ImageFill: w.SetImageStretch(k, 1); break;
      case C::ImageStretch: w.SetImageStretch(k, 2); break;
      case C::ConvertToJPG: w.ConvertImage("JPG"); break;
      case C::ConvertToGIF: w.ConvertImage("GIF"); break;
      case C::ConvertToPNG: w.ConvertImage("PNG"); break;
      case C::ImportHTMLArticle:
        if (w.ImportHTMLFile(0, nkTopic)) w.RescheduleInDays(1);
        break;
      // Encodings and units of texts, spelling, element mail
      case C::EncodeUTF8: w.MIEncodeUTF8Click(); break;
      case C::DecodeUTF8: w.MIDecodeUTF8Click(); break;
      case C::CodePage: w.MIUnicodeClick(); break;
      // The unit is the distance from UnitOunce, cast to TImperialUnit: UnitOunce gives 0,
      // UnitInch 3 and UnitSquareMiles 16. These enumerators and those of TImperialUnit therefore
      // have to keep the same order, and a unit added to one list belongs at the same place in the
      // other.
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
      case C::UnitSquareMiles:
        w.ConvertUnit(static_cast<TImperialUnit>(static_cast<int>(command) - static_cast<int>(C::UnitOunce)));
        break;
      case C::Spellcheck: w.MISpellCheckClick(); break;
      case C::EMail:
      // The flag is false only for MailAttachment, which sends the element as an attachment.
      case C::MailButton: w.SendElement(true); break;
      case C::MailAttachment: w.SendElement(false); break;
      case C::MailQuestionAnswer: w.MailTexts(TElWind::TMailTextKind::QuestionAnswer); break;
      case C::MailTexts: w.MailTexts(TElWind::TMailTextKind::AllTexts); break;
      case C::MailHTML: w.MailAsHTML(); break;
      case C::MailSource: w.MailTexts(TElWind::TMailTextKind::Source); break;
      // Both commands mail the selection; the flag sets the FAQ variant apart.
      case C::MailSelection: w.MailSelectionAndMark(false); break;
      case C::MailFAQ: w.MailSelectionAndMark(true); break;
      case C::TranslateAll: w.MITranslateClick(); break;
      case C::TransliterateAll: w.MITransliterateClick(); break;
      case C::InstantTranslation: w.InstantTranslationClick(); break;
      case C::InstantTranscription: w.InstantTranscriptionClick(); break;
      case C::CopyTranscription: w.MICopyTranscriptionClick(); break;
      case C::AddPronunciation: w.View().AskPronunciation(); break;
      case C::BrowserMenu: w.MIHTMLMenuClick(); break;
    }
  } catch (const std::exception& e) {
    // The caption from the command's row tells the user which command failed. The exception ends
    // here and does not reach the caller.
    ShowExceptionError("Error executing the command \"" + std::string(CommandRow(command).Caption) + "\"", e);
  }
  // Also reached after a failed command, since part of its work may have been done and the menus
  // and buttons have to match the state it left.
  w.View().RefreshCommands();
}

}  // namespace kv
