#include "platform/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/kill_points.h"
#include "testing/immutable_file.h"
#include "testing/process_io.h"
#include "testing/small_medium.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

#pragma pack(push, 1)
struct TSample {
  int32_t Number;
  uint8_t Flag;
  uint16_t Value;
};
#pragma pack(pop)
static_assert(sizeof(TSample) == 7);

TEST(RecordFile, RecordsAreAddressedByIndexAndAppendedAtTheEnd) {
  TTempFolder folder;
  const std::string path = folder / "samples.dat";
  TRecordFile<TSample> file;
  file.Create(path);
  EXPECT_EQ(file.RecordSize(), 7u);
  file.Write(0, {1, 2, 3});
  file.Write(1, {4, 5, 6});
  file.Write(0, {7, 8, 9});  // in place
  EXPECT_EQ(file.RecordCount(), 2);
  EXPECT_THROW(file.Write(3, {0, 0, 0}), TFileError) << "a gap is never written";
  file.Close();
  EXPECT_EQ(TTempFolder::Read(path), std::string("\x07\0\0\0\x08\x09\0\x04\0\0\0\x05\x06\0", 14));

  // A partial record at the end does not count and is never read.
  TTempFolder::Write(path, TTempFolder::Read(path) + "xyz");
  EXPECT_EQ(RecordCountOfFile<TSample>(path), 2);
  EXPECT_EQ(RecordCountOfFile<TSample>(folder / "none.dat"), 0);
  file.Open(path);
  EXPECT_EQ(file.RecordCount(), 2);
  const TSample second = file.Read(1);
  EXPECT_EQ(int{second.Value}, 6);
  try {
    file.Read(2);
    ADD_FAILURE() << "read beyond the end";
  } catch (const TFileError& e) {
    EXPECT_NE(std::string(e.what()).find("record #3 of 2 in " + path), std::string::npos) << e.what();
  }
}

TEST(RecordFile, AWriteProtectedFileOpensForReadingOnly) {
  TTempFolder folder;
  const std::string path = folder / "locked.dat";
  TTempFolder::Write(path, std::string(7, '\0'));
  testing::TImmutableFile locked(path);
  if (!locked.Set()) GTEST_SKIP() << "the file system cannot write-protect a file";
  TRecordFile<TSample> file;
  file.Open(path);
  EXPECT_FALSE(file.Writable());
  EXPECT_EQ(file.Read(0).Number, 0);
  EXPECT_THROW(file.Write(0, {1, 1, 1}), TFileError);
  EXPECT_THROW(TRecordFile<TSample>().Open(folder / "missing.dat"), TFileError);
}

TEST(RecordFile, ARangeOfRecordsInOneReadOrWrite) {
  TTempFolder folder;
  TRecordFile<int32_t> file;
  file.Create(folder / "numbers.dat");
  for (int32_t i = 0; i < 10; ++i) file.Write(i, i);
  int32_t range[4] = {};
  file.ReadRange(3, 4, range);
  EXPECT_EQ(range[0], 3);
  EXPECT_EQ(range[3], 6);
  file.ReadRange(10, 0, range);  // nothing, at the end
  EXPECT_THROW(file.ReadRange(8, 3, range), TFileError);
  EXPECT_THROW(file.ReadRange(-1, 1, range), TFileError);

  // A range written across the end extends the file; a gap is never written.
  const int32_t written[3] = {90, 91, 92};
  file.WriteRange(8, 3, written);
  EXPECT_EQ(file.RecordCount(), 11);
  file.ReadRange(7, 4, range);
  EXPECT_EQ(std::vector<int32_t>(range, range + 4), (std::vector<int32_t>{7, 90, 91, 92}));
  EXPECT_THROW(file.WriteRange(12, 1, written), TFileError);
  EXPECT_THROW(file.WriteRange(-1, 1, written), TFileError);
  EXPECT_EQ(file.RecordCount(), 11);
}

