#include "collection/history.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/temp_folder.h"

namespace kv {
namespace {


std::vector<int32_t> Values(const TQueue& q) {
  std::vector<int32_t> v;
  for (int32_t i = 1; i <= q.Count(); ++i) v.push_back(q.GetItem(i));
  return v;
}

TEST(History, BackAndAheadRestoreTheVisitOrder) {
  TTempFolder tmp;
  const std::string file = tmp / "history.sub";
  {
    THistory h(file);
    for (int32_t e : {1, 2, 3, 2}) h.Add(e);
    EXPECT_EQ(Values(h.BackQueue), (std::vector<int32_t>{2, 3, 1})) << "most recent first, no repeats";
    EXPECT_EQ(h.GoBack(7), 2);
    EXPECT_EQ(h.GoBack(2), 3);
    EXPECT_EQ(Values(h.AheadQueue), (std::vector<int32_t>{3, 2, 7}));
    EXPECT_EQ(h.GoAhead(), 3);
    EXPECT_EQ(Values(h.BackQueue), (std::vector<int32_t>{3, 1}));
    h.Add(9);  // merges what was gone back over first
    EXPECT_EQ(Values(h.BackQueue), (std::vector<int32_t>{9, 7, 2, 3, 1}));
    EXPECT_EQ(h.AheadQueue.Count(), 0);
    EXPECT_EQ(h.GoBack(0), 9);
    EXPECT_EQ(Values(h.AheadQueue), (std::vector<int32_t>{9}));
  }
  // Closing merged the ahead queue back and saved the file.
  THistory again(file);
  EXPECT_EQ(Values(again.BackQueue), (std::vector<int32_t>{9, 7, 2, 3, 1}));
  EXPECT_EQ(again.GoAhead(), 0);
  for (int32_t e = 1; e <= MaxHistoryLength + 5; ++e) again.Add(e);
  EXPECT_EQ(again.BackQueue.Count(), MaxHistoryLength);
  EXPECT_EQ(again.BackQueue.PeekFirst(), MaxHistoryLength + 5);
}

}  // namespace
}  // namespace kv
