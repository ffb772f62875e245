// ctest: one entry per test
// The opening after a session cut off at any of its writes, with the
// session's journal (only the touched elements, the days they were or are
// due on, the queues' elements and the members they name or named are
// looked at), leaves every file of the collection as the pass over every
// element leaves it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "collection/session_recovery.h"
#include "collection/consistency_check.h"
#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/opening_checks.h"
#include "collection/session_journal.h"
#include "crash/crash_session.h"
#include "exchange/qa_text_import.h"
#include "foundation/clock.h"
#include "foundation/codecs.h"
#include "foundation/queue.h"
#include "foundation/seam.h"
#include "platform/kill_points.h"
#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The collection copied at every pass of the file layer, as a kill there
// would leave it.
fs::path JournalSweepFrom, JournalSweepTo;
void CopyAtJournalSweepPass(int64_t pass) {
  const fs::path to = JournalSweepTo / std::to_string(pass);
  fs::create_directories(to);
  crash::CopyCollectionFiles(JournalSweepFrom, to);
}

// Every file of a copied collection but its report and journal, by path
// below the copy. The averages and burdens of the collection record are
// blanked: kept by running changes they may differ from a recount by
// rounding (compared apart, by TheSameWithinRounding).
std::map<std::string, std::string> CollectionBytes(const fs::path& copy) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(copy)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), copy).string();
    if (name.find("reports") != std::string::npos || entry.path().filename() == "session.jnl") continue;
    std::string bytes = TTempFolder::Read(entry.path().string());
    if (entry.path().extension() == ".Kno" && bytes.size() >= sizeof(TDataRecord)) {
      TDataRecord r{};
      std::memcpy(&r, bytes.data(), sizeof r);
      r.ItemBurden = r.TopicBurden = r.AverageRepetitions = r.AverageInterval = r.AverageLastRepetition =
          r.AverageLapses = r.AverageAFactor = r.AverageForgettingIndex = TReal48{};
      std::memcpy(bytes.data(), &r, sizeof r);
    }
    files[name] = std::move(bytes);
  }
  return files;
}

// The collection records of two copies agree in their averages and
// burdens within rounding.
bool TheSameWithinRounding(const fs::path& a, const fs::path& b) {
  TDataRecord x{}, y{};
  const std::string p = TTempFolder::Read((a / "scratch.Kno").string()), q = TTempFolder::Read((b / "scratch.Kno").string());
  if (p.size() < sizeof x || q.size() < sizeof y) return false;
  std::memcpy(&x, p.data(), sizeof x);
  std::memcpy(&y, q.data(), sizeof y);
  const auto close = [](const TReal48& u, const TReal48& v) { return std::abs(Real48ToDouble(u) - Real48ToDouble(v)) <= 1e-6; };
  return SameLearningAverages(x, y) && close(x.ItemBurden, y.ItemBurden) && close(x.TopicBurden, y.TopicBurden);
}

// The files that differ, or are in one copy only.
std::string DifferingFiles(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
  std::string names;
  for (const auto& [name, bytes] : a)
    if (const auto it = b.find(name); it == b.end() || it->second != bytes) names += " " + name;
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) names += " " + name;
  return names;
}

// Opens the copy of a pass with the session's journal, looks at it while it
// is open (inspect, given its recovery report), then a copy of it without the
// journal (the whole pass), and holds the two to the same files. Only the
// journal tells that an element with content outside the tree is an
// addition cut off (a batch writes an item's component data before the
// tree takes it): where the journal's opening removed such additions, the
// whole pass keeps them for the repair and reports each instead.
void CompareCutWithWholePass(testing::TScratchCollection& s, const fs::path& copies, int64_t pass,
                             const std::function<void(const std::string& report)>& inspect) {
  const fs::path cut = copies / std::to_string(pass), whole = copies / "whole";
  fs::remove_all(whole);
  fs::copy(cut, whole, fs::copy_options::recursive);
  fs::remove(whole / "scratch/info/session.jnl");
  s.KnoPath = (cut / "scratch.Kno").string();
  ASSERT_TRUE(s.Open()) << "pass " << pass;
  const std::string report = TTempFolder::Read(s.Db.CollectionFile("reports\\Recovery.txt"));
  EXPECT_EQ(report.find("Every element was checked"), std::string::npos) << "pass " << pass << ":\n" << report;
  inspect(report);
  // The elements with component data as the cut left them that its opening
  // removed.
  std::vector<int32_t> removedWithContent;
  const std::string left = TTempFolder::Read((whole / "scratch/info/elinfo.dat").string());
  for (int32_t e = 2; static_cast<size_t>(e) * sizeof(TItemInfo) <= left.size(); ++e) {
    TItemInfo r{};
    std::memcpy(&r, left.data() + static_cast<size_t>(e - 1) * sizeof r, sizeof r);
    if (r.Status != esDeleted && r.ComponentPosition != -1 && s.Db.IsDeleted(e)) removedWithContent.push_back(e);
  }
  s.Close();
  // The whole pass keeps them, damage its opening offers to repair.
  if (!removedWithContent.empty()) s.Box.Answer(mrNo, RepairNowQuestion);
  s.KnoPath = (whole / "scratch.Kno").string();
  ASSERT_TRUE(s.Open()) << "pass " << pass;
  const std::string wholeReport = TTempFolder::Read(s.Db.CollectionFile("reports\\Recovery.txt"));
  s.Close();
  if (removedWithContent.empty()) {
    EXPECT_EQ(DifferingFiles(CollectionBytes(cut), CollectionBytes(whole)), "") << "pass " << pass;
    EXPECT_TRUE(TheSameWithinRounding(cut, whole)) << "pass " << pass;
  }
  for (int32_t e : removedWithContent)
    EXPECT_NE(wholeReport.find("Element #" + std::to_string(e) + " is not in the knowledge tree"), std::string::npos)
        << "pass " << pass << ":\n" << wholeReport;
  fs::remove_all(cut);
}

