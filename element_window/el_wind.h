#pragma once
// The element window's engine (TElWind): the element it shows, the merged
// component data of that element, the window mode and the state of every
// component, the component objects and frames, the change bits and saving.
// It holds all state and rules and reaches its widgets only through
// IElementView and the component objects (component_objects.h), so that
// tests drive it without widgets. The Qt window (ui/el_wind_form.h) is a thin
// view over it.
//
// Component numbers are 1-based (1 to ComponentNo, at most 100); 0 is none.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collection/component_data.h"
#include "collection/contents_services.h"
#include "collection/item_info.h"
#include "collection/repetition_data.h"
#include "element_window/background_layout.h"
#include "element_window/clipboard_watch.h"
#include "element_window/component_objects.h"
#include "element_window/layout_alignment.h"
#include "element_window/mode_rules.h"
#include "element_window/script_runner.h"
#include "element_window/reference.h"
#include "foundation/element_window_services.h"
#include "foundation/message_bus.h"
#include "foundation/unit_conversion.h"
#include "registries/font_registry.h"

class QImage;

namespace kv {

class TDatabase;
class TElementActions;
class TLearningController;
class TComponentTests;
class TTextDocument;
class TRichEdit;
class TWeb;
class IWebHost;
class TImageDownload;
class TTwinRegistries;
struct TElementTextBlock;
struct TElementTextSource;

// How the window serves learning.
enum TLearningMode : uint8_t {
  lnNone = 0,
  lnOutstanding = 1,
  lnOneRepetition = 2,
  lnSubset = 3,
  lnMaterialReview = 4,
  lnTopicReview = 5,
  lnRandomLearning = 6,
  lnRandomTest = 7,
  lnTestCycle = 8,
};

// Kinds of new elements made from the window.
enum TNewElementKind : uint8_t { nkTopic = 0, nkItem = 1, nkTask = 2 };

// A task that the element window puts on the current tasklist.
struct TTaskEntry {
  std::string Description;  // empty is stored as "-"
  double Value = 0;
  double Time = 0;
};
// The time of reading a text: a unit for every 1000 characters.
inline double ReadingTime(int64_t textLength) { return static_cast<double>(textLength) / 1000.0; }

class TElWind : public IElementChoiceCaller {
 public:
  // FormCreate: the window over view for the collection object db.
  TElWind(IElementView& view, TDatabase& db);
  // FormDestroy: destroys the components of the shown element.
  virtual ~TElWind();
  TElWind(const TElWind&) = delete;
  TElWind& operator=(const TElWind&) = delete;

  // ---- fields ------------------------------------------------------------
  int32_t LoadedElement = 0;  // element whose components exist; 0 forces a reload
  bool UpdateLocked = false;
  bool DeactivationLocked = false;
  TLearningMode PreviousLearningMode = lnNone;
  uint8_t LearningPhase = 0;
  bool ElementActivated = false;
  bool ExternalEditPending = false;
  uint8_t NextMode = 1;
  int32_t ElementNo = 0;  // 0: nothing shown, every element operation returns
  std::array<std::unique_ptr<IComponentFrame>, MaxComponents + 1> Editors;
  std::array<std::unique_ptr<IComponentViewer>, MaxComponents + 1> Viewers;
  std::unique_ptr<TComponentData> ComponentData;
  uint8_t Grade = NoGrade;
  TRepetitionData RepetitionData{};
  uint8_t CurrentComponent = 0;
  uint8_t TitleComponent = 0;
  bool Activating = false;
  TElementMode ElementMode = emEditing;
  TLearningMode LearningMode = lnNone;
  bool ReloadPending = false;
  bool ReadPointHandled = false;
  bool SourceView = false;  // the element without its template
  int32_t TemplateUsed = 0;
  uint8_t ModifyStatus = 0;
  TBottomPage Page = bpDisplay;
  std::string Caption = "Element";
  // Edit on click and the default element (shown by Esc in browsing) are
  // the collection's settings, read from there as the options dialog sets them.

  // ---- the virtual operations of the window ---------------------------------
  // Element type of the shown element (3 for none).
  virtual uint8_t GetElementType();
  virtual void SaveComponents();
  // What the last save refused before its first write told, while its
  // changes wait in the window: the same refusal of the next save (the
  // closing's) says nothing new.
  std::string SaveRefusalTold;
  // Makes what is shown a topic, an item or a task.
  virtual void SetElementType(uint8_t type, bool ask);
  // True in the template registry's window, whose menus offer no template
  // operation.
  virtual bool ShowsTemplate() const { return false; }

  // ---- lifecycle ------------------------------------------------------------
  void FormActivate() { ActivateElement(false); }
  void FormDeactivate();
  // Closing the element window ends the program; false when the user keeps it.
  bool FormClose();
  // Brings the window forward unless a modal tool window holds the user.
  void ShowElementWindow();
  // The navigation bar and the caption bar back, and the
  // "Hide Navigation" setting cleared; HideNavigation the reverse.
  void ShowNavigation();
  void HideNavigation();
  // For stored layouts: top moves by sign x the heights of the parts above
  // the component area, height changes by them and by the bottom notebook.
  void AdjustWindowCoordinates(int sign, int& top, int& height);
  // Sets the lock; changedByMe tells whether this call set it.
  bool LockDeactivation(bool lock, bool& changedByMe);
  void UnlockDeactivation(bool changedByMe);
  void LockUpdate(bool& changedByMe);
  void UnlockUpdate(bool changedByMe);
  // A window message addressed to the element window.
  void HandleMessage(TUserMessage message, int64_t wParam, int64_t lParam);
  // A page's links to a registry member and to a filespace slot: the file
  // opened as a document (a member without one is shown); nothing runs.
  void OpenRegistryLinkMessage(uint8_t kind, int32_t member);
  void OpenSlotFileMessage(int32_t slot);

