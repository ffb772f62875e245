#include "foundation/queue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "foundation/clock.h"
#include "foundation/collection_access.h"
#include "foundation/cursor.h"
#include "foundation/heap_sort.h"
#include "platform/file_handle.h"
#include "testing/immutable_file.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TScriptedMessageBox;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::vector<int32_t> Values(const TQueue& q) {
  std::vector<int32_t> v;
  for (int32_t i = 1; i <= q.Count(); ++i) v.push_back(q.GetItem(i));
  return v;
}

class QueueTest : public ::testing::Test {
 protected:
  std::string File(const char* name) const { return (dir_ / name).string(); }

  TTempFolder folder_;
  fs::path dir_ = folder_.Path();
  TScriptedMessageBox box_;
};

TEST_F(QueueTest, FileHoldsRawLittleEndianValuesWithoutHeader) {
  const std::string f = File("q.sub");
  {
    TQueue q(f, true);
    q.Add(1, false);
    q.Add(-2, false);
    q.Add(0x01020304, false);
  }
  EXPECT_EQ(ReadBytes(f), std::string("\x01\0\0\0\xfe\xff\xff\xff\x04\x03\x02\x01", 12));
  TQueue back(f, false);
  EXPECT_EQ(Values(back), (std::vector<int32_t>{1, -2, 0x01020304}));
  EXPECT_TRUE(box_.Texts().empty());
}

TEST_F(QueueTest, AdditionsAppendOnlyToAFileThatHoldsTheQueue) {
  const std::string f = File("pending.dat");
  auto inode = [&] {
    struct stat st {};
    ::stat(f.c_str(), &st);
    return st.st_ino;
  };
  TQueue q(f, true);
  q.Add(1, false);
  const auto first = inode();
  q.Add(2, false);
  q.Add(2, false);  // no duplicate
  q.Add(3, true);
  EXPECT_EQ(inode(), first) << "appended, not replaced";
  EXPECT_EQ(ReadBytes(f), std::string("\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00", 12));

  // Unsaved changes in memory: the addition writes the whole queue.
  q.Reverse();
  q.Add(4, false);
  EXPECT_EQ(ReadBytes(f), std::string("\x03\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00\x04\x00\x00\x00", 16));
  // Values taken from the end (not saved): the file holds more than the queue.
  EXPECT_EQ(q.TakeLast(), 4);
  q.Add(5, false);
  EXPECT_EQ(ReadBytes(f), std::string("\x03\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00\x05\x00\x00\x00", 16));
  // A file changed behind the queue's back is not appended to.
  WriteBytes(f, std::string("\x09\x00\x00\x00", 4));
  q.Add(6, false);
  EXPECT_EQ(Values(TQueue(f, false)), (std::vector<int32_t>{3, 2, 1, 5, 6}));
  EXPECT_TRUE(box_.Texts().empty());
}

