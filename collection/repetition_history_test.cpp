/*
 * Exercises the repetition history on a real RepHist.dat in a temporary folder, while the element
 * records live in a vector inside the test host. Tests build chains with Chain, which stores
 * records unverified so that damaged histories can be set up too. They then run one operation and
 * check the outcome in three places: the bytes decoded by At, the heads in the host's records, and
 * the messages caught by the scripted box. Rebuild tests also commit the staged switch, since the
 * history alone only prepares it. The last test covers the interval-fitting functions, which need
 * no file.
 */
#include "collection/repetition_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "collection/repair_switch.h"
#include "foundation/conversions.h"
#include "foundation/file_ops.h"
#include "foundation/progress_box.h"
#include "testing/folder_collection.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_progress.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// Element records in memory; day 1 is 1 January 2004.
class TTestHistoryHost : public testing::TFolderCollection {
 public:
  using TFolderCollection::TFolderCollection;
  // The element number is the index, so slot 0 belongs to no element; at() throws for a number
  // outside the vector.
  TItemInfo GetItemInfo(int32_t element) override { return infos.at(element); }
  void SetItemInfo(int32_t element, const TItemInfo& info) override {
    // The failure doesn't stop the write; it marks any test in which a read-only collection has an
    // element record changed.
    if (readOnly) ADD_FAILURE() << "element record written on a read-only collection";
    infos.at(element) = info;
  }
  // Slot 0 is not counted: the default six slots give five elements.
  int32_t GetElementCount() override { return static_cast<int32_t>(infos.size()) - 1; }
  bool IsReadOnly() override { return readOnly; }
  TDateTime DayToDate(int32_t day) override { return EncodeDate(2004, 1, 1) + day - 1; }
  std::string DayToString(int32_t day) override { return "day " + std::to_string(day); }
  // The text has fixed columns, dd.mm.yy. "07.03.04" gives 7, 3 and 4, and 7 March 2004 lies 66
  // days after 1 January, so the day is 67. The text "0" stands for no date and gives day 0.
  int32_t DateTextToDay(const std::string& text, int32_t) override {
    if (text == "0") return 0;
    const int d = std::stoi(text.substr(0, 2)), m = std::stoi(text.substr(3, 2)), y = std::stoi(text.substr(6, 2));
    return static_cast<int32_t>(EncodeDate(2000 + y, m, d) - EncodeDate(2004, 1, 1)) + 1;
  }

  std::vector<TItemInfo> infos = std::vector<TItemInfo>(6, TItemInfo{});  // elements 1..5
  bool readOnly = false;
};

// The host's records as a switch writes them.
class THostRecords final : public IElementRecords {
 public:
  explicit THostRecords(TTestHistoryHost& host) : host_(host) {}
  int64_t Count() override { return host_.GetElementCount(); }
  // A switch counts records from 0, elements count from 1: record 0 is element 1, hence the + 1
  // here and in Write.
  void Read(int64_t first, int64_t n, TItemInfo* records) override {
    for (int64_t i = 0; i < n; ++i) records[i] = host_.infos.at(static_cast<size_t>(first + i + 1));
  }
  // Going through SetItemInfo keeps the read-only check in force for a commit as well.
  void Write(int64_t first, int64_t n, const TItemInfo* records) override {
    for (int64_t i = 0; i < n; ++i) host_.SetItemInfo(static_cast<int32_t>(first + i + 1), records[i]);
  }
  void Sync() override {}

 private:
  TTestHistoryHost& host_;
};

// Fields not set here are zero, so Next ends the chain until Chain or the history links it.
// AFactor 2500 is 2.5 in the stored thousandths.
TRepetitionRecord Rec(int32_t element, uint8_t rep, uint8_t lapses, int16_t date, uint8_t grade,
                      uint16_t interval = 0) {
  TRepetitionRecord r{};
  r.Element = element;
  r.Repetition = rep;
  r.Lapses = lapses;
  r.Date = date;
  r.Grade = grade;
  r.Interval = interval;
  r.AFactor = 2500;
  return r;
}

class RepetitionHistoryTest : public ::testing::Test {
 protected:
  std::string File() { return folder / "info/RepHist.dat"; }
  std::string Bytes() { return TTempFolder::Read(File()); }
  // Reads the file afresh, bypassing the history's own reading, so a test sees what was really
  // written. Record 3, for example, starts at byte 40. The number must lie within the file, as the
  // copy has no bounds check.
  TRepetitionRecord At(int64_t n) {
    TRepetitionRecord r;
    std::memcpy(&r, Bytes().data() + 20 * (n - 1), 20);
    return r;
  }
  // Appends a chain for the element, oldest first, and sets its head.
  void Chain(int32_t element, std::vector<TRepetitionRecord> records) {
    // Starting from the present head lets a second call extend the same chain. Each record links
    // to the one appended before it, so the last in the list becomes the head.
    int32_t head = host.infos[element].HistoryHead;
    for (TRepetitionRecord r : records) {
      r.Next = head;
      history.AppendRepetitionRecord(r, head);
    }
    host.infos[element].HistoryHead = head;
  }
  // The rebuild with its switch committed into the records in memory, as
  // the collection commits it into its element file.
  void Rebuild(bool& cancelled) {
    TRepairSwitch change({folder.Path(), folder / "info/elinfo.dat"});
    history.RecoverRepetitionHistory(cancelled, change);
    // A cancelled rebuild has staged nothing, so there is nothing to commit and the file and heads
    // must stay as they were.
    if (cancelled) return;
    THostRecords records(host);
    change.Commit(records);
    // Has to follow the commit: a history held open would otherwise go on with the file that was
    // replaced.
    history.FileReplaced();
  }
  // The history comes back corrected, and loading may also write the correction to the file. The
  // head it reports is dropped; tests look at the host's record instead.
  TElementHistory Load(int32_t element) {
    TElementHistory h;
    int32_t head = 0;
    bool opened;
    history.OpenRepHist(opened);
    history.LoadElementHistory(element, h, head);
    history.CloseRepHist(opened);
    return h;
  }