  // ---- showing elements -------------------------------------------------------
  void NewElement(int32_t element, uint8_t mode, int32_t leftElement);
  void ShowElement(int32_t element, uint8_t mode) { NewElement(element, mode, ElementNo); }
  void GoToElement(int32_t element) { ShowElement(element, emPresentation); }
  void ReviewElement(int32_t element);
  // One executed repetition of the shown element, from its question.
  void RepeatShownElement();
  // The next repetition of the shown element today plus days.
  void RescheduleInDays(int32_t days);
  void RefreshElement();
  void ActivateElement(bool reset);
  void DeactivateElement();
  void LoadComponents();
  void CreateComponents();
  void ApplyElementParameters(bool reset);
  void MarkForReload(bool forgetLoaded);
  void ReloadComponents(bool force);
  void ResetElementState();
  // The shown element's title, stored and shown wherever the element is
  // (through the main window's one title setter).
  void SetElementTitle(const std::string& title);
  // "&Title": the title from the first text, the current text or the title
  // editor.
  void ChooseTitle();
  // The title editor's answers: the typed title stored for element, or the
  // stored one shown again.
  void SaveEditedTitle(int32_t element, const std::string& title);
  void CancelTitleEdit();
  // "&Duplicate": a copy of the shown element next to it, shown.
  void MIDuplicateClick();
  // The element text form of the shown element (with components and
  // history) and into the clipboard; the question and answer or all texts
  // into the clipboard.
  std::string ElementToText();
  void CopyElementToClipboard();
  enum class TCopyKind : uint8_t { QuestionAnswer, Texts };
  void CopyTexts(TCopyKind kind);
  void DetachTemplate();
  void SetTemplate(int32_t member);  // the element's template tie and TemplateUsed
  // Template member merged into the element (0 detaches): mode 0 replaces the
  // element's own data with the template's look and keeps the template, 1
  // applies the template, 2 merges without tying the element to it, 3 adds
  // the template's components after the element's own.
  void LoadTemplate(int32_t member, uint8_t mode);
  void UseTemplate(int32_t member, uint8_t mode);
  // The classic import template of the older versions shown in place of the
  // element's components, which stay stored as they are (the template is
  // not saved); false when no element is shown.
  bool CreateClassicImportTemplate(bool sounds, bool images);
  // ---- the template menu and whole elements as text (el_wind_template_files.cpp,
  // el_wind_element_paste.cpp) ----
  // True when the template's type fits the element, or the user chose to
  // keep the element's type or take the template's.
  bool ConfirmTemplateType(int32_t member);
  // The look as a template member named by the user (preset to the title);
  // the member, 0 when nothing was saved. The element then uses it.
  int32_t SaveAsTemplate(bool withObjects);
  int32_t SaveNamedTemplate(const std::string& name, bool withObjects);
  // Saved as a template that becomes the current category's item template.
  void SaveAsDefaultTemplate();
  // Template files (.tpl) in the collection's "files" folder.
  void SaveTemplateFile();
  void ChooseTemplateFile();
  void LoadTemplateFile(const std::string& path);
  // The components of the element text in the clipboard replace the shown
  // element's own (asking first when it has any).
  void PasteTemplate();
  // Template flag 0 to 3 of the element turned over; shown merged again.
  void ToggleTemplateFlag(uint8_t bit);
  // A new item made from an element text; 0 when the text is no complete
  // element (then nothing is created) or nothing was added.
  int32_t PasteElementText(const std::string& text);
  void PasteElement();
  // The shown element copied into a collection the user picks.
  void TransferElement();

  // ---- adding and removing elements --------------------------------------------
  // New element of a kind in the current category (categorySource 0) or the
  // category of the current tasklist (1); 0 when nothing was added.
  int32_t AppendElement(TNewElementKind kind, uint8_t categorySource, bool applyTemplate, bool commit);
  int32_t AddElement(TNewElementKind kind, bool commit) { return AppendElement(kind, 0, true, commit); }
  bool DeleteElementByNumber(int32_t element, bool ask);
  void ClearElement();
  // Shows nothing any more; the shown element's data stays as saved.
  void EmptyWindow();
  // The element joins the navigation history (not in a read-only collection).
  void AddToHistory(int32_t element);

  // ---- navigation (el_wind_navigation.cpp) ------------------------------------------
  // The element a navigation button leads to from the shown one (0: none).
  int32_t NavigationTarget(TNavigationButton button);
  // Shows the button's target unless it is none or the shown element.
  void NavigationButtonClick(TNavigationButton button);
  // "Next" (PgDn) and "Previous " (PgUp): the component being edited takes
  // the key first; only when the editing focus stays do they navigate.
  void NextCommand(bool forward);
  int32_t GetPreviousInMode(int32_t element);
  // The Next mode with the button's hint; choosing it from the Next button's
  // menu also moves at once.
  void SetNextMode(uint8_t mode);
  void ChooseNextMode(uint8_t mode);
  // Back and Forward through the visit history: never to the shown element
  // nor to a deleted one. An HTML component that followed a link goes back
  // a page first.
  void GoBack();
  void GoForward();
  // "Ahead": shows the answer on the "Show Answer" page, else Forward.
  void GoAhead();
  bool BacktrackWebPages();
  THistoryButtons HistoryButtons();
  void UpdateHistoryButtons();
  // The History button: the shown element joins the history, whose browser
  // opens.
  void BrowseHistory();
  // The knowledge tree brought up, with the shown element selected when
  // asked.
  void ShowContents(bool select);
  // "&Ancestor": the ancestors window on the shown element's path.
  void ShowAncestors();
  // HyperlinkBtn: the element the shown one links to (an extract to its
  // article); a link to a deleted element is cleared and the user told.
  void FollowElementHyperlink();
  // "&Hyperlink": the knowledge tree waits for the element the current
  // component is to link to; the answer comes to SetHyperlinkFromContents.
  void ChooseHyperlinkElement();
  void SetHyperlinkFromContents(int32_t element, uint8_t component, int32_t target);
  // "&Move": the knowledge tree waits for the branch the shown element is to
  // join, and moves it there when the user accepts one.
  void ChooseBranchForElement();
  // The element accepted in the knowledge tree for one of the two.
  void ElementChosen(const TElementChoice& choice, int32_t element) override;