// Open descriptors of this process.
int OpenFiles() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST_F(QueueTest, HeldValuesReachAHeldFileTogetherThroughOneHandleAndFollowEveryRewrite) {
  const std::string f = File("pending.dat");
  TQueue q(f, true);
  q.Add(1, false);
  const int before = OpenFiles();
  auto inFile = [&] { return Values(TQueue(f, false)); };
  {
    TQueueFileHold hold(&q);
    TQueueValueHold values(&q);
    q.Add(2, false);
    q.Add(3, false);
    q.Add(3, false);  // no duplicate, held or not
    EXPECT_EQ(inFile(), (std::vector<int32_t>{1})) << "held in memory";
    EXPECT_EQ(Values(q), (std::vector<int32_t>{1, 2, 3}));
    q.WriteHeldValues();
    EXPECT_EQ(inFile(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(OpenFiles(), before + 1) << "the handle stays open while held";
    // The queue's own rewrite takes the held values with the rest; the next
    // addition goes to the new file.
    q.Add(4, false);
    q.Remove(1);
    EXPECT_EQ(inFile(), (std::vector<int32_t>{2, 3, 4}));
    q.Add(5, false);
    q.WriteHeldValues();
    EXPECT_EQ(inFile(), (std::vector<int32_t>{2, 3, 4, 5}));
    // A file deleted or replaced behind the queue's back is written whole
    // at the next addition after a point where another hand may have
    // changed it (the collection's periodic sync).
    fs::remove(f);
    TQueue::FilesMayHaveChanged();
    q.Add(6, false);
    q.WriteHeldValues();
    EXPECT_EQ(inFile(), (std::vector<int32_t>{2, 3, 4, 5, 6}));
    WriteBytes(File("other.dat"), std::string("\x09\x00\x00\x00", 4));
    fs::rename(File("other.dat"), f);
    TQueue::FilesMayHaveChanged();
    q.Add(7, false);
    q.Add(8, false);
    q.WriteHeldValues();
    EXPECT_EQ(inFile(), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8}));
    // Values taken from the end and not saved: the next addition writes the
    // queue whole, the values held before it with it.
    q.Add(9, false);
    EXPECT_EQ(q.TakeLast(), 9);
    q.Add(10, false);
    EXPECT_EQ(inFile(), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 10}));
    q.Add(11, false);
  }
  EXPECT_EQ(inFile(), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 10, 11})) << "written as the hold ends";
  EXPECT_EQ(OpenFiles(), before) << "released with the hold";
  q.Add(12, false);
  EXPECT_EQ(OpenFiles(), before);
  EXPECT_EQ(inFile(), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 10, 11, 12}));
  {
    // The file held alone (as the open collection holds it) takes each
    // addition at once, through the handle.
    TQueueFileHold hold(&q);
    q.Add(13, false);
    EXPECT_EQ(inFile().back(), 13);
    EXPECT_EQ(OpenFiles(), before + 1);
  }
  EXPECT_EQ(OpenFiles(), before);
  EXPECT_TRUE(box_.Texts().empty());
}

