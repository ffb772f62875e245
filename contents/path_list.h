#pragma once
// The ancestors window's engine (PathList): the path from the root of the
// knowledge tree down to one element, usually the one the element window
// shows, followed by that element's first child. The list is filled only
// while the window is visible; the element is kept either way, so showing
// the window lists its path.
#include <cstdint>
#include <string>
#include <vector>

#include "scheduling/postpone_data.h"

namespace kv {

class TDatabase;

// One line of the list: four full stops per level, then the title; the line
// carries its element.
struct TPathLine {
  std::string Text;
  int32_t Element = 0;
  friend bool operator==(const TPathLine&, const TPathLine&) = default;
};

// The lines for an element: its ancestors from the root down, the element,
// then its first child (or, when it has none, "... [childless]" carrying
// the element itself). Empty for 0 or an element that does not exist.
std::vector<TPathLine> PathLines(TDatabase& db, int32_t element);

class TPathList {
 public:
  explicit TPathList(TDatabase& db) : db_(db) {}

  // UpdatePathList: stores the element and, when the window is visible,
  // lists its path with the element's own line selected.
  void Update(int32_t element, bool visible);
  // RefreshPathList, when the window shows an element.
  void Refresh(bool visible);

  int32_t Element() const { return element_; }
  const std::vector<TPathLine>& Lines() const { return lines_; }
  int Selected() const { return selected_; }
  void Select(int line) { selected_ = line; }
  // The element of the selected line; 0 for none (a wrong index is
  // reported "Wrong pathlist index").
  int32_t SelectedElement() const;

  // A click on a line: the element window shows its element while the list
  // keeps showing the same path.
  void ShowSelected();
  // A double click: the knowledge tree comes up on the line's element.
  void ContentsOnSelected();
  // "Postpone branch": the "Default" settings of the line's element for its
  // branch, skipping items and not diluting.
  bool PostponeDataOfSelected(TPostponeData& data) const;

  // Cleared while the list itself moves the element window, so that the
  // list does not follow.
  bool FollowsElementWindow = true;

 private:
  TDatabase& db_;
  int32_t element_ = 0;
  std::vector<TPathLine> lines_;
  int selected_ = -1;
};

}  // namespace kv