  // ---- modes -----------------------------------------------------------------------
  void SetMode(uint8_t mode);
  void SetComponentState(int component, uint8_t state);
  void ShowComponentObject(int component, bool show);
  void ShowObject(int component);
  bool TerminateEditingMode();
  bool LeaveEditingFocus(bool forward, bool moveFocus);
  void EditFirst(char key);
  void EditComponent(int component);
  void SetSourceView(bool on);
  void ExecuteEsc();
  // Alt+click on the window background (component 0) or a component.
  void ToggleModeByClick(int component);
  void EndQuestion();
  void SetDefaultFocus();
  // Focuses the editing control of a text-like component in editing state
  // (a spell pad's own control outside dragging); true when it took it.
  bool FocusComponent(int component);

  // ---- learning ---------------------------------------------------------------
  // Learning mode 0 and phase 0; with endSubset a subset, material or topic
  // review also ends in the collection.
  void StopLearning(bool endSubset);
  // The learning loop (learning_controller.h) and the actions on the shown
  // element's learning status (element_actions.h).
  TLearningController& Learning() { return *learning_; }
  TElementActions& Actions() { return *actions_; }
  // The picture tests a script set up (component_tests.h).
  TComponentTests& Tests() { return *tests_; }
  // The next element of the running learning, storing the graded repetition
  // of the shown element, and storing a graded repetition not stored yet
  // before the shown element changes (true when there was one).
  void GoToNextInLearning();
  void ExecuteRepetition(bool storeTopicReview);
  bool CommitRepetition(bool storeTopicReview);

  // ---- components --------------------------------------------------------------------
  uint8_t GetComponentNo() const { return ComponentData->ComponentNo; }
  uint8_t GetType(int component);
  uint8_t GetComponentState(int component) const { return ComponentData->GetComponentState(component); }
  bool HasEditor(int component) const { return ComponentData->HasEditor(component); }
  bool HasViewer(int component) const { return ComponentData->HasViewer(component); }
  bool IsAnswerComponent(int component) const;
  bool IsQuestionComponent(int component) const;
  TRect GetComponentBounds(int component) const;
  // The colour a component shows: its own, or the element's when it has none.
  TColor GetComponentColor(int component);
  void ApplyComponentColor(int component);
  bool CreateComponent(int left, int top, uint8_t type, int height, int width);
  // A new component of the type in a state, sized to a fraction of the area
  // and placed clear of the earlier ones (component_placement.h); the
  // element leaves its template.
  bool AddComponent(uint8_t type, uint8_t state, double fraction);
  void CreateComponentEditor(int component);
  void CreateViewer(int component);
  void RefreshComponent(int component);
  void SetObjectDisplay(int component, bool inFrame);
  void ReloadComponent(int component);
  // Re-reads component n's member of a registry kind after the member
  // changed; Everywhere also in every other component that uses it.
  void ReloadMember(int component, uint8_t kind);
  void ReloadMemberEverywhere(int component, uint8_t kind);
  // The first component but exclude that is a text, RTF or HTML answer
  // component or a spell pad; false when there is one (found set).
  bool FindOtherAnswerComponent(int exclude, int& found);
  // The registry kind of the components in editing state when they are all
  // of one type; false otherwise.
  bool GetGroupRegistryKind(uint8_t& kind);
  void SetCurrentComponent(int component);
  bool HasCurrentComponent();
  void SelectComponent(int step);  // 1 next, 255 previous
  // Whether the components may be stepped through: the shown element may be
  // changed.
  bool ComponentsSelectable() { return Access() == amFullAccess && Shown(); }
  void HideComponent(int component);
  void BringComponentToFront(int component);
  void SendComponentToBack(int component);
  void RemoveComponent(int component);
  void DeleteComponent(int component, bool ask);
  void DeleteAllComponents();
  // "Delete components" from the menu: asks, deletes, clears the read-point.
  void DeleteComponentsCommand();
  // With keepViewers the display controls that can show another element's
  // component wait, hidden, for the next element: a component of the same
  // type in the same place takes its control over instead of a new one
  // being made (CreateViewer); ReleaseSpareViewers frees those not taken.
  void DestroyComponents(bool keepViewers = false);
  void ReleaseSpareViewers();
  void FreeComponentControl(int component);
  void SetComponentTags(int component);
  std::string DescribeComponent(int component);
  int FindComponentByName(const std::string& name);
  void SwapQuestionAnswer();
  // Every component in dragging state one pixel further, never past the
  // top or left edge nor beyond the window's width and height.
  void DragComponents(int dx, int dy);
  // The component number tags over the element (the main window's tag
  // button); SetMode and deactivation take them away.
  bool TagsShown = false;
  void SetTagView(bool on);
  struct TComponentTag;
  std::vector<TComponentTag> ComponentTags();
  // "&Move to ClipBox": the current component to the main window's
  // component clipbox.
  void MoveToClipBox();
  // "&Answer": an answer component becomes question and answer, any other
  // one answer only.
  void MIAnswerClick();
  // "A&utoPlay": the element's autoplay on or off.
  void SetAutoPlay(bool on);
  // n when it is an image component, else the first image component, else
  // 0.
  int FindImageComponent(int component);
  // The size mode of an image component (0 natural size, 1 stretched to its
  // bounds, 2 stretched keeping proportions), stored and shown.
  void SetImageStretch(int component, uint8_t mode);
  // "Switch image stretch": natural size to proportional, proportional to
  // stretched, stretched to natural size.
  void SwitchImageStretch();
  // Ctrl+click on a component; true when it acted.
  bool ComponentCtrlClick(int component);
  // "&View file" and "Edit file": the current component's file with the
  // desktop's viewer or editor; UM_ViewComponentFile opens component n's.
  void MIViewFileClick();
  void MIEditFileClick();
  // "Delete file": the first existing copy of the current component's file,
  // after asking; a second copy then comes into use.
  void MIDeleteFileClick();
  // "&Import file" (asLink false) and "External file" (true): a file chosen
  // in the browser becomes component n's member; the member, 0 for none.
  int32_t ImportComponentFile(int component, bool asLink);
  void ViewComponentFile(int component);
  // (el_wind_links_and_playing.cpp) "Open in &new window": the link last clicked in the current HTML
  // component (else "&View file"): web and mail addresses and existing
  // documents only.
  void OpenHyperlinkInNewWindow();
  // UM_PlayComponent: a sound or video component plays; programs and
  // scripts run only from their own button.
  void PlayComponent(int component);
  // "&Save file": a copy of the current component's file where the user
  // chooses.
  void MISaveFileClick();
  // A program component's button: its program member runs after the
  // registry's question naming it (unless this user trusts that very file).
  void RunProgram(int component);
  void SetScaled(bool on);
  void RescaleComponents();