  TTempFolder folder;
  testing::TScriptedMessageBox box;
  // Members are initialised in order of declaration, so the folder exists before the host takes
  // its path, and the host before the history that refers to it. The lambda makes the info folder
  // first because the history file goes there.
  TTestHistoryHost host{[this] {
    std::filesystem::create_directories(folder / "info");
    return folder.Path().string();
  }()};
  TRepetitionHistory history{host};
};

TEST(RepetitionRecordTest, FactorsAreStoredInThousandthsAndTheForgettingIndexInItsRange) {
  EXPECT_EQ(StoredFactor(2.5), 2500);
  // 2.0625 x 1000 is exactly 2062.5, a true tie in binary; rounding halves away from zero would
  // give 2063.
  EXPECT_EQ(StoredFactor(2.0625), 2062);  // halves to even
  EXPECT_EQ(StoredFactor(60), 60000);
  // 75 would be stored as 75000, past the 65535 an unsigned 16-bit field holds; a negative factor
  // has no stored form either.
  EXPECT_THROW(StoredFactor(75), std::range_error);
  EXPECT_THROW(StoredFactor(-0.1), std::range_error);
  struct Case {
    double Index;
    int Stored;
  };
  // Both ends of 1..95 are kept, 10.4 is rounded to 10, and 0.4, 97 and -5 fall outside and become
  // 0, unknown.
  for (const Case c : {Case{10.4, 10}, Case{0.4, 0}, Case{1, 1}, Case{95, 95}, Case{97, 0}, Case{-5, 0}})
    EXPECT_EQ(StoredForgettingIndex(c.Index), c.Stored) << c.Index;
}

