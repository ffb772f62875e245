#include "platform/record_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "testing/immutable_file.h"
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

TEST(RecordFile, ARangeOfRecordsInOneRead) {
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
}

}  // namespace
}  // namespace kv
