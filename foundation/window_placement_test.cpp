/*
 * Checks the placement code on two levels. The first tests go through settings files: which file a
 * name leads to, what is written for each state, and how missing or out-of-range values are read
 * on the fixture's 1280 x 1024 screen. The last two are tables of pure geometry, passing their own
 * area and frame sizes to FitPlacementToArea and OpeningPlacement, so the screen globals play no
 * part there.
 */
#include "foundation/window_placement.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "testing/fake_services.h"
#include "testing/placement_fixture.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using testing::TFakeCollection;

using WindowPlacement = testing::TPlacementFixture;

TEST_F(WindowPlacement, RoundTripsInTheFileItsNameChooses) {
  // Not handed to any call below: PlacementIni reaches it through the collection seam, so it has
  // to exist before the first lookup of "Contents".
  TFakeCollection collection(tmp / "all", tmp / "all/collection.ini");
  EXPECT_EQ(PlacementIni("FBrowser"), shell.ProgramSettings());
  EXPECT_EQ(PlacementIni("Contents"), collection.CollectionIni());

  WritePlacement(*PlacementIni("Contents"), "Contents", {100, 120, 640, 480, wsNormal});
  WritePlacement(*PlacementIni("FBrowser"), "FBrowser", {5, 6, 300, 200, wsMaximized});
  EXPECT_EQ(collection.CollectionIni()->ReadString("Window", "Contents", ""), "[100,120,640,480]");
  EXPECT_EQ(collection.CollectionIni()->ReadString("Window", "Contents state", ""), "0");
  // A maximized window keeps its last normal bounds: only the state is written.
  EXPECT_EQ(shell.ProgramSettings()->ReadString("Window", "FBrowser", ""), "");
  EXPECT_EQ(shell.ProgramSettings()->ReadString("Window", "FBrowser state", ""), "2");

  TWindowPlacement p;
  // The current state passed in differs from the stored one, which shows that the stored 0 wins
  // over it.
  ASSERT_TRUE(ReadPlacement(PlacementIni("Contents"), "Contents", wsMaximized, p));
  EXPECT_EQ((std::vector<int>{p.Left, p.Top, p.Width, p.Height, p.State}),
            (std::vector<int>{100, 120, 640, 480, wsNormal}));
}

TEST_F(WindowPlacement, StoredBoundsAreClampedToTheScreen) {
  TIniFile ini(tmp / "c.ini");
  // Every number is out of range in its own way: left below 0, top beyond 1024 - 50 = 974, width
  // under 230 and height under 150.
  ini.WriteString("Window", "Element", "[-300,2000,100,50]");
  TWindowPlacement p;
  ASSERT_TRUE(ReadPlacement(&ini, "Element", wsNormal, p));
  EXPECT_EQ((std::vector<int>{p.Left, p.Top, p.Width, p.Height}),
            (std::vector<int>{0, 1024 - 50, 230, 150}));
  // The size is cut to the screen but 10,10 is kept, so the window read back reaches past the
  // right and bottom edges; only its size is checked here.
  ini.WriteString("Window", "Element", "[10,10,5000,5000]");
  ASSERT_TRUE(ReadPlacement(&ini, "Element", wsNormal, p));
  EXPECT_EQ(p.Width, 1280);
  EXPECT_EQ(p.Height, 1024);
}

TEST_F(WindowPlacement, DefaultsWhenNothingIsStored) {
  TIniFile ini(tmp / "c.ini");
  TWindowPlacement p;
  // The two names without a default fail both with an empty file and with no file at all.
  EXPECT_FALSE(ReadPlacement(&ini, "URL-List", wsNormal, p));
  EXPECT_FALSE(ReadPlacement(nullptr, "PlanParams", wsNormal, p));

  // No state is stored either, so the minimized state passed in comes back along with the
  // full-screen default of this name.
  ASSERT_TRUE(ReadPlacement(&ini, "Contents", wsMinimized, p));
  EXPECT_EQ((std::vector<int>{p.Left, p.Top, p.Width, p.Height, p.State}),
            (std::vector<int>{50, 50, 1280, 1024, wsMinimized}));
  // Half the screen, at most 800 x 600, centred.
  ASSERT_TRUE(ReadPlacement(nullptr, "Element", wsNormal, p));
  EXPECT_EQ((std::vector<int>{p.Left, p.Top, p.Width, p.Height}),
            (std::vector<int>{320, 256, 640, 512}));
  // The metrics are read at each call, so changing them is enough: half would be 1000 x 750, the
  // caps make it 800 x 600, centred at (2000 - 800) / 2 = 600 and (1500 - 600) / 2 = 450.
  ScreenWidth = 2000;
  ScreenHeight = 1500;
  int l, t, w, h;
  GetDefaultWindowRect(l, t, w, h);
  EXPECT_EQ((std::vector<int>{l, t, w, h}), (std::vector<int>{600, 450, 800, 600}));
}

