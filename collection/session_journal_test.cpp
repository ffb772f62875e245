// The journal of the elements a session touched: what a session writes into
// it, and how its reader tells a torn last entry (a write that never
// happened) from damage, which sends the opening to the whole pass.
#include "collection/session_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "collection/session_recovery.h"
#include "testing/scratch_collection.h"
#include "testing/seen_writes.h"

namespace kv {
namespace {

using testing::TScratchCollection;

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> b;
  for (int v : values) b.push_back(static_cast<uint8_t>(v));
  return b;
}
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Header of a journal begun with 5 element records and 2 pending, then the
// collection record.
std::vector<uint8_t> Header(
    std::vector<uint8_t> head = Bytes({'K', 'V', 'S', 'J', 4, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0})) {
  return head + std::vector<uint8_t>(sizeof(TDataRecord), 0);
}
// What an entry says of its element as the session found it.
enum TFound : uint8_t { Said, Record, None };
std::vector<uint8_t> Entry(int32_t element, TFound found, std::vector<std::pair<uint8_t, int32_t>> members = {}) {
  const size_t record = found == Record ? sizeof(TItemInfo) : 0;
  std::vector<uint8_t> b(7 + record + 5 * members.size());
  const auto count = static_cast<uint16_t>(members.size());
  std::memcpy(b.data(), &element, 4);
  std::memcpy(b.data() + 4, &count, 2);
  b[6] = found;
  if (found == Record) {
    TItemInfo r{};
    r.Status = esMemorized;
    std::memcpy(b.data() + 7, &r, sizeof r);
  }
  for (size_t i = 0; i < members.size(); ++i) {
    b[7 + record + 5 * i] = members[i].first;
    std::memcpy(b.data() + 8 + record + 5 * i, &members[i].second, 4);
  }
  return b;
}
// A day of the schedule and its first element as the session found it.
std::vector<uint8_t> Day(int32_t day, int32_t first, uint16_t members = 0) {
  std::vector<uint8_t> b(11);
  std::memcpy(b.data(), &day, 4);
  std::memcpy(b.data() + 4, &members, 2);
  b[6] = 3;
  std::memcpy(b.data() + 7, &first, 4);
  return b;
}
// The bytes without their last n.
std::vector<uint8_t> Cut(std::vector<uint8_t> b, size_t n) {
  b.resize(b.size() - n);
  return b;
}

TEST(SessionJournalReader, TornEndsAreWritesThatNeverHappenedAndDamageIsRefused) {
  const std::vector<uint8_t> two = Header() + Entry(7, None) + Entry(3, Record, {{rkText, 12}, {rkFont, 2}});
  struct TCase {
    const char* What;
    std::vector<uint8_t> Bytes;
    bool Read;
    std::vector<int32_t> Elements;
    size_t Found, Released;
    std::vector<std::pair<int32_t, int32_t>> Days = {};
  };
  const TCase cases[] = {
      {"header only", Header(), true, {}, 0, 0},
      {"two elements, one again with a member", two + Entry(7, Said, {{rkComment, 4}}), true, {3, 7}, 2, 3},
      {"a template slot", Header() + Entry(0, Said, {{rkImage, 4}}), true, {0}, 0, 1},
      {"last entry torn in its head", two + Bytes({9, 0, 0}), true, {3, 7}, 2, 2},
      {"last entry torn in its record", two + Cut(Entry(9, Record), 5), true, {3, 7}, 2, 2},
      {"last entry torn in its members", two + Cut(Entry(9, None, {{rkText, 1}}), 2), true, {3, 7}, 2, 2},
      {"days among the elements", two + Day(12, 3) + Entry(3, Said, {{rkText, 2}}) + Day(65535, 0), true, {3, 7}, 2, 3,
       {{12, 3}, {65535, 0}}},
      {"last day torn in its first element", two + Day(12, 3) + Cut(Day(13, 4), 1), true, {3, 7}, 2, 2, {{12, 3}}},
      {"empty file", {}, false, {}, 0, 0},
      {"collection record cut short", Cut(Header(), 1), false, {}, 0, 0},
      {"wrong magic", Header(Bytes({'K', 'V', 'S', 'X', 4, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})), false, {},
       0, 0},
      {"a journal that knew no days", Header(Bytes({'K', 'V', 'S', 'J', 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0})), false, {},
       0, 0},
      {"a journal that knew no pending queue",
       Header(Bytes({'K', 'V', 'S', 'J', 2, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0})), false, {}, 0, 0},
      {"a journal that knew no repetition history",
       Header(Bytes({'K', 'V', 'S', 'J', 3, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0})), false, {}, 0, 0},
      {"a negative pending queue",
       Header(Bytes({'K', 'V', 'S', 'J', 4, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0})), false, {}, 0, 0},
      {"a negative repetition history",
       Header(Bytes({'K', 'V', 'S', 'J', 4, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0x80})), false, {}, 0, 0},
      {"a day noted twice", two + Day(12, 3) + Day(12, 4), false, {}, 0, 0},
      {"day 0", two + Day(0, 3), false, {}, 0, 0},
      {"a day beyond the schedule", two + Day(65536, 3), false, {}, 0, 0},
      {"a day with members", two + Day(12, 3, 1), false, {}, 0, 0},
      {"a day whose first element is negative", two + Day(12, -3), false, {}, 0, 0},
      {"negative element", two + Entry(-4, None), false, {}, 0, 0},
      {"first entry of an element without its record", two + Entry(4, Said), false, {}, 0, 0},
      {"an element found twice", two + Entry(7, Record), false, {}, 0, 0},
      {"a template slot with a record", two + Entry(0, Record), false, {}, 0, 0},
      {"unknown finding", two + Bytes({4, 0, 0, 0, 0, 0, 4}), false, {}, 0, 0},
      {"registry kind out of range", two + Entry(4, None, {{rkTasklist + 1, 3}}), false, {}, 0, 0},
      {"no registry kind", two + Entry(4, None, {{rkNone, 3}}), false, {}, 0, 0},
      {"negative member", two + Entry(4, None, {{rkText, -3}}), false, {}, 0, 0},
      {"more members than a slot names", two + Bytes({4, 0, 0, 0, 0xff, 0xff, 2}), false, {}, 0, 0},
  };
  for (const TCase& c : cases) {
    std::string fault;
    const std::optional<TTouchedElements> read = ParseSessionJournal(c.Bytes, fault);
    ASSERT_EQ(read.has_value(), c.Read) << c.What << ": " << fault;
    if (!read) {
      EXPECT_NE(fault.find("journal of the session"), std::string::npos) << c.What;
      continue;
    }
    EXPECT_EQ(read->BaseCount, 5) << c.What;
    EXPECT_EQ(read->BasePending, 2) << c.What;
    EXPECT_EQ(read->BaseHistory, 9) << c.What;
    EXPECT_EQ(read->Elements, c.Elements) << c.What;
    EXPECT_EQ(read->Found.size(), c.Found) << c.What;
    EXPECT_EQ(read->Released.size(), c.Released) << c.What;
    std::vector<std::pair<int32_t, int32_t>> days;
    for (const TStartDay& d : read->Days) days.emplace_back(d.Day, d.FirstScheduled);
    EXPECT_EQ(days, c.Days) << c.What;
  }
}

// A session lists each element it writes once (but those it adds, which
// its opening takes as new), and again with the members a write made it
// stop naming, and each day of the schedule it writes once,
// with the day's first element as found; a regular closing removes the
// journal.
TEST(SessionJournalWriter, ListsTouchedElementsTheMembersTheyStopNamingAndTheDaysWritten) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  const int32_t a = s.AddPendingElement(), b = s.AddPendingElement();
  s.Db.SetTitleText(a, "First title");
  const int32_t first = s.Db.ReadItemInfo(a).Title;
  s.Close();
  ASSERT_TRUE(s.Open());
  const int32_t count = s.Db.GetElementCount();
  const int64_t history = FileSizeOf(std::filesystem::path(s.Db.CollectionFile("info\\RepHist.dat"))) / 20;
  const int32_t memorized = s.Db.DataRecord.MemorizedElements;
  const int32_t due = s.Db.GetToday() + 3;
  int32_t items = 0, topics = 0;
  // The schedule ends before the day: the days it grows by are noted too.
  ASSERT_LT(s.Db.GetWorkload(due - 1, items, topics), 0);
  ASSERT_TRUE(s.Db.CommitElement(b, 3, true));
  ASSERT_TRUE(s.Db.CommitElement(a, 3, true));
  s.Db.SetTitleText(a, "Second title");
  s.Db.SetTitleText(a, "Third title");
  std::string fault;
  const std::optional<TTouchedElements> read = ReadSessionJournal(s.Db, fault);
  ASSERT_TRUE(read) << fault;
  EXPECT_EQ(read->BaseCount, count);
  // The records of the repetitions made since come after those.
  EXPECT_EQ(read->BaseHistory, std::max<int64_t>(history, 0));
  EXPECT_GT(FileSizeOf(std::filesystem::path(s.Db.CollectionFile("info\\RepHist.dat"))) / 20, history);
  EXPECT_TRUE(std::binary_search(read->Elements.begin(), read->Elements.end(), a));
  EXPECT_TRUE(std::binary_search(read->Elements.begin(), read->Elements.end(), b));
  // Each as the session found it, and the collection record it began with.
  for (const TFoundElement& f : read->Found)
    if (f.Element == b) {
      EXPECT_TRUE(f.Record && f.Record->Status == esPending);
    }
  EXPECT_EQ(read->Base.MemorizedElements, memorized);
  // The day both were scheduled on, once, with its first element before
  // either: none.
  std::vector<int32_t> noted;
  for (const TStartDay& d : read->Days) {
    noted.push_back(d.Day);
    if (d.Day == due) {
      EXPECT_EQ(d.FirstScheduled, 0);
    }
  }
  EXPECT_EQ(std::count(noted.begin(), noted.end(), due), 1);
  EXPECT_NE(std::find(noted.begin(), noted.end(), due - 1), noted.end());
  // The first title and the second, each once, both may count a yet.
  std::vector<int32_t> titles;
  for (const TReleasedMember& m : read->Released)
    if (m.User == a && m.Member.Kind == rkText) titles.push_back(m.Member.Member);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0], first);
  EXPECT_NE(titles[1], first);
  const std::string path = s.Db.CollectionFile(SessionJournalFile);
  // An element added in the session is past the records it began with: it
  // is new without a note, its title and comment named by its record first.
  const auto journalSize = std::filesystem::file_size(path);
  const int32_t added = s.Db.AddNewElement(0, 1, etItem, lmLastChild);
  ASSERT_GT(added, count);
  s.Db.SetTitleText(added, "Added title");
  s.Db.AddComment(added, "Added comment");
  EXPECT_EQ(std::filesystem::file_size(path), journalSize);
  s.Close();
  EXPECT_FALSE(std::filesystem::exists(path));
}

