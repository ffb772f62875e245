#include "shell/outstanding_bar.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(OutstandingBar, SpansOfTheDaysRepetitions) {
  struct Case {
    int outstanding, drill, maximum, width;
    int red, white;
    bool plain;
  };
  const Case cases[] = {
      {10, 5, 40, 120, 75, 90, false},   // blue 0-75, red 75-90, white 90-120
      {0, 0, 40, 120, 120, 120, false},  // all done: blue throughout
      {40, 0, 40, 120, 0, 0, false},     // nothing done: white throughout
      {-3, -2, 40, 120, 120, 120, false},
      {30, 30, 40, 120, 0, 30, false},   // more than the maximum stays within the bar
      {50, 0, 40, 120, 0, 0, false},
      {10, 5, 0, 120, 120, 120, true},   // no maximum: plain
      {10, 5, -4, 120, 120, 120, true},
  };
  for (const Case& c : cases) {
    const TOutstandingBarSpans s = OutstandingBarSpans(c.outstanding, c.drill, c.maximum, c.width);
    EXPECT_EQ(s.Red, c.red) << c.outstanding << "/" << c.drill << "/" << c.maximum;
    EXPECT_EQ(s.White, c.white) << c.outstanding << "/" << c.drill << "/" << c.maximum;
    EXPECT_EQ(s.Width, c.width);
    EXPECT_EQ(s.Plain, c.plain);
  }
}

}  // namespace
}  // namespace kv