// Records asked for in any order, some twice, in clusters and alone, come
// back in the order asked as the file and the held writes have them; a
// cluster costs one read, and an index beyond the end fails the whole call.
TEST(RecordFile, ScatteredRecordsAreReadAClusterAtATime) {
  TTempFolder folder;
  TRecordFile<int32_t> file;
  file.Create(folder / "scattered.dat");
  std::vector<int32_t> numbers(100'000);
  for (int32_t i = 0; i < static_cast<int32_t>(numbers.size()); ++i) numbers[static_cast<size_t>(i)] = i;
  file.WriteRange(0, static_cast<int64_t>(numbers.size()), numbers.data());
  file.HoldWrites();
  file.Write(50'000, -1);
  file.Write(100'000, -2);  // appended, held
  const std::vector<int64_t> asked = {99'999, 3, 50'000, 3, 100'000, 0, 50'001};
  EXPECT_EQ(file.ReadScattered(asked), (std::vector<int32_t>{99'999, 3, -1, 3, -2, 0, 50'001}));
  file.ReleaseWrites();

  std::vector<int64_t> cluster;
  for (int64_t i = 70'000; i < 70'500; i += 5) cluster.push_back(i);
  cluster.push_back(10);
  const int64_t before = testing::ProcessIoCounter("syscr");
  const std::vector<int32_t> read = file.ReadScattered(cluster);
  const int64_t calls = testing::ProcessIoCounter("syscr") - before;
  for (size_t i = 0; i < cluster.size(); ++i) ASSERT_EQ(read[i], cluster[i]) << i;
  EXPECT_LE(calls, 6) << "100 neighbours and one far record, not a read each";

  EXPECT_THROW(file.ReadScattered(std::vector<int64_t>{5, 100'001}), TFileError);
  EXPECT_THROW(file.ReadScattered(std::vector<int64_t>{-1}), TFileError);
  EXPECT_TRUE(file.ReadScattered({}).empty());
}

// Kept or mapped records against a model of the file: reads, ranges and
// writes (one record or a range, some of them appending) in a random order
// over more records than are kept, every read checked against the model and
// every write against the bytes on disk.
void CheckRecordsAgainstAModel(bool mapped) {
  TTempFolder folder;
  const std::string path = folder / "kept.dat";
  TRecordFile<int32_t> file;
  file.Create(path);
  file.KeepRecentRecords(3);
  std::vector<int32_t> model;
  for (int32_t i = 0; i < 12; ++i) {
    file.Write(i, i);
    model.push_back(i);
  }
  if (mapped) {
    file.MapRecords(true);
    ASSERT_TRUE(file.RecordsMapped());
  }
  std::mt19937 random(5);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 2000; ++step) {
    const int index = pick(static_cast<int>(model.size()));
    switch (pick(5)) {
      case 0:
      case 1:
        ASSERT_EQ(file.Read(index), model[static_cast<size_t>(index)]) << "step " << step;
        break;
      case 2: {
        model[static_cast<size_t>(index)] = step;
        file.Write(index, step);
        int32_t onDisk = 0;
        std::memcpy(&onDisk, TTempFolder::Read(path).data() + index * 4, 4);
        ASSERT_EQ(onDisk, step) << "a kept record is written through";
        break;
      }
      case 3: {
        // Up to four records, up to two of them past the end while the file is short.
        const int end = std::min(static_cast<int>(model.size()) + (model.size() < 40 ? 2 : 0), index + 4);
        std::vector<int32_t> range(static_cast<size_t>(end - index), step);
        model.resize(std::max(model.size(), static_cast<size_t>(end)));
        std::copy(range.begin(), range.end(), model.begin() + index);
        file.WriteRange(index, static_cast<int64_t>(range.size()), range.data());
        const std::string onDisk = TTempFolder::Read(path);
        ASSERT_EQ(onDisk.size(), model.size() * 4) << "step " << step;
        ASSERT_EQ(std::memcmp(onDisk.data(), model.data(), onDisk.size()), 0) << "step " << step;
        break;
      }
      default: {
        const int count = pick(static_cast<int>(model.size()) - index) + 1;
        std::vector<int32_t> range(static_cast<size_t>(count));
        file.ReadRange(index, count, range.data());
        ASSERT_TRUE(std::equal(range.begin(), range.end(), model.begin() + index)) << "step " << step;
      }
    }
  }
}

TEST(RecordFile, KeptRecordsAreTheFilesOwn) { CheckRecordsAgainstAModel(false); }
TEST(RecordFile, MappedRecordsAreTheFilesOwn) { CheckRecordsAgainstAModel(true); }

int64_t ChangeTimeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

TEST(RecordFile, AMappedRecordIsWrittenAsAWriteOfTheFileLayerWouldBe) {
  TTempFolder folder;
  const std::string path = folder / "mapped.dat";
  TRecordFile<int32_t> file;
  file.Create(path);
  for (int32_t i = 0; i < 10; ++i) file.Write(i, i);
  file.MapRecords(true);
  if (!file.RecordsMapped()) GTEST_SKIP() << "this file system changes no file in a mapping";

  static std::vector<std::pair<int64_t, size_t>> seen;
  seen.clear();
  WatchWrites([](const std::filesystem::path&, int64_t offset, size_t bytes) { seen.push_back({offset, bytes}); });
  ArmKillPoint(0);
  file.Write(3, 33);
  WatchWrites(nullptr);
  EXPECT_EQ(KillPointsPassed(), 1) << "a place where a kill may fall";
  EXPECT_EQ(seen, (std::vector<std::pair<int64_t, size_t>>{{12, 4}}));
  int32_t onDisk = 0;
  std::memcpy(&onDisk, TTempFolder::Read(path).data() + 12, 4);
  EXPECT_EQ(onDisk, 33) << "read through another descriptor at once, as after a kill";

  // After a sync a change gives the file a new change time, which the next
  // periodic sync looks for.
  file.Sync();
  const struct timespec old[2] = {{1'000'000, 0}, {1'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
  const int64_t before = ChangeTimeOf(path);
  file.Write(4, 44);
  EXPECT_GT(ChangeTimeOf(path), before);

  // Held writes stay out of the mapping until released.
  file.HoldWrites();
  file.Write(5, 55);
  EXPECT_EQ(file.Read(5), 55);
  std::memcpy(&onDisk, TTempFolder::Read(path).data() + 20, 4);
  EXPECT_EQ(onDisk, 5);
  file.ReleaseWrites();
  std::memcpy(&onDisk, TTempFolder::Read(path).data() + 20, 4);
  EXPECT_EQ(onDisk, 55);

  // Cut back, records appended again where the cut ones were.
  file.Truncate(4);
  EXPECT_THROW(file.Read(4), TFileError);
  file.Write(4, 400);
  EXPECT_EQ(file.Read(4), 400);
  EXPECT_EQ(TTempFolder::Read(path).size(), 20u);
  EXPECT_TRUE(file.RecordsMapped());

  // Opened again, it is mapped again; asked no more, it is not.
  file.Close();
  file.Open(path);
  EXPECT_TRUE(file.RecordsMapped());
  EXPECT_EQ(file.Read(3), 33);
  file.MapRecords(false);
  EXPECT_FALSE(file.RecordsMapped());
  EXPECT_EQ(file.Read(4), 400);
}

// A file that grows far beyond the room mapped after it is mapped anew,
// and every record, old or appended, reads and rewrites in place.
TEST(RecordFile, AMappedFileThatGrowsIsMappedAgain) {
  TTempFolder folder;
  const std::string path = folder / "growing.dat";
  TRecordFile<int32_t> file;
  file.Create(path);
  file.MapRecords(true);
  EXPECT_FALSE(file.RecordsMapped()) << "an empty file has nothing to map";
  std::vector<int32_t> block(1000);
  constexpr int32_t kBlocks = 700;  // 2.8 MB: beyond the room of the first mappings
  for (int32_t b = 0; b < kBlocks; ++b) {
    for (int32_t i = 0; i < 1000; ++i) block[static_cast<size_t>(i)] = b * 1000 + i;
    file.WriteRange(int64_t{b} * 1000, 1000, block.data());
    if (b == 0) EXPECT_TRUE(file.RecordsMapped()) << "mapped once it has records";
  }
  const int64_t last = int64_t{kBlocks} * 1000 - 1;
  EXPECT_EQ(file.Read(last), last);
  EXPECT_EQ(file.Read(123'456), 123'456);
  ArmKillPoint(0);
  file.Write(last, -1);
  file.Write(5, -5);
  EXPECT_EQ(KillPointsPassed(), 2);
  const std::string bytes = TTempFolder::Read(path);
  ASSERT_EQ(bytes.size(), static_cast<size_t>(last + 1) * 4);
  int32_t value = 0;
  std::memcpy(&value, bytes.data() + last * 4, 4);
  EXPECT_EQ(value, -1);
  std::memcpy(&value, bytes.data() + 20, 4);
  EXPECT_EQ(value, -5);
  std::vector<int32_t> range(3);
  file.ReadRange(last - 2, 3, range.data());
  EXPECT_EQ(range, (std::vector<int32_t>{static_cast<int32_t>(last - 2), static_cast<int32_t>(last - 1), -1}));
}

TEST(RecordFile, AFileThatCannotBeMappedIsReadAndWrittenAsBefore) {
  TTempFolder folder;
  // A hole under the records: changing them in a mapping could need room.
  const std::string sparse = folder / "sparse.dat";
  {
    TFileHandle holed = TFileHandle::Open(sparse, TOpenMode::Create);
    holed.Truncate(1 << 20);
    holed.WriteAt((1 << 20) - 4, "\x01\0\0\0", 4);
  }
  TRecordFile<int32_t> file;
  file.Open(sparse);
  file.MapRecords(true);
  EXPECT_FALSE(file.RecordsMapped());
  file.Write(0, 7);
  EXPECT_EQ(file.Read(0), 7);
  EXPECT_EQ(file.Read((1 << 18) - 1), 1);
  file.Write(1 << 18, 8);
  EXPECT_EQ(file.Read(1 << 18), 8);

  const std::string path = folder / "locked.dat";
  TTempFolder::Write(path, std::string("\x05\0\0\0", 4));
  testing::TImmutableFile locked(path);
  if (!locked.Set()) return;
  TRecordFile<int32_t> readOnly;
  readOnly.Open(path);
  readOnly.MapRecords(true);
  EXPECT_FALSE(readOnly.RecordsMapped()) << "open for reading only";
  EXPECT_EQ(readOnly.Read(0), 5);
  EXPECT_THROW(readOnly.Write(0, 6), TFileError);
}

// A file held mapped whose writes are refused later (its medium full, the
// file made immutable) says so with the cause, as a write of its handle
// would, and keeps every record it held: the refused store is no bus error
// that ends the program.
TEST(RecordFile, AMappedFileWhoseWritesAreRefusedReportsTheCauseAndKeepsItsRecords) {
  struct TCase {
    const char* Name;
    testing::TMediumKind Medium;
    bool Immutable;  // else the medium is filled
    const char* Cause;
  } cases[] = {
      {"full ext4", testing::TMediumKind::Ext4, false, "No space left on device"},
      {"full tmpfs", testing::TMediumKind::Tmpfs, false, "No space left on device"},
      {"immutable", testing::TMediumKind::Ext4, true, "Operation not permitted"},
  };
  int ran = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    testing::TSmallMedium medium(c.Medium, 4);
    if (!medium.Mounted()) continue;
    const std::string path = (medium.Path() / "records.dat").string();
    std::vector<int32_t> records(20'000);
    for (size_t i = 0; i < records.size(); ++i) records[i] = static_cast<int32_t>(i);
    TRecordFile<int32_t> file;
    file.Create(path);
    file.WriteRange(0, static_cast<int64_t>(records.size()), records.data());
    file.Close();
    file.Open(path);
    file.MapRecords(true);
    EXPECT_EQ(file.RecordsMapped(), c.Medium == testing::TMediumKind::Ext4) << "ext4 files are mapped";
    testing::TImmutableFile locked(path);
    if (c.Immutable && (geteuid() != 0 || !locked.Set())) continue;
    ++ran;
    if (!c.Immutable) {
      medium.Fill();
      // A change in place needs no room.
      file.Write(5, -5);
      records[5] = -5;
    }
    auto refusal = [&](auto write) -> std::string {
      try {
        write();
      } catch (const TFileError& e) {
        return e.what();
      }
      return "";
    };
    if (c.Immutable) {
      EXPECT_NE(refusal([&] { file.Write(7, -7); }).find(c.Cause), std::string::npos);
      EXPECT_NE(refusal([&] { file.Write(8, -8); }).find(c.Cause), std::string::npos) << "and again";
    }
    // Appended records go to the file until there is no room.
    std::string refused;
    const std::vector<int32_t> block(4096, -1);
    for (int b = 0; b < 2000 && refused.empty(); ++b)
      refused = refusal([&] { file.WriteRange(file.RecordCount(), 4096, block.data()); });
    EXPECT_NE(refused.find(c.Cause), std::string::npos) << refused;
    EXPECT_NE(refused.find("records.dat"), std::string::npos) << refused;
    // What the file held is there, read through the file and from the disk.
    std::vector<int32_t> read(records.size());
    file.ReadRange(0, static_cast<int64_t>(read.size()), read.data());
    EXPECT_TRUE(read == records);
    file.Close();
    const std::string bytes = TTempFolder::Read(path);
    ASSERT_GE(bytes.size(), records.size() * 4);
    EXPECT_EQ(std::memcmp(bytes.data(), records.data(), records.size() * 4), 0);
  }
  if (ran == 0) GTEST_SKIP() << "no medium of its own can be mounted here (mounting needs the superuser)";
}

TEST(RecordFile, KeptRecordsGoWithTheFileTheyCameFrom) {
  TTempFolder folder;
  const std::string path = folder / "kept.dat";
  TRecordFile<int32_t> file;
  file.Create(path);
  file.KeepRecentRecords(4);
  file.Write(0, 1);
  file.Write(1, 2);
  EXPECT_EQ(file.Read(0), 1);

  // Opened again after another wrote the file: its records, not the kept ones.
  file.Close();
  {
    TRecordFile<int32_t> other;
    other.Open(path);
    other.Write(0, 10);
  }
  file.Open(path);
  EXPECT_EQ(file.Read(0), 10);

  // Made anew: nothing of the former file is read back.
  file.Create(path);
  EXPECT_THROW(file.Read(1), TFileError);
  file.Write(0, 7);
  file.Write(1, 8);
  EXPECT_EQ(file.Read(1), 8);

  // No longer kept: a change by another writer is read at once.
  file.KeepRecentRecords(0);
  {
    TRecordFile<int32_t> other;
    other.Open(path);
    other.Write(1, 80);
  }
  EXPECT_EQ(file.Read(1), 80);
}

TEST(RecordFile, HeldWritesReachTheFileOnceInOrderWhenReleased) {
  TTempFolder folder;
  const std::string path = folder / "held.dat";
  TRecordFile<int32_t> file;
  file.Create(path);
  for (int32_t i = 0; i < 6; ++i) file.Write(i, i);
  file.KeepRecentRecords(2);
  const std::string before = TTempFolder::Read(path);

  file.HoldWrites();
  file.HoldWrites();  // nested
  for (int round = 0; round < 3; ++round)
    for (int64_t i : {4, 1, 2, 6, 7}) file.Write(i, static_cast<int32_t>(100 * round + i));
  EXPECT_EQ(TTempFolder::Read(path), before) << "nothing written yet";
  EXPECT_EQ(file.RecordCount(), 8);
  EXPECT_EQ(file.Read(4), 204);
  EXPECT_EQ(file.Read(7), 207) << "an appended record reads back";
  int32_t range[8];
  file.ReadRange(0, 8, range);
  EXPECT_EQ(std::vector<int32_t>(range, range + 8), (std::vector<int32_t>{0, 201, 202, 3, 204, 5, 206, 207}));
  file.ReleaseWrites();
  EXPECT_EQ(TTempFolder::Read(path), before) << "the inner release writes nothing";

  ArmKillPoint(0);
  file.ReleaseWrites();
  EXPECT_EQ(KillPointsPassed(), 3) << "runs 1-2, 4 and 6-7, each in one write";
  file.Close();
  file.Open(path);
  std::vector<int32_t> all(8);
  file.ReadRange(0, 8, all.data());
  EXPECT_EQ(all, (std::vector<int32_t>{0, 201, 202, 3, 204, 5, 206, 207}));

  // Closing writes what is held.
  file.HoldWrites();
  file.Write(0, 9);
  file.Close();
  file.Open(path);
  EXPECT_EQ(file.Read(0), 9);
}

TEST(RecordFile, ACutTakesHeldRecordsBeyondItAndTheCountFollowsIt) {
  TTempFolder folder;
  const std::string path = folder / "cut.dat";
  TRecordFile<int32_t> file;
  file.Create(path);
  for (int32_t i = 0; i < 4; ++i) file.Write(i, i);
  // Cut while records appended beyond the file are held: the file keeps the
  // records before the cut, held or not, and the cut one never returns.
  file.HoldWrites();
  file.Write(4, 4);
  file.Write(5, 5);
  file.Write(1, 10);
  file.Truncate(5);
  EXPECT_EQ(file.RecordCount(), 5);
  file.Write(5, 50);
  file.ReleaseWrites();
  EXPECT_EQ(file.RecordCount(), 6);
  // A cut of records in the file, then an addition: the count is the file's.
  file.Truncate(2);
  file.Write(2, 20);
  EXPECT_EQ(file.RecordCount(), 3);
  file.Close();
  file.Open(path);
  std::vector<int32_t> all(static_cast<size_t>(file.RecordCount()));
  file.ReadRange(0, file.RecordCount(), all.data());
  EXPECT_EQ(all, (std::vector<int32_t>{0, 10, 20}));
}

TEST(RecordFile, AFailedWriteLeavesTheKeptRecordAsTheFileHasIt) {
  TTempFolder folder;
  const std::string path = folder / "locked.dat";
  TTempFolder::Write(path, std::string("\x05\0\0\0", 4));
  testing::TImmutableFile locked(path);
  if (!locked.Set()) GTEST_SKIP() << "the file system cannot write-protect a file";
  TRecordFile<int32_t> file;
  file.Open(path);
  file.KeepRecentRecords(2);
  EXPECT_EQ(file.Read(0), 5);
  EXPECT_THROW(file.Write(0, 6), TFileError);
  EXPECT_EQ(file.Read(0), 5);
}

}  // namespace
}  // namespace kv