// While a file is held, an addition checks it only after a write of
// another queue (which may have rewritten it) or a point where another hand
// may have: otherwise the file is as the queue left it. A file replaced
// behind the queue's back with no such point between is found as the hold
// ends, and written whole then; the next appending queue finds another's
// rewrite at once.
TEST_F(QueueTest, AHeldFileIsCheckedAfterAnotherWriterAndAsTheHoldEnds) {
  const std::string f = File("pending.dat");
  TQueue q(f, true);
  q.Add(1, false);
  auto inFile = [&] { return Values(TQueue(f, false)); };
  {
    TQueueFileHold hold(&q);
    q.Add(2, false);
    fs::remove(f);
    q.Add(3, false);  // to the file removed
    EXPECT_TRUE(inFile().empty());
  }
  EXPECT_EQ(inFile(), (std::vector<int32_t>{1, 2, 3})) << "written whole as the hold ended";
  {
    TQueueFileHold hold(&q);
    q.Add(4, false);
    // Another queue of the program rewrites the file.
    TQueue other("", false);
    other.Add(9, false);
    ASSERT_TRUE(other.SaveToFile(f));
    q.Add(5, false);
    EXPECT_EQ(inFile(), (std::vector<int32_t>{1, 2, 3, 4, 5})) << "the other's rewrite found at the addition";
  }
  EXPECT_EQ(inFile(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(box_.Texts().empty());
}

TEST_F(QueueTest, TrailingBytesAreNotValues) {
  const std::string f = File("ten.dat");
  WriteBytes(f, std::string("\x07\0\0\0\x08\0\0\0\x09\0", 10));
  TQueue q(f, false);
  EXPECT_EQ(Values(q), (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(q.GetItem(3), 0);
}

TEST_F(QueueTest, EmptiedAutoSavingQueueDeletesItsFile) {
  const std::string f = File("one.dat");
  {
    TQueue q(f, true);
    q.Add(42, false);
    ASSERT_TRUE(fs::exists(f));
    EXPECT_EQ(q.TakeFirst(), 42);
    EXPECT_FALSE(fs::exists(f));
    EXPECT_EQ(q.TakeFirst(), 0);
  }
  {
    TQueue q(f, true);
    q.Add(5, false);
    EXPECT_EQ(q.TakeLast(), 5);  // does not save
    EXPECT_EQ(ReadBytes(f), std::string("\x05\0\0\0", 4));
  }
  EXPECT_FALSE(fs::exists(f));  // destruction saved the empty queue
  {
    TQueue q(f, true);
    q.Add(6, false);
    q.Clear();
    EXPECT_TRUE(fs::exists(f));
  }
  EXPECT_FALSE(fs::exists(f));
}

TEST_F(QueueTest, QueueWithoutAutoSaveNeverWritesOrDeletes) {
  const std::string f = File("ro.dat");
  WriteBytes(f, std::string("\x01\0\0\0", 4));
  {
    TQueue q(f, false);
    EXPECT_TRUE(q.FileName().empty());
    q.Add(2, false);
    q.TakeFirst();
    q.TakeFirst();
  }
  EXPECT_EQ(ReadBytes(f), std::string("\x01\0\0\0", 4));
}

TEST_F(QueueTest, ReadOnlyCollectionNeverTouchesTheFile) {
  const std::string f = File("intact.dat");
  WriteBytes(f, std::string("\x01\0\0\0", 4));
  THugeArray a(4);
  {
    TAccessModeGuard readOnly(amReadOnly);
    TQueue q(f, true);
    q.Add(9, false);
    EXPECT_EQ(Values(q), (std::vector<int32_t>{1, 9}));
    q.TakeFirst();
    q.TakeFirst();
    // Reloading a missing file creates it only when the collection is writable.
    a.ReloadArray(File("missing.dat"));
  }
  EXPECT_EQ(ReadBytes(f), std::string("\x01\0\0\0", 4));
  EXPECT_FALSE(fs::exists(File("missing.dat")));
  a.ReloadArray(File("missing.dat"));
  EXPECT_TRUE(fs::exists(File("missing.dat")));
}

TEST_F(QueueTest, SaveToFileIgnoresAccessAndDeletesWhenEmpty) {
  const std::string f = File("out.dat");
  TAccessModeGuard readOnly(amReadOnly);
  TQueue q("", false);
  q.Add(3, false);
  q.SaveToFile(f);
  EXPECT_EQ(ReadBytes(f), std::string("\x03\0\0\0", 4));
  q.Clear();
  q.SaveToFile(f);
  EXPECT_FALSE(fs::exists(f));
  q.SaveToFile("");
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Empty filename in TQueue.SaveToFile"});
}

TEST_F(QueueTest, ListOperations) {
  TQueue q("", false);
  q.Add(1, false);
  q.Add(2, false);
  q.Add(1, false);  // present: nothing
  EXPECT_EQ(Values(q), (std::vector<int32_t>{1, 2}));
  q.Add(1, true);
  q.Add(3, true);
  q.Remove(1);  // only the first copy
  EXPECT_EQ(Values(q), (std::vector<int32_t>{2, 1, 3}));
  q.PutFirst(3);
  EXPECT_EQ(Values(q), (std::vector<int32_t>{3, 2, 1}));
  q.MoveTo(3, 99);
  EXPECT_EQ(Values(q), (std::vector<int32_t>{2, 1, 3}));
  q.MoveTo(3, 2);
  EXPECT_EQ(Values(q), (std::vector<int32_t>{2, 3, 1}));
  q.PutFirst(7);  // absent: inserted
  EXPECT_EQ(Values(q), (std::vector<int32_t>{7, 2, 3, 1}));
  q.Reverse();
  EXPECT_EQ(Values(q), (std::vector<int32_t>{1, 3, 2, 7}));
  EXPECT_EQ(q.IndexOf(2), 3);
  EXPECT_FALSE(q.Contains(5));
  EXPECT_EQ(q.PeekFirst(), 1);
  EXPECT_EQ(q.PeekLast(), 7);
  q.TakeLast();
  EXPECT_EQ(q.Items().GetItem(4), 0);  // the removed slot is cleared
  q.Items().SetItem(4, 55);            // an old value beyond the count
  EXPECT_EQ(q.GetItem(4), 0);
  q.SetItem(6, 8);
  EXPECT_EQ(Values(q), (std::vector<int32_t>{1, 3, 2, 55, 0, 8}));
  q.ZeroFill();
  EXPECT_EQ(Values(q), (std::vector<int32_t>(6, 0)));
}

TEST_F(QueueTest, GrowsPastStepsAndRoundTrips) {
  const std::string f = File("big.dat");
  std::vector<int32_t> expected;
  {
    TQueue q(f, false);
    q.SetCount(25001);
    for (int32_t i = 1; i <= 25001; ++i) q.SetItem(i, i * 3);
    q.PutFirst(-1);  // insertion at the front with a full block
    q.SaveToFile(f);
    expected = Values(q);
  }
  EXPECT_EQ(fs::file_size(f), 25002u * 4);
  TQueue back(f, false);
  EXPECT_EQ(Values(back), expected);
  EXPECT_EQ(back.Items().Size(), 25002 + 10000);
}

TEST_F(QueueTest, ShuffleKeepsTheValues) {
  TSeededRandom random(7);
  TSeamGuard<IRandom> guard(RandomSeam, &random);
  TQueue q("", false);
  for (int32_t i = 1; i <= 100; ++i) q.Add(i, false);
  std::vector<int32_t> identity(100);
  for (int32_t i = 0; i < 100; ++i) identity[i] = i + 1;
  q.Shuffle();
  auto v = Values(q);
  EXPECT_NE(v, identity);
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v, identity);
}

// Each of the six orders of three values comes a sixth of the time; a swap
// with any position at each step gives some 4/27 and others 5/27.
TEST_F(QueueTest, ShuffleGivesEveryOrderEquallyOften) {
  TSeededRandom random(11);
  TSeamGuard<IRandom> guard(RandomSeam, &random);
  std::map<std::vector<int32_t>, int> seen;
  constexpr int kRuns = 12000;
  for (int run = 0; run < kRuns; ++run) {
    TQueue q("", false);
    for (int32_t v : {1, 2, 3}) q.Add(v, false);
    q.Shuffle();
    ++seen[Values(q)];
  }
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [order, count] : seen) EXPECT_NEAR(count, kRuns / 6, 120) << order[0] << order[1] << order[2];
}

TEST_F(QueueTest, SortQueueOrdersByDescendingKeys) {
  TQueue values("", false), keys("", false);
  for (int32_t v : {100, 200, 300}) values.Add(v, false);  // A, B, C
  for (int32_t k : {5, 9, 1}) keys.Add(k, false);
  values.SortQueue(keys);
  EXPECT_EQ(Values(values), (std::vector<int32_t>{200, 100, 300}));
  EXPECT_EQ(Values(keys), (std::vector<int32_t>{9, 5, 1}));

  keys.Add(4, false);
  values.SortQueue(keys);
  EXPECT_EQ(Values(values), (std::vector<int32_t>{200, 100, 300}));
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Size mismatch at TQueue.SortQueue"});

  TQueue none("", false), noKeys("", false);
  none.SortQueue(noKeys);
  EXPECT_EQ(box_.Informations(), std::vector<std::string>{"Nothing to sort"});
}

// The sort with sifting by swaps, as a reference for the order of equal keys.
void ReferenceHeapSort(std::vector<int32_t>& items, std::vector<int32_t>& keys) {
  const int64_t count = static_cast<int64_t>(items.size());
  auto key = [&](int64_t i) { return keys[i - 1]; };
  auto swap = [&](int64_t a, int64_t b) {
    std::swap(items[a - 1], items[b - 1]);
    std::swap(keys[a - 1], keys[b - 1]);
  };
  auto sift = [&](int64_t p, int64_t m) {
    for (;;) {
      const int32_t c = key(p);
      const int32_t l = 2 * p <= m ? key(2 * p) : INT32_MAX;
      const int32_t r = 2 * p + 1 <= m ? key(2 * p + 1) : INT32_MAX;
      if (r < c && r < l) {
        swap(p, 2 * p + 1);
        p = 2 * p + 1;
      } else if (l < c) {
        swap(p, 2 * p);
        p = 2 * p;
      } else {
        return;
      }
    }
  };
  for (int64_t p = HeapSortTopIndex(static_cast<int32_t>(count)); p >= 1; --p) sift(p, count);
  for (int64_t m = count; m > 1; --m) {
    swap(1, m);
    sift(1, m - 1);
  }
}

// Lets HeapSort work on the two vectors.
void InstallSortRoutines(std::vector<int32_t>& items, std::vector<int32_t>& keys) {
  HeapSortGetItem = [&items](int32_t i) { return items[i - 1]; };
  HeapSortGetKey = [&keys](int32_t i) { return keys[i - 1]; };
  HeapSortSetPair = [&items, &keys](int32_t item, int32_t key, int32_t i) {
    items[i - 1] = item;
    keys[i - 1] = key;
  };
}

TEST(HeapSortTest, InstalledRoutinesAndQueueSortMatchTheSwappingSort) {
  TScriptedMessageBox box;
  TSeededRandom random(11);
  const int n = 1000;
  std::vector<int32_t> items(n), keys(n);
  for (int i = 0; i < n; ++i) {
    items[i] = i + 1;
    keys[i] = static_cast<int32_t>(random.Next(50)) - 25;  // many equal keys
  }
  keys[3] = INT32_MAX;
  keys[4] = INT32_MIN;
  std::vector<int32_t> refItems = items, refKeys = keys;
  ReferenceHeapSort(refItems, refKeys);
  ASSERT_TRUE(std::is_sorted(refKeys.rbegin(), refKeys.rend()));

  std::vector<int32_t> gotItems = items, gotKeys = keys;
  InstallSortRoutines(gotItems, gotKeys);
  HeapSort(n);
  EXPECT_EQ(gotItems, refItems);
  EXPECT_EQ(gotKeys, refKeys);

  TQueue q("", false), k("", false);
  for (int i = 0; i < n; ++i) {
    q.Add(items[i], true);
    k.Add(keys[i], true);
  }
  q.SortQueue(k);
  EXPECT_EQ(Values(q), refItems);
  EXPECT_EQ(Values(k), refKeys);
  EXPECT_TRUE(box.Texts().empty());
}

TEST(HeapSortTest, EveryHeapShapeAndTieDensityGivesTheSwappingSortsOrder) {
  // Counts up to 33 give every shape of the last level, a lone left child
  // included; key ranges of 1 to 3 values make nearly every comparison a tie.
  TScriptedMessageBox box;
  TSeededRandom random(5);
  for (int n = 1; n <= 33; ++n) {
    for (uint32_t range : {1u, 2u, 3u, 1000u}) {
      std::vector<int32_t> items(n), keys(n);
      for (int i = 0; i < n; ++i) {
        items[i] = i + 1;
        keys[i] = static_cast<int32_t>(random.Next(range)) - 1;
      }
      std::vector<int32_t> refItems = items, refKeys = keys;
      ReferenceHeapSort(refItems, refKeys);
      std::vector<int32_t> packedItems = items, packedKeys = keys;
      HeapSortPairs(packedItems.data(), packedKeys.data(), n);
      InstallSortRoutines(items, keys);
      HeapSort(n);
      SCOPED_TRACE("count " + std::to_string(n) + ", key range " + std::to_string(range));
      EXPECT_EQ(packedItems, refItems);
      EXPECT_EQ(packedKeys, refKeys);
      EXPECT_EQ(items, refItems);
      EXPECT_EQ(keys, refKeys);
    }
  }
  EXPECT_TRUE(box.Texts().empty());
}

TEST(HeapSortTest, SortsUnderTheHourglassAndLeavesNoneBehind) {
  TScriptedMessageBox box;
  std::vector<int32_t> items{1, 2, 3}, keys{3, 1, 2};
  bool waitingDuringSort = false;
  InstallSortRoutines(items, keys);
  HeapSortGetKey = [&](int32_t i) {
    waitingDuringSort = WaitCursorShown();
    return keys[i - 1];
  };
  HeapSort(3);
  EXPECT_TRUE(waitingDuringSort);
  EXPECT_FALSE(WaitCursorShown());

  SetWaitCursor();  // an outer operation's hourglass stays
  HeapSort(0);
  EXPECT_TRUE(WaitCursorShown());
  SetArrowCursor();
  EXPECT_EQ(box.Informations(), std::vector<std::string>{"Nothing to sort"});
}

TEST_F(QueueTest, ShuffleRunsUnderTheHourglass) {
  struct TWatchingRandom final : IRandom {
    TSeededRandom inner{3};
    int drawsUnderHourglass = 0;
    uint32_t Next(uint32_t range) override {
      drawsUnderHourglass += WaitCursorShown();
      return inner.Next(range);
    }
    double NextReal() override { return inner.NextReal(); }
    void Seed(uint64_t seed) override { inner.Seed(seed); }
  } random;
  TSeamGuard<IRandom> guard(RandomSeam, &random);
  TQueue q("", false);
  for (int32_t i = 1; i <= 10; ++i) q.Add(i, false);
  q.Shuffle();
  // One draw for every position but the first.
  EXPECT_EQ(random.drawsUnderHourglass, 9);
  EXPECT_FALSE(WaitCursorShown());
}

TEST(HeapSortTest, TopIndexIsTheLargestPowerOfTwoNotAbove) {
  const std::pair<int32_t, int32_t> cases[] = {{1, 1}, {2, 2}, {3, 2}, {8, 8}, {1000, 512}, {INT32_MAX, 1 << 30}};
  for (auto [count, top] : cases) EXPECT_EQ(HeapSortTopIndex(count), top) << count;
}

TEST_F(QueueTest, HugeArrayBlockOperations) {
  THugeArray a(0);
  EXPECT_EQ(a.Size(), 1);
  EXPECT_FALSE(a.Modified());
  int32_t count = 0;
  for (int32_t v : {10, 20, 30}) {
    a.InsertBlock(count + 1, 1, count);
    a.SetItem(count, v);
  }
  EXPECT_EQ(a.Size(), 10001);
  a.Grow(5, false);
  EXPECT_EQ(a.Size(), 10006);
  EXPECT_EQ(a.GetItem(10006), 0);
  a.InsertBlock(2, 2, count);  // a gap at 2..3 that keeps its old contents
  auto items = [&] {
    std::vector<int32_t> v;
    for (int32_t i = 1; i <= 6; ++i) v.push_back(a.GetItem(i));
    return v;
  };
  EXPECT_EQ(count, 5);
  EXPECT_EQ(items(), (std::vector<int32_t>{10, 20, 30, 20, 30, 0}));
  a.DeleteItem(1, count);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(items(), (std::vector<int32_t>{20, 30, 20, 30, 0, 0}));
  EXPECT_EQ(a.Locate(30, count), 2);
  EXPECT_EQ(a.Locate(30, 1), 0);
  EXPECT_EQ(a.Locate(10, count), 0);
  a.SetItem(10006, 77);
  EXPECT_EQ(a.Locate(77, -1), 10006);
  // The first place wins, wherever it falls among the blocks compared at once.
  for (const int32_t place : {33, 18, 17, 16}) {
    a.SetItem(place, 5);
    EXPECT_EQ(a.Locate(5, -1), place);
    EXPECT_EQ(a.Locate(5, place - 1), 0);
  }
  a.Clear(count);
  EXPECT_EQ(a.Size(), 1);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(a.Modified());
  EXPECT_TRUE(box_.Texts().empty());
}

// A value above every item is answered without a pass: every way a larger
// value comes in (set, written through the block, reloaded, a queue's own
// changes) must still be found, and a value no longer above all is looked
// for again.
TEST_F(QueueTest, HugeArrayFindsEveryValueThatCameInAboveTheOthers) {
  THugeArray a(100);
  a.SetItem(1, 40);
  EXPECT_EQ(a.Locate(41, -1), 0);
  a.SetItem(2, 41);
  EXPECT_EQ(a.Locate(41, -1), 2) << "set after a look";
  a.Data()[9] = 500;
  EXPECT_EQ(a.Locate(500, -1), 10) << "written through the block";
  const std::string file = File("array.dat");
  const int32_t stored[] = {7, 9000};
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(stored), sizeof stored);
  a.ReloadArray(file);
  EXPECT_EQ(a.Locate(9000, -1), 2) << "reloaded";
  a.Reset();
  EXPECT_EQ(a.Locate(9000, -1), 0);
  EXPECT_EQ(a.Locate(0, -1), 1);

  TQueue q(File("q.sub"), false);
  for (const int32_t v : {3, 8, 5}) q.Add(v, false);
  q.Shuffle();
  q.Add(9, false);
  q.Add(9, false);
  q.Reverse();
  q.Add(8, false);
  q.Add(12, false);
  std::vector<int32_t> values = Values(q);
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<int32_t>{3, 5, 8, 9, 12})) << "no duplicate of a value added after the block changed";
  EXPECT_TRUE(box_.Texts().empty());
}

