// Merge collection: refused into the open collection itself, offered to
// create a missing one (the source open again whatever the answer), and the
// elements, their texts and learning data copied into the destination,
// which passes the consistency check.
#include "shell/element_transfer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "collection/consistency_check.h"
#include "collection/item_texts.h"
#include "shell/shell_fixture.h"
#include "testing/recording_desktop.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TShellFixture;

// Every test starts with Source open. File picks and answers are queued before Merge(), which
// meets them in that order. The text given with an answer may be just a part of the question.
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
  // The one error names the chosen file. No answer is queued, so the refusal has to come before
  // the first question.
  EXPECT_EQ(F.Box.Errors(), std::vector<std::string>{"Transfer source is the same as the destination\r\n" +
                                                      F.Kno("Source")});
  EXPECT_EQ(F.Db().CollectionPath, F.Base("Source"));
}

TEST_F(Transfer, AMissingDestinationIsCreatedOnlyWhenWantedAndTheSourceReturns) {
  struct Case {
    TModalResult create;
    bool created;
  };
  // The order of the cases matters, as both share one fixture: mrYes leaves Target on disk, and
  // after that the question about creating it would not come again.
  for (const Case c : {Case{mrNo, false}, Case{mrYes, true}}) {
    F.Box.Clear();
    F.Files.Accept(F.Kno("Target"));
    F.Box.Answer(c.create, "does not exist\r\nDo you want to create it?");
    // Created, the transfer itself is still cancelled.
    if (c.created)
      F.Box.Answer(mrCancel, "Do you want to transfer elements?\r\nSource collection: " + F.Base("Source"));
    Merge();
    EXPECT_EQ(fs::exists(F.Kno("Target")), c.created);
    ASSERT_TRUE(F.Db().CollectionOpen) << "declining leaves the source open";
    EXPECT_EQ(F.Db().CollectionPath, F.Base("Source"));
    // The source is opened again without asking for its password.
    EXPECT_EQ(F.Passwords.Prompts, 0);
    EXPECT_FALSE(fs::exists(fs::path(F.Base("Source")) / "temp" / "transfer.txt")) << "nothing was written";
    // An answer left over would mean that its question was never asked.
    EXPECT_EQ(F.Box.PendingAnswers(), 0u);
  }
}

TEST_F(Transfer, TheWholeCollectionArrivesBelowTheDestinationsRoot) {
  testing::TRecordingDesktop desktop;  // the import's report is opened
  TDatabase& db = F.Db();
  // The source gets a small tree: root 1, the topic Rivers below it and one item below Rivers.
  // Three levels show whether the shape survives the copy.
  const int32_t folder = db.AddNewElement(0, 1, etTopic, lmLastChild);
  db.SetTitleText(folder, "Rivers");
  db.PendingQueue->Add(folder, false);  // as the tree's addition queues it
  const int32_t item = db.AddNewElement(0, folder, etItem, lmLastChild);
  TItemTexts texts;
  SetItemTexts(texts, "Longest river?", "Nile");
  db.PendingQueue->Add(item, false);
  db.BuildComponentsFromTexts(item, texts);
  // The grade 5 gives the item learning data that the copy can be compared with.
  ASSERT_TRUE(db.CommitElement(item, 5, false));
  // Taken by value now, because the same db object shows Target once that is opened.
  const TItemInfo learned = db.GetItemInfo(item);
  const std::string rootTitle = db.GetTitleText(1);

  // A destination that holds an element of its own already.
  ASSERT_TRUE(F.Open(F.Kno("Target")));
  // This element is there before the transfer, so it must stay the first child of Target's root
  // and the incoming branch must come second.
  const int32_t own = F.AddPendingItem();
  ASSERT_TRUE(F.Open(F.Kno("Source"), false));

  F.Files.Accept(F.Kno("Target"));
  F.Box.Answer(mrYes, "Do you want to transfer elements?\r\nSource collection: " + F.Base("Source") +
                          "\r\nScope: Entire collection\r\nDestination: " + F.Kno("Target"));
  // The second question comes after the transfer itself is confirmed. Both need mrYes before any
  // text is written.
  F.Box.Answer(mrYes, "Do you want to integrate all files with the target file system?");
  Merge();
  EXPECT_EQ(F.Box.PendingAnswers(), 0u);
  ASSERT_TRUE(db.CollectionOpen);
  ASSERT_EQ(db.CollectionPath, F.Base("Target")) << "the destination stays open";
  EXPECT_TRUE(fs::exists(fs::path(F.Base("Source")) / "temp" / "transfer.txt"));
  // The source's root arrives as a child of the destination's root, its
  // branch below it in the same shape.
  std::vector<int32_t> children;
  for (int32_t c = db.GetFirstChild(1); c > 0; c = db.GetNextSibling(c)) children.push_back(c);
  // Two children: the element Target had and the source's root. Rivers must not be here, as it
  // belongs one level lower.
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0], own);
  const int32_t root = children[1];
  EXPECT_EQ(db.GetTitleText(root), rootTitle);
  const int32_t rivers = db.GetFirstChild(root);
  ASSERT_GT(rivers, 0);
  EXPECT_EQ(db.GetTitleText(rivers), "Rivers");
  const int32_t copy = db.GetFirstChild(rivers);
  ASSERT_GT(copy, 0);
  std::string q, a;
  db.GetQuestionAndAnswer(copy, q, a);
  EXPECT_EQ(q, "Longest river?");
  EXPECT_EQ(a, "Nile");
  const TItemInfo now = db.GetItemInfo(copy);
  // The unary plus makes a promoted copy of each field, so the macro binds to that value and not
  // to the field itself.
  EXPECT_EQ(+now.Status, esMemorized);
  EXPECT_EQ(+now.Interval, +learned.Interval);
  EXPECT_EQ(+now.Repetitions, +learned.Repetitions);
  // The destination is still open, so the check reads the collection that was just written to.
  const auto faults = CheckCollectionConsistency(db);
  EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
  EXPECT_TRUE(F.Box.Errors().empty()) << testing::JoinedLines(F.Box.Errors());
}

TEST_F(Transfer, ACancelledFilespaceQuestionLeavesTheSourceOpen) {
  F.Files.Accept(F.Kno("Target"));
  F.Box.Answer(mrYes, "does not exist\r\nDo you want to create it?");
  F.Box.Answer(mrYes, "Do you want to transfer elements?");
  // Cancelling at this last question comes after Target was created and the transfer confirmed,
  // yet the source must be open again and its temp folder without the text.
  F.Box.Answer(mrCancel, "Do you want to integrate all files with the target file system?");
  Merge();
  EXPECT_EQ(F.Box.PendingAnswers(), 0u);
  EXPECT_EQ(F.Db().CollectionPath, F.Base("Source"));
  EXPECT_FALSE(fs::exists(fs::path(F.Base("Source")) / "temp" / "transfer.txt"));
}

}  // namespace
}  // namespace kv
