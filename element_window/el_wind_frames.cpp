// Component frames: where they sit, what they hand back when hidden, and the
// bounds and texts they store into the component data.
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "foundation/errors.h"

namespace kv {

void TElWind::ShowEditor(int k) {
  IComponentFrame* frame = Editors[k].get();
  if (!frame) return;
  frame->ApplyState(GetComponentState(k));
  PlaceEditor(k);
  frame->Show();
  if (k == CurrentComponent) {
    PlaceShadow();
    frame->TakeFocus();
  }
}

void TElWind::HideEditor(int k) {
  IComponentFrame* frame = Editors[k].get();
  if (!frame) return;
  // Every text kind is saved before it leaves its frame; an RTF text saved
  // only later would no longer count as displayed and its edit be lost.
  const uint8_t type = GetType(k);
  if (type == ctText || type == ctSpell || type == ctSound || type == ctRTF || type == ctHTML) SaveEditor(k);
  frame->ApplyState(GetComponentState(k));
  frame->Hide();
  if (k == CurrentComponent) view_.ShowShadow(false, {});
  view_.SetStatusText({}, false);
}

void TElWind::PlaceEditor(int k) {
  IComponentFrame* frame = Editors[k].get();
  if (!frame) return;
  int dx = 0, dy = 0, sx = 0, sy = 0;
  view_.GetFrameMargins(dx, dy);
  view_.GetScrollPosition(sx, sy);
  const TRect r = GetComponentBounds(k);
  frame->SetBounds({r.Left - dx - sx, r.Top - dy - sy, r.Width + 2 * dx, r.Height + 2 * dy});
}

void TElWind::SaveEditorBounds(int k) {
  IComponentFrame* frame = Editors[k].get();
  if (!frame || !ValidComponent(k)) return;
  try {
    int dx = 0, dy = 0, sx = 0, sy = 0;
    view_.GetFrameMargins(dx, dy);
    view_.GetScrollPosition(sx, sy);
    const TRect f = frame->Bounds();
    const bool changed = ComponentData->SetComponentBounds(k, f.Left + dx + sx, f.Top + dy + sy,
                                                           f.Width - 2 * dx, f.Height - 2 * dy);
    if (!changed) return;
    PlaceViewer(k);
    SetModifyStatus(mbTemplate);
    const uint8_t type = GetType(k);
    if (ComponentData->IsTemplateExtra(k) && type >= ctEllipse && type <= ctUpLine) SetModifyStatus(mbLeaveTemplate);
  } catch (const std::exception& e) {
    ShowExceptionError("Error saving editor coordinates", e);
  }
}

void TElWind::FrameMoved(int k) {
  if (!ValidComponent(k) || !Editors[k]) return;
  SetModifyStatus(mbTemplate | mbElement);
  SaveEditorBounds(k);
  ShowBounds(k);
  if (k == CurrentComponent) PlaceShadow();
}

}  // namespace kv
