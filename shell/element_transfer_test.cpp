// Merge collection up to its destination: refused into the open collection
// itself, offered to create a missing one, and the source open again
// whatever the answer.
#include "shell/element_transfer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/shell_fixture.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TShellFixture;

class Transfer : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(F.Start());
    ASSERT_TRUE(F.Open(F.Kno("Source")));
  }
  void Merge() { MergeCollection(F.Db(), F.Shell->Collections()); }
  TShellFixture F;
};

TEST_F(Transfer, IntoItselfIsRefusedBeforeAnythingCloses) {
  F.Files.Accept(F.Kno("Source"));
  Merge();
  EXPECT_EQ(F.Box.Errors(), std::vector<std::string>{"Transfer source is the same as the destination\r\n" +
                                                      F.Kno("Source")});
  EXPECT_EQ(F.Db().CollectionPath, F.Base("Source"));
}

TEST_F(Transfer, AMissingDestinationIsCreatedOnlyWhenWantedAndTheSourceReturns) {
  struct Case {
    TModalResult create;
    bool created;
  };
  for (const Case c : {Case{mrNo, false}, Case{mrYes, true}}) {
    F.Box.Clear();
    F.Files.Accept(F.Kno("Target"));
    F.Box.Answer(c.create, "does not exist\r\nDo you want to create it?");
    if (c.created) F.Box.Answer(mrYes, "Do you want to transfer elements?\r\nSource collection: " + F.Base("Source"));
    Merge();
    EXPECT_EQ(fs::exists(F.Kno("Target")), c.created);
    ASSERT_TRUE(F.Db().CollectionOpen) << "declining leaves the source open";
    EXPECT_EQ(F.Db().CollectionPath, F.Base("Source"));
    EXPECT_EQ(F.Passwords.Prompts, 0);
    EXPECT_EQ(testing::Contains(F.Box.Informations(), "not available"), c.created);
    EXPECT_EQ(F.Box.PendingAnswers(), 0u);
  }
}

}  // namespace
}  // namespace kv
