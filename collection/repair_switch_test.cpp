#include "collection/repair_switch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "foundation/collection_access.h"
#include "platform/kill_points.h"
#include "testing/immutable_file.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The switch's journal, watched by the cut below.
fs::path watchedJournal;

// Stops a switch at the first write after its commit point, as a kill there
// would, but in this process: the files stay as they are.
void CutAfterTheCommit(int64_t) {
  std::error_code ec;
  if (fs::exists(watchedJournal, ec) && TTempFolder::Read(watchedJournal).find("switching") != std::string::npos)
    throw std::runtime_error("cut off");
}

class RepairSwitchOpening : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    S.Close();
    folder_ = fs::path(S.KnoPath).replace_extension();
    place_ = {folder_, folder_ / "info" / "elinfo.dat"};
    watchedJournal = folder_ / "info" / "repair.jnl";
  }
  void TearDown() override { WatchKillPoints(nullptr); }

  // A switch of a spare file and the root's record, cut off after its
  // commit point (the collection closed).
  void LeaveASwitchCutOff() {
    TTempFolder::Write(folder_ / "info" / "spare.dat", "old");
    TRepairSwitch change(place_);
    change.Move(folder_ / "info" / "spare.new", folder_ / "info" / "spare.dat");
    TRecordFile<TItemInfo> file;
    file.Open(place_.Elements);
    TItemInfo root = file.Read(0);
    change.SetPointer({1, static_cast<uint8_t>(TPointerKind::HistoryHead), root.HistoryHead, 0});
    change.BeginStaging();
    TTempFolder::Write(folder_ / "info" / "spare.new", "new");
    WatchKillPoints(CutAfterTheCommit);
    TElementRecordFile records(file);
    EXPECT_THROW(change.Commit(records), std::runtime_error);
    WatchKillPoints(nullptr);
    EXPECT_TRUE(change.Committed());
  }

  testing::TScratchCollection S;
  fs::path folder_;
  TSwitchPlace place_;
};

TEST_F(RepairSwitchOpening, ASwitchCutOffIsFinishedWithWriteAccessAndOnlyReportedReadOnly) {
  LeaveASwitchCutOff();
  ASSERT_EQ(PendingRepairSwitch(place_), TSwitchFound::Switching);
  {
    const std::map<std::string, std::string> before = TTempFolder::Files(folder_);
    testing::TImmutableFile protect(S.KnoPath);
    if (!protect.Set()) GTEST_SKIP() << "no immutable flag on this file system";
    ASSERT_TRUE(S.Open());
    EXPECT_EQ(CollectionAccess, amReadOnly);
    ASSERT_EQ(S.Box.Errors().size(), 1u) << testing::JoinedLines(S.Box.Texts());
    EXPECT_NE(S.Box.Errors()[0].find(InterruptedReadOnlyRepair), std::string::npos) << S.Box.Errors()[0];
    S.Close();
    EXPECT_EQ(TTempFolder::Files(folder_), before) << "nothing is written or made";
  }
  S.Box.Clear();
  ASSERT_TRUE(S.Open());
  EXPECT_EQ(CollectionAccess, amFullAccess);
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Texts());
  ASSERT_EQ(S.Box.Informations().size(), 1u) << testing::JoinedLines(S.Box.Texts());
  EXPECT_NE(S.Box.Informations()[0].find("put its rebuilt files in place: the opening finished it"),
            std::string::npos)
      << S.Box.Informations()[0];
  S.Close();
  EXPECT_EQ(TTempFolder::Read(folder_ / "info" / "spare.dat"), "new");
  EXPECT_FALSE(fs::exists(folder_ / "info" / "spare.new"));
  EXPECT_EQ(PendingRepairSwitch(place_), TSwitchFound::None);
  EXPECT_FALSE(fs::exists(folder_ / "info" / "repair.ptr"));
}