TEST_F(WindowPlacement, FittedOntoTheAvailableAreaFrameIncluded) {
  // A screen right of the first one, with a panel of 40 pixels at its top.
  const TScreenArea area{1920, 40, 1280, 984};
  // Stored goes in and Fitted must come out. Past the right edge, for instance, the left becomes
  // 1920 + 1280 - 8 - 600 = 2592, and a 5000-pixel frame leaves a size of 1 x 1 at the area's
  // corner.
  struct TCase {
    const char* What;
    TWindowPlacement Stored;
    int FrameWidth, FrameHeight;
    TWindowPlacement Fitted;
  } cases[] = {
      {"inside stays", {2000, 100, 600, 400}, 0, 0, {2000, 100, 600, 400}},
      {"wider than the area", {1970, 90, 1280, 1024}, 0, 0, {1920, 40, 1280, 984}},
      {"the frame counts", {1970, 90, 1280, 1024}, 10, 30, {1920, 40, 1270, 954}},
      {"past the right edge", {3000, 100, 600, 400}, 8, 0, {1920 + 1280 - 608, 100, 600, 400}},
      {"below the bottom", {2000, 900, 600, 400}, 0, 28, {2000, 40 + 984 - 428, 600, 400}},
      {"left of and above it", {-300, -50, 600, 400}, 0, 0, {1920, 40, 600, 400}},
      {"a frame larger than the area", {2000, 100, 600, 400}, 5000, 5000, {1920, 40, 1, 1}},
  };
  for (const TCase& c : cases) {
    TWindowPlacement p = c.Stored;
    FitPlacementToArea(p, area, c.FrameWidth, c.FrameHeight);
    EXPECT_EQ((std::vector<int>{p.Left, p.Top, p.Width, p.Height}),
              (std::vector<int>{c.Fitted.Left, c.Fitted.Top, c.Fitted.Width, c.Fitted.Height}))
        << c.What;
  }
}

// A window without a stored place on a 1600 x 1000 screen with a 30-pixel
// panel at its top, owned by a main window that is a strip across the top
// whose menu bar ends at 80.
TEST_F(WindowPlacement, AnOpeningWindowIsCentredOverItsOwnerBelowItsMenuBarAndOnTheScreen) {
  // The area spans 0 to 1600 across and 30 to 1000 down; the edge checks in the loop count against
  // these.
  const TScreenArea area{0, 30, 1600, 970};
  const TWindowPlacement strip{0, 30, 1600, 120};
  const TWindowPlacement element{300, 200, 800, 600};
  // Zero width is what selects centring over the area instead of over an owner.
  const TWindowPlacement none{};
  struct TCase {
    const char* What;
    int Width, Height;
    TWindowPlacement Owner;
    int MenuBottom;
    TWindowPlacement Placed;
  } cases[] = {
      {"over the strip: below its menu bar, not at the top edge", 500, 400, strip, 80, {546, 80, 500, 400}},
      {"over a window its height fits in", 400, 300, element, 230, {496, 336, 400, 300}},
      {"without an owner: the area's centre", 400, 300, none, 30, {596, 351, 400, 300}},
      {"wider than the screen: the screen's width", 2133, 40, strip, 80, {0, 80, 1592, 40}},
      {"taller than the room below the menu bar: shortened to it", 500, 960, strip, 80, {546, 80, 500, 892}},
  };
  for (const TCase& c : cases) {
    // With a frame of 8 x 28, a 400 x 300 window over the element window lands at 300 + (800 - 400
    // - 8) / 2 = 496 and 200 + (600 - 300 - 28) / 2 = 336.
    const TWindowPlacement p = OpeningPlacement(c.Width, c.Height, c.Owner, c.MenuBottom, area, 8, 28);
    EXPECT_EQ((std::vector<int>{p.Left, p.Top, p.Width, p.Height}),
              (std::vector<int>{c.Placed.Left, c.Placed.Top, c.Placed.Width, c.Placed.Height}))
        << c.What;
    // These three hold whatever numbers the table names: the top is not above the menu bar, and
    // the right and bottom edges stay in the area with the frame added.
    EXPECT_GE(p.Top, c.MenuBottom) << c.What;
    EXPECT_LE(p.Left + p.Width + 8, area.Left + area.Width) << c.What;
    EXPECT_LE(p.Top + p.Height + 28, area.Top + area.Height) << c.What;
  }
}

}  // namespace
}  // namespace kv
