// The layout dialogs of the element window: alignment and size of the
// selected frames, the component order, and the display and play sets.
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/layout_dialogs.h"
#include "foundation/errors.h"

namespace kv {

// An empty answer from the dialog changes nothing. AlignComponents repeats the same checks,
// because it can also be called with a ready request and no dialog before it.
void TElWind::ShowAlignDialog() {
  ILayoutDialogs* dialogs = view_.LayoutDialogs();
  if (!dialogs || Access() != amFullAccess || !Shown()) return;
  if (const std::optional<TAlignRequest> request = dialogs->AskAlignment()) AlignComponents(*request);
}

void TElWind::AlignComponents(const TAlignRequest& request) {
  ILayoutDialogs* dialogs = view_.LayoutDialogs();
  if (!dialogs || Access() != amFullAccess || !Shown()) return;
  try {
    std::vector<TAlignFrame> frames;
    // Components are numbered from 1. Only those below emPresentation that have an editor take
    // part, and each frame carries its number so that it finds its way back: if 1 and 3 qualify,
    // frames holds two entries with Component 1 and 3.
    for (int k = 1; k <= GetComponentNo(); ++k)
      if (GetComponentState(k) < emPresentation && Editors[k]) frames.push_back({k, Editors[k]->Bounds()});
    // The new bounds are worked out on the copies, so an exception here leaves the editors where
    // they were.
    AlignFrames(frames, request, dialogs->AlignArea());
    for (const TAlignFrame& f : frames) {
      Editors[f.Component]->SetBounds(f.Bounds);
      SaveEditorBounds(f.Component);
    }
    // The shadow and the shown bounds follow the current component, which may just have moved.
    if (HasCurrentComponent() && GetComponentState(CurrentComponent) < emPresentation) {
      PlaceShadow();
      ShowBounds(CurrentComponent);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot align components", e);
  }
}

void TElWind::ComponentOrderCommand() {
  ILayoutDialogs* dialogs = view_.LayoutDialogs();
  if (!dialogs || Access() != amFullAccess || !Shown()) return;
  // The rows are read from ComponentData, so editing ends and the components are saved first. This
  // happens even if the dialog is then cancelled.
  SetMode(emPresentation);
  SaveComponents();
  if (const std::optional<std::vector<int>> order = dialogs->AskComponentOrder(ComponentOrderRows(*ComponentData)))
    ApplyComponentOrder(*order);
}

void TElWind::ApplyComponentOrder(const std::vector<int>& order) {
  if (Access() != amFullAccess || !Shown()) return;
  try {
    // The controls belong to the old numbers: they go before the slots move,
    // and the element is built again in the new order.
    for (int k = 1; k <= GetComponentNo(); ++k) {
      if (Viewers[k]) FreeComponentControl(k);
      Editors[k].reset();
      ComponentData->SetHasEditor(k, false);
    }
    // The old number could now mean another component, so none stays current.
    CurrentComponent = 0;
    view_.ShowShadow(false, {});
    ReorderComponents(*ComponentData, order);
    if (HasExtraComponents(*ComponentData)) {
      ImposeTemplateData();
    } else {
      SetModifyStatus(mbTemplate | mbElement);
      SaveComponents();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot change the component order", e);
  }
  // Outside the try on purpose: after a failure the controls are already gone and still have to be
  // built again.
  RefreshElement();
}

void TElWind::DisplayAtCommand() {
  ILayoutDialogs* dialogs = view_.LayoutDialogs();
  if (!dialogs || Access() != amFullAccess || !HasCurrentComponent()) return;
  const int k = CurrentComponent;
  const TDisplayAt old = ComponentData->GetDisplayAt(k);
  const TDisplayAt set = dialogs->AskDisplayAt(old, "Display at");
  // An answer equal to the old set leaves the element unmodified.
  if (set == old) return;
  // For a sound the choice is also kept in the collection's settings; PlayAtCommand stores nothing
  // there.
  if (GetType(k) == ctSound) db_.Settings.SoundDisplayAt = set;
  SetDisplayAt(k, set);
  SetModifyStatus(mbTemplate | mbElement);
  view_.RefreshCommands();
}

void TElWind::PlayAtCommand() {
  ILayoutDialogs* dialogs = view_.LayoutDialogs();
  if (!dialogs || Access() != amFullAccess || !HasCurrentComponent()) return;
  const int k = CurrentComponent;
  if (GetType(k) != ctSound) {
    ReportBug("ChangePlayTime called on non-sound component");
    return;
  }
  const TDisplayAt old = ComponentData->GetPlayAt(k);
  const TDisplayAt set = dialogs->AskDisplayAt(old, "Play at");
  if (set == old) return;
  SetPlayAt(k, set);
  SetModifyStatus(mbTemplate | mbElement);
}

}  // namespace kv
