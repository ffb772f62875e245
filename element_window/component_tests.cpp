/*
 * Runs the mouse-driven tests on a displayed element: clicking a region of an image and dragging
 * text labels to targets. SetHitTest and SetDragMatch arm a test by filling the shared state s_,
 * and the mouse handlers later read it and pass a grade to the learning controller. Both setters
 * write HitPoints and HitCount, so the later call replaces the points of the earlier one. A graded
 * test is disarmed, so it has to be set again before it can give another grade.
 */
#include "element_window/component_tests.h"

#include <algorithm>

#include "collection/component_data.h"
#include "element_window/el_wind.h"
#include "element_window/learning_controller.h"
#include "foundation/errors.h"

namespace kv {

std::string MCTMenuCaption(uint8_t role) {
  return role == 1 ? "MC&T (Wrong)" : role == 2 ? "MC&T (Correct)" : "MC&T (None)";
}

void TComponentTests::SetHitTest(int image, std::span<const QPoint> polygon) {
  s_.HitTestComponent = image;
  // Points beyond MaxHitPoints are dropped, which keeps the copy inside the fixed storage.
  s_.HitCount = static_cast<int>(std::min<size_t>(polygon.size(), MaxHitPoints));
  std::copy_n(polygon.begin(), s_.HitCount, s_.HitPoints.begin());
}

void TComponentTests::SetDragMatch(TDragMatchKind kind, std::span<const int> labels, std::span<const int> targets,
                                   std::span<const QPoint> rectangles, bool transparentLabels) {
  s_.DragMatchKind = kind;
  s_.LabelCount = static_cast<int>(std::min<size_t>(labels.size(), MaxDragLabels));
  // The arrays are cleared before copying so that entries past the new lists hold 0 instead of
  // values from the previous test, and no label starts out as matched.
  s_.DragLabels = {};
  s_.DragTargets = {};
  s_.Matched = {};
  std::copy_n(labels.begin(), s_.LabelCount, s_.DragLabels.begin());
  std::copy_n(targets.begin(), std::min<size_t>(targets.size(), MaxDragLabels), s_.DragTargets.begin());
  s_.HitCount = static_cast<int>(std::min<size_t>(rectangles.size(), MaxHitPoints));
  std::copy_n(rectangles.begin(), s_.HitCount, s_.HitPoints.begin());
  s_.DragTextTransparent = transparentLabels;
}

std::optional<TRect> TComponentTests::ImageBounds(int k) const {
  // The range is tested first, so GetComponentType is not called with a number outside the set.
  if ((k < 1 || k > w_.GetComponentNo()) || w_.ComponentData->GetComponentType(k) != ctImage) return std::nullopt;
  int sx = 0, sy = 0;
  w_.View().GetScrollPosition(sx, sy);
  TRect r = w_.GetComponentBounds(k);
  // Subtracting the scroll position turns component coordinates into visible ones: a left edge of
  // 300 in a view scrolled by 120 gives 180.
  r.Left -= sx;
  r.Top -= sy;
  return r;
}

TMouseTest TComponentTests::MouseDownTest(int k, int x, int y) {
  try {
    const uint8_t type = w_.GetType(k);
    if (s_.DragMatchKind != TDragMatchKind::None && type == ctText) {
      w_.View().SetStatusText("", false);
      const auto end = s_.DragLabels.cbegin() + s_.LabelCount;
      // During a drag test, a click on text that is not one of the labels is still used up, but
      // starts no drag.
      if (std::find(s_.DragLabels.cbegin(), end, k) == end) return TMouseTest::Used;
      s_.LabelGrabX = x;
      s_.LabelGrabY = y;
      return TMouseTest::DragLabel;
    }
    if (k != s_.HitTestComponent || type != ctImage) return TMouseTest::None;
    const uint8_t grade = HitTestGrade(x, y, std::span(s_.HitPoints).first(static_cast<size_t>(s_.HitCount)));
    // Disarmed before grading, so another click on the image is not graded a second time, even if
    // the grading call throws.
    s_.HitTestComponent = 0;
    w_.Learning().GradeByTest(grade);
  } catch (const std::exception& e) {
    ShowExceptionError("Error executing mouse down test", e);
  }
  // Reached after a graded click and also after a reported exception, so a click that failed is
  // not passed on as unused.
  return TMouseTest::Used;
}

void TComponentTests::DropTest(int label, int x, int y) {
  if (label == 0 || s_.DragMatchKind == TDragMatchKind::None) return;
  try {
    w_.View().SetStatusText("", false);
    // The matching functions get image bounds through this callback, so the bounds reflect the
    // scroll position at the time of the drop.
    const TImageBounds images = [this](int k) { return ImageBounds(k); };
    const uint8_t result = s_.DragMatchKind == TDragMatchKind::Single ? MatchSingle(s_, x, y, label, images)
                                                                      : MatchMultiple(s_, x, y, label, images);
    // A pending result leaves DragMatchKind set, so more labels can be dropped before a grade is
    // given. Any other result is graded and ends the test.
    if (result == MatchPending) return;
    w_.Learning().GradeByTest(result);
    s_.DragMatchKind = TDragMatchKind::None;
    // The moved labels return to their places when the element is loaded again.
    w_.ReloadPending = true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error testing for dragging match", e);
  }
}

}  // namespace kv