TEST(JournalRecovery, ElementsQueuesAndUsesCutOffAtAnyWriteAreSetRightAsByTheWholePass) {
  TRegistryFactory registries;
  testing::TScratchCollection s{0, &registries};
  TSeededRandom random(5);
  TSeamGuard<IRandom> randomGuard(RandomSeam, &random);
  ASSERT_TRUE(s.Open());
  const crash::TSeed seed = crash::SeedCollection(s.Db);  // registries on disk, queues, schedule
  s.Close();
  s.Clock.AdvanceDays(crash::TSeed::daysLater);
  ASSERT_TRUE(s.Open());

  TTempFolder copies;
  JournalSweepFrom = s.Folder.Path();
  JournalSweepTo = copies.Path();
  WatchKillPoints(CopyAtJournalSweepPass);
  ArmKillPoint(0);
  // One operation of every kind: grades, additions with titles and
  // comments, deletions, moves, dismissals, template and title changes,
  // reschedules. (Whether each leaves the collection whole the crash sweep
  // tells; here the opening with the journal is held to the whole pass.)
  const int log = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  crash::RunSession(s.Db, seed, 7, 10, log);
  ::close(log);
  // A pending element leaves its queue before its record is written and
  // comes back after it, as forgetting a pending element does: a cut in
  // between leaves an untouched pending element out of the queue.
  const int32_t forgotten = s.Db.PendingQueue->GetItem(1);
  ASSERT_EQ(s.Db.ReadItemInfo(forgotten).Status, esPending);
  s.Db.PendingQueue->Remove(forgotten);
  s.Db.WriteItemInfo(forgotten, s.Db.ReadItemInfo(forgotten));
  s.Db.PendingQueue->Add(forgotten, false);
  const int64_t passes = KillPointsPassed();
  WatchKillPoints(nullptr);
  s.Close();
  ASSERT_GT(passes, 50);

  int requeued = 0;
  for (int64_t pass = 1; pass <= passes; ++pass)
    CompareCutWithWholePass(s, copies.Path(), pass, [&](const std::string& report) {
      requeued += report.find("Pending elements added to the end of the pending queue") != std::string::npos;
    });
  // Some cuts left pending elements out of the pending queue.
  EXPECT_GT(requeued, 0);
}

// An import of questions and answers gives each item's texts their members
// with their uses at once (a new member's record written once, after the
// use is noted): cut at any write, the opening with the journal sets it
// right as the whole pass does, and the registries count what the
// elements name.
TEST(JournalRecovery, AQuestionAndAnswerImportCutOffAtAnyWriteIsSetRightAsByTheWholePass) {
  TRegistryFactory registries;
  testing::TScratchCollection s{0, &registries};
  TSeededRandom random(9);
  TSeamGuard<IRandom> randomGuard(RandomSeam, &random);
  ASSERT_TRUE(s.Open());
  const crash::TSeed seed = crash::SeedCollection(s.Db);
  s.Close();
  ASSERT_TRUE(s.Open());
  // A shared answer (found, not added, the second time), an answer that is
  // a member already, a test of choices and a question in HTML.
  const std::string file = (s.Folder.Path() / "items.txt").string();
  TTempFolder::Write(file,
                     "Q: Capital of France?\r\nA: Paris\r\nQ: City of light?\r\nA: Paris\r\n"
                     "Q: Which label?\r\nA: Label 1\r\nQ: Pick a colour\r\nA1: red\r\nA2: green\r\n"
                     "Q: <b>Bold</b> question\r\nA: bold\r\n");
  CurrentCategoryRecord.Root = 1;
  CurrentCategoryRecord.Hook = seed.Folders[0];

  TTempFolder copies;
  JournalSweepFrom = s.Folder.Path();
  JournalSweepTo = copies.Path();
  WatchKillPoints(CopyAtJournalSweepPass);
  ArmKillPoint(0);
  const int32_t before = s.Db.DataRecord.TotalElements;
  ASSERT_TRUE(ImportQAText(s.Db, file, true));
  const int64_t passes = KillPointsPassed();
  WatchKillPoints(nullptr);
  CurrentCategoryRecord = TCategoryRecord{};
  ASSERT_EQ(s.Db.DataRecord.TotalElements, before + 5);
  EXPECT_TRUE(s.Box.Errors().empty()) << testing::JoinedLines(s.Box.Errors());
  s.Close();
  ASSERT_GT(passes, 20);

  for (int64_t pass = 1; pass <= passes; ++pass)
    CompareCutWithWholePass(s, copies.Path(), pass, [&](const std::string& report) {
      for (const std::string& f : CheckCollectionConsistency(s.Db)) ADD_FAILURE() << "pass " << pass << ": " << f;
      for (const std::string& f : crash::CheckRegistryUses(s.Db)) ADD_FAILURE() << "pass " << pass << ": " << f;
      // With the journal no element is left outside the tree, and no
      // registry file is found damaged.
      EXPECT_EQ(report.find("not in the knowledge tree"), std::string::npos) << "pass " << pass << ":\n" << report;
      EXPECT_EQ(report.find("damaged"), std::string::npos) << "pass " << pass << ":\n" << report;
      for (int32_t e = 2; e <= s.Db.GetElementCount(); ++e)
        if (!s.Db.IsDeleted(e))
          EXPECT_TRUE(e <= s.Db.ContentsFile.RecordCount() && s.Db.GetContentsRecord(e).Parent != 0)
              << "pass " << pass << ": #" << e << " is outside the tree";
    });
}

}  // namespace
}  // namespace kv
