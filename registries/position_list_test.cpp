#include "registries/position_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace kv {
namespace {

// Random insertions and removals across many block splits and merges agree
// with a plain vector at every place.
TEST(PositionList, AgreesWithAPlainList) {
  TPositionList list;
  std::vector<int32_t> model;
  std::mt19937 gen(7);
  for (int step = 0; step < 30000; ++step) {
    const bool insert = model.empty() || gen() % 4 != 0;
    if (insert) {
      const int32_t place = static_cast<int32_t>(gen() % (model.size() + 1));
      list.Insert(place, step + 1);
      model.insert(model.begin() + place, step + 1);
    } else {
      const int32_t place = static_cast<int32_t>(gen() % model.size());
      list.Erase(place);
      model.erase(model.begin() + place);
    }
  }
  ASSERT_EQ(list.Size(), static_cast<int32_t>(model.size()));
  EXPECT_EQ(list.ToVector(), model);
  for (int k = 0; k < 2000; ++k) {
    const int32_t place = static_cast<int32_t>(gen() % model.size());
    ASSERT_EQ(list.At(place), model[place]);
    ASSERT_EQ(list.Find(model[place]), place);
  }
  EXPECT_EQ(list.Find(-5), -1);
  EXPECT_THROW(list.At(list.Size()), std::out_of_range);
  EXPECT_THROW(list.Insert(list.Size() + 1, 1), std::out_of_range);

  // Taking every copy out, and reading a list in from a file's order.
  const int32_t victim = model[model.size() / 2];
  list.Insert(0, victim);
  EXPECT_TRUE(list.EraseAll(victim));
  EXPECT_EQ(list.Find(victim), -1);
  EXPECT_EQ(list.Size(), static_cast<int32_t>(model.size()) - 1);
  list.Assign(model);
  EXPECT_EQ(list.ToVector(), model);
  list.Set(3, 99);
  EXPECT_EQ(list.At(3), 99);

  // A list read in runs (the last one short) is the list read whole, and
  // takes insertions and lookups by place the same way.
  TPositionList runs;
  for (size_t at = 0; at < model.size(); at += 5000)
    runs.AppendRun(model.data() + at, std::min<size_t>(5000, model.size() - at));
  ASSERT_EQ(runs.ToVector(), model);
  runs.Insert(4999, -7);
  model.insert(model.begin() + 4999, -7);
  for (const int32_t place : {0, 4998, 4999, 5000, 10001, static_cast<int32_t>(model.size()) - 1})
    EXPECT_EQ(runs.At(place), model[place]) << place;
  EXPECT_EQ(runs.Find(-7), 4999);
}

}  // namespace
}  // namespace kv
