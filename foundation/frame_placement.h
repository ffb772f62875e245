#pragma once
// Putting a window's frame at a place. The window manager frames a window
// when it likes, with margins of its own; until it has, the system's
// caption and border sizes are all there is to go by. Under X11 a window
// not made yet takes a position as its frame's, one made but not framed as
// its client's (the manager then frames it around the client), a framed
// one as its frame's again. A place guessed wrong and then saved would put
// the window off by the guess's error at each opening, so a window placed
// before it is framed is moved again, exactly, once it is (or as it stands
// when no frame comes). This is the part without widgets;
// foundation/ui/window_placement_ui.cpp drives it with the real window.

namespace kv {

struct TFrameOffset {
  int X = 0, Y = 0;  // where the client lies within the frame
};

enum class TFraming {
  NoFrame,   // nothing frames the window: its client is its frame
  NotMade,   // not made on the window system yet
  Unframed,  // made, the window manager has not framed it yet
  Framed,
};

// A top-level window as its placement sees it.
class TFramedWindow {
 public:
  virtual ~TFramedWindow() = default;
  virtual TFraming Framing() const = 0;
  // Meaningful once framed.
  virtual TFrameOffset ClientOffset() const = 0;
  // Asks for the window at left, top: for a window not made or framed, the
  // place of its frame; for one made and not framed, of its client.
  virtual void Move(int left, int top) = 0;
};

// A placement waiting for the window's frame.
struct TPendingPlacement {
  int Left = 0, Top = 0;
  int Polls = 0;
};

// How often a pending placement looks for the frame before it gives up
// (a window manager that frames nothing).
inline constexpr int MaxFramePolls = 50;

class TFramePlacement {
 public:
  // Puts the window's frame at left, top; guess is where a frame of the
  // system's sizes would hold the client. True when the window is not
  // framed yet and Poll must finish the placement.
  bool Place(TFramedWindow& window, int left, int top, TFrameOffset guess);
  // One look at a pending placement: once the window is framed, or after
  // MaxFramePolls looks, it is moved to its place; true then.
  bool Poll(TFramedWindow& window, TPendingPlacement& pending);
  // Keeps the frame's margins of a framed window for the next guess.
  void Note(const TFramedWindow& window);

 private:
  bool seen_ = false;
  TFrameOffset offset_;
};

}  // namespace kv
