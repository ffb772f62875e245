#pragma once
// Where a forgotten element goes in the pending queue: the "Pending queue"
// dialog's rules. The place is shown both as a position in the queue and as
// a placement in percent of its length; typing into one edit keeps the
// other in step, and OK accepts a valid position. The dialog itself is a
// widget behind PendingQueueDialogSeam.
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/seam.h"

namespace kv {

class TDatabase;

// The placement in percent (0..100) of position in a queue of size places.
double PlacementOfPosition(int32_t position, int32_t size);
// The position (1..size) of a placement in percent.
int32_t PositionOfPlacement(double placement, int32_t size);

// The rules of the dialog. The edits hold their own texts; typing into one
// gives the text for the other, and OK looks at both as they stand.
class TPendingPlacement {
 public:
  // size: the queue's size with the element counted; proposed: 1..size.
  TPendingPlacement(int32_t size, int32_t proposed);

  int32_t Size() const { return size_; }
  std::string SizeText() const { return "Pending queue size: " + std::to_string(size_); }
  // The position accepted by OK (the proposal until then), and the texts
  // that show it in the two edits.
  int32_t Position() const { return accepted_; }
  std::string PositionText() const;
  std::string PlacementText() const;

  // The user typed text into "&Position in queue:" or "Place&ment [%]": the
  // new text of the other edit, or nothing when the text is no valid value.
  std::optional<std::string> PositionTyped(const std::string& text) const;
  std::optional<std::string> PlacementTyped(const std::string& text) const;
  // OK: true when both edits hold valid values; the typed position is then
  // accepted (a discrepancy between the two is reported). Otherwise "Error in
  // provided data" is shown and the edits are to be set back from Position.
  bool Ok(const std::string& positionText, const std::string& placementText);

 private:
  int32_t size_;
  int32_t accepted_;
};

// The dialog, shown modally over the model; false for Cancel.
class IPendingQueueDialog {
 public:
  virtual ~IPendingQueueDialog() = default;
  virtual bool Execute(TPendingPlacement& placement) = 0;
};

// Without an installed dialog (a headless run) the question is cancelled.
extern TSeam<IPendingQueueDialog> PendingQueueDialogSeam;

// Asks where element goes in the pending queue. position comes in as the
// caller's proposal (0: the rule below) and goes out as the chosen one; true
// when the user accepted. Without a proposal, an element that is absent or
// first is proposed at the end, any other at its own place.
bool AskPendingQueuePosition(TDatabase& db, int32_t element, int32_t& position);

}  // namespace kv