// The ceiling is found over the items in use only (the rest of a new block
// stays unpaged): a look over more items, or an item moved in from beyond
// those looked at, must not be answered from a ceiling of fewer.
TEST_F(QueueTest, HugeArrayCeilingOfTheItemsInUseFollowsTheCountAndTheMoves) {
  THugeArray a(10);
  int32_t count = 5;
  for (int32_t i = 1; i <= 5; ++i) a.SetItem(i, i <= 3 ? i : 100 + i);
  a.Data();  // the ceiling is found afresh at the next look
  EXPECT_EQ(a.Locate(2, 3), 2);
  a.DeleteItem(1, count);  // 104 moves to place 3
  EXPECT_EQ(a.Locate(104, 3), 3) << "an item moved in from beyond the items looked at";
  EXPECT_EQ(a.Locate(105, 3), 0);
  EXPECT_EQ(a.Locate(105, count), 4) << "a look over more items than the ceiling was found for";
  EXPECT_TRUE(box_.Texts().empty());
}

// A queue that grows at its end (the new elements of an import, each
// checked for a duplicate) keeps the ceiling of its items as it grows,
// rather than passing over them all at each look: an item set just after
// the items the ceiling holds for joins them, with its value; one set
// further on does not.
TEST_F(QueueTest, HugeArrayCeilingGrowsWithTheItemsSetAtItsEnd) {
  THugeArray a(100);
  int32_t count = 0;
  const auto append = [&](int32_t value) {
    a.InsertBlock(count + 1, 1, count);
    a.SetItem(count, value);
  };
  for (int32_t i = 1; i <= 10; ++i) append(10 * i);
  EXPECT_EQ(a.Locate(50, count), 5);
  append(7);
  EXPECT_EQ(a.Locate(7, count), 11) << "below the ceiling";
  append(1000);
  EXPECT_EQ(a.Locate(1000, count), 12) << "above it: the ceiling rises with it";
  EXPECT_EQ(a.Locate(999, count), 0);
  a.SetItem(20, 2000);
  EXPECT_EQ(a.Locate(2000, count), 0);
  EXPECT_EQ(a.Locate(2000, 20), 20) << "set beyond the items looked at";
  EXPECT_TRUE(box_.Texts().empty());
}

