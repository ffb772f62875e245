// The recovery of the links between the two phonetic registries, on twins
// with one side damaged, and its report.
#include "registries/twin_recovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/progress_box.h"
#include "registries/phonetic_registries.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Each test gets its own scratch collection and a pair of twin registries in a folder beneath it,
// damages or omits a link, and judges the recovery by the user lists and the report text.
class TwinRecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(s_.Open()); }
  // Reads the whole report; a file that cannot be opened gives an empty string, so a search that
  // expects nothing would pass on it too.
  std::string Report() {
    std::ifstream in(fs::path(s_.Db.CollectionFile("reports")) / "rectwin.txt");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<int32_t> UsersOf(TRegistry& r, int32_t p) {
    std::vector<int32_t> users;
    r.GetNoOfUser(p, users, false);
    return users;
  }

  // Declared before twins_, whose initializer takes its path from s_.Folder.
  testing::TScratchCollection s_;
  TTwinRegistries twins_{(s_.Folder.Path() / "program").string(), "English"};
};

TEST_F(TwinRecoveryTest, AMissingUserLinkIsAddedBackAndNamedInTheReport) {
  TOneTwinRegistry& words = twins_.WordRegistry();
  TOneTwinRegistry& sounds = twins_.TranscriptionRegistry();
  // Both words share the transcription "ri:d", so one transcription member has two users and can
  // lose one while the other stays intact.
  const int32_t read = twins_.AddPair("read", "ri:d");
  const int32_t reed = twins_.AddPair("reed", "ri:d");
  twins_.AddPair("write", "raIt");
  int32_t t = words.GetMemberSlot(read);
  // The damage: the transcription no longer lists one of its words.
  int32_t user = read;
  sounds.RemoveMemberUser(t, user);
  ASSERT_EQ(UsersOf(sounds, t), std::vector<int32_t>{reed});

  RecoverTwinRegistries(twins_, 1);
  // The restored link goes to the end of the list, hence reed before read.
  EXPECT_EQ(UsersOf(sounds, t), (std::vector<int32_t>{reed, read}));
  const std::string report = Report();
  EXPECT_NE(report.find("Cannot find " + words.DescribeMember(read) + " among users of " + sounds.DescribeMember(t)),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("Cannot find " + words.DescribeMember(reed)), std::string::npos) << "an intact pair";

  // Intact twins: a second run finds nothing to mend.
  const std::vector<int32_t> before = UsersOf(sounds, t);
  // Starting from the transcriptions swaps the order of the two passes. The search below also
  // relies on this run's report not keeping the first run's lines.
  RecoverTwinRegistries(twins_, 2);
  EXPECT_EQ(Report().find("Cannot find "), std::string::npos) << Report();
  EXPECT_EQ(UsersOf(sounds, t), before);
}

TEST_F(TwinRecoveryTest, AMemberWithoutAssociationIsOnlyAWarning) {
  TOneTwinRegistry& words = twins_.WordRegistry();
  // Added to the word registry alone rather than through AddPair, so it has no slot and no users,
  // and the pass has no twin to link it to.
  const int32_t lone = words.AddMember("lonely");
  ASSERT_EQ(words.GetMemberSlot(lone), 0);
  RecoverTwinRegistries(twins_, 1);
  const std::string report = Report();
  EXPECT_NE(report.find("Warning! No association for " + words.DescribeMember(lone)), std::string::npos) << report;
  EXPECT_EQ(report.find("Cannot find "), std::string::npos);
  EXPECT_EQ(words.GetMemberSlot(lone), 0) << "slots are not changed";
  EXPECT_FALSE(words.IsMemberDeleted(lone));
}

}  // namespace
}  // namespace kv
