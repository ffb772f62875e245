// The browser's selection marks: by hand, by range and by a subset file, and
// saving the marked rows or the whole set as a subset file.
#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "collection/database.h"
#include "contents/branch_operations.h"
#include "contents/browser.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "platform/file_handle.h"

namespace kv {

// Selection marks live in the model, one per row, and these methods change them singly, by range
// or over the whole set. Callers count rows from 1 and the model from 0, hence the subtraction on
// calls into it. The Ask methods only obtain a range or file name and pass it on, and do nothing
// when none is given. Saving goes the other way, collecting the selected rows' elements into a
// queue, or writes the whole set directly.
void TBrowser::ToggleRow(int32_t row, bool advance) {
  if (row < 1 || row > ElementCount()) return;
  model_.FillRow(row - 1);
  // Read once, so that the second test does not undo the first. A Deleted mark matches neither and
  // stays.
  const TRowMark mark = model_.Mark(row - 1);
  if (mark == TRowMark::Unselected) model_.SetMark(row - 1, TRowMark::Selected);
  if (mark == TRowMark::Selected) model_.SetMark(row - 1, TRowMark::Unselected);
  // The view counts rows from 0, so the 1-based number of this row is the index of the next; the
  // last row does not advance.
  if (advance && view_ != nullptr && row < ElementCount()) view_->SetCurrentRow(row);
}

void TBrowser::SelectAll(bool selected) {
  model_.SetAllMarks(selected ? TRowMark::Selected : TRowMark::Unselected);
}

void TBrowser::InvertSelection() {
  model_.ChangeMarks([](TRowMark m) {
    // Deleted rows keep their mark, or inverting would make them selectable.
    if (m == TRowMark::Deleted) return m;
    return m == TRowMark::Selected ? TRowMark::Unselected : TRowMark::Selected;
  });
}

// Both ends are inclusive and clipped to the rows there are. With 10 rows, 8 to 15 marks 8, 9 and
// 10, while 12 to 15 marks nothing.
void TBrowser::MarkRows(int32_t first, int32_t last, bool selected) {
  first = std::max(first, 1);
  last = std::min(last, ElementCount());
  for (int32_t row = first; row <= last; ++row)
    model_.SetMark(row - 1, selected ? TRowMark::Selected : TRowMark::Unselected);
}

// The range is of element numbers, not rows, and the set may be in any order, so every row is
// looked at.
void TBrowser::MarkElements(int32_t first, int32_t last, bool selected) {
  for (int32_t row = 1; row <= ElementCount(); ++row) {
    const int32_t element = ElementAtRow(row);
    if (element >= first && element <= last)
      model_.SetMark(row - 1, selected ? TRowMark::Selected : TRowMark::Unselected);
  }
}

void TBrowser::AskMarkRows(bool selected) {
  if (ElementCount() == 0) return;
  int32_t from = 1, to = ElementCount();
  if (InputRange(from, to, 1, ElementCount())) MarkRows(from, to, selected);
}

void TBrowser::AskMarkElements(bool selected) {
  int32_t from = 1, to = db_.GetElementCount();
  if (InputRange(from, to, 1, db_.GetElementCount())) MarkElements(from, to, selected);
}

// Takes the file's elements out of the selection or, with intersect, keeps only selected rows the
// file names. With 5, 6 and 7 selected and 6 and 9 in the file, 5 and 7 remain, or just 6 with
// intersect.
bool TBrowser::UnselectWithSubsetFile(const std::string& file, bool intersect) {
  if (model_.Items() == nullptr) return false;
  try {
    // The first row of each element, found without a scan per element.
    std::unordered_map<int32_t, int32_t> rowOf;
    rowOf.reserve(static_cast<size_t>(ElementCount()));
    // Going upwards lets the first row of a repeated element overwrite the later ones: for rows 5
    // and 2, index 4 is stored, then 1.
    for (int32_t row = ElementCount(); row >= 1; --row) rowOf[ElementAtRow(row)] = row - 1;
    const TQueue other(file, false);
    TProgressBox progress(false);
    progress.Start("Subset operation", other.Count());
    for (int32_t i = 1; i <= other.Count(); ++i) {
      if (i % 100 == 0) {
        progress.ShowDone(i);
        if (progress.Break()) break;
      }
      const auto found = rowOf.find(other.GetItem(i));
      if (found == rowOf.end()) continue;
      if (!intersect)
        model_.SetMark(found->second, TRowMark::Unselected);
      else if (model_.Mark(found->second) == TRowMark::Selected)
        model_.SetMark(found->second, TRowMark::Intersected);
    }
    if (intersect)
      model_.ChangeMarks([](TRowMark m) {
        // Intersected is a temporary mark that tells the rows named by the file from those merely
        // selected. Other marks pass through unchanged.
        return m == TRowMark::Selected ? TRowMark::Unselected : m == TRowMark::Intersected ? TRowMark::Selected : m;
      });
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot process subset file " + file, e);
    return false;
  }
}

void TBrowser::AskUnselectWithSubsetFile(bool intersect) {
  const std::string file = BrowseForSubsetFile();
  if (!file.empty()) UnselectWithSubsetFile(file, intersect);
}

std::vector<int32_t> TBrowser::SelectedElements() const {
  std::vector<int32_t> elements;
  for (int32_t row = 1; row <= ElementCount(); ++row)
    if (model_.Mark(row - 1) == TRowMark::Selected) elements.push_back(ElementAtRow(row));
  return elements;
}

bool TBrowser::SaveSelection(const std::string& file, bool all) {
  if (model_.Items() == nullptr) return false;
  try {
    if (all) return model_.Items()->Elements.SaveToFile(file);
    TQueue selected("", false);
    for (const int32_t element : SelectedElements()) selected.SetItem(selected.Count() + 1, element);
    return selected.SaveToFile(file);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write to " + file, e);
    return false;
  }
}

void TBrowser::AskSaveSelection(bool all) {
  const std::string file = AskSubsetFileName(db_);
  if (!file.empty()) SaveSelection(file, all);
}

std::string TBrowser::SubsetPath(const std::string& name) const {
  std::string folder;
  db_.GetSubsetsFolder(folder);
  std::error_code ec;
  // The error code keeps a failure from throwing; the path is returned either way.
  if (!db_.IsReadOnly()) std::filesystem::create_directories(folder, ec);
  return (std::filesystem::path(folder) / name).string();
}

// Returns the path written, or an empty string when there is no set or the save fails.
std::string TBrowser::SaveSetAs(const std::string& name) {
  if (model_.Items() == nullptr) return {};
  const std::string path = SubsetPath(name);
  return model_.Items()->Elements.SaveToFile(path) ? path : std::string();
}

}  // namespace kv