// A block grows from the heap into pages of its own and on within them:
// every value stays, every new item is 0.
TEST_F(QueueTest, HugeArrayGrowthKeepsTheValuesAndZeroesTheNewItems) {
  THugeArray a(1);
  int32_t count = 0;
  for (const int32_t items : {1, 10, 10'000, 30'000, 1'000'000}) {
    while (count < items) {
      a.InsertBlock(count + 1, 1, count);
      a.SetItem(count, count * 7 + 1);
    }
    ASSERT_GE(a.Size(), items);
    for (int32_t i = 1; i <= count; i += 997) ASSERT_EQ(a.GetItem(i), i * 7 + 1) << i << " of " << items;
    ASSERT_EQ(a.GetItem(count), count * 7 + 1);
    for (int32_t i = count + 1; i <= a.Size(); ++i) ASSERT_EQ(a.GetItem(i), 0) << i << " of " << a.Size();
  }
  EXPECT_EQ(a.Locate(1'000'000 * 7 + 1, count), 1'000'000);
  a.Clear(count);
  EXPECT_EQ(a.GetItem(1), 0);
  EXPECT_TRUE(box_.Texts().empty());
}

TEST_F(QueueTest, HugeArrayReportsOutOfRangeAccess) {
  THugeArray a(2);
  int32_t count = 2;
  box_.Answer(mrYes, "Writing below HugeArray allocation\r\nIndex=0\r\nValue=5");
  a.SetItem(0, 5);
  box_.Answer(mrYes, "Writing beyond HugeArray allocation\r\nIndex=3");
  a.SetItem(3, 5);
  box_.Answer(mrYes, "Reading from beyond HugeArray allocation");
  EXPECT_EQ(a.GetItem(3), 0);
  EXPECT_EQ(a.GetItem(0), 0);
  EXPECT_EQ(a.GetItem(-4), 0);
  EXPECT_FALSE(a.Modified());  // nothing was stored
  a.DeleteItem(0, count);
  EXPECT_EQ(count, 2);
  a.SetItem(1, 1);
  a.SaveArray(File("over.dat"), 5);  // writes what there is
  EXPECT_EQ(fs::file_size(File("over.dat")), 8u);
  EXPECT_EQ(box_.Errors(), (std::vector<std::string>{
                               "Deleting at Index=0 from HugeArray",
                               "Saving request beyond memory allocation at THugeArray.SaveArray\r\nFile=" +
                                   File("over.dat")}));
  EXPECT_EQ(box_.PendingAnswers(), 0u);
}

