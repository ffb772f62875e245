#include "foundation/frame_placement.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// A window under an X11 window manager that frames it with margins of its
// own, some ticks after it is made (never, with framedAfter < 0): a place
// asked before it is made or once it is framed is its frame's, one asked in
// between its client's, and framing keeps that place.
class TStandInWindow final : public TFramedWindow {
 public:
  TStandInWindow(bool managed, TFrameOffset margins, int framedAfter)
      : managed_(managed), margins_(margins), framedAfter_(framedAfter) {}

  TFraming Framing() const override {
    if (!managed_) return TFraming::NoFrame;
    if (!made_) return TFraming::NotMade;
    return framed_ ? TFraming::Framed : TFraming::Unframed;
  }
  TFrameOffset ClientOffset() const override { return margins_; }
  void Move(int left, int top) override {
    place_ = {left, top};
    placeIsFrame_ = Framing() != TFraming::Unframed;
  }
  // The window system makes the window (Qt shows it).
  void Make() {
    made_ = true;
    framed_ = managed_ && framedAfter_ == 0;
  }
  // Time passes: the manager may frame the window now.
  void Tick() {
    if (managed_ && made_ && !framed_ && framedAfter_ > 0 && --framedAfter_ == 0) framed_ = true;
  }
  TFrameOffset Frame() const {
    if (!framed_ || placeIsFrame_) return place_;
    return {place_.X - margins_.X, place_.Y - margins_.Y};
  }

 private:
  bool managed_, made_ = false, framed_ = false;
  TFrameOffset margins_;
  int framedAfter_;
  TFrameOffset place_;
  bool placeIsFrame_ = true;
};

// A window saved and restored start after start keeps its frame where it
// was, however the window manager frames it: at once or late, with the
// margins the system's sizes guess or with others, or never. Each start
// makes the window, places it where the last one was saved, lets the
// manager work and the placement finish, and saves where the frame is.
TEST(FramePlacementTest, ARestoredWindowKeepsItsPlaceFromStartToStart) {
  const TFrameOffset guess{4, 23};
  struct {
    const char* Case;
    bool Managed;
    bool MadeBeforePlaced;
    TFrameOffset Margins;
    int FramedAfter;
  } cases[] = {
      {"no window manager", false, true, {0, 0}, -1},
      {"placed before it is made", true, false, {0, 37}, 3},
      {"framed at once, the guessed margins", true, true, {4, 23}, 0},
      {"framed late, the guessed margins", true, true, {4, 23}, 2},
      {"framed late, other margins", true, true, {0, 37}, 5},
      {"framed late, narrower margins", true, true, {1, 18}, 1},
      {"framed just before the placement gives up", true, true, {8, 30}, MaxFramePolls - 1},
      {"a manager that frames nothing", true, true, {0, 37}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TFramePlacement placement;
    TFrameOffset saved{100, 200};
    for (int start = 0; start < 3; ++start) {
      SCOPED_TRACE(start);
      TStandInWindow w(c.Managed, c.Margins, c.FramedAfter);
      if (c.MadeBeforePlaced) w.Make();
      TPendingPlacement pending{saved.X, saved.Y, 0};
      bool waiting = placement.Place(w, saved.X, saved.Y, guess);
      if (!c.MadeBeforePlaced) w.Make();
      for (int tick = 0; waiting && tick < 2 * MaxFramePolls; ++tick) {
        w.Tick();
        waiting = !placement.Poll(w, pending);
      }
      EXPECT_FALSE(waiting) << "the placement ends";
      for (int tick = 0; tick < 2 * MaxFramePolls; ++tick) w.Tick();
      EXPECT_EQ(w.Frame().X, 100);
      EXPECT_EQ(w.Frame().Y, 200);
      saved = w.Frame();
    }
  }
}

// A window made but not framed is first put where a frame of the margins
// seen before would hold its client, so that it hardly moves once framed.
TEST(FramePlacementTest, AnUnframedWindowTakesTheMarginsSeenBefore) {
  TFramePlacement placement;
  TStandInWindow first(true, {0, 37}, 0);
  first.Make();
  EXPECT_FALSE(placement.Place(first, 10, 20, {4, 23}));
  TStandInWindow second(true, {0, 37}, 1);
  second.Make();
  EXPECT_TRUE(placement.Place(second, 10, 20, {4, 23}));
  second.Tick();
  EXPECT_EQ(second.Frame().X, 10);
  EXPECT_EQ(second.Frame().Y, 20);
}

}  // namespace
}  // namespace kv
