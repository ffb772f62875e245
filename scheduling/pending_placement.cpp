/*
 * Turns a place in the pending queue into a percentage and back, and checks what the user types
 * for either. AskPendingQueuePosition works out the queue size and a proposal, hands a
 * TPendingPlacement to the dialog behind the seam and returns the accepted position. Typing only
 * computes the other edit's text; the accepted position changes in Ok alone.
 */
#include "scheduling/pending_placement.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "collection/database.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/rounding.h"

namespace kv {

namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The whole text must be consumed: "2.5" stops at the point and fails, though value then already
// holds 2. Use value only after true.
bool ParseWhole(const std::string& text, int32_t& value) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool ParsePlacement(const std::string& text, double& value) {
  int code = 0;
  const std::string t = Trim(text);
  if (t.empty()) return false;
  ValDecimal(t, value, code);
  return code == 0 && value >= 0 && value <= 100;
}

std::string WholePercent(double placement) {
  return std::to_string(RoundHalfEven(placement));
}

class TCancelledDialog final : public IPendingQueueDialog {
 public:
  bool Execute(TPendingPlacement&) override { return false; }
};
TCancelledDialog cancelled;

}  // namespace

TSeam<IPendingQueueDialog> PendingQueueDialogSeam(&cancelled);

double PlacementOfPosition(int32_t position, int32_t size) {
  // A single place counts as the end, and returning here avoids dividing by size - 1 = 0.
  if (size < 2) return 100;
  if (position < 1) return 0;
  return std::min(100.0, 100.0 * (position - 1) / (size - 1));
}

int32_t PositionOfPlacement(double placement, int32_t size) {
  // Inverse of the above: 50 % of 11 places gives 5 + 1 = 6. The placement is not clamped, so
  // callers pass 0..100.
  return static_cast<int32_t>(RoundHalfEven(placement / 100 * (size - 1))) + 1;
}

TPendingPlacement::TPendingPlacement(int32_t size, int32_t proposed)
    : size_(std::max(size, 1)), accepted_(std::clamp(proposed, 1, size_)) {}

std::string TPendingPlacement::PositionText() const { return std::to_string(accepted_); }

std::string TPendingPlacement::PlacementText() const { return WholePercent(PlacementOfPosition(accepted_, size_)); }

std::optional<std::string> TPendingPlacement::PositionTyped(const std::string& text) const {
  int32_t p = 0;
  if (!ParseWhole(text, p) || p < 1 || p > size_) return std::nullopt;
  return WholePercent(PlacementOfPosition(p, size_));
}

std::optional<std::string> TPendingPlacement::PlacementTyped(const std::string& text) const {
  double x = 0;
  if (!ParsePlacement(text, x)) return std::nullopt;
  return std::to_string(PositionOfPlacement(x, size_));
}

bool TPendingPlacement::Ok(const std::string& positionText, const std::string& placementText) {
  int32_t p = 0;
  double x = 0;
  if (!ParseWhole(positionText, p) || p < 1 || p > size_ || !ParsePlacement(placementText, x)) {
    ShowInformation("Error in provided data");
    return false;
  }
  const int32_t b = PositionOfPlacement(x, size_);
  // The shown percentage is whole, so it can miss by half a percent of the queue. In 1000 places
  // position 4 shows "0", which reads back as 1; 3 is within the 10 allowed.
  if (std::abs(b - p) > size_ / 100.0)
    ShowError("Field discrepancy " + std::to_string(p) + " and " + std::to_string(b));
  accepted_ = p;
  return true;
}

bool AskPendingQueuePosition(TDatabase& db, int32_t element, int32_t& position) {
  try {
    const int32_t count = db.PendingQueue ? db.PendingQueue->Count() : 0;
    int32_t p = db.PendingQueue ? db.PendingQueue->IndexOf(element) : 0;
    // Index 0 means the element is not in the queue, so its future place is added to the size.
    const int32_t size = p == 0 ? count + 1 : count;
    if (position >= 1) p = std::min(position, size);
    else if (p < 2) p = size;
    TPendingPlacement dialog(size, p);
    // On Cancel the caller's position stays as it came in.
    if (!PendingQueueDialogSeam->Execute(dialog)) return false;
    position = dialog.Position();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot choose the pending queue position", e);
    return false;
  }
}

}  // namespace kv