TEST_F(QueueTest, HugeArrayReloadOfALargerImageReadsWhatFits) {
  const std::string f = File("large.dat");
  WriteBytes(f, std::string("\x01\0\0\0\x02\0\0\0\x03\0\0\0", 12));
  THugeArray a(2);
  a.ReloadArray(f);
  EXPECT_EQ(a.GetItem(1), 1);
  EXPECT_EQ(a.GetItem(2), 2);
  EXPECT_FALSE(a.Modified());
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Size of memory image does not match the allocation\r\nFile: " + f});
}

TEST_F(QueueTest, FailedSaveKeepsTheOldFileAndStaysModified) {
  fs::create_directory(File("locked"));
  const std::string f = File("locked/keep.dat");
  WriteBytes(f, std::string("\x01\0\0\0", 4));
  testing::TImmutableFile locked(File("locked"));  // no temporary file can be made beside it
  if (!locked.Set()) GTEST_SKIP() << "the file system cannot write-protect a folder";
  THugeArray a(1);
  a.SetItem(1, 2);
  // The owner says why, in its words: no fatal question of the array's.
  EXPECT_THROW(a.SaveArray(f, 1), TFileError);
  EXPECT_TRUE(a.Modified());
  EXPECT_EQ(ReadBytes(f), std::string("\x01\0\0\0", 4));
  EXPECT_TRUE(box_.Texts().empty());
}

}  // namespace
}  // namespace kv
