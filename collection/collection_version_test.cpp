#include "collection/collection_version.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(CollectionVersionName, OneNamePerGenerationOfFormats) {
  // Neighbouring formats of one generation share its name; the group borders
  // must fall where the generations changed.
  const int groups[][2] = {{0, 1}, {2, 6}, {7, 8}, {9, 9}, {10, 10}, {11, 12}, {13, 13}, {14, 14}};
  std::string previous;
  for (const auto& g : groups) {
    const std::string name = CollectionVersionName(static_cast<uint8_t>(g[0]));
    EXPECT_NE(name, previous) << g[0];
    EXPECT_NE(name, "Unknown") << g[0];
    for (int v = g[0]; v <= g[1]; ++v) EXPECT_EQ(CollectionVersionName(static_cast<uint8_t>(v)), name) << v;
    previous = name;
  }
  EXPECT_EQ(CollectionVersionName(14), "Kelvandor 2004");
  EXPECT_EQ(CollectionVersionName(15), "Unknown");
  EXPECT_EQ(CollectionVersionName(255), "Unknown");
}

}  // namespace
}  // namespace kv