  // ---- frames --------------------------------------------------------------------------
  void ShowEditor(int component);
  void HideEditor(int component);
  void PlaceEditor(int component);
  // Stores the frame's position as the component's bounds.
  void SaveEditorBounds(int component);
  // The frame of a component was moved or sized by the user.
  void FrameMoved(int component);
  // The text of every open frame goes into the component data.
  void SaveEditors();

  // ---- saving --------------------------------------------------------------------------
  void SetModifyStatus(uint8_t bits);
  // The bits for a change of one component; may ask the user, and nothing
  // when the user cancelled the question: the change must not happen then.
  std::optional<uint8_t> GetChangeKind(bool sourceExtra, bool templateExtra);
  // "What do you want to change?" for an element under a template; this
  // element alone without asking when it has none.
  enum class TChangeScope : uint8_t { ThisElement, AllElements, Cancelled };
  TChangeScope AskTemplateChangeScope();
  // The merged look becomes the element's own data; the template goes. Only
  // with full access, as every template operation of the window.
  void ImposeTemplateData();
  void ImposeTemplate(bool ask, bool askDetach);

  // ---- text components (el_wind_texts.cpp) --------------------------------------
  bool TextSearchActive = false;
  int TextSearchComponent = 0;  // the component the find dialog searches
  std::string FindString;       // the text last searched for
  // Loads the display control of a component from its record and members.
  void LoadViewer(int component);
  void RefreshTextLabel(int component);
  void RefreshSpellPad(int component);
  void RefreshRTF(int component);
  // Moves the text of a text, spell-pad or sound component into its
  // frame's memo (and back); the rich edit of an RTF component moves itself.
  void SwapTextEditor(int component, bool toEditor);
  void SwapRTFEditor(int component, bool toEditor);
  void SaveEditor(int component);
  void SaveTextEditor(int component);
  void SaveRTFEditor(int component);
  // The member named by text (found or added) becomes the component's text;
  // a member other elements share is never changed. True when the link
  // changed.
  bool SetComponentText(int component, const std::string& text);
  // counted: the member counts the element already (made for it).
  bool LinkComponentText(int component, int32_t member, bool adoptFont, bool counted = false);
  std::string GetComponentText(int component);
  // The selected text of the current text component in editing, else of
  // the first one.
  std::string GetCurrentText();
  // The text control of a component: its frame's memo, its rich edit or its
  // HTML control (nullptr when it has none).
  TTextDocument* TextControl(int component);
  TRichEdit* RichEditOf(int component);
  TWeb* WebOf(int component);
  void GetSelection(int component, int& start, int& length);
  void SetSelection(int component, int start, bool widen, int length);
  void Select(int component, int start, int length) { SetSelection(component, start, false, length); }
  bool IsEditedText(int component);
  int LocateEditedText();
  // Removes RTF and HTML selections; true when there was one.
  bool ClearSelections();
  void SelectAllText(int component);
  void SetReadOnly(int component, bool flag);
  // Alignment 0 left, 1 right, 2 centre.
  void SetAlignment(int component, TAlignment alignment);
  void SetTXTAlignment(int component, TAlignment alignment);
  void SetRTFAlignment(int component, TAlignment alignment);
  bool CheckRichTextType(int component, const std::string& word);
  void ToggleBullets(int component);
  void ToggleNumbering(int component);
  // The file that holds the component's content (texts written to the
  // temp folder); restore copies a file found only at its other place back.
  std::string GetComponentFile(int component, bool restore);
  std::string GetComponentFile(int component) { return GetComponentFile(component, false); }
  // Enter in a spell pad: the typed answer checked against the text; the
  // release of the key takes the line break back out.
  void SpellPadEnter(int component);
  void SpellPadEnterReleased(int component);
  // A shown RTF text never keeps the focus.
  void RichEditEnter(int component);
  // The component menu.
  void MICutClick();
  void MICopyClick();
  void MIDeleteContentClick();
  void MISelectAllClick();
  void MITransparentClick();
  void MIReadOnlyClick();
  void MICaseSensitiveClick();
  void MISearchTextClick();
  void MIAlignLeftClick() { SetAlignment(CurrentComponent, taLeftJustify); }
  void MIAlignCenterClick() { SetAlignment(CurrentComponent, taCenter); }
  void MIAlignRightClick() { SetAlignment(CurrentComponent, taRightJustify); }
  // The find dialog's search in the remembered component; false (reported)
  // when the text is not found.
  bool TextSearchFind(const std::string& text, bool matchCase, bool wholeWord, bool backward);
  // "View source": the component's text in a file opened in an editor, read
  // back when the component is next reloaded.
  void MIViewSourceClick();
  // The main window's Undo: undo in the current text component.
  void UndoCurrent();
  // The paste dispatcher: an element text, a text into the current
  // component (or a new one), a picture.
  void PasteFromClipboard();
  void PasteIntoComponent();
  // "Uppercase", "Lowercase", "Capitalized" (0, 1, 2) of the selection.
  void ConvertCase(int mode);
  // The selected HTML source of an HTML component becomes formatted text.
  void MIdeHTMLizeClick();
  // "Filter" (also UM_Filter): the codes of an RTF or HTML member filtered
  // out of its file.
  void MIFilterClick();
  void FilterRTF(int component);
  void FilterHTMLComponent(int component);
  void FilterHTMLFile(int component);
  void HTMLSubscript(int component);
  void HTMLSuperscript(int component);
  void ReadBackSource(int component);
  // "Inv: Increase Font", "Inv: Decrease Font", "Inv: Bold" on every visible
  // component.
  void ChangeVisibleFonts(int steps);
  void ToggleVisibleBold();
  // Text at the caret of a text component (replacing its selection), for
  // RTF and HTML in a processed-text style (0 none).
  void InsertStyledText(int component, const std::string& utf8, uint8_t style);
  // A formatted (RTF or HTML) text member becomes a plain one; with ask the
  // user confirms first.
  void ConvertToPlainText(int component, bool ask);
  // Learning sets the grade (the spell pad's check grades too).
  virtual void SetGrade(uint8_t grade) { Grade = grade; }