// Killed while its files were made: they go, the old ones stay.
TEST_F(RepairSwitchOpening, ASwitchCutOffWhileStagingIsUndone) {
  TTempFolder::Write(folder_ / "info" / "spare.dat", "old");
  TTempFolder kept;
  {
    TRepairSwitch change(place_);
    change.Move(folder_ / "info" / "spare.new", folder_ / "info" / "spare.dat");
    change.BeginStaging();
    TTempFolder::Write(folder_ / "info" / "spare.new", "half");
    // What a kill here would leave; the switch itself is abandoned.
    fs::copy(folder_ / "info", kept.Path(), fs::copy_options::recursive);
  }
  EXPECT_FALSE(fs::exists(folder_ / "info" / "spare.new")) << "an abandoned switch removes its files";
  fs::copy(kept.Path(), folder_ / "info", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  ASSERT_EQ(PendingRepairSwitch(place_), TSwitchFound::Staging);
  ASSERT_TRUE(S.Open());
  ASSERT_EQ(S.Box.Informations().size(), 1u) << testing::JoinedLines(S.Box.Texts());
  EXPECT_NE(S.Box.Informations()[0].find("before it put its rebuilt files in place"), std::string::npos);
  S.Close();
  EXPECT_EQ(TTempFolder::Read(folder_ / "info" / "spare.dat"), "old");
  EXPECT_FALSE(fs::exists(folder_ / "info" / "spare.new"));
  EXPECT_EQ(PendingRepairSwitch(place_), TSwitchFound::None);
}

// Kilobytes of `file` that this process's mappings hold resident.
int64_t ResidentKilobytesOf(const fs::path& file) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inFile = false;
  int64_t kilobytes = 0;
  while (std::getline(smaps, line)) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first.find('-') != std::string::npos && first.back() != ':') {
      // A mapping's head: range, rights, offset, device, inode, path.
      std::string skip, path;
      fields >> skip >> skip >> skip >> skip;
      std::getline(fields >> std::ws, path);
      inFile = path == file.string();
    } else if (inFile && first == "Rss:") {
      int64_t kb = 0;
      fields >> kb;
      kilobytes += kb;
    }
  }
  return kilobytes;
}

// The element records a switch writes, with what of their file was
// resident when the switch had written every pointer (at its sync).
class TResidentAtSync final : public IElementRecords {
 public:
  TResidentAtSync(IElementRecords& records, fs::path file) : records_(records), file_(std::move(file)) {}
  int64_t Count() override { return records_.Count(); }
  void Read(int64_t first, int64_t n, TItemInfo* records) override { records_.Read(first, n, records); }
  void Write(int64_t first, int64_t n, const TItemInfo* records) override { records_.Write(first, n, records); }
  void Sync() override {
    Kilobytes = ResidentKilobytesOf(file_);
    records_.Sync();
  }
  int64_t Kilobytes = -1;

 private:
  IElementRecords& records_;
  fs::path file_;
};

// A switch writes a pointer into every element record of a large
// collection: its pass over a mapped element file must not hold the whole
// file resident in the process (it did: tens of megabytes at a million
// elements), and the file is mapped again afterwards.
TEST(RepairSwitch, PointersIntoEveryRecordLeaveAMappedElementFileUnresident) {
  TTempFolder folder;
  fs::create_directories(folder.Path() / "info");
  const TSwitchPlace place{folder.Path(), folder.Path() / "info" / "elinfo.dat"};
  constexpr int32_t kElements = 100'000;  // about 4.6 MB of records
  TRecordFile<TItemInfo> file;
  file.Create(place.Elements);
  file.WriteRange(0, kElements, std::vector<TItemInfo>(kElements).data());
  file.MapRecords(true);
  if (!file.RecordsMapped()) GTEST_SKIP() << "this file system does not let the element file be mapped";
  ASSERT_EQ(ResidentKilobytesOf(place.Elements), 0) << "nothing read through the mapping yet";

  TRepairSwitch change(place);
  for (int32_t n = 1; n <= kElements; ++n)
    change.SetPointer({n, static_cast<uint8_t>(TPointerKind::Component), n * 10, static_cast<uint16_t>(n % 1000)});
  const int64_t fileKilobytes = int64_t{kElements} * static_cast<int64_t>(sizeof(TItemInfo)) / 1024;
  {
    TElementRecordFile records(file);
    TResidentAtSync measured(records, place.Elements);
    change.Commit(measured);
    ASSERT_GE(measured.Kilobytes, 0) << "the switch syncs the records it wrote";
    EXPECT_LT(measured.Kilobytes, fileKilobytes / 20) << "of " << fileKilobytes << " kB, after every pointer";
  }
  EXPECT_LT(ResidentKilobytesOf(place.Elements), fileKilobytes / 20) << "of " << fileKilobytes << " kB";
  EXPECT_TRUE(file.RecordsMapped());
  for (const int32_t n : {1, 4096, 4097, 65'536, kElements}) {
    const TItemInfo r = file.Read(n - 1);
    const int32_t position = r.ComponentPosition, size = r.ComponentSize;  // packed: copied, never bound
    EXPECT_EQ(position, n * 10) << "element " << n;
    EXPECT_EQ(size, n % 1000) << "element " << n;
  }
}

}  // namespace
}  // namespace kv
