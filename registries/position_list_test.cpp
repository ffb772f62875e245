#include "registries/position_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "testing/temp_folder.h"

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

// A list that stands for a file reads a block only when a place in it is
// touched (a peek at a place reads that place alone), checks each block
// once as it is read, changes unread blocks as it would read ones, and
// agrees with the file's whole list throughout.
TEST(PositionList, AListReadLazilyReadsOnlyTheBlocksItTouches) {
  TTempFolder dir;
  std::vector<int32_t> model(20'000);
  for (size_t i = 0; i < model.size(); ++i) model[i] = static_cast<int32_t>(i * 7 % 20'011) + 1;
  const auto file = dir.Path() / "list.ptr";
  // A cut last position is left out.
  TTempFolder::Write(file, std::string(reinterpret_cast<const char*>(model.data()), model.size() * 4) + "\x01\x02");
  const std::vector<int32_t> original = model;
  TPositionList list;
  std::vector<size_t> checked;
  list.ReadLazily(TFileHandle::Open(file, TOpenMode::Read),
                  [&](const std::vector<int32_t>& block) { checked.push_back(block.size()); });
  ASSERT_EQ(list.Size(), 20'000);
  const size_t blocks = list.UnreadBlocks();
  ASSERT_EQ(blocks, 10u);  // 2,048 positions each
  EXPECT_EQ(list.At(10'000), model[10'000]);
  EXPECT_EQ(list.At(10'001), model[10'001]);
  EXPECT_EQ(list.UnreadBlocks(), blocks - 1);
  EXPECT_EQ(checked, std::vector<size_t>{2048});

  // Places found without reading the blocks that hold them.
  std::vector<bool> flagged(30'000, false);
  flagged[static_cast<size_t>(model[5])] = flagged[static_cast<size_t>(model[19'999])] = true;
  EXPECT_EQ(list.PlacesOf(flagged), (std::vector<int32_t>{5, 19'999}));
  EXPECT_EQ(list.UnreadBlocks(), blocks - 1);

  // Places peeked at alone: their blocks stay unread and unchecked.
  bool fromFile = false;
  for (const int32_t place : {0, 2047, 2048, 15'123, 19'999}) {
    EXPECT_EQ(list.Peek(place, fromFile), model[static_cast<size_t>(place)]) << place;
    EXPECT_TRUE(fromFile) << place;
  }
  EXPECT_EQ(list.Peek(10'001, fromFile), model[10'001]);
  EXPECT_FALSE(fromFile) << "a block read already answers from memory";
  EXPECT_EQ(list.UnreadBlocks(), blocks - 1);
  EXPECT_EQ(checked.size(), 1u);

  // A block peeked at more often than one search does is read whole, and
  // checked, at the next peek. Block 3 (places 6,144 to 8,191) has had none.
  for (int32_t k = 0; k < TPositionList::PeeksBeforeRead; ++k) {
    EXPECT_EQ(list.Peek(6'144 + 100 * k, fromFile), model[static_cast<size_t>(6'144 + 100 * k)]) << k;
    EXPECT_TRUE(fromFile) << k;
  }
  EXPECT_EQ(list.UnreadBlocks(), blocks - 1);
  EXPECT_EQ(list.Peek(8'191, fromFile), model[8'191]);
  EXPECT_FALSE(fromFile);
  EXPECT_EQ(list.UnreadBlocks(), blocks - 2);
  EXPECT_EQ(checked.size(), 2u);

  // Changes in unread blocks, at the end and across a split.
  list.Insert(3, -1);
  model.insert(model.begin() + 3, -1);
  list.Erase(15'000);
  model.erase(model.begin() + 15'000);
  list.PushBack(-2);
  model.push_back(-2);
  for (int32_t k = 0; k < 3000; ++k) {
    list.Insert(12'000, -3 - k);
    model.insert(model.begin() + 12'000, -3 - k);
  }
  EXPECT_EQ(list.UnreadBlocks(), blocks - 6);
  for (const int32_t place : {0, 3, 4, 12'000, 14'999, 17'999, static_cast<int32_t>(model.size()) - 1})
    EXPECT_EQ(list.At(place), model[static_cast<size_t>(place)]) << place;
  EXPECT_EQ(list.ToVector(), model);
  EXPECT_EQ(list.UnreadBlocks(), 0u);
  EXPECT_EQ(checked.size(), blocks) << "each block checked once, as it was read";

  // Taken from a file that is then replaced: the list keeps what it stood for.
  TPositionList again;
  again.ReadLazily(TFileHandle::Open(file, TOpenMode::Read), nullptr);
  TTempFolder::Write(dir.Path() / "new.ptr", "");
  std::filesystem::rename(dir.Path() / "new.ptr", file);
  EXPECT_EQ(again.At(19'999), original[19'999]);
  EXPECT_EQ(again.ToVector(), original);
}

// Two neighbouring places peeked at together give what two peeks give:
// within an unread block in one read, across a block's end or once the
// block has had its peeks from the block as it is then.
TEST(PositionList, NeighboursPeekedTogetherAreAsTwoPeeks) {
  TTempFolder dir;
  std::vector<int32_t> model(10'000);
  for (size_t i = 0; i < model.size(); ++i) model[i] = static_cast<int32_t>(i * 7 % 10'007) + 1;
  const auto file = dir.Path() / "pairs.ptr";
  TTempFolder::Write(file, std::string(reinterpret_cast<const char*>(model.data()), model.size() * 4));
  TPositionList list;
  int blocksChecked = 0;
  list.ReadLazily(TFileHandle::Open(file, TOpenMode::Read), [&](const std::vector<int32_t>&) { ++blocksChecked; });
  const size_t blocks = list.UnreadBlocks();
  const auto expectRun = [&](int32_t place, int32_t count, bool fromFile) {
    const TPositionList::TPeekedRun run = list.PeekRun(place, count);
    ASSERT_EQ(run.Positions.size(), static_cast<size_t>(count)) << place;
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(run.Positions[i], model[static_cast<size_t>(place + i)]) << place + i;
    EXPECT_EQ(run.FromFile[0], fromFile) << place;
  };
  expectRun(0, 2, true);
  expectRun(2047, 2, true);  // the last place of the first block, the first of the next
  expectRun(9998, 2, true);  // the end of the list
  expectRun(5000, 9, true);  // a run inside a block
  EXPECT_EQ(list.UnreadBlocks(), blocks);
  // The second block's peeks run out: its runs count two each, and the
  // peek beyond them reads the block whole.
  for (int32_t k = 1; k < TPositionList::PeeksBeforeRead / 2; ++k) expectRun(2048 + 100 * k, 2, true);
  EXPECT_EQ(list.UnreadBlocks(), blocks);
  const TPositionList::TPeekedRun last = list.PeekRun(3000, 2);
  EXPECT_EQ(last.Positions[0], model[3000]);
  EXPECT_EQ(last.Positions[1], model[3001]);
  EXPECT_FALSE(last.FromFile[1]);
  EXPECT_EQ(list.UnreadBlocks(), blocks - 1);
  EXPECT_EQ(blocksChecked, 1);
}

}  // namespace
}  // namespace kv
