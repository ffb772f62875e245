// The element window's side of "Download images": opening the dialog on the
// current HTML component, importing the downloads as image components and
// localizing them beside the page.
#include <filesystem>

#include "collection/collection_view.h"
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/image_download.h"
#include "element_window/web.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "registries/registry.h"

namespace kv {

// Connects the image download dialog with the element on show. MIDownloadImagesClick opens it for
// the current HTML component, and the TImageDownload it works with comes back either to
// ImportDownloadedImages, which turns checked pictures into image components, or to
// LocalizeDownloadedImages, which keeps them with the page. Both change the element and so need
// full access. ComponentSlotFolder gives the folder of a page's file, and DeleteDownloadedImages
// clears the temporary downloads of the current element.
void TElWind::MIDownloadImagesClick() {
  if (!Shown() || !ValidComponent(CurrentComponent) || GetType(CurrentComponent) != ctHTML) return;
  view_.ShowImageDownload(CurrentComponent);
}

void TElWind::ImportDownloadedImages(TImageDownload& download) {
  try {
    if (!Shown() || Access() != amFullAccess) return;
    // The checked pictures are counted before anything changes, because both the component limit
    // and the grid depend on the total. Too many pictures leave the element untouched.
    int checked = 0;
    for (const TPageImage& image : download.Images) checked += image.Checked ? 1 : 0;
    if (checked == 0) return;
    if (GetComponentNo() + checked > MaxComponents) {
      ShowError("Too many components");
      return;
    }
    auto* images = dynamic_cast<TRegistry*>(db_.GetRegistry(rkImage));
    if (!images) throw std::runtime_error("No image registry");
    // The element's own components go to the left half, the pictures to a
    // grid over the right half.
    ImposeTemplate(false, false);
    ComponentData->DownScaleComponents();
    SetModifyStatus(mbElement);
    RefreshElement();
    int width = 0, height = 0;
    view_.GetComponentAreaSize(width, height);
    int cols = 1, rows = 1;
    GetGridDimensions(checked, cols, rows);
    int cell = 0;
    std::vector<int> made;
    for (size_t k = 0; k < download.Images.size(); ++k) {
      if (!download.Images[k].Checked) continue;
      const std::string file = download.DownloadedFile(k);
      // The cell number moves on only after this test, so a picture without a file leaves no hole:
      // with 4 checked and one file missing, cells 1 to 3 are filled.
      if (file.empty()) continue;
      int x = 0, y = 0, w = 0, h = 0;
      // In an area of 800 by 600 the grid starts at 410, 5 and spans 380 by 585, which leaves 10
      // pixels free on either side of the right half.
      GetGridCell(++cell, cols, rows, width / 2 + 10, 5, width / 2 - 20, height - 15, x, y, w, h);
      if (!CreateComponent(x, y, ctImage, h, w)) break;
      const int c = GetComponentNo();
      const int32_t member = images->AddObject(file, download.Images[k].Label, true, 0);
      if (member != 0) ComponentData->SetImageMember(c, member);
      ComponentData->SetStretch(c, 2);
      std::error_code ec;
      // The error code form does not throw for a file that cannot be removed, so one leftover
      // download does not end the import.
      std::filesystem::remove(file, ec);
      made.push_back(c);
    }
    SetModifyStatus(mbElement);
    RefreshElement();
    // DragComponents moves components in this state, so the new pictures can be shifted together.
    for (int c : made) SetComponentState(c, emDragging);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot import downloaded images", e);
  }
}

void TElWind::LocalizeDownloadedImages(TImageDownload& download, int component) {
  if (!Shown() || Access() != amFullAccess) return;
  TWeb* web = WebOf(component);
  // Pages that refuse writing are turned away before Localize, which changes the page in memory
  // ahead of the save.
  if (!web || web->RefusesWriting()) return;
  if (download.Localize(web->Document()) <= 0) return;
  // The page's file, not a new member: the page now names its folder.
  if (web->SaveToFile(GetComponentFile(component, false)) != TPageSave::Written) return;
  RefreshHTML(component);
}

// Returns an empty string when there is no folder to name: no element shown, no such component, no
// text member, or a member without a slot.
std::string TElWind::ComponentSlotFolder(int component) {
  if (!Shown() || !ValidComponent(component)) return {};
  auto* texts = dynamic_cast<TRegistry*>(db_.GetRegistry(rkText));
  const int32_t member = ComponentData->GetTextMember(component);
  const int32_t slot = texts && member != 0 ? texts->GetMemberSlot(member) : 0;
  if (slot <= 0) return {};
  return std::filesystem::path(CollectionViewSeam->GetFilespacePath(slot, "HTM", 0)).parent_path().string();
}

void TElWind::DeleteDownloadedImages() {
  std::string temp;
  if (Shown() && db_.GetTempFolder(temp)) TImageDownload::DeleteDownloadedImages(temp, ElementNo);
}

}  // namespace kv
