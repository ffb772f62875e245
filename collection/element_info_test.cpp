#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/scratch_collection.h"

namespace kv {
namespace {

using testing::TScratchCollection;

class ElementRecords : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(s.Open()); }
  TScratchCollection s;
};

TEST_F(ElementRecords, NewRecordsAndSmallTests) {
  auto& db = s.Db;
  int32_t topic = s.AddElement(etTopic, 1), item = s.AddElement(etItem, 1);
  TItemInfo t = db.GetItemInfo(topic), i = db.GetItemInfo(item);
  EXPECT_EQ(+t.AFactor, 1150);
  EXPECT_EQ(+i.AFactor, 3000);
  EXPECT_EQ(+t.FirstGrade, NoGrade);
  EXPECT_EQ(+i.ForgettingIndex, 10);
  EXPECT_EQ(+i.ComponentPosition, -1);
  EXPECT_EQ(Real48ToDouble(i.Ordinal), 2.0);  // TotalElements when it was made
  EXPECT_TRUE(db.IsValidElement(1)) << "the dismissed root is valid";
  EXPECT_FALSE(db.IsValidElement(0));
  EXPECT_FALSE(db.IsValidElement(4));
  EXPECT_TRUE(db.IsDeleted(0));
  EXPECT_EQ(db.GetElementType(0), etNeutral);
  db.SetItemStatus(item, esMemorized);
  EXPECT_TRUE(db.IsMemorized(item));
  db.SetStatusDismissed(item);
  EXPECT_TRUE(db.IsDismissed(item));
  // While nothing is memorized, a pending element's last repetition reads 0.
  TItemInfo r = db.GetItemInfo(topic);
  r.LastRepetition = 7;
  db.SetItemInfo(topic, r);
  EXPECT_EQ(+db.GetItemInfo(topic).LastRepetition, 0);
  db.DataRecord.MemorizedElements = 1;
  EXPECT_EQ(+db.GetItemInfo(topic).LastRepetition, 7);
}

TEST_F(ElementRecords, TitlesAreOneLineAndShared) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etItem, 1), b = s.AddElement(etItem, 1);
  std::string longTitle = "  first line\r\nsecond " + std::string(120, 'x') + "\r\n";
  int32_t member = db.SetTitleText(a, longTitle);
  std::string title = db.GetTitleText(a);
  EXPECT_EQ(title.size(), 90u);
  EXPECT_EQ(title.rfind("first line.. second xxx", 0), 0u);
  EXPECT_EQ(db.SetTitleText(b, longTitle), member) << "equal titles share one member";
  EXPECT_EQ(s.Registries.Members(rkText)[member - 1].Users, (std::vector<int32_t>{a, b}));
  db.SetTitleText(b, "other");
  EXPECT_EQ(s.Registries.Members(rkText)[member - 1].Users, (std::vector<int32_t>{a}));
  db.SetItemStatus(a, esDeleted);
  EXPECT_EQ(db.GetTitleText(a), "... (deleted) ...");
  EXPECT_EQ(db.GetTitle(a), -1);
  s.Box.Clear();
  EXPECT_EQ(db.GetTitle(0), 0);
  EXPECT_EQ(db.GetTitleText(0), "");
  EXPECT_EQ(s.Box.Errors(), (std::vector<std::string>{"ElementNo=0 at GetTitle", "ElementNo=0 at GetTitle"}));
  // The root takes the collection's name.
  EXPECT_EQ(db.GetTitleText(1), "scratch");
  EXPECT_GT(db.GetTitle(1), 0);
}

TEST_F(ElementRecords, CommentsGrowOnceEach) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etItem, 1);
  db.AddComment(a, "first");
  db.AddComment(a, "first");
  db.AddComment(a, "second");
  int32_t member = db.GetItemInfo(a).Comment;
  ASSERT_GT(member, 0);
  EXPECT_EQ(s.Registries.Members(rkComment)[member - 1].Name, "first\r\nsecond");
  s.Box.Clear();
  db.AddComment(a, std::string(260, 'c'));
  ASSERT_EQ(s.Box.Informations().size(), 1u);
  EXPECT_EQ(s.Box.Informations()[0].rfind("Comment too long:", 0), 0u);
  EXPECT_EQ(s.Registries.Members(rkComment)[member - 1].Name.size(), 13u + 2 + 260);
}

TEST_F(ElementRecords, DamagedFileGivesTheMessageAndADeletedRecord) {
  auto& db = s.Db;
  s.AddElement(etItem, 1);
  // A partial record at the end: elinfo.dat is no multiple of 47.
  std::ofstream(s.Folder.Path() / "scratch/info/elinfo.dat", std::ios::binary | std::ios::app) << "partial";
  EXPECT_EQ(db.GetElementCount(), 2);
  s.Box.Answer(mrYes, "Cannot read data for element #3\r\nRecords accessible=2");
  EXPECT_EQ(+db.GetItemInfo(3).Status, esDeleted);
  s.Box.Answer(mrYes, "Records accessible=2");
  EXPECT_TRUE(db.IsDeleted(40));
  EXPECT_EQ(s.Box.PendingAnswers(), 0u);
}

TEST_F(ElementRecords, NestedOpensCloseOnlyInTheOutermost) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etItem, 1);
  bool outer = false;
  db.OpenElementInfoFile(outer);
  ASSERT_TRUE(outer);
  EXPECT_TRUE(db.IsItem(a));  // opens and closes inside
  EXPECT_TRUE(db.ElementInfoOpen);
  db.CloseElementInfoFile(outer);
  EXPECT_FALSE(db.ElementInfoOpen);
}

}  // namespace
}  // namespace kv
