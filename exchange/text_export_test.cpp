// The learning-process backup: its header and the elements it holds, for
// the whole collection and for a branch, and its way back into a fresh copy
// of the collection through the element-text merge. The export of a set of
// elements: each after its ancestors, each once.
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/import_collection.h"
#include "exchange/text_export.h"
#include "foundation/file_copy.h"
#include "foundation/document_text.h"
#include "registries/registry_factory.h"
#include "testing/memorized_elements.h"
#include "testing/recording_desktop.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The element numbers of the "Begin Element #" lines, in file order.
std::vector<int32_t> ElementsIn(const std::string& text) {
  std::vector<int32_t> elements;
  const std::string tag = "Begin Element #";
  for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1))
    elements.push_back(std::stoi(text.substr(at + tag.size())));
  return elements;
}

class LearningBackupExport : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(S.Open()); }
  std::string Export(int32_t root, TTextExportMode mode) {
    TTextExportOptions o;
    o.Mode = mode;
    o.Components = false;
    const std::string file = (S.Folder.Path() / "backup.txt").string();
    EXPECT_TRUE(ExportBranchAsText(S.Db, root, file, o));
    return ReadFileToString(file);
  }
  // The registries in the collection's files: a copy of the folder is a
  // copy of the whole collection. Registries kept in memory outlived the
  // copy put back, whose elements then no longer named what they listed.
  TRegistryFactory Registries;
  testing::TScratchCollection S{0, &Registries};
};

TEST_F(LearningBackupExport, HeaderRecordsAndHistoriesOfTheChosenElements) {
  const int32_t topic = S.AddElement(etTopic, 1, "Branch");
  const std::vector<int32_t> memorized = testing::MemorizeInThePast(S, {{etItem, 3, 2, topic}, {etItem, 5, 1, 1}});
  const int32_t pending = S.AddPendingElement(etItem, topic);
  const int32_t gone = S.AddElement(etItem, topic, "deleted");
  S.Db.DeleteElement(gone);

  const std::string all = Export(1, TTextExportMode::LearningAll);
  EXPECT_EQ(all.rfind("Learning process backup for: " + S.Db.CollectionPath + "\r\nCreated on: ", 0), 0u) << all;
  EXPECT_NE(all.find("\r\n\r\nFirstDay="), std::string::npos);
  EXPECT_NE(all.find("UserProfileFile=" + (S.Folder.Path() / "backup.LR1").string() + "\r\n\r\n"), std::string::npos);
  EXPECT_EQ(ElementsIn(all), (std::vector<int32_t>{1, topic, memorized[0], pending, memorized[1]}));
  EXPECT_EQ(all.find("Begin Component #"), std::string::npos) << "a backup holds no components";
  EXPECT_NE(all.find("Begin RepHist #" + std::to_string(memorized[0])), std::string::npos);

  // Memorized only: the header still, the pending element left out.
  const std::string learned = Export(1, TTextExportMode::LearningMemorized);
  EXPECT_EQ(learned.rfind("Learning process backup for: ", 0), 0u);
  for (int32_t e : ElementsIn(learned)) EXPECT_TRUE(S.Db.IsMemorized(e)) << e;
  EXPECT_EQ(ElementsIn(learned).size(), 2u + (S.Db.IsMemorized(1) ? 1u : 0u) + (S.Db.IsMemorized(topic) ? 1u : 0u));

  // A branch stops where the next subtree begins, or at the end of the tree.
  EXPECT_EQ(ElementsIn(Export(topic, TTextExportMode::LearningAll)), (std::vector<int32_t>{topic, memorized[0], pending}));
  EXPECT_EQ(ElementsIn(Export(memorized[1], TTextExportMode::LearningAll)), std::vector<int32_t>{memorized[1]});
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
}

// What the backup carries of an element: its learning data and history.
struct TLearnedState {
  TItemInfo Info;
  std::vector<TRepetitionRecord> History;
};

TLearnedState LearnedState(TDatabase& db, int32_t e) {
  TLearnedState s{db.ReadItemInfo(e), {}};
  TElementHistory history;
  int32_t head = s.Info.HistoryHead;
  db.LoadElementHistory(e, history, head);
  for (TRepetitionRecord r : history) {
    r.Next = 0;  // places in the history file may differ
    s.History.push_back(r);
  }
  return s;
}

