// Entering, loading, activating and leaving elements, and the elements the
// window adds and removes.
#include <algorithm>

#include "collection/database.h"
#include "collection/element_state.h"
#include "element_window/template_links.h"
#include "element_window/el_wind.h"
#include "element_window/element_window_host.h"
#include "collection/contents_services.h"
#include "foundation/stepwise_change.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"

namespace kv {

// Moves the window between elements and changes the data of the shown one. NewElement checks the
// number, leaves the old element through DeactivateElement, sets ElementNo and lets
// ActivateElement load the new one through LoadComponents. ElementNo is the element shown,
// LoadedElement the one whose data ComponentData holds, and ReloadPending says that the shown
// components are stale; these three decide whether a load reads everything, refreshes in place or
// does nothing. The template and clearing methods save the editors first, then replace the
// components, then set LoadedElement to match.
void TElWind::AddToHistory(int32_t element) {
  if (element == 0 || !db_.History || db_.IsReadOnly()) return;
  db_.History->Add(element);
  UpdateHistoryButtons();
}

// Element 0 is ignored silently, while a negative number or one above the count is reported and
// the window stays where it is. The element left goes into the history only if the caller names it
// in leftElement.
void TElWind::NewElement(int32_t element, uint8_t mode, int32_t leftElement) {
  if (element == 0 || !CollectionOpen()) return;
  const int32_t count = db_.GetElementCount();
  // A damaged link may name no element at all.
  if (element < 0) {
    ShowError("Wrong element number\r\nElement: " + std::to_string(element));
    return;
  }
  if (element > count) {
    ShowError("Element beyond the end of the collection\r\nElement: " + std::to_string(element) +
              "\r\nLast element: " + std::to_string(count));
    return;
  }
  // A lock left on would make both DeactivateElement and ActivateElement return at once, so
  // ElementNo would change with neither a save nor a load. It is reported and lifted here.
  if (DeactivationLocked) {
    ReportBug("Deactivation locked at NewElement call");
    DeactivationLocked = false;
  }
  try {
    // A deleted element is never shown: its successor in the tree is.
    for (int32_t steps = 0; element != 0 && db_.IsDeleted(element); ++steps) {
      // A walk through the tree can pass at most count elements, so more steps mean the links run
      // in a circle. With 3 elements the walk is given up when steps reaches 4.
      if (steps > count) throw std::runtime_error("The tree does not lead past deleted elements");
      element = db_.GetNextInTree(element);
    }
    // The tree ended in deleted elements: there is nothing to show, and the current element stays
    // untouched.
    if (element == 0) return;
    CommitRepetition(false);
    // Entering the shown element again keeps its running scripts, its script tests and its
    // downloaded images.
    if (element != ElementNo) {
      DeleteDownloadedImages();
      // A script and the tests it set up belong to the element they ran on.
      TerminateScripts();
      ClearScriptTests();
    }
    ResetElementState();
    if (view_.IsMinimized()) view_.RestoreFromMinimized();
    // The same element needs no save, load or history entry: only its mode, focus and autoplay are
    // renewed.
    if (element == ElementNo) {
      ElementMode = EffectiveMode(mode, Access());
      if (mode != emPresentation) SetMode(mode);
      SetDefaultFocus();
      PostUserMessage(TWindowId::ElementWindow, UM_StartAutoplay, 0, element);
      return;
    }
    TUpdateLock lock(*this);
    AddToHistory(leftElement);
    // Must run while ElementNo still names the old element, since it saves and stops that
    // element's components.
    DeactivateElement();
    SourceView = false;
    ElementNo = element;
    // Set before the load, because CreateComponents gives each component its state from
    // ElementMode.
    ElementMode = EffectiveMode(mode, Access());
    ActivateElement(false);
    ElementWindowHostSeam->UpdatePathList(element);
    if (ElementWindowSeam->SynchButtonDown()) ContentsSeam->MakeVisible(element, true);
    SetMode(mode);
  } catch (const std::exception& e) {
    ShowExceptionError("Error entering element " + db_.ElementCaption(element), e);
  }
}

// An item starts with its question; an element of another kind has none to ask and goes straight
// to the mode after grading. A number out of range is not looked up here, and NewElement reports
// it.
void TElWind::ReviewElement(int32_t element) {
  Grade = NoGrade;
  const bool item = CollectionOpen() && element > 0 && element <= db_.GetElementCount() && db_.IsItem(element);
  NewElement(element, item ? emFirstQuestion : emAfterGrading, ElementNo);
}

void TElWind::RepeatShownElement() {
  if (!Shown()) return;
  LearningMode = lnOneRepetition;
  LearningPhase = 1;
  ElementWindowSeam->SetSynchButtonDown(false);
  ShowElementWindow();
  SetMode(emQuestion);
}

// Counts from today, not from the date set before: on day 1000, days = 7 gives day 1007.
void TElWind::RescheduleInDays(int32_t days) {
  if (!Shown() || !CollectionOpen()) return;
  db_.Reschedule(ElementNo, db_.GetToday() + days);
  PostUserMessage(TWindowId::MainWindow, UM_ElementChanged, 0, ElementNo);
}

// Reads the element anew from the collection without losing the learner's place. The editors are
// saved first, since the reload replaces what the window holds with the stored data.
void TElWind::RefreshElement() {
  if (!Shown()) return;
  SaveComponents();
  MarkForReload(true);
  // Kept aside because entering an element resets the grade and sets a mode of its own; all are
  // put back once it is shown again.
  const int32_t element = ElementNo;
  const TLearningMode learning = LearningMode;
  const TElementMode mode = ElementMode;
  const uint8_t grade = Grade;
  ElementNo = 0;  // shown again as a new element
  GoToElement(element);
  LearningMode = learning;
  Grade = grade;
  SetMode(mode);
}

// The shortcuts are enabled even when the rest is skipped. Activating turns away a second call
// that arrives while the first is still loading.
void TElWind::ActivateElement(bool reset) {
  if (!CollectionOpen()) return;
  ElementWindowHostSeam->EnableElementShortcuts(true);
  ElementWindowHostSeam->UpdateContextMenuShortcuts();
  if (DeactivationLocked || !Shown() || Activating) return;
  ElementActivated = true;
  if (db_.IsDeleted(ElementNo)) return;
  Activating = true;
  view_.SetBusyCursor(true);
  try {
    // Has to be asked before LoadComponents, which sets LoadedElement. Autoplay then starts only
    // after a real load, not on each activation.
    const bool fresh = LoadedElement != ElementNo;
    if (reset) ElementMode = emPresentation;
    LoadComponents();
    ContentsSeam->ParamsShowElementData(ElementNo);
    if (reset) SetMode(emPresentation);
    PostUserMessage(TWindowId::ElementWindow, UM_RestoreFocus, 0, ElementNo);
    if (!ReadPointHandled) PostUserMessage(TWindowId::ElementWindow, UM_GoToReadPoint, 0, ElementNo);
    if (fresh) PostUserMessage(TWindowId::ElementWindow, UM_StartAutoplay, 0, ElementNo);
  } catch (const std::exception& e) {
    ShowExceptionError("Error activating element", e);
  }
  // Stands after the catch, so a failed load also lifts the flag; otherwise no later activation
  // would get through.
  Activating = false;
  view_.SetBusyCursor(false);
}

void TElWind::DeactivateElement() {
  if (DeactivationLocked || !Shown() || !CollectionOpen()) return;
  view_.SetBusyCursor(true);
  try {
    // Playback stops before the save. Components are numbered from 1, and one without a viewer is
    // skipped.
    for (int i = 1; i <= GetComponentNo(); ++i)
      if (Viewers[i]) Viewers[i]->Stop();
    ElementActivated = false;
    SaveComponents();
    if (TagsShown) SetMode(ElementMode);
  } catch (...) {
    // Leaving an element never stops the user; saving reported its failure.
  }
  view_.SetBusyCursor(false);
}

// When the element is loaded already, only a pending reload does anything, and it refreshes the
// components in place. In the other case the old components go first, then the data is read, then
// the parameters and components are built from it.
void TElWind::LoadComponents() {
  if (LoadedElement == ElementNo) {
    if (ReloadPending) ReloadComponents(false);
    return;
  }
  try {
    Caption = db_.GetTitleText(ElementNo);
    view_.SetCaption(Caption);
    DestroyComponents(true);
    LoadedElement = ElementNo;
    TemplateUsed = db_.GetTemplate(ElementNo);
    // The source view takes the element's own stored data; otherwise ComponentData receives that
    // data merged with its template, and the two working copies are disposed of.
    if (SourceView) {
      ComponentData->LoadElement(ElementNo);
    } else {
      TComponentData own(host_), templateData(host_);
      db_.MergeComponentData(ElementNo, own, *ComponentData, templateData);
      own.DisposeComponents();
      templateData.DisposeComponents();
    }
    ComponentData->ParentElement = ElementNo;
    ApplyElementParameters(false);
    // Freshly read data counts as unchanged, so leaving the element does not write it back for
    // nothing.
    SetModifyStatus(0);
    CreateComponents();
    ReleaseSpareViewers();
    // The title read for the caption above: not read again.
    TitleComponent = static_cast<uint8_t>(ComponentData->FindTitleComponent(Caption));
    ReloadPending = false;
  } catch (const std::exception& e) {
    ReleaseSpareViewers();
    ShowExceptionError("Cannot load components for " + ElementCaption(), e);
  }
}

void TElWind::RecomputeTitleComponent() {
  TitleComponent = Shown() ? static_cast<uint8_t>(ComponentData->FindTitleComponent(db_.GetTitleText(ElementNo))) : 0;
}

// CurrentComponent is 0 while the components are being built and stays 0 for an element that has
// none; otherwise the first becomes current.
void TElWind::CreateComponents() {
  try {
    CurrentComponent = 0;
    for (int i = 1; i <= GetComponentNo(); ++i) SetComponentState(i, ElementMode);
    if (GetComponentNo() > 0) CurrentComponent = 1;
    PlaceShadow();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot create components", e);
  }
}

void TElWind::ApplyElementParameters(bool reset) {
  try {
    if (reset) ComponentData->ResetElementParameters(true);
    const TColor color = ComponentData->Parameters.ElementColor;
    // The colours -1 and -16 both give the standard button face; another value is used as it is.
    view_.SetAreaColor(color == -1 || color == -16 ? clBtnFace : color);
    LoadBackground();
    view_.Repaint();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine element parameters", e);
  }
}

// With false, the next LoadComponents refreshes the existing components. With true, LoadedElement
// becomes 0, so the next load reads the element's data from the collection again.
void TElWind::MarkForReload(bool forgetLoaded) {
  ReloadPending = true;
  if (forgetLoaded) LoadedElement = 0;
}

void TElWind::ReloadComponents(bool force) {
  if (!ReloadPending && !force) return;
  try {
    for (int i = 1; i <= GetComponentNo(); ++i) ReloadComponent(i);
    // Cleared only when each component has been reloaded: after an exception the reload stays
    // pending and is tried again.
    ReloadPending = false;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot reload components", e);
  }
}

void TElWind::ResetElementState() {
  Grade = NoGrade;
  ReloadPending = false;
  ExternalEditPending = false;
}

// Changes the stored tie and the window's copy of it together; the components shown are not
// touched.
void TElWind::SetTemplate(int32_t member) {
  if (!Shown()) return;
  db_.SetTemplate(ElementNo, member);
  TemplateUsed = member;
}

// Mode 0 ties the template and saves the result at once; mode 1 ties it and changes only the
// window's data; mode 2 changes the window's data without a tie; mode 3 puts the template's
// components behind the element's own, again without a tie.
void TElWind::UseTemplate(int32_t member, uint8_t mode) {
  try {
    TComponentData templateData(host_), own(host_), result(host_);
    own.LoadElement(ElementNo);
    // A member that holds no components lends the element's own look.
    if (!LoadTemplateData(db_, member, templateData)) templateData.MergeComponentData(own, true);
    if (mode == 3) {
      result.MergeComponentData(own, true);
      result.AppendComponentData(templateData);
    } else {
      result.MergeComponentData(templateData, true);
      result.ImportTemplateContent(own, mode == 2 ? 0 : 1);
    }
    result.ParentElement = ElementNo;
    if (mode == 0) {
      // The new data takes hold of its members before the old data lets go below, so a member used
      // by both is never without a user in between.
      result.RegisterMembers();
      result.ClearExtraMarks(false);
      result.Modified = true;
      result.Save(ElementNo);
      own.UnregisterMembers();
    }
    if (mode <= 1) SetTemplate(member);
    ComponentData->MergeComponentData(result, true);
    ComponentData->ParentElement = ElementNo;
    // Marks the merged data as loaded, so LoadComponents does not read the stored element over it.
    LoadedElement = ElementNo;
    // Mode 3 has not written anything yet; the mark lets the SaveComponents that follows in
    // LoadTemplate store the added components.
    if (mode == 3) SetModifyStatus(mbElement);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot use template", e);
  }
}

void TElWind::LoadTemplate(int32_t member, uint8_t mode) {
  // Templates are chosen with full access only: replacing and applying
  // write the element's data and its template tie.
  if (Access() != amFullAccess || !Shown()) return;
  try {
    for (int i = 1; i <= GetComponentNo(); ++i)
      if (Viewers[i]) Viewers[i]->Stop();
    // Member 0 stands for no template.
    if (member == 0) {
      DetachTemplate();
      return;
    }
    // UseTemplate reads the element from storage, so edits still in the window have to be there
    // first.
    SaveComponents();
    if (!ConfirmTemplateType(member)) return;
    DestroyComponents();
    UseTemplate(member, mode);
    SaveComponents();
    // LoadedElement already equals ElementNo, so this flag is what makes ActivateElement refresh
    // the new components.
    ReloadPending = true;
    CreateComponents();
    RecomputeTitleComponent();
    ActivateElement(false);
    view_.FocusDefaultButton();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot load template", e);
  }
}

bool TElWind::CreateClassicImportTemplate(bool sounds, bool images) {
  if (Access() != amFullAccess || !Shown()) return false;
  try {
    for (int i = 1; i <= GetComponentNo(); ++i)
      if (Viewers[i]) Viewers[i]->Stop();
    // Shown only: the element's stored components and their members stay
    // as they are, and nothing marks it changed, so no save writes it.
    SaveComponents();
    DestroyComponents();
    TComponentData layout(host_);
    layout.SetClassicImportLayout(sounds, images);
    ComponentData->MergeComponentData(layout, false);
    ComponentData->ParentElement = ElementNo;
    // Keeps LoadComponents from replacing the layout with the element's stored data.
    LoadedElement = ElementNo;
    SetModifyStatus(0);
    CreateComponents();
    RecomputeTitleComponent();
    ActivateElement(false);
    return GetComponentNo() > 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Error creating classic template", e);
    return false;
  }
}

// Saves while the components still stand, then cuts the tie and loads the element without its
// template.
void TElWind::DetachTemplate() {
  if (Access() != amFullAccess || !Shown()) return;
  SaveComponents();
  DestroyComponents();
  SetTemplate(0);
  LoadComponents();
  ComponentData->ClearExtraMarks(false);
}

// ---------------------------------------------------------------- adding and removing elements

int32_t TElWind::AppendElement(TNewElementKind kind, uint8_t categorySource, bool applyTemplate, bool commit) {
  if (Access() != amFullAccess || !CollectionOpen()) return 0;
  int32_t element = 0;
  // The addition, its template and its first repetition are one change: a
  // write refused among them stops it there, said once.
  TStepwiseChange change;
  try {
    TUpdateLock lock(*this);
    view_.RestoreFromMinimized();
    AddToHistory(ElementNo);
    // The category comes from the window, or from the current tasklist when categorySource is 1; a
    // tasklist position of 0 gives none.
    int32_t category = CurrentCategory;
    if (categorySource == 1)
      if (auto* tasklists = dynamic_cast<ITasklistRegistry*>(db_.GetRegistry(rkTasklist))) {
        int32_t position = db_.Settings.CurrentTasklist;
        TTasklistRecord t{};
        tasklists->GetTasklist(position, t);
        category = position != 0 ? t.Category : 0;
      }
    // A current category the collection does not have (a new collection has
    // none) gives the new element no category.
    if (IRegistry* registry = db_.GetRegistry(rkCategory); category > 0 && (!registry || registry->IsMemberDeleted(category)))
      category = 0;
    TCategoryRecord record{};
    // Element 1 is the parent when the category gives no valid one. It is set again below because
    // GetCategory may have written another hook into the record.
    record.Hook = 1;
    if (auto* categories = dynamic_cast<ICategoryRegistry*>(db_.GetRegistry(rkCategory)); categories && category > 0) {
      int32_t position = category;
      categories->GetCategory(position, record);
      if (position == 0 || !db_.IsValidElement(record.Hook)) record.Hook = 1;
    }
    element = ElementWindowHostSeam->AddChildElement(category, record.Hook, kind);
    if (element == 0) return 0;
    // The new element must be the shown one before its template is applied, since UseTemplate
    // works on ElementNo.
    GoToElement(element);
    AddToHistory(element);
    const int32_t templateMember =
        kind == nkTopic ? record.TopicTemplate : kind == nkItem ? record.ItemTemplate : record.TaskTemplate;
    if (applyTemplate && templateMember > 0) {
      DestroyComponents();
      UseTemplate(templateMember, 0);
      // Mode 0 has written the merged data, so the window forgets its copy and ActivateElement
      // reads the stored one.
      MarkForReload(true);
      ActivateElement(false);
    }
    // A task is dismissed at once instead of being committed to learning like a topic or an item.
    if (kind == nkTask) db_.DismissElement(element);
    else db_.CommitElement(element, kind == nkTopic ? 1 : -1, commit);
    Caption = db_.GetTitleText(element);
    view_.SetCaption(Caption);
    SetMode(emEditing);
    ContentsSeam->ParamsShowElementData(element);
    ElementWindowHostSeam->UpdateStatistics();
    ElementWindowHostSeam->RecordActivityTime();
  } catch (const std::exception& e) {
    change.Failed("Error appending an element", e);
    // Nothing more is written after a change that stopped: the callers,
    // which would fill the element, are told there is none.
    if (WritesStopped()) element = 0;
  }
  return element;
}

bool TElWind::DeleteElementByNumber(int32_t element, bool ask) {
  if (!CollectionOpen()) return false;
  if (ask && db_.HasComponents(element) &&
      AskYesNo("This element is not empty!\r\nDelete anyway?\r\n" + db_.ElementCaption(element)) != mrYes)
    return false;
  // The window moves to element 1 first, so it does not go on showing an element that is being
  // deleted.
  if (element == ElementNo) GoToElement(1);
  if (!db_.DeleteElement(element)) return false;
  ElementWindowHostSeam->UpdateContentsCaptions();
  return true;
}

// Drops the components without calling a save itself, so edits worth keeping must be saved before.
// The temporary mail files go here too.
void TElWind::EmptyWindow() {
  DeleteMailAttachments();
  DestroyComponents();
  ElementNo = 0;
  LoadedElement = 0;
}

void TElWind::ClearElement() {
  if (!Shown()) return;
  try {
    // The stored data is the window's: the cleared record lets go of its
    // slot's task and members once it is in its file, so a crash between
    // never leaves the element naming a member deleted for want of users.
    SaveComponents();
    db_.RemoveElementInfo(ElementNo, false);
    TemplateUsed = 0;
    DestroyComponents();
    ComponentData->ResetElementParameters(true);
    // The emptied element counts as loaded, so the next LoadComponents keeps it empty instead of
    // reading it again.
    LoadedElement = ElementNo;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot clear " + ElementCaption(), e);
  }
}

}  // namespace kv
