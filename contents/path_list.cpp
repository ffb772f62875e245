/*
 * Turns the ancestors of an element into indented lines and keeps one of them selected. Update
 * fills the list through PathLines, and the actions on a line start from SelectedElement, which
 * yields 0 when there is nothing to act on. They reach the element window through its seam.
 */
#include "contents/path_list.h"

#include "collection/database.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/queue.h"
#include "scheduling/postpone_settings.h"

namespace kv {

std::vector<TPathLine> PathLines(TDatabase& db, int32_t element) {
  std::vector<TPathLine> lines;
  if (element == 0 || !db.CollectionOpen) return lines;
  TQueue path("", false);
  db.GetPathList(element, path);  // the element first, the root last
  // The queue runs from the element up, so it is walked backwards: with three items, i = 3 is the
  // root with no stops and i = 1 the element with eight.
  for (int32_t i = path.Count(); i >= 1; --i) {
    const int32_t e = path.GetItem(i);
    lines.push_back({std::string(4 * (path.Count() - i), '.') + db.GetTitleText(e), e});
  }
  // With no path, Count() - 1 would be negative and become a huge string length below.
  if (lines.empty()) return lines;
  const std::string dots(4 * (path.Count() - 1), '.');
  const int32_t child = db.GetFirstChild(element);
  if (child > 0) lines.push_back({dots + "... [first child] ..." + db.GetTitleText(child), child});
  else lines.push_back({dots + "... [childless]", element});
  return lines;
}

void TPathList::Update(int32_t element, bool visible) {
  element_ = element;
  if (!visible) return;
  lines_ = PathLines(db_, element);
  // The element's own line is the one before the first-child line.
  selected_ = lines_.size() >= 2 ? static_cast<int>(lines_.size()) - 2 : -1;
}

void TPathList::Refresh(bool visible) {
  if (visible && element_ != 0) Update(element_, true);
}

int32_t TPathList::SelectedElement() const {
  if (selected_ < 0) return 0;
  if (selected_ >= static_cast<int>(lines_.size())) {
    ShowError("Wrong pathlist index");
    return 0;
  }
  return lines_[selected_].Element;
}

void TPathList::ShowSelected() {
  const int32_t e = SelectedElement();
  if (e == 0) return;
  FollowsElementWindow = false;
  ElementWindowSeam->GoToElement(e);
  FollowsElementWindow = true;
}

void TPathList::ContentsOnSelected() {
  const int32_t e = SelectedElement();
  if (e == 0) return;
  ShowSelected();
  ElementWindowSeam->ShowContents(true);
}

bool TPathList::PostponeDataOfSelected(TPostponeData& data) const {
  const int32_t e = SelectedElement();
  if (e == 0) return false;
  // Loaded first, because the fixed choices below must override what the settings hold.
  LoadPostponeSettings(data, e, "Default");
  data.Scope = psBranch;
  data.SkipItems = true;
  data.Dilute = false;
  data.SubsetName.clear();
  return true;
}

}  // namespace kv
