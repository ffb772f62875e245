// The element's background picture: which one is shown (the element's own
// or the collection's default), where it is drawn, and the commands of the
// "&Background" submenu.
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "foundation/errors.h"
#include "registries/registry.h"

namespace kv {

int32_t TElWind::BackgroundMember() {
  const int32_t own = ComponentData->Parameters.BackgroundImage;
  return own != 0 ? own : db_.Settings.Background;
}

void TElWind::LoadBackground() {
  if (!CollectionOpen()) return;
  try {
    int32_t member = BackgroundMember();
    std::string file;
    TMemberFileStatus status = mfsNone;
    if (IRegistry* images = db_.GetRegistry(rkImage); images && member > 0)
      images->GetMemberFile(member, 0, file, false, status);
    if (member <= 0 || status != mfsPresent) file.clear();
    if (file == BackgroundFile) return;
    // A file that holds no picture shows none; it is tried again when it
    // changes.
    BackgroundFile = view_.SetBackgroundPicture(file) ? file : std::string();
    view_.Repaint();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot load background image", e);
  }
}

TBackgroundPlan TElWind::PlanShownBackground(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight) {
  const TBackgroundPlan plan =
      PlanBackground(ComponentData->Parameters.BackgroundStyle, pictureWidth, pictureHeight, boxWidth, boxHeight);
  if (plan.StoreStretch) ComponentData->Parameters.BackgroundStyle = bsStretch;
  return plan;
}

void TElWind::SetBackgroundMember(int32_t newMember) {
  if (Access() != amFullAccess || !Shown()) return;
  if (!db_.GetRegistry(rkImage)) return;
  try {
    // The picture the element had stays its own until the data without it
    // is saved: a failed save or a crash before keeps it.
    ComponentData->SetBackgroundImage(newMember);
    SetModifyStatus(mbParameters);
    LoadBackground();
    view_.RefreshCommands();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set the background of " + ElementCaption(), e);
  }
}

void TElWind::ImportBackground() {
  if (Access() != amFullAccess || !Shown()) return;
  auto* images = dynamic_cast<TRegistry*>(db_.GetRegistry(rkImage));
  if (!images) return;
  if (const int32_t member = images->ImportFileFromBrowser(false); member != 0)
    SetBackgroundMember(member);
}

void TElWind::DeleteBackground() {
  // The default background is the collection's: the element has nothing to
  // delete then.
  if (Access() != amFullAccess || !Shown() || ComponentData->Parameters.BackgroundImage == 0) return;
  SetBackgroundMember(0);
}

void TElWind::SetBackgroundStyle(TBackgroundStyle style) {
  if (Access() != amFullAccess || !Shown()) return;
  ComponentData->Parameters.BackgroundStyle = style;
  SetModifyStatus(mbParameters);
  view_.Repaint();
  view_.RefreshCommands();
}

}  // namespace kv