  // ---- fonts and text styles (el_wind_fonts.cpp) --------------------------------
  TFont FontDialogFont;  // the scratch font the font commands fill and pass on
  void GetComponentFont(int component, TFont& font);
  void GetTextFont(int component, TFont& font);
  void ReloadViewerFont(int component);
  void ReloadEditorFont(int component);
  void ReloadFont(int component);
  TColor GetTextBackColor(int component);
  bool EditedComponentsUseFonts();
  bool PrepareFontChange(int component);
  void AssociateFontPart(int component, const TFont& font, TFontPart part);
  void AssociateFont(int component, const TFont& font) { AssociateFontPart(component, font, fpWhole); }
  void SetRichTextFont(int component, const TFont& font, TFontPart part);
  bool ChooseFont(int component, TFont& font);
  void SetComponentFontMember(int component, int32_t member);
  void SetHTMLFontMember(int component, int32_t member);
  void MIEditFontClick();
  void MINewFontClick();
  void MIDefaultFontClick();
  void ToggleFontStyle(TFontStyle style);
  void SetFontSize(int steps);
  void SetFontColour();
  void HighlightSelection();
  // Marks the selection of an RTF or HTML component with a processed-text
  // style (1 to 8).
  void SetProcessedStyle(int component, uint8_t style);
  // The collection's question or answer font.
  TFont& CollectionFont(bool answer);

  // ---- HTML components (el_wind_html.cpp) ----------------------------------------
  void RefreshHTML(int component);
  void SaveHTMLEditor(int component);
  void SetHTMLEditing(int component, bool toEditor);
  void SetFullHTML(int component, bool on);
  void MIFullHTMLClick();
  void SetHTMLAlignment(int component, TAlignment alignment);
  void MITextRTLClick();
  void MIDefaultRTLClick();
  void MIPasteHTMLClick();
  // "Browser menu": the current page's own menu at the mouse; right clicks
  // on that page show it too (OwnMenu cleared) until the page is edited or
  // its menu's "Kelvandor menu" gives the component menu back.
  void MIHTMLMenuClick();
  // A right click on the component shows the control's own menu rather
  // than the component menu.
  bool ShowsOwnMenu(int component);
  // Wraps the selection (or the word "Link") into a link to the address.
  void LinkHTMLSelection(int component, const std::string& address);
  void IndentHTML(int component, bool in);
  void GetHTMLSelection(int component, int& start, int& scrollTop, int& length);
  bool RestoreHTMLSelection(int component, int start, int scrollTop, int length);
  // Editing features are never refused: the control has no versions.
  bool HTMLUnsupported(int component, bool allowOld);
  bool FullHTMLChecked = true;  // the "Full HTML" menu item
  int32_t AddHTMLNote(TNewElementKind kind, uint8_t categorySource);
  void SetEditingFont(int component, int32_t fontMember);
  IWebHost& WebHost();
  // "Download images" on the current HTML component; the dialog's "&Import"
  // and "Localize" (the page's images copied beside its file).
  void MIDownloadImagesClick();
  void ImportDownloadedImages(TImageDownload& download);
  void LocalizeDownloadedImages(TImageDownload& download, int component);
  // Leaving an element: its downloads still in the temp folder, deleted
  // when the user agrees.
  void DeleteDownloadedImages();
  // The filespace folder of the slot of a component's text member; empty
  // when it has none (a page linked from outside the collection).
  std::string ComponentSlotFolder(int component);

  // ---- incremental reading (el_wind_reading.cpp) -----------------------------------
  // The selection of the edited text as a new child of the shown element (a
  // topic, or a task), remembered (asking its first interval with schedule)
  // or queued; the source marks the passage and its read-point stands
  // behind it. The new element, or 0.
  int32_t ExtractSelection(TNewElementKind kind, bool remember, bool schedule);
  // The selection as the answer of a new child item whose question is the
  // text with "[...]" in its place.
  int32_t GenerateCloze(bool remember, bool schedule);
  // An answer-only component of the type below the question component.
  bool AddAnswerComponent(int source, uint8_t type);
  // The read-point of the element: the selection of the current RTF or HTML
  // component (a bare caret: the character before it).
  void SetReadPoint();
  void GoToReadPoint();
  void ClearReadPoint();
  // The selection marked as less important, and the read-point set there.
  void IgnoreText();
  // Tells that a command on the selection found none; 0, the element a
  // command on an empty selection makes.
  int32_t SelectionIsEmpty();