// An element scheduled on a day the session has not written yet: the day's
// note goes to the journal in the one write of the element's note, before
// the element's record and the day change; when the element needs no note
// (touched before), the day's note goes alone, still before the day
// changes. Either way the day is noted once, with its first element as found.
TEST(SessionJournalWriter, ADaysNoteGoesWithTheElementsNoteBeforeEitherRecordChanges) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  const int32_t a = s.AddPendingElement(), b = s.AddPendingElement(), c = s.AddPendingElement();
  // b heads day today + 3; the schedule reaches today + 5 (c).
  ASSERT_TRUE(s.Db.CommitElement(b, 3, true));
  ASSERT_TRUE(s.Db.CommitElement(c, 5, true));
  const int32_t today = s.Db.GetToday();
  s.Close();
  ASSERT_TRUE(s.Open());
  ASSERT_EQ(s.Db.GetToday(), today);
  struct TCase {
    const char* what;
    std::function<void()> write;
    int32_t day;
    size_t note;  // bytes of the journal write before the record's
  };
  const TCase cases[] = {
      {"a pending element memorized onto b's day, unwritten in this session: its note and the day's in one write",
       [&] { ASSERT_TRUE(s.Db.CommitElement(a, 3, true)); }, today + 3, sizeof(TItemInfo) + 7 + 11},
      {"the same element rescheduled to a new day: the day's note alone",
       [&] { s.Db.Reschedule(a, today + 4); }, today + 4, 11},
  };
  for (const TCase& c : cases) {
    const std::vector<testing::TSeenWrite> seenWrites = testing::WritesOf(c.write);
    const int64_t dayAt = int64_t{c.day - 1} * static_cast<int64_t>(sizeof(TWorkloadRecord));
    const auto dayWrite = std::find_if(seenWrites.begin(), seenWrites.end(), [&](const testing::TSeenWrite& w) {
      return w.File == "workload.dat" && w.Offset == dayAt;
    });
    ASSERT_NE(dayWrite, seenWrites.end()) << c.what;
    const auto record = std::find_if(seenWrites.begin(), dayWrite, [&](const testing::TSeenWrite& w) {
      return w.File == "elinfo.dat" && w.Offset == int64_t{a - 1} * static_cast<int64_t>(sizeof(TItemInfo));
    });
    ASSERT_NE(record, dayWrite) << c.what << ": the record joins the day's chain before the day names it";
    std::vector<size_t> notes;
    for (auto w = seenWrites.begin(); w != dayWrite; ++w)
      if (w->File == "session.jnl") notes.push_back(w->Bytes);
    ASSERT_FALSE(notes.empty()) << c.what;
    EXPECT_EQ(notes.back(), c.note) << c.what;
    EXPECT_EQ(notes.size(), 1u) << c.what << ": one write of the journal";
  }
  std::string fault;
  const std::optional<TTouchedElements> read = ReadSessionJournal(s.Db, fault);
  ASSERT_TRUE(read) << fault;
  for (const auto& [day, first] : {std::pair{today + 3, b}, std::pair{today + 4, 0}}) {
    const auto noted = std::count_if(read->Days.begin(), read->Days.end(), [&](const TStartDay& d) {
      return d.Day == day && d.FirstScheduled == first;
    });
    EXPECT_EQ(noted, 1) << "day " << day;
  }
  s.Close();
}

}  // namespace
}  // namespace kv
