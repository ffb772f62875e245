#include "collection/history.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "collection/registry_indexes.h"
#include "testing/queue_values.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using testing::QueueValues;

std::string Values(const std::vector<int32_t>& v) {
  return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(int32_t));
}

TEST(History, GoingBackOnAnEmptyHistoryKeepsTheCurrentElement) {
  THistory h("");
  EXPECT_EQ(h.GoBack(4), 0);
  EXPECT_EQ(QueueValues(h.AheadQueue), (std::vector<int32_t>{4}));
  EXPECT_EQ(h.GoAhead(), 4);
  EXPECT_EQ(QueueValues(h.BackQueue), (std::vector<int32_t>{4}));
}

TEST(History, BackAndAheadRestoreTheVisitOrder) {
  TTempFolder tmp;
  const std::string file = tmp / "history.sub";
  {
    THistory h(file);
    for (int32_t e : {1, 2, 3, 2}) h.Add(e);
    EXPECT_EQ(QueueValues(h.BackQueue), (std::vector<int32_t>{2, 3, 1})) << "most recent first, no repeats";
    EXPECT_EQ(h.GoBack(7), 2);
    EXPECT_EQ(h.GoBack(2), 3);
    EXPECT_EQ(QueueValues(h.AheadQueue), (std::vector<int32_t>{3, 2, 7}));
    EXPECT_EQ(h.GoAhead(), 3);
    EXPECT_EQ(QueueValues(h.BackQueue), (std::vector<int32_t>{3, 1}));
    h.Add(9);  // what was gone back over returns first, in its own order
    EXPECT_EQ(QueueValues(h.BackQueue), (std::vector<int32_t>{9, 2, 7, 3, 1}));
    EXPECT_EQ(h.AheadQueue.Count(), 0);
    EXPECT_EQ(h.GoBack(0), 9);
    EXPECT_EQ(QueueValues(h.AheadQueue), (std::vector<int32_t>{9}));
  }
  // Closing merged the ahead queue back and saved the file.
  THistory again(file);
  EXPECT_EQ(QueueValues(again.BackQueue), (std::vector<int32_t>{9, 2, 7, 3, 1}));
  EXPECT_EQ(again.GoAhead(), 0);
  for (int32_t e = 1; e <= MaxHistoryLength + 5; ++e) again.Add(e);
  EXPECT_EQ(again.BackQueue.PeekLast(), 6) << "the oldest visits went";
  EXPECT_EQ(again.BackQueue.Count(), MaxHistoryLength);
  EXPECT_EQ(again.BackQueue.PeekFirst(), MaxHistoryLength + 5);
}

// Where the program's upkeep runs, the visits reach the file with it, not
// with each element shown; elsewhere at once. Closing writes what is left.
TEST(History, VisitsReachTheFileWithTheUpkeepWhereOneRuns) {
  const auto values = Values;
  for (const bool upkeep : {false, true}) {
    SCOPED_TRACE(upkeep ? "with the upkeep" : "without");
    TTempFolder tmp;
    const std::string file = tmp / "history.sub";
    const bool was = std::exchange(SyncLeftToUpkeep, upkeep);
    auto onDisk = [&] { return TTempFolder::Read(file); };
    {
      THistory h(file);
      h.Add(5);
      EXPECT_EQ(onDisk(), upkeep ? "" : values({5}));
      h.WritePending();
      EXPECT_EQ(onDisk(), values({5}));
      h.Add(6);
      EXPECT_EQ(onDisk(), upkeep ? values({5}) : values({6, 5}));
      EXPECT_EQ(h.GoBack(0), 6);
      h.Add(7);  // 6, gone back over, returns in front of 5, then 7
      EXPECT_EQ(onDisk(), upkeep ? values({5}) : values({7, 6, 5}));
    }
    EXPECT_EQ(onDisk(), values({7, 6, 5})) << "closing wrote what was left";
    SyncLeftToUpkeep = was;
  }
}

// The file is changed where it is: no new file, no rename (a rename changed
// the collection's folder, which the sync then wrote too). A kill between
// the write and the cut of a history that got shorter leaves the old last
// visit once more at its end; reading drops repeats, so that file reads as
// the shorter history.
TEST(History, TheFileIsChangedInPlaceAndItsRepeatsAreDroppedAsItIsRead) {
  TTempFolder tmp;
  const std::string file = tmp / "history.sub";
  const auto inode = [&] {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const auto entries = [&] {
    return std::distance(std::filesystem::directory_iterator(tmp.Path()), std::filesystem::directory_iterator());
  };
  {
    THistory h(file);
    h.Add(5);
    h.Add(6);
    const auto was = inode();
    ASSERT_NE(was, 0u);
    h.Add(7);
    EXPECT_EQ(inode(), was) << "replaced, not changed in place";
    EXPECT_EQ(h.GoBack(0), 7);
    EXPECT_EQ(inode(), was);
    EXPECT_EQ(entries(), 1) << "a file beside the history";
    EXPECT_EQ(TTempFolder::Read(file), Values({6, 5}));
  }
  for (const auto& [left, read] : std::vector<std::pair<std::vector<int32_t>, std::vector<int32_t>>>{
           {{6, 5, 5}, {6, 5}},           // a kill before the cut of [7, 6, 5]
           {{7, 6, 7, 5, 6}, {7, 6, 5}},  // repeats from elsewhere
       }) {
    TTempFolder::Write(file, Values(left));
    THistory h(file);
    EXPECT_EQ(QueueValues(h.BackQueue), read);
  }
}

}  // namespace
}  // namespace kv
