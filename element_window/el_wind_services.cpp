/*
 * Turns requests from outside the element window into sequences of calls on its engine. The
 * constructor puts the object into three global places and the destructor puts the earlier
 * occupants back. In between, accepted registry members are routed by request number, and pasted
 * or imported material becomes a task or a topic. The methods that create elements leave the new
 * one in the window, because the steps that follow, such as rescheduling, name no element and act
 * on the one shown.
 */
#include "element_window/el_wind_services.h"

#include <stdexcept>
#include <string>

#include "collection/collection_view.h"
#include "element_window/el_wind_commands.h"
#include "element_window/html_links.h"
#include "element_window/registry_links.h"
#include "element_window/element_window_host.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"

namespace kv {

// Install returns the object that was there before, and it is kept for the destructor. LinkTarget
// is a plain variable, so its old value has to be copied here, before the body overwrites it.
TElWindServices::TElWindServices(TElWind& window)
    : w_(window),
      previous_(ElementWindowSeam.Install(this)),
      previousLinkTarget_(TRegistryWindow::LinkTarget),
      previousReading_(ReadingServicesSeam.Install(this)) {
  TRegistryWindow::LinkTarget = this;
}

// Restores in the reverse order of installing. Two such objects must also go in reverse order: if
// the older went first, it would remove the newer one from the seams while that one is still
// alive.
TElWindServices::~TElWindServices() {
  ReadingServicesSeam.Install(previousReading_);
  TRegistryWindow::LinkTarget = previousLinkTarget_;
  ElementWindowSeam.Install(previous_);
}

std::string TElWindServices::ElementCaption(int32_t element) { return CollectionViewSeam->ElementCaption(element); }

// Returns true or throws; false does not occur. Requests 0 to 3 double as the merge mode of
// LoadTemplate, so request 2 loads the member with mode 2. For request 5 the argument is the
// component number. Numbers without a case, such as 6 or 8, throw.
bool TElWindServices::LinkMember(const TLinkRequest& request, TRegistryKind kind, int32_t member) {
  switch (request.Request) {
    case 0:
    case 1:
    case 2:
    case 3: w_.LoadTemplate(member, request.Request); return true;
    case 4: LinkSelectionToMember(w_, kind, member); return true;
    case 5: EstablishRegistryLink(w_, request.Argument, kind, member); return true;
    case 7:
      if (kind != rkImage) throw std::logic_error("A background is a picture of the image registry");
      w_.SetBackgroundMember(member);
      return true;
    case 11:
    case 12:
    case 13: LinkHTMLToMember(w_, request, member); return true;
    default: throw std::logic_error("The element window makes no link of request " + std::to_string(request.Request));
  }
}

void TElWindServices::SetMinimized(bool minimized) {
  if (!minimized) w_.View().RestoreFromMinimized();
}

void TElWindServices::LoadTemplate(int32_t member, uint8_t mergeMode) { w_.LoadTemplate(member, mergeMode); }

void TElWindServices::ReportNothingToLearn() { ShowInformation(ShellSeam->TranslatedText(41)); }

// Any mode other than the two reviews starts subset learning, so an unknown value is not rejected.
void TElWindServices::StartSetLearning(uint8_t mode) {
  TLearningController& learning = w_.Learning();
  if (mode == lnMaterialReview)
    learning.StartMaterialReview();
  else if (mode == lnTopicReview)
    learning.StartTopicReview();
  else
    learning.StartSubsetLearning();
}

void TElWindServices::RunCommand(TElementCommand command) { RunElementCommand(w_, command); }

uint8_t TElWindServices::CurrentComponentType() {
  // The element is tested first, since a current component has a meaning only while an element is
  // shown.
  if (w_.ElementNo == 0 || !w_.HasCurrentComponent()) return ctNone;
  return w_.GetType(w_.CurrentComponent);
}

uint8_t TElWindServices::CurrentComponentState() {
  // With nothing selected the answer is emEditing, so callers cannot tell this from a component
  // that is being edited by the state alone.
  if (w_.ElementNo == 0 || !w_.HasCurrentComponent()) return emEditing;
  return w_.GetComponentState(w_.CurrentComponent);
}

int32_t TElWindServices::AddClipboardArticle(uint8_t kind, TPastedText text) {
  // Every kind other than nkTask is treated as a topic. The category follows from it: 1 for a
  // task, 0 for a topic.
  const bool task = kind == nkTask;
  const TNewElementKind made = task ? nkTask : nkTopic;
  const uint8_t category = task ? 1 : 0;
  int32_t element = 0;
  switch (text) {
    case TPastedText::Article: element = w_.AddClipboardText(made, category); break;
    case TPastedText::Mail: element = w_.PasteArticle(made, category); break;
  }
  // A topic comes back tomorrow; a task waits on its tasklist.
  if (element != 0 && !task) w_.RescheduleInDays(1);
  return element;
}

bool TElWindServices::ImportHTMLArticle(uint8_t kind) {
  const bool task = kind == nkTask;
  // A failed import returns here, before the rescheduling, which would otherwise hit whatever
  // element is shown.
  if (!w_.ImportHTMLFile(task ? 1 : 0, task ? nkTask : nkTopic)) return false;
  if (!task) w_.RescheduleInDays(1);
  return true;
}

int32_t TElWindServices::AddHTMLElement(const std::string& html, uint8_t kind, const std::string& title,
                                        bool readOnly) {
  const bool task = kind == nkTask;
  const int32_t element = w_.AddHTMLPageElement(html, task ? nkTask : nkTopic, title, readOnly);
  if (element != 0 && !task) w_.RescheduleInDays(1);
  return element;
}

// Returns 0 when no element was appended. If a later step throws, the error is shown and the
// number of the element already made is still returned.
int32_t TElWindServices::AddQuestionItem(const std::string& question, const std::string& answer) {
  int32_t element = 0;
  try {
    element = w_.AppendElement(nkItem, 0, true, false);
    if (element == 0) return 0;
    // The template gives the texts their places; without two components
    // the item gets a question and an answer text of its own.
    if (w_.GetComponentNo() < 2) {
      w_.DeleteAllComponents();
      w_.AddComponent(ctText, emEditing, 0.5);
      w_.AddComponent(ctText, emEditing, 0.5);
    }
    w_.SetComponentText(1, question);
    w_.SetComponentText(2, answer);
    w_.SetModifyStatus(mbElement);
    // Saved before the refresh, because reloading the element would replace texts that are still
    // unsaved.
    w_.SaveComponents();
    w_.RefreshElement();
    w_.Actions().Memorize(false);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add the question as a new item", e);
  }
  return element;
}

std::vector<TElementCommandState> TElWindServices::CommandStates(std::span<const TElementCommand> commands) {
  // Gathered once for the whole list, so all states describe the same moment. The results keep the
  // order of the commands.
  const TCommandContext context = GatherCommandContext(w_);
  std::vector<TElementCommandState> states;
  states.reserve(commands.size());
  for (TElementCommand command : commands) states.push_back(CommandAvailability(command, context));
  return states;
}

void TElWindServices::SetCaption(const std::string& title) {
  // The window keeps the title in its own field as well as on the view, so both have to be set
  // together.
  w_.Caption = title;
  w_.View().SetCaption(title);
}

}  // namespace kv
