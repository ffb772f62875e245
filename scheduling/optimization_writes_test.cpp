// What a repetition writes, seen by the file layer: the element's record
// once, after the repetition history and before the optimization record;
// only the cells of the optimization record that the repetition changed; the
// .Kno record last, only the fields that changed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "collection/changed_cells.h"
#include "collection/consistency_check.h"
#include "collection/data_record_fields.h"
#include "collection/repetition_data.h"
#include "foundation/element_window_services.h"
#include "platform/file_handle.h"
#include "scheduling/optimization_record.h"
#include "testing/scratch_collection.h"
#include "testing/seen_writes.h"

namespace kv {

void PrintTo(const TRecordRun& r, std::ostream* os) { *os << "[" << r.Offset << ", +" << r.Size << ")"; }

namespace {

namespace fs = std::filesystem;

using testing::TSeenWrite;
using testing::WritesOf;

std::vector<uint8_t> Bytes(const std::string& file, int64_t offset, size_t n) {
  std::vector<uint8_t> b(n);
  TFileHandle::Open(file, TOpenMode::Read).ReadAt(offset, b.data(), n);
  return b;
}

class TOutstandingWindow final : public TNoElementWindow {
 public:
  uint8_t LearningMode() override { return 1; }
};

TEST(OptimizationWrites, ARepetitionWritesItsElementOnceAndOnlyTheChangedCellsInTheDocumentedOrder) {
  testing::TScratchCollection s;
  TSeededRandom random(5);
  TSeamGuard<IRandom> randomGuard(RandomSeam, &random);
  TOutstandingWindow window;
  TSeamGuard<IElementWindowServices> windowGuard(ElementWindowSeam, &window);
  TDatabase& db = s.Db;
  ASSERT_TRUE(s.Open());
  // Four items and a topic due on day 4, the topic at the head of the day's
  // chain and the first item at its tail; one item left pending.
  std::vector<int32_t> items;
  for (int i = 0; i < 4; ++i) items.push_back(s.AddPendingElement());
  const int32_t topic = s.AddPendingElement(etTopic);
  const int32_t fresh = s.AddPendingElement();
  for (int32_t e : items) ASSERT_TRUE(db.CommitElement(e, 3, false));
  ASSERT_TRUE(db.CommitElement(topic, 3, false));
  s.Clock.AdvanceDays(3);
  db.TodayCache = 0;
  db.CountOutstanding(db.OutstandingItems, db.OutstandingTopics);
  const int32_t today = db.GetToday();
  ASSERT_EQ(db.GetFirstScheduledElement(today), topic);

  auto grade = [&](int32_t e, uint8_t g) {
    return [&db, e, g] {
      TRepetitionData data;
      db.ComputeRepetitionResults(e, g, data, false);
      db.CommitItemOptimizationData(e, data, false);
    };
  };
  struct TCase {
    const char* what;
    int32_t element;
    std::function<void()> operation;
    bool learns;  // the algorithm learns from it: the optimization record changes
  };
  TItemInfo forced{};
  const TCase cases[] = {
      {"a topic reviewed at the head of its day", topic,
       [&] { db.CommitTopicRepetition(topic, -1, false, db.ReadItemInfo(topic)); }, false},
      {"an item graded at the tail of its day", items[0], grade(items[0], 5), true},
      {"an item failed inside its day's chain", items[2], grade(items[2], 1), true},
      {"an item's repetition forced", items[1], [&] { db.ForceRepetition(items[1], 9, forced, false); }, false},
      {"a new item memorized", fresh, [&] { db.CommitElement(fresh, -1, false); }, false},
  };
  const std::string elements = db.CollectionFile("info\\elinfo.dat");
  const std::string optimization = db.CollectionFile("info\\kv8opt.dat");
  const std::string kno = db.KnoPath();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> before = Bytes(optimization, 0, OptimizationRecordBytes);
    const std::vector<uint8_t> knoBefore = Bytes(kno, 0, DataRecordSize);
    const std::vector<TSeenWrite> writes = WritesOf(c.operation);
    ASSERT_TRUE(s.Box.Errors().empty()) << s.Box.Errors().front();

    // The element's record: one write, holding its repetition and its link
    // at the head of its new day.
    const int64_t at = int64_t{c.element - 1} * ItemInfoSize;
    std::vector<size_t> own;
    for (size_t i = 0; i < writes.size(); ++i)
      if (writes[i].File == "elinfo.dat" && writes[i].Offset == at) own.push_back(i);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(writes[own[0]].Bytes, sizeof(TItemInfo));
    TItemInfo stored;
    std::memcpy(&stored, Bytes(elements, at, sizeof stored).data(), sizeof stored);
    EXPECT_EQ(+stored.Status, +esMemorized);
    EXPECT_EQ(+stored.LastRepetition, today);
    EXPECT_EQ(db.GetFirstScheduledElement(stored.LastRepetition + stored.Interval), c.element);

    // The optimization record: exactly the cells that changed, the runs of
    // a page by one write (the bytes between them unchanged), and the file
    // then holds the committed record.
    const std::vector<uint8_t> after = Bytes(optimization, 0, OptimizationRecordBytes);
    EXPECT_EQ(std::memcmp(after.data(), db.OptimizationData.data(), after.size()), 0);
    std::vector<TRecordRun> written;
    for (const TSeenWrite& w : writes)
      if (w.File == "kv8opt.dat") written.push_back({static_cast<uint32_t>(w.Offset), static_cast<uint32_t>(w.Bytes)});
    auto was = std::make_unique<TOptimizationRecord>(), is = std::make_unique<TOptimizationRecord>();
    std::memcpy(was.get(), before.data(), before.size());
    std::memcpy(is.get(), after.data(), after.size());
    const std::vector<TRecordRun> changed = ChangedOptimizationCells(*was, *is);
    EXPECT_EQ(written, RunsJoinedByPage(changed, was.get(), is.get()));
    EXPECT_EQ(!changed.empty(), c.learns);

    // The .Kno record: the fields that changed, each whole, those of a page
    // by one write, and the file then holds the record.
    const std::vector<uint8_t> knoAfter = Bytes(kno, 0, DataRecordSize);
    EXPECT_EQ(std::memcmp(knoAfter.data(), &db.DataRecord, DataRecordSize), 0);
    std::vector<TRecordRun> knoWritten;
    for (const TSeenWrite& w : writes)
      if (w.File == "scratch.Kno") knoWritten.push_back({static_cast<uint32_t>(w.Offset), static_cast<uint32_t>(w.Bytes)});
    EXPECT_EQ(knoWritten, RunsJoinedByPage(ChangedCells(knoBefore.data(), knoAfter.data(), DataRecordFields),
                                           knoBefore.data(), knoAfter.data()));
    EXPECT_FALSE(knoWritten.empty()) << "the totals change with every repetition";

    // History, element record, optimization record, .Kno record, in that order.
    size_t lastHistory = 0, firstOptimization = writes.size();
    for (size_t i = 0; i < writes.size(); ++i) {
      if (writes[i].File == "RepHist.dat") lastHistory = i;
      if (writes[i].File == "kv8opt.dat") firstOptimization = std::min(firstOptimization, i);
    }
    EXPECT_LT(lastHistory, own[0]);
    EXPECT_LT(own[0], std::min(firstOptimization, writes.size() - 1));
    EXPECT_EQ(writes.back().File, "scratch.Kno");
  }
  const std::vector<std::string> faults = CheckCollectionConsistency(db);
  EXPECT_TRUE(faults.empty()) << faults.front();
}

}  // namespace
}  // namespace kv
