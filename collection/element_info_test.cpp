/*
 * Exercises the element records of a database: the fields a new record gets, titles and comments
 * kept as registry members, the repetition data derived from a record, type changes and the upkeep
 * done at opening. The fixture opens a scratch collection before a test body runs; the bodies add
 * elements, change records through s.Db and read them back through the database, the member lists
 * in s.Registries, the files under s.Folder and the messages caught by s.Box. The root is element
 * 1, so the first element a test adds is 2. Messages pile up in the box, so tests clear it before
 * counting them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/day_numbers.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

using testing::TScratchCollection;

class ElementRecords : public ::testing::Test {
 protected:
  // A failed ASSERT here is fatal, and googletest then skips the test body, so no test works on a
  // collection that did not open.
  void SetUp() override { ASSERT_TRUE(s.Open()); }
  TScratchCollection s;
};

TEST_F(ElementRecords, NewRecordsAndSmallTests) {
  auto& db = s.Db;
  int32_t topic = s.AddElement(etTopic, 1), item = s.AddElement(etItem, 1);
  TItemInfo t = db.GetItemInfo(topic), i = db.GetItemInfo(item);
  // A-Factors are stored in thousandths: 1150 is 1.15. The unary plus hands gtest a promoted copy,
  // so byte fields print as numbers, not as characters.
  EXPECT_EQ(+t.AFactor, 1150);
  EXPECT_EQ(+i.AFactor, 3000);
  EXPECT_EQ(+t.FirstGrade, NoGrade);
  EXPECT_EQ(+i.ForgettingIndex, 10);
  EXPECT_EQ(+i.ComponentPosition, -1);
  EXPECT_EQ(Real48ToDouble(i.Ordinal), 2.0);  // TotalElements when it was made
  EXPECT_TRUE(db.IsValidElement(1)) << "the dismissed root is valid";
  EXPECT_FALSE(db.IsValidElement(0));
  // Root, topic and item take the numbers 1 to 3, so 4 is the first beyond the end.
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
  // The stored 7 was not lost: once the count leaves zero the same record gives it back, so the
  // zero above comes from the reading, not from the writing.
  EXPECT_EQ(+db.GetItemInfo(topic).LastRepetition, 7);
}

TEST_F(ElementRecords, TitlesAreOneLineAndShared) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etItem, 1), b = s.AddElement(etItem, 1);
  std::string longTitle = "  first line\r\nsecond " + std::string(120, 'x') + "\r\n";
  int32_t member = db.SetTitleText(a, longTitle);
  std::string title = db.GetTitleText(a);
  // The leading blanks go and the line break becomes two dots and a space: 10 + 3 + 7 characters
  // come before the x's, so the limit of 90 leaves 70 of the 120.
  EXPECT_EQ(title.size(), 90u);
  EXPECT_EQ(title.rfind("first line.. second xxx", 0), 0u);
  EXPECT_EQ(db.SetTitleText(b, longTitle), member) << "equal titles share one member";
  // Member numbers start at 1, so member n sits at index n - 1 of the list.
  EXPECT_EQ(s.Registries.Members(rkText)[member - 1].Users, (std::vector<int32_t>{a, b}));
  db.SetTitleText(b, "other");
  EXPECT_EQ(s.Registries.Members(rkText)[member - 1].Users, (std::vector<int32_t>{a}));
  db.SetItemStatus(a, esDeleted);
  EXPECT_EQ(db.GetTitleText(a), "... (deleted) ...");
  EXPECT_EQ(db.GetTitle(a), -1);
  s.Box.Clear();
  EXPECT_EQ(db.GetTitle(0), 0);
  EXPECT_EQ(db.GetTitleText(0), "");
  // The second message comes from the GetTitleText call, which takes its member from GetTitle and
  // so reports under that name.
  EXPECT_EQ(s.Box.Errors(), (std::vector<std::string>{"ElementNo=0 at GetTitle", "ElementNo=0 at GetTitle"}));
  // The root takes the collection's name.
  EXPECT_EQ(db.GetTitleText(1), "scratch");
  EXPECT_GT(db.GetTitle(1), 0);
}

TEST_F(ElementRecords, CommentsGrowOnceEach) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etItem, 1);
  db.AddComment(a, "first");
  // Adding the same text again must change nothing; the joined name below holds it once.
  db.AddComment(a, "first");
  db.AddComment(a, "second");
  int32_t member = db.GetItemInfo(a).Comment;
  ASSERT_GT(member, 0);
  EXPECT_EQ(s.Registries.Members(rkComment)[member - 1].Name, "first\r\nsecond");
  // One comment, one use: the member counts its element once.
  EXPECT_EQ(s.Registries.Members(rkComment)[member - 1].Users, std::vector<int32_t>{a});
  s.Box.Clear();
  db.AddComment(a, std::string(260, 'c'));
  ASSERT_EQ(s.Box.Informations().size(), 1u);
  EXPECT_EQ(s.Box.Informations()[0].rfind("Comment too long:", 0), 0u);
  // The message does not cut the text: 13 characters of the two earlier comments, a line break of
  // 2 and the whole 260.
  EXPECT_EQ(s.Registries.Members(rkComment)[member - 1].Name.size(), 13u + 2 + 260);
  // A deleted element no longer uses its comment.
  db.DeleteElement(a);
  EXPECT_TRUE(s.Registries.Members(rkComment)[member - 1].Users.empty());
}

TEST_F(ElementRecords, DamagedFileGivesTheMessageAndADeletedRecord) {
  auto& db = s.Db;
  s.AddElement(etItem, 1);
  // A partial record at the end: elinfo.dat is no multiple of 47.
  std::ofstream(s.Folder.Path() / "scratch/info/elinfo.dat", std::ios::binary | std::ios::app) << "partial";
  // The seven stray bytes do not fill a record, so the count stays at the root and the item.
  EXPECT_EQ(db.GetElementCount(), 2);
  s.Box.Answer(mrYes, "Cannot read data for element #3\r\nRecords accessible=2");
  EXPECT_EQ(+db.GetItemInfo(3).Status, esDeleted);
  s.Box.Answer(mrYes, "Records accessible=2");
  EXPECT_TRUE(db.IsDeleted(40));
  // An answer left over would mean that one of the two messages never came.
  EXPECT_EQ(s.Box.PendingAnswers(), 0u);
}

TEST_F(ElementRecords, NestedOpensCloseOnlyInTheOutermost) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etItem, 1);
  db.ReleaseLearningFiles();  // the rule for a file the collection does not hold
  bool outer = false;
  // The flag comes back true for the call that really opened the file, and the close given that
  // flag is the one that closes it.
  db.OpenElementInfoFile(outer);
  ASSERT_TRUE(outer);
  EXPECT_TRUE(db.IsItem(a));  // opens and closes inside
  EXPECT_TRUE(db.ElementInfoOpen);
  db.CloseElementInfoFile(outer);
  EXPECT_FALSE(db.ElementInfoOpen);
}

TEST_F(ElementRecords, RepetitionDataTakenFromTheRecord) {
  auto& db = s.Db;
  db.DataRecord.MemorizedElements = 1;
  db.DataRecord.DefaultForgettingIndex = 12;
  const int32_t today = db.GetToday();
  // Inputs come first, then the results wanted. For a memorized element UsedInterval is today
  // minus the last repetition, but at least 1, so five days ago gives 5 and a date ahead gives 1;
  // the pending element gives 0. A forgetting index of 0 takes the collection's default of 12,
  // while 7 stays.
  struct {
    uint8_t Status;
    int16_t LastRepetition;
    uint8_t ForgettingIndex;
    int32_t UsedInterval;
    uint8_t RequestedFI;
    bool Error;
  } cases[] = {
      {esMemorized, int16_t(today - 5), 0, 5, 12, false},
      {esMemorized, int16_t(today), 7, 1, 7, false},       // same day counts as 1
      {esMemorized, int16_t(today + 1), 0, 1, 12, false},  // one day ahead: no report
      {esMemorized, int16_t(today + 4), 0, 1, 12, true},   // further ahead: reported
      {esPending, 0, 0, 0, 12, false},
  };
  for (auto& c : cases) {
    int32_t n = s.AddElement(etItem, 1);
    TItemInfo r = db.GetItemInfo(n);
    r.Status = c.Status;
    r.LastRepetition = c.LastRepetition;
    r.ForgettingIndex = c.ForgettingIndex;
    r.Interval = 9;
    r.Repetitions = 3;
    r.Lapses = 1;
    r.FirstGrade = 4;
    r.AFactor = 2500;
    r.UFactor = 1800;
    r.HistoryHead = 44;
    r.Ordinal = DoubleToReal48(17.5);
    db.SetItemInfo(n, r);
    s.Box.Clear();
    TRepetitionData rd;
    // Stale values, which the call must replace with -1 and 0.
    rd.RFactor = 3;
    rd.Cases = 9;
    db.GetOptimizationData(n, rd);
    EXPECT_EQ(+rd.Today, today);
    EXPECT_EQ(+rd.UsedInterval, c.UsedInterval) << int(c.Status) << "/" << c.LastRepetition;
    EXPECT_EQ(+rd.ForgettingIndex, c.RequestedFI);
    EXPECT_EQ(+rd.Interval, 9);
    EXPECT_EQ(+rd.LastRepetition, c.LastRepetition);
    EXPECT_EQ(+rd.Repetitions, 3);
    EXPECT_EQ(+rd.Lapses, 1);
    EXPECT_EQ(+rd.FirstGrade, 4);
    EXPECT_DOUBLE_EQ(+rd.AFactor, 2.5);
    EXPECT_DOUBLE_EQ(+rd.UFactor, 1.8);
    EXPECT_DOUBLE_EQ(+rd.Ordinal, 17.5);
    EXPECT_EQ(+rd.HistoryHead, 44);
    EXPECT_EQ(+rd.OptimumInterval, -1);
    EXPECT_EQ(+rd.RFactor, -1.0);
    EXPECT_EQ(+rd.Cases, 0);
    EXPECT_EQ(!s.Box.Errors().empty(), c.Error);
    if (c.Error) {
      EXPECT_EQ(s.Box.Errors()[0].rfind("UsedInterval<0 at GetOptimizationData\r\n", 0), 0u);
    }
  }
  // Before the first day today reads as 1, with the error.
  db.DataRecord.FirstDay = DateTimeToDay(Date()) + 3;
  // Today's number was cached by the calls above; without this reset the moved first day could go
  // unseen.
  db.TodayCache = 0;
  s.Box.Clear();
  TRepetitionData rd;
  // Element 2 is the first one the loop above added.
  db.GetOptimizationData(2, rd);
  EXPECT_EQ(+rd.Today, 1);
  ASSERT_FALSE(s.Box.Errors().empty());
  EXPECT_EQ(s.Box.Errors()[0].rfind("Date before the first day:\r\nToday: ", 0), 0u);
}

TEST_F(ElementRecords, TypeAndAFactorChanges) {
  auto& db = s.Db;
  int32_t n = s.AddElement(etTopic, 1);
  db.ScaleAFactor(n, 2);  // (1.15 - 1.01) x 2 + 1.01
  EXPECT_EQ(+db.GetItemInfo(n).AFactor, 1290);
  // A topic's A-Factor moves to the item scale: (1.29 - 1.05) / 0.95 x 5.2 + 1.3.
  const int32_t items = db.DataRecord.TotalItems;
  db.MakeItem(n);
  EXPECT_TRUE(db.IsItem(n));
  // The formula gives 2.6137, which is stored rounded to thousandths as 2614.
  EXPECT_EQ(+db.GetItemInfo(n).AFactor, 2614);
  EXPECT_EQ(db.DataRecord.TotalItems, items + 1);
  db.MakeTopic(n);
  EXPECT_TRUE(db.IsTopic(n));
  EXPECT_EQ(db.DataRecord.TotalItems, items);
  EXPECT_TRUE(s.Box.Errors().empty());
  EXPECT_TRUE(db.PassesFilter(n, false)) << "without a leech filter every element passes";
}

TEST_F(ElementRecords, OldTitleRegistryMovesIntoTheTextRegistry) {
  auto& db = s.Db;
  int32_t a = s.AddPendingElement(etItem, 1), b = s.AddPendingElement(etItem, 1), c = s.AddPendingElement(etItem, 1);
  // Writes a title number straight into the record, past SetTitleText, so the number can refer to
  // the old title registry and no text member counts the element yet.
  auto set = [&](int32_t n, int32_t title) {
    TItemInfo r = db.GetItemInfo(n);
    r.Title = title;
    db.SetItemInfo(n, r);
  };
  s.Close();
  // The old members are set up while the collection is closed. The elements get their numbers
  // during the next opening, and the one after that, which finds the title files, must do the
  // move.
  auto& titles = s.Registries.Store(s.Db.CollectionPath, rkText, "title");
  titles = {{"First\r\nline  two", {}}, {"Second", {}}};
  ASSERT_TRUE(s.Open());
  set(a, 1);
  set(b, 2);
  set(c, 50);  // beyond both registries
  s.Close();
  TTempFolder::Write(s.Folder.Path() / "scratch/registry/title.reg", "x");
  TTempFolder::Write(s.Folder.Path() / "scratch/registry/Title.rtx", "x");
  ASSERT_TRUE(s.Open());
  // The line break and the double blank each shrink to one space.
  EXPECT_EQ(db.GetTitleText(a), "First line two");
  EXPECT_EQ(db.GetTitleText(b), "Second");
  EXPECT_EQ(+db.GetItemInfo(c).Title, 0);
  EXPECT_FALSE(std::filesystem::exists(s.Folder.Path() / "scratch/registry/title.reg"));
  EXPECT_FALSE(std::filesystem::exists(s.Folder.Path() / "scratch/registry/Title.rtx"));
  const auto& texts = s.Registries.Members(rkText);
  int32_t member = db.GetItemInfo(a).Title;
  ASSERT_GT(member, 0);
  EXPECT_EQ(texts[size_t(member - 1)].Users, std::vector<int32_t>{a});
}

TEST_F(ElementRecords, ResettingTheRepetitionHistoryCutsEveryChain) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etItem, 1), b = s.AddElement(etItem, 1);
  for (int32_t n : {a, b}) {
    TItemInfo r = db.GetItemInfo(n);
    r.HistoryHead = n * 10;
    db.SetItemInfo(n, r);
  }
  // Read again after its head was set, so the deleted record carries 30 (b is element 3) and a
  // reset that touched it would show.
  TItemInfo deleted = db.GetItemInfo(b);
  deleted.Status = esDeleted;
  db.SetItemInfo(b, deleted);
  TTempFolder::Write(s.Folder.Path() / "scratch/info/RepHist.dat", "history");
  db.ResetRepetitionHistory();
  EXPECT_EQ(+db.GetItemInfo(a).HistoryHead, 0);
  EXPECT_EQ(+db.GetItemInfo(b).HistoryHead, b * 10) << "deleted records are left alone";
  EXPECT_FALSE(std::filesystem::exists(s.Folder.Path() / "scratch/info/RepHist.dat"));
}

TEST_F(ElementRecords, TitlesStoredInTheirUtf8FormAreReused) {
  auto& db = s.Db;
  auto& texts = s.Registries.Members(rkText);
  texts.push_back({"Caf\xC3\xA9", {}});
  // Members count from 1, so the size after the push is the new member's number.
  const int32_t utf8 = static_cast<int32_t>(texts.size());
  int32_t a = s.AddElement(etItem, 1);
  // The accented letter arrives as the single byte E9, while the member holds it as C3 A9. The
  // lookup must match the two forms instead of adding a second member.
  EXPECT_EQ(db.SetTitleText(a, "Caf\xE9"), utf8);
  EXPECT_EQ(texts[size_t(utf8 - 1)].Users, std::vector<int32_t>{a});
}

TEST_F(ElementRecords, DeletedCategoriesAreUnlinkedFromATasklist) {
  auto& db = s.Db;
  const int32_t live = db.Registries.CategoryRegistry->AddMember("Work");
  TTasklistRecord record{};
  record.Category = live;
  record.ArchiveCategory = live + 5;  // no such member
  db.ClearDeletedCategoryLinks(0, record);
  EXPECT_EQ(+record.Category, live);
  EXPECT_EQ(+record.ArchiveCategory, 0);
}

TEST_F(ElementRecords, BurdenFollowsTheMemorizedElements) {
  auto& db = s.Db;
  // The burden of an interval is its reciprocal, and an interval of 0 has none: going from 0 to 4
  // adds 1/4, going from 4 to 0 takes it away.
  EXPECT_DOUBLE_EQ(TDatabase::GetBurdenChange(0, 4), 0.25);
  EXPECT_DOUBLE_EQ(TDatabase::GetBurdenChange(4, 0), -0.25);
  EXPECT_DOUBLE_EQ(TDatabase::GetBurdenChange(0, 0), 0.0);
  TItemInfo item{}, topic{};
  item.Status = topic.Status = esMemorized;
  item.ElementType = etItem;
  topic.ElementType = etTopic;
  item.Interval = 4;
  topic.Interval = 10;
  db.UpdateLearningParameters(item, +1);
  db.UpdateLearningParameters(topic, +1);
  // A quarter is exact in binary, so equality holds; a tenth is rounded on its way into the 48-bit
  // form, hence the tolerance for topics.
  EXPECT_DOUBLE_EQ(Real48ToDouble(db.DataRecord.ItemBurden), 0.25);
  EXPECT_NEAR(Real48ToDouble(db.DataRecord.TopicBurden), 0.1, 1e-11);
  db.UpdateLearningParameters(item, -1);
  db.UpdateLearningParameters(topic, -1);
  EXPECT_EQ(Real48ToDouble(db.DataRecord.ItemBurden), 0.0);
  EXPECT_NEAR(Real48ToDouble(db.DataRecord.TopicBurden), 0.0, 1e-11);
  item.Status = esPending;  // only memorized elements count
  db.UpdateLearningParameters(item, +1);
  EXPECT_EQ(Real48ToDouble(db.DataRecord.ItemBurden), 0.0);
}

}  // namespace
}  // namespace kv
