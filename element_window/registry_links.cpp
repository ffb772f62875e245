/*
 * Asks the registry window for a member to link to a component, a group of components, the
 * template or the background, and stores the members accepted for components. The Choose functions
 * check access, fill a TLinkRequest and change nothing themselves. EstablishRegistryLink and
 * LinkSelectionToMember receive the answer later, so they check access again. They and
 * UnlinkRegistryMember go through SetComponentMember and then call SaveComponents once, however
 * many components changed.
 */
#include "element_window/registry_links.h"

#include <stdexcept>

#include "collection/component_data.h"
#include "element_window/el_wind.h"
#include "element_window/mode_rules.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "collection/database.h"
#include "collection/registry_services.h"
#include "registries/registry_window.h"

namespace kv {

namespace {

// The request codes of the element window's link commands.
constexpr uint8_t lrSelection = 4, lrComponent = 5, lrBackground = 7;

bool UsesFonts(uint8_t type) {
  return type == ctText || type == ctSpell || type == ctSound || type == ctRTF || type == ctHTML;
}

// The commands return silently when this fails. Element 0 means that no element is there to link
// from.
bool MayLink(TElWind& w) { return CollectionAccess == amFullAccess && w.ElementNo != 0; }

// Stores member as the component's member of a kind and reloads it.
void SetComponentMember(TElWind& w, int k, int32_t member, uint8_t kind) {
  // Fonts take a path of their own through the window's setters and skip the reload and the modify
  // status below. HTML components need a second setter first.
  if (kind == rkFont) {
    if (w.GetType(k) == ctHTML) w.SetHTMLFontMember(k, member);
    w.SetComponentFontMember(k, member);
    return;
  }
  // The editors are saved while the component still has its old member. A refused change then ends
  // here, with no reload and nothing marked as modified.
  w.SaveEditors();
  if (!w.ComponentData->SetComponentMember(k, member, kind)) return;
  w.ReloadMember(k, kind);
  w.SetModifyStatus(mbTemplate | mbElement | (w.ComponentData->IsTemplateExtra(k) ? mbLeaveTemplate : 0));
}

}  // namespace

void ChooseComponentMember(TElWind& w, bool font) {
  if (!MayLink(w) || !w.HasCurrentComponent()) return;
  const int k = w.CurrentComponent;
  if (font && !UsesFonts(w.GetType(k))) return;
  const uint8_t kind = font ? uint8_t{rkFont} : w.ComponentData->GetComponentRegistryKind(k);
  if (kind == rkNone) return;
  TLinkRequest request;
  request.Request = lrComponent;
  request.Context = w.ElementNo;
  request.Argument = static_cast<uint8_t>(k);
  request.Preset = w.ComponentData->GetComponentMember(k, kind);
  RegistryWindowsSeam->OpenLink(static_cast<TRegistryKind>(kind), request);
}

void ChooseGroupMember(TElWind& w, bool font) {
  if (!MayLink(w)) return;
  uint8_t kind = rkNone;
  if (font) {
    // Selected: in editing or dragging state.
    bool any = false, fit = true;
    // A component being dragged counts as selected but does not fit: two texts in editing state
    // and one being dragged give any true and fit false, so the message appears and no window
    // opens.
    for (int i = 1; i <= w.GetComponentNo(); ++i) {
      const uint8_t state = w.GetComponentState(i);
      if (state > emDragging) continue;
      any = true;
      fit = fit && state == emEditing && UsesFonts(w.GetType(i));
    }
    if (!any || !fit) {
      ShowInformation("All components must use fonts and be in edit mode");
      return;
    }
    kind = rkFont;
  } else if (!w.GetGroupRegistryKind(kind) || kind == rkNone) {
    ShowInformation("All components must be of same type and in edit mode");
    return;
  }
  // No component is named and no member preset. The accepted member goes to the components that
  // are selected when LinkSelectionToMember runs, not to those selected now.
  TLinkRequest request;
  request.Request = lrSelection;
  request.Context = w.ElementNo;
  RegistryWindowsSeam->OpenLink(static_cast<TRegistryKind>(kind), request);
}

void UnlinkRegistryMember(TElWind& w) {
  if (!MayLink(w) || !w.HasCurrentComponent()) return;
  const int k = w.CurrentComponent;
  try {
    const uint8_t kind = w.ComponentData->GetComponentRegistryKind(k);
    // A component without a registry gets member 0 and so ends in the same message as one without
    // a link.
    IRegistry* registry = kind == rkNone ? nullptr : w.Db().GetRegistry(kind);
    int32_t member = registry ? w.ComponentData->GetComponentMember(k, kind) : 0;
    if (member == 0) {
      ShowInformation("No link found");
      return;
    }
    const uint8_t type = w.GetType(k);
    const bool media = type == ctSound || type == ctVideo;
    // A player must let go of the file before the question names it.
    if (media)
      for (int i = 1; i <= w.GetComponentNo(); ++i)
        if (const uint8_t t = w.GetType(i); (t == ctSound || t == ctVideo) && w.Viewers[i]) w.Viewers[i]->Stop();
    std::string name;
    // The lookups work on position, which is set anew before the second one, so that member keeps
    // the number read from the component.
    int32_t position = member;
    registry->GetMemberName(position, name);
    if (name.empty() && registry->IsMemberDeleted(member)) name = "#deleted registry member#";
    std::string question = "Delete registry link?\r\nMember: \"" + name + "\"";
    std::string file;
    TMemberFileStatus status = mfsNone;
    position = member;
    registry->GetMemberFile(position, 0, file, false, status);
    if (status == mfsPresent && !file.empty()) question += "\r\nFile: " + file;
    if (AskYesNo(question) != mrYes) return;
    // Member 0 stands for no link. Up to this answer nothing of the element has been changed.
    SetComponentMember(w, k, 0, kind);
    w.SaveComponents();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot unlink registry member", e);
  }
}

void ChooseTemplateMember(TElWind& w, uint8_t mergeMode) {
  if (!MayLink(w)) return;
  TLinkRequest request;
  // The merge mode itself is the request code. Its values 0, 1 and 3 stay apart from the codes 4,
  // 5 and 7 above, and a new code must do so too.
  request.Request = mergeMode;
  request.Context = w.ElementNo;
  // Adding starts at the list's top; replacing and applying at the
  // element's own template.
  if (mergeMode != 3) request.Preset = w.TemplateUsed;
  RegistryWindowsSeam->OpenLink(rkTemplate, request);
}

void ChooseBackgroundMember(TElWind& w) {
  if (!MayLink(w)) return;
  TLinkRequest request;
  request.Request = lrBackground;
  request.Context = w.ElementNo;
  request.Preset = w.ComponentData->Parameters.BackgroundImage;
  RegistryWindowsSeam->OpenLink(rkImage, request);
}

void EstablishRegistryLink(TElWind& w, int k, uint8_t kind, int32_t member) {
  try {
    // The element may have changed since the request was made, so access and component number are
    // checked here again. Throwing turns a refusal into the message below.
    if (CollectionAccess != amFullAccess) throw std::runtime_error("The collection is not open for changes");
    if (w.ElementNo == 0 || k < 1 || k > w.GetComponentNo()) throw std::runtime_error("The component is gone");
    if (kind == rkSound) w.AdjustLinkedSoundText(k, member);
    SetComponentMember(w, k, member, kind);
    w.SaveComponents();
    // A new sound is heard at once.
    if (kind == rkSound && w.Viewers[k]) w.Viewers[k]->Play();
  } catch (const std::exception& e) {
    ShowExceptionError("Error establishing new registry link", e);
  }
}

void LinkSelectionToMember(TElWind& w, uint8_t kind, int32_t member) {
  try {
    if (CollectionAccess != amFullAccess) throw std::runtime_error("The collection is not open for changes");
    for (int i = 1; i <= w.GetComponentNo(); ++i) {
      if (w.GetComponentState(i) > emDragging) continue;
      const uint8_t t = w.GetType(i);
      // Other than for fonts, a component is linked when its own registry is of the member's kind;
      // the rest of the selection is passed over.
      if (kind == rkFont ? (t == ctText || t == ctSound) : w.ComponentData->GetComponentRegistryKind(i) == kind)
        SetComponentMember(w, i, member, kind);
    }
    w.SaveComponents();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot establish registry link from selected components", e);
  }
}

}  // namespace kv
