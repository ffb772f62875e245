/*
 * Brings a window's frame to the asked place: Place settles it at once or makes a first guess that
 * repeated Poll calls then correct, while Note keeps the margins seen for later guesses.
 */
#include "foundation/frame_placement.h"

namespace kv {

bool TFramePlacement::Place(TFramedWindow& window, int left, int top, TFrameOffset guess) {
  switch (window.Framing()) {
    case TFraming::NoFrame:
    case TFraming::NotMade: window.Move(left, top); return false;
    case TFraming::Framed:
      Note(window);
      window.Move(left, top);
      return false;
    case TFraming::Unframed: {
      // The client goes where the frame will hold it, as far as known now.
      const TFrameOffset o = seen_ ? offset_ : guess;
      // With margins 0, 37 known, a frame wanted at 10, 20 puts the client at 10, 57.
      window.Move(left + o.X, top + o.Y);
      return true;
    }
  }
  return false;
}

bool TFramePlacement::Poll(TFramedWindow& window, TPendingPlacement& pending) {
  // Polls counts only unframed looks; the 50th falls through and moves the window as it stands.
  if (window.Framing() == TFraming::Unframed && ++pending.Polls < MaxFramePolls) return false;
  Note(window);
  window.Move(pending.Left, pending.Top);
  return true;
}

void TFramePlacement::Note(const TFramedWindow& window) {
  if (window.Framing() != TFraming::Framed) return;
  offset_ = window.ClientOffset();
  seen_ = true;
}

}  // namespace kv
