/*
 * Checks the batch-wise transcription and the middle-click plans with tables of cases. Bracketed
 * stands in for the transcriber, so the output shows where each word began and ended and which
 * separators were kept. Neither function needs a window or any other setup.
 */
#include "element_window/transcription_walk.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

std::string Bracketed(const std::string& word) { return "[" + word + "]"; }

TEST(TranscriptionWalk, WordsSeparatorsAndTheEgRule) {
  struct Case {
    const char* text;
    const char* output;
  } cases[] = {
      {"e.g. cat", "[e.g.]: [cat]"},
      {"  don't stop-gap, my_dear!", "  [don't] [stop-gap], [my_dear]!"},
      {"caf\xC3\xA9 42 x", "[caf\xC3\xA9] 42 [x]"},  // bytes beyond ASCII belong to words, digits do not
      {"", ""},
      {"...", "..."},
  };
  for (const Case& c : cases) {
    std::string remaining = c.text, output;
    // Each text has fewer than 25 words, the default batch, so one call must use it up, trailing
    // separators included.
    TranscribeStep(remaining, output, Bracketed);
    EXPECT_EQ(output, c.output) << c.text;
    EXPECT_TRUE(remaining.empty()) << c.text;
  }
}

TEST(TranscriptionWalk, SixtyWordsGoInStepsOfTwentyFiveTwentyFiveAndTen) {
  std::string remaining, output;
  for (int i = 0; i < 60; ++i) remaining += "w ";
  // The first two calls stop at the word limit and leave the blank after their last word to the
  // next call. The third has room left after 10 words, so it also takes the final blank and the
  // loop ends.
  std::vector<int> steps;
  while (!remaining.empty()) steps.push_back(TranscribeStep(remaining, output, Bracketed));
  EXPECT_EQ(steps, (std::vector<int>{25, 25, 10}));
  EXPECT_EQ(output.substr(0, 8), "[w] [w] ");
  // Each "w " of two characters becomes "[w] " of four.
  EXPECT_EQ(output.size(), 60u * 4);
}

TEST(TranscriptionWalk, MiddleClickPlans) {
  using A = TMiddleClickAction;
  struct Case {
    bool translated;
    TMiddleClickSettings settings;  // translation / transcription on mouse move, then on middle click
    bool restore;
    A then;
  } cases[] = {
      {false, {false, false, true, true}, false, A::Transliterate},  // both switches: transcription wins
      {false, {false, false, true, false}, false, A::Translate},
      {false, {false, false, false, false}, false, A::Nothing},
      {true, {false, false, false, false}, true, A::Nothing},
      {true, {true, false, false, true}, true, A::Transliterate},
      {true, {false, true, true, false}, true, A::Translate},
      {true, {false, true, true, true}, true, A::Nothing},  // translation on click is cleared
  };
  // A translated component must be restored in every case, whatever action follows.
  for (const Case& c : cases) {
    const TMiddleClickPlan plan = PlanMiddleClick(c.translated, c.settings);
    EXPECT_EQ(plan.Restore, c.restore);
    EXPECT_EQ(plan.Then, c.then);
  }
}

}  // namespace
}  // namespace kv