  // ---- references and articles (el_wind_references.cpp, el_wind_articles.cpp) ----
  // The reference block of a component's text: its labelled lines printed
  // back, lines ending in "<br>".
  std::string MakeReferenceTag(int component);
  std::string FindReferenceTag();
  void ShowReference();
  void ShowCitation();
  void CopyReference();
  // "Task extract": the new child joins the current tasklist (described
  // "-", value 10, a unit of time per 1000 characters), dismissed, its
  // parameters shown.
  void MakeExtractTask(int32_t child, int q);
  // The element as a task of the current tasklist, with the task's
  // description, value and time, kept in the element's parameters; the task
  // (throws when it cannot join). The description becomes the element's
  // title, as every task description does.
  int32_t AddCurrentTask(int32_t element, const TTaskEntry& entry);
  // The description of the shown element's task as stored (after the
  // parameters dialog, which may have moved the task to another tasklist).
  std::string ShownTaskDescription();
  // A new HTML article put on the reading list: the task added, the text
  // shown for reading, the parameters dialog; the title is the description
  // the user gave the task, else the candidate.
  std::string ReadingListTitle(int32_t element, const TTaskEntry& entry, const std::string& candidate);
  // The "Element parameters" dialog for the shown element, which is saved
  // before and after it (a graded repetition stored first); true for OK.
  // Nothing without access to the collection. The window's painting runs
  // while the dialog is up.
  bool EditElementParameters();
  // The category's template for the element's type, applied to the element
  // as the category says (nothing for category 0).
  void ApplyCategoryTemplate(int32_t element, int32_t category);
  // The task manager's "&Add task" (el_wind_tasks.cpp): a new task element
  // in the current tasklist's category, a task of the current tasklist,
  // whose parameters the user edits at once. Cancelled when the parameters
  // dialog was cancelled; the element shows the task's description then
  // only when it was not.
  TNewTask NewTask();
  // "Locate extracts": the source article and every element that names it
  // as its source, in the subset browser.
  void LocateExtracts();
  // "Select" and the label commands: the selection of the edited HTML text
  // marked as the label's value, once in the document.
  void SelectReferenceLabel();
  void MarkReferenceLabel(const std::string& label);
  // Which of two titles (or both joined) to use; empty when cancelled.
  std::string ChooseTitleOption(const std::string& newTitle, const std::string& oldTitle);
  // The HTML citation of the current HTML text at its selection.
  void InsertCitation();
  // A new article from an HTML file the user picks (kind and category
  // source as AppendElement); false when none was made.
  bool ImportHTMLFile(uint8_t categorySource, TNewElementKind kind);
  // A new element whose first component is an HTML component holding the
  // page (sanitized first), titled; read-only when asked. A task joins the
  // current tasklist. The new element, or 0.
  int32_t AddHTMLPageElement(const std::string& html, TNewElementKind kind, const std::string& title, bool readOnly);
  // A new article from the clipboard's text: the new element, or 0. A task
  // joins the current tasklist described by the sender and subject of a
  // pasted mail, and is titled by its description as the parameters dialog
  // leaves it.
  int32_t AddClipboardText(TNewElementKind kind, uint8_t categorySource);
  // The article button: a topic from the clipboard, next seen tomorrow.
  void PasteArticleClick();
  // A pasted article or mail made fit for reading: the new element from the
  // clipboard, its formatted text cleaned (a rich text made plain, a page
  // filtered of fonts, spacing and mail headers), a mail named by its
  // sender and subject. The new element, or 0.
  int32_t PasteArticle(TNewElementKind kind, uint8_t categorySource);

  // ---- alignment, component order and display sets (el_wind_arrangement.cpp) ----
  // "&Alignment and size": the selected frames (editing and dragging state)
  // aligned and sized by the dialog's rules.
  void ShowAlignDialog();
  void AlignComponents(const TAlignRequest& request);
  // "Component &order": the order editor, then the components in the order
  // chosen (former numbers, new order).
  void ComponentOrderCommand();
  void ApplyComponentOrder(const std::vector<int>& order);
  // "&Display at" and "Play at" of the current component.
  void DisplayAtCommand();
  void PlayAtCommand();

  // ---- drawing new components (el_wind_creation.cpp) --------------------------------
  // A component tool dropped on the window starts creation mode at the drop
  // point (component-area coordinates); the mouse then shows the rectangle
  // (or line) being drawn, and the next click makes the component there.
  bool Creating = false;
  int CreateStartX = 0, CreateStartY = 0;
  int CreateCurrentX = 0, CreateCurrentY = 0;
  uint8_t CreateSource = ctNone;  // the type of the dropped tool
  void StartCreation(uint8_t type, int x, int y);
  void DragComponent(int x, int y);
  void CreateComponentFromDrag(int x, int y);
  // A component tool or the component clipbox may be dropped now: full
  // access and an element shown.
  bool MayDropComponent();
  // The component the main window's clipbox holds, copied into the element
  // at the drop point with the width and height it had.
  void DropClipBoxComponent(int x, int y);
  // A new last component, made by make (false: it could not be) once there
  // is room and the user chose where the change goes, then current and in
  // editing.
  void MakeNewComponent(const std::function<bool()>& make);
  // The status panel: "X=" and "Y=" of the mouse.
  void ShowCursorPosition(int x, int y);

  // ---- background and colours (el_wind_background.cpp, el_wind_colors.cpp) ----
  std::string BackgroundFile;  // the file of the background shown; empty: none
  // The element's background picture, or the collection's default one.
  int32_t BackgroundMember();
  void LoadBackground();
  // Where the paint box draws the loaded picture of the size given; a
  // tiled or centred picture without a size becomes stretched for good.
  TBackgroundPlan PlanShownBackground(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight);
  void SetBackgroundMember(int32_t newMember);
  // "&Import file", "&Delete" and "&Arrangement" of "&Background".
  void ImportBackground();
  void DeleteBackground();
  void SetBackgroundStyle(TBackgroundStyle style);
  // "Color" of the element and "&Color", "Default color" of the component.
  void EditElementColor();
  void SetElementColor(TColor color);
  void EditComponentColor();
  void SetComponentColor(int component, TColor color, uint8_t status);
  void SetComponentTransparent(int component, bool on);
  void MIDefaultColorClick();

  // ---- display controls (el_wind_display.cpp) -----------------------------------
  // Moves the display control to the component's bounds; true when they
  // changed.
  bool PlaceViewer(int component);
  // The shadow of a component: 7 pixels right of and below it.
  TRect ShadowBounds(int component);
  // Bounds into the component data and the frame around them; the store's
  // result.
  bool SetComponentBounds(int component, int left, int top, int width, int height);
  // A new member with a filespace slot of its own (HTML 1, script 7, OLE
  // 14), named after the element; member must be 0.
  bool AddNewSlot(uint8_t kind, int32_t& member);
  void SetDisplayAt(int component, TDisplayAt set);
  void SetPlayAt(int component, TDisplayAt set);
  // The component menu's "Play on click" item for a component.
  bool ClickPlayMenuVisible(int component);
  std::string ClickPlayCaption(int component);
  void SynchButtonClick(bool down);
  // "Select HTML codes to be filtered:"; the answer becomes the program's
  // HTML filter letters.
  bool SelectHTMLFilters();
  // Refill the frame or the display control of a component after a member
  // of the kind changed (nothing unless forced or the component uses it).
  void ReloadEditor(int component, int32_t member, bool force, uint8_t kind);
  void ReloadViewer(int component, int32_t member, bool force, uint8_t kind);

