/*
 * Runs the subset operations on files in a temporary folder and compares the numbers read back.
 * Tables of operands and expected results drive the set operations, scripted draws make the random
 * merge predictable, and the message box shows whether a failure was reported.
 */
#include "scheduling/subset_algebra.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "foundation/clock.h"
#include "testing/fixed_draws.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using V = std::vector<int32_t>;

using TDraws = testing::TFixedDraws;

class SubsetAlgebra : public ::testing::Test {
 protected:
  std::string File(const std::string& name, const V& values) {
    std::string bytes(values.size() * 4, '\0');
    if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    TTempFolder::Write(folder_.Path() / name, bytes);
    return folder_ / name;
  }
  V Read(const std::string& name) {
    // An empty result leaves no file, so the empty intersection counts on a missing file reading
    // as no bytes.
    const std::string bytes = TTempFolder::Read(folder_.Path() / name);
    V v(bytes.size() / 4);
    if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 4);
    return v;
  }
  std::string Out() { return folder_ / "c.sub"; }

  TTempFolder folder_;
  testing::TScriptedMessageBox box_;
};

TEST_F(SubsetAlgebra, UnionDifferenceAndIntersection) {
  struct Case {
    const char* what;
    void (*op)(const std::string&, const std::string&, const std::string&);
    V a, b, c;
  } cases[] = {
      {"union: B's new elements after A", AddSubsets, {3, 1, 2}, {2, 5, 4, 5}, {3, 1, 2, 5, 4}},
      {"union with itself", AddSubsets, {3, 1, 2}, {3, 1, 2}, {3, 1, 2}},
      {"union keeps A's own repeats", AddSubsets, {3, 3}, {4}, {3, 3, 4}},
      {"difference ignores what A lacks", SubtractSubsets, {1, 2, 3, 4}, {9, 2, 4}, {1, 3}},
      {"difference takes one occurrence per element", SubtractSubsets, {7, 1, 7, 7}, {7, 7}, {1, 7}},
      {"intersection in B's order without repeats", IntersectSubsets, {1, 2, 3, 4}, {4, 9, 2, 4, 1}, {4, 2, 1}},
      {"empty intersection", IntersectSubsets, {1, 2}, {3}, {}},
  };
  for (const auto& c : cases) {
    // Without this, an operation that wrote nothing could pass on the result of the case before.
    std::filesystem::remove(Out());
    c.op(File("a.sub", c.a), File("b.sub", c.b), Out());
    EXPECT_EQ(Read("c.sub"), c.c) << c.what;
  }
  EXPECT_TRUE(box_.Texts().empty());
}

// Three draws are enough at the extremes, since drawing stops once one operand is used up. For x =
// 1 the draws take 1, 5, 6, 2, 7, and the remaining 3 follows without a draw.
TEST_F(SubsetAlgebra, IntersperseByProportion) {
  struct Case {
    const char* what;
    double x;
    std::initializer_list<double> draws;
    V c;
  } cases[] = {
      {"x = 0: B first, then A", 0, {0.99, 0.99, 0.99}, {5, 6, 7, 1, 2, 3}},
      {"large x: A first, then B", 1e12, {0.01, 0.01, 0.01}, {1, 2, 3, 5, 6, 7}},
      // x = 1: A when the draw is above 0.5.
      {"x = 1 follows the draws", 1, {0.7, 0.2, 0.2, 0.9, 0.4}, {1, 5, 6, 2, 7, 3}},
  };
  for (const auto& c : cases) {
    // Declared before the guard, so the draws outlive the guard that points to them.
    TDraws draws(c.draws);
    TSeamGuard<IRandom> guard(RandomSeam, &draws);
    IntersperseSubsets(File("a.sub", {1, 2, 3}), File("b.sub", {5, 6, 7}), Out(), c.x);
    EXPECT_EQ(Read("c.sub"), c.c) << c.what;
  }
  // Takes 1 from A, then B's 1, which uses up a draw but adds nothing, then 2; the 3 left in B
  // comes last.
  TDraws draws({0.9, 0.1, 0.9});
  TSeamGuard<IRandom> guard(RandomSeam, &draws);
  IntersperseSubsets(File("a.sub", {1, 2}), File("b.sub", {1, 3}), Out(), 1);
  EXPECT_EQ(Read("c.sub"), (V{1, 2, 3})) << "an element in both comes once";
}

TEST_F(SubsetAlgebra, SortByKeysLargestFirst) {
  const std::string subset = File("s.sub", {10, 20, 30, 40});
  // The keys pair by position: 30 has 9, 40 has 7, 10 has 5 and 20 has -2.
  SortSubsetFile(subset, File("k.ord", {5, -2, 9, 7}));
  EXPECT_EQ(Read("s.sub"), (V{30, 40, 10, 20}));
  EXPECT_TRUE(box_.Texts().empty());

  // Keys missing at the end count as 0.
  File("s.sub", {10, 20, 30});
  // The keys become -1, 0, 0. Only the last place is checked, because 20 and 30 tie.
  SortSubsetFile(subset, File("k.ord", {-1}));
  const V sorted = Read("s.sub");
  ASSERT_EQ(sorted.size(), 3u);
  EXPECT_EQ(sorted.back(), 10);
}

}  // namespace
}  // namespace kv