TEST_F(RepetitionHistoryTest, AddingRecordsChainsNewestFirst) {
  int32_t head = 0;
  history.AddRepetitionRecord(Rec(1, 1, 0, 10, 4), head);
  EXPECT_EQ(head, 1);
  history.AddRepetitionRecord(Rec(1, 2, 0, 14, 3, 4), head);
  TRepetitionRecord third = Rec(1, 3, 0, 23, 5, 9);
  third.Next = 77;  // set by the history, whatever it held
  history.AddRepetitionRecord(third, head);
  EXPECT_EQ(head, 3);
  // Three records of 20 bytes: no extra record was written for the first repetition, although its
  // head was 0 too.
  ASSERT_EQ(Bytes().size(), 60u);
  EXPECT_EQ(int(At(3).Next), 2);
  EXPECT_EQ(int(At(2).Next), 1);
  EXPECT_EQ(int(At(1).Next), 0);
  EXPECT_EQ(int(At(3).Interval), 9);
  // An element with repetitions but no chain first gets its last known one.
  TItemInfo& info = host.infos[2];
  // Repetition 5 arriving with head 0 means the chain is lost, so this element record has to
  // supply repetition 4.
  info.Repetitions = 4;
  info.Lapses = 0;
  info.Interval = 30;
  info.UFactor = 2000;
  info.LastRepetition = 50;
  info.AFactor = 3000;
  head = 0;
  history.AddRepetitionRecord(Rec(2, 5, 0, 80, 4, 30), head);
  // Two records were appended: number 4 made from the element record and number 5 the repetition
  // itself, which links to 4.
  EXPECT_EQ(head, 5);
  const TRepetitionRecord last = At(4), added = At(5);
  EXPECT_EQ(int(last.Repetition), 4);
  EXPECT_EQ(int(last.Grade), GradeUnknown);
  EXPECT_EQ(int(last.UFactor), 0);
  // 30 days reached with a factor of 2.0 (stored as 2000) puts the interval before at 15.
  EXPECT_EQ(int(last.Interval), 15);  // the interval before the last repetition
  EXPECT_EQ(int(last.Date), 50);
  EXPECT_EQ(int(added.Next), 4);
  // A history that cannot take the record says so to the caller.
  host.readOnly = true;
  // Without a file and with writing forbidden, the append has nowhere to go. The check after the
  // throw makes sure that no empty file was created on the way.
  std::filesystem::remove(File());
  EXPECT_THROW(history.AddRepetitionRecord(Rec(1, 4, 0, 40, 4), head), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(RepetitionHistoryTest, CollectingMergesNearDuplicatesAndStopsAtABadPointer) {
  // The second and third records share repetition 2 on neighbouring days, and the later one
  // carries no grade: that pair is what gets merged.
  Chain(1, {Rec(1, 1, 0, 10, 4), Rec(1, 2, 0, 15, 3, 5), Rec(1, 2, 0, 16, GradeNone, 6), Rec(1, 3, 0, 30, 5, 14)});
  TElementHistory h;
  bool opened;
  history.OpenRepHist(opened);
  history.CollectElementHistory(1, h);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(int(h[1].Date), 16);  // the newer record stays and takes the older one's grade
  EXPECT_EQ(int(h[1].Grade), 3);
  // The counter goes by records read from the file, so the merged one counts although the history
  // holds three.
  EXPECT_EQ(history.RecordsRead, 4);
  // A memorized element gains its current state unless the chain has it.
  host.infos[1].Status = esMemorized;
  host.infos[1].Repetitions = 4;
  host.infos[1].LastRepetition = 60;
  host.infos[1].UFactor = 2000;
  host.infos[1].Interval = 60;
  // h still holds the three records of the first call. Four afterwards, not seven, shows that
  // collecting starts from an empty history.
  history.CollectElementHistory(1, h);
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(int(h[3].Date), 60);
  // Made from the current state: interval 60 with factor 2.0 gives 30 days before the last
  // repetition.
  EXPECT_EQ(int(h[3].Interval), 30);
  history.CloseRepHist(opened);

  // A next field beyond the end of the file ends the chain with an error.
  TRepetitionRecord broken = Rec(2, 2, 0, 20, 4);
  // This becomes record 5, so the message gives the file size as 5, counted in records, and the
  // bad pointer as 99.
  broken.Next = 99;
  int32_t head = 0;
  history.AppendRepetitionRecord(broken, head);
  host.infos[2].HistoryHead = head;
  history.CollectElementHistory(2, h);
  // The record read before the bad pointer is kept; the error costs the rest of the chain, not
  // what was already collected.
  EXPECT_EQ(h.size(), 1u);
  EXPECT_EQ(box.Texts().back(),
            "Repetition history pointer beyond the file size\nItem #2\nPointer=99\nFile size=5\nRun File > Repair "
            "collection (Ctrl+F12)");

  // A chain leading into another element's records (records swapped) is
  // damage too, which the repair sets right.
  TRepetitionRecord intoOther = Rec(2, 1, 0, 12, 4);
  intoOther.Next = 1;  // element 1's first record
  history.AppendRepetitionRecord(intoOther, head);
  host.infos[2].HistoryHead = head;
  // Texts accumulate over the test, and the comparison below demands exactly one message, so
  // earlier ones are cleared.
  box.Clear();
  history.CollectElementHistory(2, h);
  EXPECT_EQ(box.Texts(), std::vector<std::string>{"Record 1 of the repetition history belongs to element #1\nItem #2\n"
                                                  "Run File > Repair collection (Ctrl+F12)"});
}

TEST_F(RepetitionHistoryTest, SavingReusesTheChainReleasesSurplusAndAppendsGrowth) {
  // Records 1, 2 and 3 with the head at 3; saving refills the chain from the head, newest
  // repetition first.
  Chain(1, {Rec(1, 1, 0, 10, 4), Rec(1, 2, 0, 15, 4, 5), Rec(1, 3, 0, 30, 4, 15)});
  TElementHistory h = {Rec(1, 1, 0, 10, 4), Rec(1, 2, 0, 15, 2, 5)};
  history.SaveElementHistory(h);
  EXPECT_EQ(int(host.infos[1].HistoryHead), 3);  // head kept
  // Record 3 held repetition 3 and now takes repetition 2 with its new grade, while repetition 1
  // moves into record 2, which ends the chain.
  EXPECT_EQ(int(At(3).Grade), 2);
  EXPECT_EQ(int(At(3).Next), 2);
  EXPECT_EQ(int(At(2).Repetition), 1);
  EXPECT_EQ(int(At(2).Next), 0);
  EXPECT_EQ(int(At(1).Element), 0);  // released
  // Releasing a record in the middle or at the start leaves the file length alone, because the
  // numbers of the others must not shift.
  EXPECT_EQ(Bytes().size(), 60u);

  h = {Rec(1, 1, 0, 10, 4), Rec(1, 2, 0, 15, 2, 5), Rec(1, 3, 0, 30, 4, 15), Rec(1, 4, 0, 70, 5, 40)};
  history.SaveElementHistory(h);
  // Two of the four repetitions fit into records 3 and 2, the other two are appended as 4 and 5.
  // Released record 1 is outside the chain and is not taken again, so the file has five records.
  ASSERT_EQ(Bytes().size(), 100u);
  // Newest first: 3 -> 2 -> 4 -> 5.
  EXPECT_EQ(int(At(3).Repetition), 4);
  EXPECT_EQ(int(At(3).Next), 2);
  EXPECT_EQ(int(At(2).Next), 4);
  EXPECT_EQ(int(At(4).Repetition), 2);
  EXPECT_EQ(int(At(4).Next), 5);
  EXPECT_EQ(int(At(5).Repetition), 1);
  EXPECT_EQ(int(At(5).Next), 0);
  EXPECT_EQ(Load(1).size(), 4u);
}

TEST_F(RepetitionHistoryTest, SavingNeverOverwritesAnotherElementsRecord) {
  Chain(2, {Rec(2, 1, 0, 5, 4)});
  // Element 1's chain wrongly continues into element 2's record.
  TRepetitionRecord own = Rec(1, 2, 0, 15, 4, 5);
  // Record 2 of element 1 points at record 1 of element 2. The save has room for one repetition of
  // its own and must append the other.
  own.Next = 1;
  int32_t head = 0;
  history.AppendRepetitionRecord(own, head);
  host.infos[1].HistoryHead = head;
  TElementHistory h = {Rec(1, 1, 0, 10, 4), Rec(1, 2, 0, 15, 4, 5)};
  history.SaveElementHistory(h);
  EXPECT_EQ(int(At(1).Element), 2);  // untouched
  EXPECT_EQ(int(At(1).Date), 5);
  // The link into the foreign record is replaced: record 2 now leads to the appended record 3,
  // which detaches element 2's history from this chain.
  EXPECT_EQ(int(At(2).Next), 3);
  EXPECT_EQ(int(At(3).Element), 1);
  EXPECT_EQ(int(At(3).Repetition), 1);
  EXPECT_EQ(box.Texts().at(0).rfind("Erroneous repetition history record found", 0), 0u);
  // A foreign head is not overwritten either: the history gets a new chain.
  host.infos[3].HistoryHead = 1;
  TElementHistory other = {Rec(3, 1, 0, 7, 5)};
  history.SaveElementHistory(other);
  EXPECT_EQ(int(At(1).Element), 2);
  // Nothing of element 3 could be reused, so its repetition is appended as record 4 and its head
  // moves there from the foreign record.
  EXPECT_EQ(int(host.infos[3].HistoryHead), 4);
}

TEST_F(RepetitionHistoryTest, LoadingCorrectsAndWritesBackUnlessReadOnly) {
  // Stored out of order: the chain reads 30, 10, 20 oldest first.
  Chain(1, {Rec(1, 3, 0, 30, 4, 10), Rec(1, 1, 0, 10, 4), Rec(1, 2, 0, 20, 4, 10)});
  const std::string before = Bytes();
  // Read-only still yields a corrected history in memory, but neither the file nor the element
  // record may change, and no update is announced.
  host.readOnly = true;
  TElementHistory h = Load(1);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(int(h[0].Date), 10);
  EXPECT_EQ(int(h[2].Date), 30);
  EXPECT_EQ(Bytes(), before);
  EXPECT_TRUE(box.Informations().empty());
  host.readOnly = false;
  h = Load(1);
  EXPECT_EQ(box.Informations().back(), "Updating erroneous repetition history\n   Item #1");
  // The write-back reuses the same three records, newest at the head: record 3 gets day 30, record
  // 2 day 20 and record 1 day 10.
  EXPECT_EQ(int(At(3).Date), 30);
  EXPECT_EQ(int(At(2).Date), 20);
  EXPECT_EQ(int(At(1).Date), 10);
  box.Clear();
  // A second load must be silent: the correction written before leaves nothing for verification to
  // change.
  Load(1);
  EXPECT_TRUE(box.Texts().empty());
  // During repair errors are only reported.
  Chain(2, {Rec(2, 2, 0, 30, 4, 10), Rec(2, 1, 0, 10, 4)});
  const std::string stored = Bytes();
  // RepairRunning is global, so it is put back right after the load; left on, it would change how
  // later loads behave.
  RepairRunning = true;
  Load(2);
  RepairRunning = false;
  EXPECT_EQ(Bytes(), stored);
  EXPECT_EQ(box.Errors().back(), "Errors found in repetition history\n   Item #2");
}

TEST_F(RepetitionHistoryTest, VerificationRules) {
  struct Case {
    const char* name;
    TElementHistory in;
    std::vector<int16_t> dates;  // after verification
    bool changed;
  };
  // Each case lists records oldest first, the dates expected to remain, and whether verification
  // must report a change. In the last two cases the gap decides: 20 - 10 = 10 days makes a zero
  // interval wrong, while two repetitions on day 10 are 0 days apart, so zero is right and nothing
  // changes.
  const Case cases[] = {
      {"clean", {Rec(1, 1, 0, 10, 4), Rec(1, 2, 0, 14, 4, 4)}, {10, 14}, false},
      {"backward reschedule keeps the earlier", {Rec(1, 1, 0, 10, 4), Rec(1, 2, 0, 14, 4, 4), Rec(1, 2, 0, 15, 4, 5)},
       {10, 14}, true},
      {"same day: unknown grade dropped", {Rec(1, 1, 0, 10, 4), Rec(1, 2, 0, 14, 6, 4), Rec(1, 2, 0, 14, 3, 4)},
       {10, 14}, true},
      {"later date first swaps", {Rec(1, 2, 0, 20, 4, 10), Rec(1, 1, 0, 10, 4)}, {10, 20}, true},
      {"other element removed", {Rec(1, 1, 0, 10, 4), Rec(2, 1, 0, 11, 4), Rec(1, 2, 0, 20, 4, 10)}, {10, 20}, true},
      {"zero interval filled", {Rec(1, 1, 0, 10, 4), Rec(1, 2, 0, 20, 4, 0)}, {10, 20}, true},
      {"zero interval on the same day stays", {Rec(1, 1, 1, 10, 4), Rec(1, 2, 1, 10, 4, 0)}, {10, 10}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Verification edits the history in place and the table is const, hence the copy.
    TElementHistory h = c.in;
    bool changed = false;
    history.VerifyElementHistory(h, 1, changed);
    std::vector<int16_t> dates;
    for (const auto& r : h) dates.push_back(r.Date);
    EXPECT_EQ(dates, c.dates);
    EXPECT_EQ(changed, c.changed);
  }
  // The table compares dates, which filling an interval leaves alone, so the filled value, 20 - 10
  // = 10, is checked here.
  TElementHistory filled = {Rec(1, 1, 0, 10, 4), Rec(1, 2, 0, 20, 4, 0)};
  bool changed;
  history.VerifyElementHistory(filled, 1, changed);
  EXPECT_EQ(int(filled[1].Interval), 10);
}

TEST_F(RepetitionHistoryTest, TextLines) {
  host.infos[1].HistoryHead = 0;
  TRepetitionRecord r = Rec(15, 3, 0, 67, 4, 12);  // day 67 = 7 March 2004
  r.AFactor = 3120;
  r.UFactor = 2400;
  r.ForgettingIndex = 10;
  const std::string line = history.RepetitionRecordToText(r);
  // Factors are written without thousandths scaling or trailing zeros: 3120 becomes 3.12 and 2400
  // becomes 2.4.
  EXPECT_EQ(line, "Rep=3 Date=07.03.04 Int=12 Grade=4 Laps=0 ElNo=15 AFactor=3.12 UFactor=2.4 FI=10");
  const TRepetitionRecord back = history.TextToRepetitionRecord(line);
  // Compares the whole record. The text carries no Next link, so this holds because r.Next is 0,
  // as in a record read from text.
  EXPECT_EQ(std::memcmp(&back, &r, 20), 0);
  r.Grade = GradeNone;
  // The round trip is not exact for this grade: a repetition without a grade comes back as one of
  // unknown grade.
  EXPECT_EQ(history.TextToRepetitionRecord(history.RepetitionRecordToText(r)).Grade, GradeUnknown);
  // A line that cannot be converted, here with 300 repetitions where the field ends at 255, gives
  // a record with date 0 and a message rather than an exception.
  const TRepetitionRecord bad = history.TextToRepetitionRecord("Rep=300 Date=07.03.04 Int=1");
  EXPECT_EQ(int(bad.Date), 0);
  EXPECT_EQ(box.Texts().back().rfind("Error converting text to repetition history record", 0), 0u);

  std::vector<std::string> list = {"Title=x", line, "End RepHist #15", line};
  TElementHistory h;
  // Reading stops at the end line, so the second copy of the record is not taken: one repetition
  // read, and one of the four lines left in the list.
  history.ReadRepetitionHistoryList(list, h);
  EXPECT_EQ(h.size(), 1u);
  EXPECT_EQ(list.size(), 1u);
  history.RenumberRepetitionHistory(h, 15, 2);
  EXPECT_EQ(int(h[0].Element), 2);
  // The records belong to element 2 by now, so a renumbering that expects 15 is refused with a
  // message and changes nothing.
  history.RenumberRepetitionHistory(h, 15, 3);
  EXPECT_EQ(int(h[0].Element), 2);
  EXPECT_EQ(box.Texts().back().rfind("Wrong repetition history\nElement expected: 15", 0), 0u);
}

TEST_F(RepetitionHistoryTest, DeletingReleasesTheChainUpToAForeignRecord) {
  Chain(2, {Rec(2, 1, 0, 5, 4)});
  TRepetitionRecord a = Rec(1, 1, 0, 10, 4);
  // The chain runs 3, 2, 1, and record 1 is element 2's whole history.
  a.Next = 1;  // runs into element 2
  int32_t head = 0;
  history.AppendRepetitionRecord(a, head);
  TRepetitionRecord b = Rec(1, 2, 0, 15, 4, 5);
  b.Next = head;
  history.AppendRepetitionRecord(b, head);
  history.DeleteElementHistory(1, head);
  // Records 3 and 2 are released, then the walk stops. The head is left at the foreign record
  // where it stopped, not at 0.
  EXPECT_EQ(head, 1);
  EXPECT_EQ(int(At(3).Element), 0);
  EXPECT_EQ(int(At(2).Element), 0);
  EXPECT_EQ(int(At(1).Element), 2);
  EXPECT_EQ(box.Texts().back(), "Wrong repetition history record found\n   Writing Item #1\n   Overwriting Item #2");
}

TEST_F(RepetitionHistoryTest, ServicesOverOneHistory) {
  // The grades 4, 2, 5, 3 cover a first pass, a lapse that restarts the repetition count at 1, and
  // a recovery.
  Chain(1, {Rec(1, 1, 0, 10, 4), Rec(1, 2, 0, 14, 2, 4), Rec(1, 1, 1, 15, 5, 1), Rec(1, 2, 1, 20, 3, 5)});
  bool opened;
  history.OpenRepHist(opened);
  bool first = false;
  EXPECT_TRUE(history.FindRepetitionOnDay(1, 10, first));
  EXPECT_TRUE(first);
  EXPECT_TRUE(history.FindRepetitionOnDay(1, 14, first));
  EXPECT_FALSE(first);
  // Day 12 lies between two repetitions; a day counts as found when a repetition falls exactly on
  // it.
  EXPECT_FALSE(history.FindRepetitionOnDay(1, 12, first));
  int32_t graded = 0;
  double review = 0, outcome = 0;
  // Three of the four grades pass, 3 being the lowest pass: 3 / 4 = 0.75. The first review, graded
  // 2, gives 0, and the last repetition, graded 3, gives 1.
  EXPECT_DOUBLE_EQ(history.InspectElementHistory(1, graded, review, outcome), 0.75);
  EXPECT_EQ(graded, 4);
  EXPECT_EQ(review, 0);  // the lapse came after the first review
  EXPECT_EQ(outcome, 1);
  // An element without a history gives 0, with no division by its zero graded repetitions showing
  // up as NaN.
  EXPECT_DOUBLE_EQ(history.InspectElementHistory(3, graded, review, outcome), 0);
  history.CloseRepHist(opened);
  std::vector<std::string> lines;
  // The file was closed just above, so writing the list has to open it for itself.
  history.WriteRepetitionHistoryList(1, lines);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("Rep=1 Date=10.01.04 Int=0 Grade=4", 0), 0u);
  // Positions count from 1, so an empty history gives 1; with days 10 and 20, day 15 goes in front
  // of the second record, at position 2.
  EXPECT_EQ(TRepetitionHistory::HistoryInsertPosition({}, 5), 1u);
  const TElementHistory h = {Rec(1, 1, 0, 10, 4), Rec(1, 2, 0, 20, 4)};
  EXPECT_EQ(TRepetitionHistory::HistoryInsertPosition(h, 15), 2u);
  EXPECT_EQ(TRepetitionHistory::HistoryInsertPosition(h, 30), 2u);
  history.EraseRepHist();
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(RepetitionHistoryTest, RebuildCompactsAndReplacesTheFileBeforeTheHeads) {
  testing::TScriptedProgress progress;
  // Separate calls scatter the records: element 1 gets records 1 and 3 with element 2's record
  // between them, so the rebuild has something to compact.
  Chain(1, {Rec(1, 1, 0, 10, 4)});
  Chain(2, {Rec(2, 1, 0, 11, 4)});
  Chain(1, {Rec(1, 2, 0, 20, 4, 10)});
  int32_t head = 0;
  history.AppendRepetitionRecord(Rec(3, 1, 0, 12, 5), head);  // stray: no chain reaches it
  Chain(4, {Rec(4, 1, 0, 13, 5)});
  history.AppendRepetitionRecord(Rec(9, 1, 0, 14, 5), head);  // stray of an element the collection lacks
  host.infos[4].Status = esDeleted;
  // The call changes the head it is given, so it works on a copy and the element's record is
  // cleared by hand below.
  int32_t released = host.infos[2].HistoryHead;
  history.DeleteElementHistory(2, released);
  host.infos[2].HistoryHead = 0;
  const std::string before = Bytes();

  progress.CancelAfterPolls(0);
  bool cancelled = false;
  {
    TProgressBox box300(true);
    box300.Start("repair", 1000);
    // The collection is enlarged to 300 elements for the cancelled run and cut back to five before
    // the real one.
    host.infos.resize(301);
    Rebuild(cancelled);
  }
  EXPECT_TRUE(cancelled);
  // Cancelling must leave no trace: the same bytes, element 1's head still at record 3, and no
  // half-built new file.
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(int(host.infos[1].HistoryHead), 3);
  EXPECT_FALSE(std::filesystem::exists(folder / "info/NewRepHist.dat"));
  host.infos.resize(6);

  progress.CancelAfterPolls(-1);
  TProgressBox log(true);
  log.Start("repair", 6);
  Rebuild(cancelled);
  EXPECT_FALSE(cancelled);
  // Of six records three survive: two of element 1 and the stray of element 3. The released
  // record, the deleted element's and the one of element 9 are left out.
  ASSERT_EQ(Bytes().size(), 60u);
  // Heads are renumbered with the file: element 1's newest repetition moves from record 3 to
  // record 2. A head without its file would point at the wrong record, so both must change
  // together.
  EXPECT_EQ(int(host.infos[1].HistoryHead), 2);
  EXPECT_EQ(int(At(2).Date), 20);
  EXPECT_EQ(int(At(2).Next), 1);
  EXPECT_EQ(int(At(1).Next), 0);
  // The stray record of an existing element is its history again.
  EXPECT_EQ(int(host.infos[3].HistoryHead), 3);
  EXPECT_EQ(int(At(3).Element), 3);
  EXPECT_EQ(int(At(3).Date), 12);
  // Element 4 had a proper chain but is deleted: its head is cleared, and its record is neither
  // carried over nor exported as a stray.
  EXPECT_EQ(int(host.infos[4].HistoryHead), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "info/NewRepHist.dat"));
  const std::string stray = TTempFolder::Read(folder / "reports/StrayRepetitions.txt");
  EXPECT_NE(stray.find("Stray Element #9\r\nRep=1 Date=14.01.04"), std::string::npos) << stray;
  EXPECT_EQ(stray.find("Item #3"), std::string::npos);
  EXPECT_EQ(stray.find("Item #4"), std::string::npos);
  EXPECT_EQ(log.LastMessage(),
            "Repetition history compressed from " + FormatByteSize(120) + " to " + FormatByteSize(60));
  // The record put back, the record exported, the deleted element's history.
  EXPECT_EQ(log.ErrorCount(), 3);
}

// A memorized element whose head points past the file, and one whose chain
// a damaged link cuts in two: the records no chain reaches go back into
// their histories in date order, and the record made up from the present
// state gives way to the stored one. Nothing is exported.
TEST_F(RepetitionHistoryTest, RebuildPutsRecordsNoChainReachesBackIntoTheirElementsHistories) {
  Chain(1, {Rec(1, 1, 0, 10, 4), Rec(1, 2, 0, 14, 4, 4), Rec(1, 3, 0, 23, 5, 9)});
  Chain(2, {Rec(2, 1, 0, 11, 3), Rec(2, 2, 0, 15, 4, 4), Rec(2, 3, 0, 24, 4, 9)});
  // These fields repeat what the newest stored record says, repetition 3 on day 23. With the head
  // unusable, the present state yields a made-up record for that same repetition, which must not
  // end up beside the stored one.
  TItemInfo& first = host.infos[1];
  first.Status = esMemorized;
  first.Repetitions = 3;
  first.LastRepetition = 23;
  first.Interval = 9;
  first.AFactor = 2500;
  first.HistoryHead = 999;  // past the end of the file
  {
    // Element 2's newest record leads nowhere: its two older ones are stray.
    const int32_t head = host.infos[2].HistoryHead;
    // The newest record of element 2 is number 6; with its link cleared, records 4 and 5 are out
    // of reach while the chain itself still looks complete.
    TRepetitionRecord cut = At(head);
    cut.Next = 0;
    // Written straight into the file, at byte 100 for record 6. The block closes the stream, so
    // the change is on disk before the rebuild reads.
    std::fstream file(File(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(20 * (head - 1));
    file.write(reinterpret_cast<const char*>(&cut), sizeof cut);
  }
  testing::TScriptedProgress progress;
  TProgressBox log(true);
  log.Start("repair", 6);
  // Starting from true, the assertion below also proves that the rebuild sets the flag itself.
  bool cancelled = true;
  Rebuild(cancelled);
  ASSERT_FALSE(cancelled);
  for (int32_t e : {1, 2}) {
    SCOPED_TRACE(e);
    TElementHistory chain;
    // ReadStoredChain corrects nothing and throws on a foreign record, so it shows what the
    // rebuild really stored.
    history.ReadStoredChain(e, host.infos[e].HistoryHead, chain);
    ASSERT_EQ(chain.size(), 3u);
    for (size_t i = 0; i < chain.size(); ++i) {
      EXPECT_EQ(chain[i].Repetition, i + 1);
      EXPECT_NE(chain[i].Grade, GradeUnknown) << "a made-up record at " << i;
    }
    // Element 1 has days 10 and 23, element 2 has 11 and 24, hence 9 + e and 22 + e.
    EXPECT_EQ(chain[0].Date, 9 + e);
    EXPECT_EQ(chain[2].Date, 22 + e);
  }
  // Six records in, six out: none lost, none doubled, and no made-up record kept.
  EXPECT_EQ(Bytes().size(), 6u * 20);
  EXPECT_FALSE(std::filesystem::exists(folder / "reports/StrayRepetitions.txt"));
}

// Elements around the first block boundary of the rebuild's reads, their
// records interleaved in the file, one chain running through a record of
// another element.
TEST_F(RepetitionHistoryTest, RebuildKeepsEachChainAcrossBlocksAndDropsAForeignRecord) {
  constexpr int32_t a = 65536, b = 65537, c = 65538;
  // Element c + 2 is the last one, so elements without a history follow c.
  host.infos.resize(c + 3);
  Chain(a, {Rec(a, 1, 0, 10, 4)});
  Chain(c, {Rec(c, 1, 0, 12, 4)});
  Chain(b, {Rec(b, 1, 0, 11, 4)});
  int32_t head = host.infos[c].HistoryHead;
  TRepetitionRecord foreign = Rec(b, 2, 0, 30, 3, 19);
  // The foreign record links on to c's first record, so c's chain passes through it. Dropping it
  // must not cost c the repetition behind it.
  foreign.Next = head;
  history.AppendRepetitionRecord(foreign, head);
  host.infos[c].HistoryHead = head;
  Chain(b, {Rec(b, 2, 0, 21, 4, 10)});
  // Record 6 follows foreign record 4, which leads to c's record 2: the order of reading is own,
  // foreign, own.
  Chain(c, {Rec(c, 2, 0, 22, 5, 10)});
  Chain(a, {Rec(a, 2, 0, 20, 4, 10)});

  testing::TScriptedProgress progress;
  TProgressBox log(true);
  log.Start("repair", c + 2);
  bool cancelled = true;
  Rebuild(cancelled);
  ASSERT_FALSE(cancelled);
  // Seven records were stored, and the foreign one is dropped. Its element is b, but b's history
  // must not gain day 30 from it, as the dates below confirm.
  EXPECT_EQ(Bytes().size(), 6u * 20);
  const struct {
    int32_t element;
    int16_t firstDate, secondDate;
  } expected[] = {{a, 10, 20}, {b, 11, 21}, {c, 12, 22}};
  for (const auto& x : expected) {
    SCOPED_TRACE(x.element);
    TElementHistory chain;
    history.ReadStoredChain(x.element, host.infos[x.element].HistoryHead, chain);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0].Date, x.firstDate);
    EXPECT_EQ(chain[1].Date, x.secondDate);
  }
  EXPECT_EQ(int(host.infos[c + 1].HistoryHead), 0);
  EXPECT_EQ(log.ErrorCount(), 2);  // the foreign record, the element whose history it was in
}

// Stored chains are read several records at a time: a chain longer than
// one read, chains interleaved, a chain that jumps back over others' records,
// and one whose oldest record leads back into itself.
TEST_F(RepetitionHistoryTest, StoredChainsReadWhateverTheirLayout) {
  constexpr int32_t a = 1, b = 2, c = 3, d = 4;
  host.infos.resize(d + 1);
  std::vector<TRepetitionRecord> eleven;
  for (int16_t i = 1; i <= 11; ++i) eleven.push_back(Rec(a, static_cast<uint8_t>(i), 0, i, 4));
  Chain(a, eleven);
  // Adding one record at a time alternates the two elements in the file: b gets records 12, 14 and
  // 16, c gets 13, 15 and 17.
  for (int16_t i = 1; i <= 3; ++i) {
    Chain(b, {Rec(b, static_cast<uint8_t>(i), 0, static_cast<int16_t>(100 + i), 4)});
    Chain(c, {Rec(c, static_cast<uint8_t>(i), 0, static_cast<int16_t>(200 + i), 4)});
  }
  // Record 18 links back to record 11, over the six records of b and c.
  Chain(a, {Rec(a, 12, 0, 12, 4)});
  Chain(d, {Rec(d, 1, 0, 300, 4), Rec(d, 2, 0, 301, 4)});
  const struct {
    int32_t element;
    size_t length;
    int16_t firstDate;
  } chains[] = {{a, 12, 1}, {b, 3, 101}, {c, 3, 201}};
  for (const auto& x : chains) {
    SCOPED_TRACE(x.element);
    TElementHistory chain;
    history.ReadStoredChain(x.element, host.infos[x.element].HistoryHead, chain);
    ASSERT_EQ(chain.size(), x.length);
    for (size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(chain[i].Date, x.firstDate + static_cast<int16_t>(i));
  }
  // d's oldest record leads to its newest: a loop, never read forever.
  const int32_t head = host.infos[d].HistoryHead;
  // d holds records 19 and 20, so the oldest is head - 1 and starts at byte 20 x 18 = 360.
  TRepetitionRecord oldest = At(head - 1);
  oldest.Next = head;
  {
    std::fstream file(File(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(20 * (head - 2));
    file.write(reinterpret_cast<const char*>(&oldest), sizeof oldest);
  }
  TElementHistory chain;
  // The loop stays within d's own records and within the file, so neither of those checks can
  // catch it; the reader must notice the repetition itself and throw.
  EXPECT_THROW(history.ReadStoredChain(d, head, chain), std::runtime_error);
}

TEST(IntervalFitting, GrowthAndFit) {
  double factor = 0;
  uint16_t first = 0;
  // The intervals form a geometric series: 10, 30, 90 reaches 90 at the third repetition with
  // factor 3.
  EstimateIntervalGrowth(90, 3, factor, first);
  EXPECT_EQ(first, 10);
  EXPECT_DOUBLE_EQ(factor, 3);
  // A single repetition shows no growth, so its interval is the first one and the factor falls
  // back to 1.5.
  EstimateIntervalGrowth(20, 1, factor, first);
  EXPECT_EQ(first, 20);
  EXPECT_DOUBLE_EQ(factor, 1.5);
  // An interval of 1 day after five repetitions leaves no room for growth: the factor is 1.
  EstimateIntervalGrowth(1, 5, factor, first);
  EXPECT_EQ(first, 1);
  EXPECT_DOUBLE_EQ(factor, 1);

  struct Case {
    uint16_t oldLast, newLast, oldReps, newReps, oldLapses, newLapses, interval;
    bool fits;
    uint16_t gap;
  };
  const Case cases[] = {
      {100, 130, 2, 3, 0, 0, 40, true, 30},   // one repetition in between: the gap is the span
      {100, 101, 1, 5, 0, 0, 90, false, 0},   // four repetitions cannot fit in one day
      {100, 160, 3, 4, 0, 2, 60, true, 32},   // lapses: 60 - 2 (extra lapse) - 2 - 6 - 18
  };
  for (const Case& c : cases) {
    // The interval is passed by reference, so each case hands over its own copy.
    uint16_t gap = 0, interval = c.interval;
    EXPECT_EQ(FitRepetitionsBetween(c.oldLast, c.newLast, c.oldReps, c.newReps, c.oldLapses, c.newLapses, factor,
                                    first, gap, interval),
              c.fits);
    // The gap has a meaning when the repetitions fit; after a refusal it is not compared.
    if (c.fits) {
      EXPECT_EQ(gap, c.gap);
    }
  }
  testing::TScriptedMessageBox box;
  uint16_t gap = 0, interval = 10;
  // A new last day of 90 before the old one of 100 leaves no span to fill, so the fit is refused
  // and a message is shown.
  EXPECT_FALSE(FitRepetitionsBetween(100, 90, 1, 2, 0, 0, factor, first, gap, interval));
  EXPECT_EQ(box.Texts().back(), "New last repetitions is the same as old last repetition");
}

}  // namespace
}  // namespace kv