void ExpectSameLearning(const TLearnedState& a, const TLearnedState& b, int32_t e) {
  SCOPED_TRACE("element " + std::to_string(e));
  EXPECT_EQ(+a.Info.Status, +b.Info.Status);
  EXPECT_EQ(+a.Info.FirstGrade, +b.Info.FirstGrade);
  EXPECT_EQ(+a.Info.Repetitions, +b.Info.Repetitions);
  EXPECT_EQ(+a.Info.Lapses, +b.Info.Lapses);
  EXPECT_EQ(+a.Info.Interval, +b.Info.Interval);
  EXPECT_EQ(+a.Info.LastRepetition, +b.Info.LastRepetition);
  EXPECT_EQ(+a.Info.AFactor, +b.Info.AFactor);
  EXPECT_EQ(+a.Info.UFactor, +b.Info.UFactor);
  ASSERT_EQ(a.History.size(), b.History.size());
  for (size_t i = 0; i < a.History.size(); ++i) {
    const TRepetitionRecord &x = a.History[i], &y = b.History[i];
    EXPECT_EQ(+x.Element, +y.Element);
    EXPECT_EQ(+x.Repetition, +y.Repetition);
    EXPECT_EQ(+x.Lapses, +y.Lapses);
    EXPECT_EQ(+x.Interval, +y.Interval);
    EXPECT_EQ(+x.Date, +y.Date);
    EXPECT_EQ(+x.Grade, +y.Grade);
    EXPECT_EQ(+x.AFactor, +y.AFactor);
    EXPECT_EQ(+x.UFactor, +y.UFactor);
  }
}

void CopyTree(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

TEST_F(LearningBackupExport, ABackupRestoredIntoAFreshCopyGivesTheSameElementsAndHistories) {
  // The fresh collection: the same elements, nothing learned yet.
  const int32_t topic = S.AddElement(etTopic, 1, "Branch");
  std::vector<int32_t> items;
  for (int i = 0; i < 4; ++i) items.push_back(S.AddPendingElement(etItem, i < 2 ? topic : 1));
  S.Close();
  TTempFolder fresh, outside;
  CopyTree(S.Folder.Path(), fresh.Path());
  ASSERT_TRUE(S.Open());

  // Learned: memorized on different days, graded, one forgotten once.
  for (size_t i = 0; i < 3; ++i) S.Db.CommitElement(items[i], static_cast<int32_t>(i) + 1, true);
  testing::AdvanceDays(S, 3);
  testing::GradeNextDay(S, items[0], 5);
  testing::GradeNextDay(S, items[1], 1);
  testing::GradeNextDay(S, items[0], 4);
  const int32_t count = S.Db.GetElementCount();
  std::vector<TLearnedState> learned;
  for (int32_t e = 1; e <= count; ++e) learned.push_back(LearnedState(S.Db, e));
  ASSERT_EQ(learned[static_cast<size_t>(items[0] - 1)].History.size(), 3u);

  const std::string file = (outside.Path() / "learning.txt").string();
  TTextExportOptions o;
  o.Mode = TTextExportMode::LearningAll;
  o.Components = false;
  ASSERT_TRUE(ExportBranchAsText(S.Db, 1, file, o));
  ASSERT_TRUE(CopyFileChecked(S.Db.CollectionFile("info\\kv8opt.dat"), (outside.Path() / "learning.LR1").string()));
  const std::string profile = ReadFileToString(S.Db.CollectionFile("info\\kv8opt.dat"));
  S.Close();

  CopyTree(fresh.Path(), S.Folder.Path());
  ASSERT_TRUE(S.Open());
  ASSERT_EQ(S.Db.GetElementCount(), count);
  ASSERT_FALSE(S.Db.IsMemorized(items[0]));
  S.Box.Answer(mrYes, "Import user profile?");
  testing::TRecordingDesktop desktop;  // the import's report is opened
  TElementTextImport run(S.Db, TImportKind::LearningProcess, 1);
  ASSERT_TRUE(run.Run(file));
  for (const std::string& report : desktop.Opened) {
    const std::string text = ReadFileToString(report);
    EXPECT_NE(text.find("NO ERRORS"), std::string::npos) << text;
  }
  EXPECT_EQ(S.Db.GetElementCount(), count) << "the merge adds no elements";
  for (int32_t e = 1; e <= count; ++e) ExpectSameLearning(learned[static_cast<size_t>(e - 1)], LearnedState(S.Db, e), e);
  EXPECT_EQ(ReadFileToString(S.Db.CollectionFile("info\\kv8opt.dat")), profile);
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
}

TEST_F(LearningBackupExport, ASetIsWrittenWithItsAncestorsFirstAndEachElementOnce) {
  const int32_t topic = S.AddElement(etTopic, 1, "Branch");
  const int32_t child = S.AddElement(etItem, topic, "Child");
  const int32_t other = S.AddElement(etItem, 1, "Other");
  const int32_t gone = S.AddElement(etItem, 1, "Gone");
  S.Db.DeleteElement(gone);
  const std::string file = (S.Folder.Path() / "set.txt").string();
  ASSERT_TRUE(ExportElementsAsText(S.Db, {child, topic, gone, other, child}, file));
  EXPECT_EQ(ElementsIn(ReadFileToString(file)), (std::vector<int32_t>{1, topic, child, other}));
}

}  // namespace
}  // namespace kv
