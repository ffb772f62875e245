#pragma once
// The picture tests of the shown element: a script sets up a hit test or a
// drag-and-match test (SetHitTest, SetDragMatch), the window hands clicks
// and drops over, and the result grades the repetition. Another element
// shown clears them.
#include <QPoint>
#include <cstdint>
#include <span>
#include <string>

#include "element_window/drag_match.h"

namespace kv {

class TElWind;

// The component menu's "&MCT" item names the current component's role.
std::string MCTMenuCaption(uint8_t role);

enum class TMouseTest : uint8_t {
  None,       // not a test's click
  Used,       // taken by a test (graded, refused or reported)
  DragLabel,  // a label of the drag-and-match test is picked up
};

class TComponentTests {
 public:
  explicit TComponentTests(TElWind& w) : w_(w) {}

  const TComponentTestState& State() const { return s_; }
  void Reset() { s_ = {}; }

  // HITTEST: the click into image component `image` is judged by the
  // polygon (1 to 20 points relative to the image).
  void SetHitTest(int image, std::span<const QPoint> polygon);
  // DRAGMATCH: labels (text components) onto their targets: the single form
  // takes one image and two points per label, the multiple form one image
  // per label. At most 10 labels.
  void SetDragMatch(TDragMatchKind kind, std::span<const int> labels, std::span<const int> targets,
                    std::span<const QPoint> rectangles, bool transparentLabels);

  // A press on component k; (x, y) relative to the component's left-top
  // corner. "Error executing mouse down test" on failure (Used).
  TMouseTest MouseDownTest(int component, int x, int y);
  // A label dropped with the mouse at (x, y) of the component area.
  void DropTest(int label, int x, int y);
  // The placed bounds of an image component, in component-area pixels.
  std::optional<TRect> ImageBounds(int component) const;

 private:
  TElWind& w_;
  TComponentTestState s_;
};

}  // namespace kv
