#include "collection/repair_undo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "collection/database.h"
#include "foundation/collection_access.h"
#include "platform/atomic_replace.h"
#include "platform/file_handle.h"
#include "testing/immutable_file.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class RepairUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    S.Close();
    folder_ = fs::path(S.KnoPath).replace_extension();
    place_ = UndoPlaceOf(S.KnoPath);
    TTempFolder::Write(folder_ / "info" / "spare.dat", "spare");
    before_ = Files();
  }

  // The collection's folder and its .kno file with their bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files = TTempFolder::Files(folder_);
    files["kno"] = TTempFolder::Read(S.KnoPath);
    return files;
  }

  // Every kind of change a repair makes to its files: bytes written in
  // place, the record files' cut short (unless asked not to: an opening
  // would ask about them), a file replaced whole, one made, one removed.
  // Outside the collection nothing is kept.
  void ChangeEveryWay(bool records = true) {
    TFileHandle elements = TFileHandle::Open(folder_ / "info" / "elinfo.dat", TOpenMode::ReadWrite);
    elements.WriteAt(3, "mended", 6);
    if (records) {
      elements.Truncate(40);
      TFileHandle::Open(S.KnoPath, TOpenMode::ReadWrite).WriteAt(0, "record", 6);
    }
    ReplaceFile(folder_ / "info" / "contents.dat", std::string("a new tree"));
    TFileHandle made = TFileHandle::Open(folder_ / "info" / "made.dat", TOpenMode::Create);
    made.Write("new", 3);
    std::error_code ec;
    EXPECT_TRUE(RemoveFile(folder_ / "info" / "spare.dat", ec));
    ReplaceFile(outside_.Path() / "elsewhere.txt", std::string("not the collection's"));
  }

  testing::TScratchCollection S;
  TTempFolder outside_;
  fs::path folder_;
  TUndoPlace place_;
  std::map<std::string, std::string> before_;
};

TEST_F(RepairUndo, ARepairCutOffIsPutBackByTheOpeningExactlyAsItWas) {
  {
    TRepairUndo undo(place_);
    ChangeEveryWay();
    EXPECT_EQ(undo.Kept(), 5u);
  }  // cut off: no commit
  ASSERT_TRUE(RepairUndoPending(place_));
  EXPECT_NE(Files(), before_);
  // A kill while the opening put the files back is put back again.
  ASSERT_NE(UndoInterruptedRepair(place_), "");
  EXPECT_EQ(Files(), before_);

  {
    TRepairUndo undo(place_);
    ChangeEveryWay();
  }
  ASSERT_TRUE(S.Open());
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Texts());
  ASSERT_EQ(S.Box.Informations().size(), 1u) << testing::JoinedLines(S.Box.Texts());
  EXPECT_NE(S.Box.Informations()[0].find("put back as it was before the repair (5 files)"), std::string::npos)
      << S.Box.Informations()[0];
  S.Close();
  EXPECT_FALSE(RepairUndoPending(place_));
  EXPECT_FALSE(fs::exists(folder_ / "info" / "repair.undo"));
  EXPECT_EQ(TTempFolder::Read(folder_ / "info" / "spare.dat"), "spare");
  EXPECT_FALSE(fs::exists(folder_ / "info" / "made.dat"));
}

TEST_F(RepairUndo, ACommittedRepairKeepsItsChangesAndLeavesNothingBehind) {
  {
    TRepairUndo undo(place_);
    ChangeEveryWay();
    undo.Commit();
  }
  EXPECT_FALSE(RepairUndoPending(place_));
  EXPECT_FALSE(fs::exists(folder_ / "info" / "repair.undo"));
  EXPECT_EQ(TTempFolder::Read(folder_ / "info" / "contents.dat"), "a new tree");
  EXPECT_EQ(TTempFolder::Read(folder_ / "info" / "made.dat"), "new");
  EXPECT_FALSE(fs::exists(folder_ / "info" / "spare.dat"));
  // The file layer is no longer watched: a later change keeps nothing.
  ReplaceFile(folder_ / "info" / "contents.dat", std::string("later"));
  EXPECT_FALSE(RepairUndoPending(place_));
}

// A read-only opening writes nothing: the collection is said to wait for
// write access, which then puts it back.
TEST_F(RepairUndo, ARepairCutOffIsOnlyReportedWhenTheCollectionOpensReadOnly) {
  {
    TRepairUndo undo(place_);
    ChangeEveryWay(false);
  }
  const std::map<std::string, std::string> cut = Files();
  {
    testing::TImmutableFile protect(S.KnoPath);
    if (!protect.Set()) GTEST_SKIP() << "no immutable flag on this file system";
    ASSERT_TRUE(S.Open());
    EXPECT_EQ(CollectionAccess, amReadOnly);
    ASSERT_EQ(S.Box.Errors().size(), 1u) << testing::JoinedLines(S.Box.Texts());
    EXPECT_NE(S.Box.Errors()[0].find(InterruptedReadOnlyRepairUndo), std::string::npos) << S.Box.Errors()[0];
    S.Close();
    EXPECT_EQ(Files(), cut);
  }
  ASSERT_TRUE(S.Open());
  S.Close();
  EXPECT_FALSE(RepairUndoPending(place_));
  EXPECT_EQ(TTempFolder::Read(folder_ / "info" / "spare.dat"), "spare");
}

}  // namespace
}  // namespace kv
