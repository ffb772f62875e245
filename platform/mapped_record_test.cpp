/*
 * Checks the mapped record against real files in a temporary folder: what a change leaves in the
 * file, which route it takes, and when mapping is refused. The tests read the bytes back through
 * the mapping and through the file, since both must show the same cache. The route shows only in
 * the process's count of write system calls, so it is compared as differences from a start value.
 * Tests that map for writing need the temporary folder on ext2 to ext4; elsewhere Map returns
 * false and they stop at their assertion.
 */
#include "platform/mapped_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/kill_points.h"
#include "testing/process_io.h"
#include "testing/seen_writes.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {


TEST(MappedRecord, ChangesReachTheFileAsWritesOfTheFileLayer) {
  TTempFolder folder;
  const std::string path = folder / "record.dat";
  TTempFolder::Write(path, std::string(100, 'a') + "tail");
  TFileHandle file = TFileHandle::Open(path, TOpenMode::ReadWrite);
  TMappedRecord record;
  ASSERT_TRUE(record.Map(file, 100));
  EXPECT_EQ(record.Bytes()[99], 'a');

  // Arms nothing; the call sets the count back to 0, so that only the two changes below are
  // counted.
  ArmKillPoint(0);
  const std::vector<testing::TSeenWrite> seen = testing::WritesOf([&] {
    record.WriteAt(10, "xyz", 3, file);
    record.WriteAt(97, "bcd", 3, file);
  });
  EXPECT_EQ(KillPointsPassed(), 2) << "each change is a place where a kill may fall";
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].File, "record.dat");
  EXPECT_EQ(seen[0].Offset, 10);
  EXPECT_EQ(seen[1].Bytes, 3u);
  // Read through another descriptor at once, as a copy after a kill would.
  EXPECT_EQ(TTempFolder::Read(path), std::string(10, 'a') + "xyz" + std::string(84, 'a') + "bcd" + "tail");
  // And through the handle's own writes too: one cache.
  file.WriteAt(0, "Q", 1);
  EXPECT_EQ(record.Bytes()[0], 'Q');

  // 98 + 3 = 101 passes the end at 100, although the file itself goes on with "tail".
  EXPECT_THROW(record.WriteAt(98, "123", 3, file), TFileError) << "beyond the record";
  // An offset past the end is refused even with no bytes to write.
  EXPECT_THROW(record.WriteAt(101, "", 0, file), TFileError);
  file.Sync();
  record.Unmap();
  EXPECT_FALSE(record.IsMapped());
  EXPECT_THROW(record.WriteAt(0, "x", 1, file), TFileError);
}

// Write system calls of the process so far.
int64_t SystemWrites() { return testing::ProcessIoCounter("syscw"); }

TEST(MappedRecord, APageChangedFirstSinceASyncIsWrittenThroughTheFileThenStoredInto) {
  TTempFolder folder;
  const std::string path = folder / "record.dat";
  TTempFolder::Write(path, std::string(8192, 'a'));
  TFileHandle file = TFileHandle::Open(path, TOpenMode::ReadWrite);
  TMappedRecord record;
  ASSERT_TRUE(record.Map(file, 8192));
  file.Sync();
  const int64_t start = SystemWrites();
  ASSERT_GE(start, 0);
  std::string expected(8192, 'a');
  auto change = [&](size_t at, char c) {
    record.WriteAt(at, &c, 1, file);
    expected[at] = c;
  };
  // The page's count goes from 0 to 16, and each of these changes still finds it below 16.
  for (int i = 0; i < 16; ++i) change(static_cast<size_t>(i), 'b');
  EXPECT_EQ(SystemWrites() - start, 16) << "a page the sync protected again is written, not stored into";
  for (int i = 16; i < 40; ++i) change(static_cast<size_t>(i), 'c');
  EXPECT_EQ(SystemWrites() - start, 16) << "a page changed that often is stored into";
  change(4096, 'd');
  EXPECT_EQ(SystemWrites() - start, 17) << "each page is counted apart";
  // Byte 4094 lies on page 0, whose count is full, so this change is a store and adds no system
  // call.
  change(4094, 'e');
  // One page below the limit sends the whole change through the descriptor, as a single call: 17
  // becomes 18.
  record.WriteAt(4095, "fg", 2, file);  // spans both pages: page 1 is not written often yet
  expected[4095] = 'f';
  expected[4096] = 'g';
  EXPECT_EQ(SystemWrites() - start, 18);
  file.Sync();
  change(1, 'h');
  EXPECT_EQ(SystemWrites() - start, 19) << "after the next sync the page is written again";
  // Both ways change the one cache of the file.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.Bytes()), 8192), expected);
  EXPECT_EQ(TTempFolder::Read(path), expected);
}

TEST(MappedRecord, IsRefusedWhereAChangeCouldNeedRoomOrCannotBeWritten) {
  TTempFolder folder;
  const std::string shortFile = folder / "short.dat";
  TTempFolder::Write(shortFile, std::string(50, 'a'));
  TMappedRecord record;
  TFileHandle file = TFileHandle::Open(shortFile, TOpenMode::ReadWrite);
  EXPECT_FALSE(record.Map(file, 100)) << "shorter than the record";
  EXPECT_FALSE(record.Map(TFileHandle::Open(shortFile, TOpenMode::Read), 50)) << "not open for writing";
  EXPECT_FALSE(record.Map(TFileHandle(), 50));

  // A file with a hole under the record: a change there would need a block.
  const std::string sparse = folder / "sparse.dat";
  TFileHandle holed = TFileHandle::Open(sparse, TOpenMode::Create);
  holed.Truncate(1 << 20);
  // Only the last byte is written, so the file is long enough for the size check while its front
  // has no blocks.
  holed.WriteAt((1 << 20) - 1, "z", 1);
  EXPECT_FALSE(record.Map(holed, 1 << 20));
  EXPECT_FALSE(record.IsMapped());
}

TEST(MappedRecord, AFileMappedForReadingShowsItsWritesAndRefusesWrites) {
  TTempFolder folder;
  const std::string path = folder / "records.dat";
  TTempFolder::Write(path, std::string(64, 'a'));
  TFileHandle writer = TFileHandle::Open(path, TOpenMode::ReadWrite);
  TMappedRecord view;
  EXPECT_FALSE(view.MapForReading(TFileHandle::Open(path, TOpenMode::Read), 65)) << "beyond the file";
  ASSERT_TRUE(view.MapForReading(TFileHandle::Open(path, TOpenMode::Read), 64)) << "the mapping outlives the handle";
  writer.WriteAt(5, "b", 1);
  EXPECT_EQ(view.Bytes()[5], 'b');
  // The mapping's own mode decides: it throws before turning to the writer, which could have
  // written the byte.
  EXPECT_THROW(view.WriteAt(0, "x", 1, writer), TFileError);
  EXPECT_EQ(TTempFolder::Read(path), std::string(5, 'a') + "b" + std::string(58, 'a'));
}

}  // namespace
}  // namespace kv