  // ---- component scripts (el_wind_scripts.cpp) ---------------------------------------
  // The button of script component n: stops its running script, else runs
  // the script of its member.
  void ScriptButtonClick(int component);
  void LaunchScript(int component);
  void TerminateScripts();
  // The script timer's tick, the end of a playback a script waits for, and
  // a grade given while a script waits for one.
  void ScriptTimerTimer();
  void ScriptPlaybackEnded();
  void ScriptGradeGiven();
  // "&Script": the script editor on the component's member (made first
  // when it has none).
  void EditScript(int component);
  TScriptRunner& Scripts();
  // True while the script of component n runs.
  bool ScriptRunning(int component) const;
  // The tests scripts set up (Tests()) and the grade a script waits for;
  // they outlive the script and go with the element.
  int WaitGradeComponent = 0;
  void ClearScriptTests();
  // ---- sounds, videos and their player panels (el_wind_media.cpp) ----------
  // The player of a sound or video component's panel; nullptr otherwise.
  IMediaPlayer* PlayerOf(int component);
  // The component's section on its open player; an end past the track's
  // length is cut to it and stored.
  void ApplyExtract(int component);
  // Opens the player when needed, stops every other one and applies the
  // section; false when the player cannot play.
  bool PreparePlayer(int component, bool rewind);
  void PlayMedia(int component, bool rewind);
  void StopMedia(int component);
  void PauseMedia(int component);
  // Stops the players of all sound and video components but one (0: all)
  // and the learner's recording player.
  void ClosePlayersExcept(int component);
  // A playback of the component ended: the panels follow, and a continuous
  // component plays its section again.
  void MediaCompleted(int component);
  void UpdatePlayerPanels();
  // The element's first sound or video whose set holds its state plays
  // (unless forced, only with the element's autoplay on). Scripts and
  // programs never start by themselves.
  void Autoplay(bool force);
  void SetPlayerPanel(int component, uint8_t kind);
  uint8_t GetPlayerPanel(int component);
  bool GetContinuous(int component);
  void ToggleContinuous(int component);
  // "&Frames": the video's frames per step, asked until 1 to 50.
  void AskVideoFrames(int component);
  // "&Extract section" and "Reset extract".
  void EditExtract(int component);
  void ResetExtract(int component);
  // The recorder strip: the original sound, the learner's recording
  // (started when down is set, saved when released), its playback and its
  // deletion.
  void PlayOriginalSound(int component);
  bool RecordUserSound(bool down);
  void PlayUserSound();
  void DeleteUserSound();
  bool UserRecording() const;
  std::string UserSoundFileName();
  // A sound member is linked to sound component n: its text becomes the
  // member's name, after asking when both differ and neither is empty.
  void AdjustLinkedSoundText(int component, int32_t member);
  // ContinuousPlay: the component playing now loops its section.
  bool ContinuousPlay = false;
  // ---- image components (el_wind_images.cpp) ----------------------------------
  // "Convert to JPEG", "Convert to GIF", "Convert to PNG" of the current
  // image component's bitmap file; format is "JPG", "GIF" or "PNG".
  void ConvertImage(const std::string& format);
  // A picture from the clipboard, as a JPEG of quality 80, into the current
  // or first image component without a member, or into a new one or over
  // the first one as the user chooses.
  void PasteImage(const QImage& picture);
  // The component the pasted picture goes to (0: none); isNew when it was
  // added for it, name the proposed member name.
  int ChooseImageTarget(bool& isNew, std::string& name);
  // The picture file becomes a new image member of component n (the file is
  // deleted); a new component takes the right half of the window.
  void PasteImageFile(int component, const std::string& file, bool isNew, const std::string& name);
  // The component takes its picture's size, centred or at the right half.
  void AdjustImageComponent(int component, bool centre);
  // ---- text encodings and units (el_wind_text_encodings.cpp) --------------------
  // "Encode UTF-8", "Decode UTF-8" and "Unicode" (code pages) of the
  // current component's text.
  void MIEncodeUTF8Click();
  void MIDecodeUTF8Click();
  void MIUnicodeClick();
  // The selection converted from the imperial unit to a metric one.
  void ConvertUnit(TImperialUnit unit);
  bool CanConvertText(int component);

  // ---- spelling (el_wind_spelling.cpp) ------------------------------------------
  // The dictionary (base path of its .aff and .dic); empty: the installed one.
  std::string SpellDictionary;
  void MISpellCheckClick();
  void SpellCheckComponent(int component);
  // The selection of a text component becomes the text (selected after for
  // RTF and HTML).
  void ReplaceSelectedText(int component, const std::string& utf8);

  // ---- element mail (el_wind_mail.cpp) ----------------------------------------
  enum class TMailTextKind : uint8_t { QuestionAnswer, AllTexts, Source };
  std::string LastAddressee;  // of the last mailed fragment
  // Temporary files given to the mail program, deleted when the collection
  // closes (the mail program reads them after it returns).
  std::vector<std::string> MailAttachments;
  void MailTexts(TMailTextKind kind);
  void SendElement(bool withTexts);
  void MailAsHTML();
  bool MailSelection(int component, bool faq, TReference& reference);
  void MailSelectionAndMark(bool faq);
  void SetTitleFromMailHeaders(int component);
  void DeleteMailAttachments();
  std::string MailSubject(const std::string& title, bool html);
  // The element's reference and its printed block.
  TReference ElementReference(std::string& block);
  bool IsMailTempFile(const std::string& tempFolder, const std::string& file) const;

