// The Translation dialog's place over its component and its memos' layout.
#include "element_window/translation_editor.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(TranslationDialogPlacement, CoversTheComponentAndStaysOnTheScreen) {
  const TWindowFrame frame{4, 4, 20};
  struct Case {
    int x, y, width, height;
    TScreenRect expected;
  } cases[] = {
      // Wide: the memos stacked, twice the height.
      {100, 150, 200, 100, {95, 125, 230, 241}},
      // Tall: side by side, twice the width.
      {100, 150, 100, 200, {95, 125, 221, 232}},
      // Past the right edge: moved left onto the screen.
      {900, 150, 200, 100, {794, 125, 230, 241}},
      // Larger than the screen: the screen's size, from its corner.
      {10, 10, 2000, 500, {0, 0, 1024, 768}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaceTranslationDialog(c.x, c.y, c.width, c.height, frame, 1024, 768), c.expected)
        << c.x << "," << c.y << " " << c.width << "x" << c.height;
}

TEST(TranslationDialogPlacement, MemosStackForAWideComponentAndStandSideBySideForATallOne) {
  const TTranslationLayout wide = LayOutTranslationMemos(220, 211, 200, 100);
  EXPECT_EQ(wide.Text, (TScreenRect{0, 0, 202, 101}));
  EXPECT_EQ(wide.Translation, (TScreenRect{0, 101, 220, 110}));
  const TTranslationLayout tall = LayOutTranslationMemos(211, 202, 100, 200);
  EXPECT_EQ(tall.Text, (TScreenRect{0, 0, 101, 202}));
  EXPECT_EQ(tall.Translation, (TScreenRect{101, 0, 110, 202}));
}

}  // namespace
}  // namespace kv