  // ---- translation and transcription (el_wind_translation.cpp) --------------------
  // The progressive transcription of a component: what is shown so far, what
  // is still to transcribe, the element it was begun on and the steps made.
  struct TTransliteration {
    std::string Output, Remaining;
    int32_t Element = 0;
    bool Opened1 = false, Opened2 = false;  // the twin files this work opened
    int Steps = 0;
  };
  std::array<TTransliteration, MaxComponents + 1> Transliterations{};
  TTwinRegistries* PhoneticRegistries();
  // A translation or transcription shown in place of the text (the
  // component is then translated and its text never saved).
  void ShowAlternateText(int component, const std::string& utf8);
  void RestoreOriginal(int component);
  bool Translate(int component, bool forced);
  bool Transliterate(int component);
  // One step of the transcription (UM_TransliterateComponent).
  void TransliterateWord(int component);
  void MITranslateClick();
  void MITransliterateClick();
  void MICopyTranscriptionClick();
  // A middle click on the component; true when it did something.
  bool MiddleClick(int component);
  // The mouse moved over the component: its translation or transcription
  // while the switches ask for it, restored once the mouse has left.
  void MouseOverComponent(int component);
  void Untranslate(int component, bool forced);
  void UntranslateAll(bool forced);
  // The navigation bar's switches of translation and transcription on
  // mouse move.
  void InstantTranslationClick();
  void InstantTranscriptionClick();
  // The "Translation" dialog on component n (Ctrl+click on a text); false
  // without a translation registry.
  bool OpenTranslationDialog(int component);
  void ShowTranslationDialog(int component);
  // The dialog's edits: the text and its translation registered together.
  void SaveTranslation(const TTranslationRequest& shown, const std::string& text, const std::string& translation);

  IElementView& View() { return view_; }
  TDatabase& Db() { return db_; }
  // What the clipboard holds, for the commands that paste.
  TClipboardWatch& Clipboard() { return clipboard_; }

 private:
  IElementView& view_;
  TDatabase& db_;
  TClipboardWatch clipboard_;
  ICollectionView* host_;  // the collection as its component data sees it
  std::unique_ptr<TLearningController> learning_;
  std::unique_ptr<TElementActions> actions_;
  std::unique_ptr<TScriptHost> scriptHost_;
  std::unique_ptr<IScriptTimer> scriptTimer_;
  std::unique_ptr<TScriptRunner> scripts_;
  std::unique_ptr<TComponentTests> tests_;

  bool CollectionOpen() const;
  bool Shown() const { return ElementNo != 0; }
  TAccessMode Access() const;
  bool ValidComponent(int component) const { return component >= 1 && component <= GetComponentNo(); }
  std::string ElementCaption();
  void SetLearningState(uint8_t& mode);
  bool IsFramed(int component) const;
  void PlaceShadow();
  void ShowBounds(int component);
  uint8_t NextComponentNo(int from, int step) const;
  void RecomputeTitleComponent();
  bool AnyTextSelection();
  // The component put into editing for a command and its state before.
  uint8_t EnterEditingFor(int component);
  void RestoreState(int component, uint8_t state);
  bool IsTextKind(int component);
  std::string TempComponentFile(int component, const std::string& extension);
  // Re-derives the title after a text changed: a title the program made up
  // becomes the first text, a chosen one follows its title component.
  void AdjustTitle();
  // The first text that can name the element (the title itself when it is
  // not made up and useTitle is set); titleComponent becomes its component.
  std::string FindFirstText(bool useTitle, uint8_t& titleComponent);
  // The current component's font through the scratch font: change fills it
  // (false: nothing changes), then the part is applied.
  bool ChangeCurrentFont(TFontPart part, const std::function<bool(TFont&)>& change, const char* failure);
  void ReloadFontInto(int component, const std::function<void(const TFont&)>& apply);
  void StoreAndReapply(int component, const char* failure, const std::function<void()>& store);
  // Each text component shown in the mode, current and all selected, in turn.
  void ForVisibleTexts(const std::function<void()>& change);
  struct TReadingState;
  TReadingState SaveReadingState();
  void RestoreReadingState(const TReadingState& state, bool withGrade);
  // A child of the shown element with its data, shown; 0 when none was made.
  int32_t StartChild(TElementType type, const std::string& childTitle);
  void FinishChild(int32_t child, bool remember, bool schedule, bool queue);
  void DropHalfMadeChild(int32_t source, int32_t child);
  // The text control of a component put into editing; throws without one.
  TTextDocument& EditedDocument(int component);
  // The parsed element text becomes the shown element: its components,
  // learning data, history and title.
  void ApplyElementText(TElementTextBlock& block, TElementTextSource& source);
  // The components read replace the shown element's own: they are stored
  // as its own data, without a template.
  void ReplaceComponentsWith(const std::function<void(TComponentData&)>& read);
  std::unique_ptr<IWebHost> webHost_;
  std::array<TRect, MaxComponents + 1> placed_{};  // where each display control was put
  // Controls of the element left, by component place, with their types.
  std::array<std::unique_ptr<IComponentViewer>, MaxComponents + 1> spareViewers_;
  std::array<uint8_t, MaxComponents + 1> spareTypes_{};
  // The learner's recordings: their player, their recorder and the
  // component whose playback loops.
  std::unique_ptr<IMediaPlayer> userSound_;
  std::unique_ptr<ISoundRecorder> recorder_;
  int playing_ = 0;
};

// A box of the component number tags: its text and place.
struct TElWind::TComponentTag {
  enum class TKind : uint8_t { Name, Type, Number };
  TKind Kind;
  std::string Text;
  int Left = 0, Top = 0;
};

// Scoped window-update lock: released also when the operation throws.
class TUpdateLock {
 public:
  explicit TUpdateLock(TElWind& w) : w_(w) { w_.LockUpdate(changed_); }
  ~TUpdateLock() { w_.UnlockUpdate(changed_); }
  TUpdateLock(const TUpdateLock&) = delete;
  TUpdateLock& operator=(const TUpdateLock&) = delete;

 private:
  TElWind& w_;
  bool changed_ = false;
};

}  // namespace kv
