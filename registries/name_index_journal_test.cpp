// The name index's journal: what a crash at any change of the members leaves
// is replayed to the index a rebuild gives, and journals that are stale,
// cut off, damaged or missing a change are never replayed into a wrong index.
#include "registries/name_index_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/collection_access.h"
#include "platform/file_cache_identity.h"
#include "registries/text_registry.h"
#include "testing/process_io.h"
#include "testing/registry_fixture.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kReplayed = "members changed since it was last written put in their places";

std::string Ints(const std::vector<int32_t>& v) { return std::string(reinterpret_cast<const char*>(v.data()), v.size() * 4); }

class NameIndexJournalTest : public testing::TRegistryFixture {
 protected:
  NameIndexJournalTest() : TRegistryFixture(7) {}

  std::unique_ptr<TTextRegistry> Open(const fs::path& folder) {
    return std::make_unique<TTextRegistry>(rkComment, nullptr, "comment", folder.string());
  }
  static fs::path File(const fs::path& folder, const char* extension) {
    return folder / "registry" / (std::string("comment") + extension);
  }
  static std::vector<int32_t> Index(TRegistry& r) {
    std::vector<int32_t> v;
    for (int32_t i = 1; i <= r.IndexCount(); ++i) v.push_back(r.PositionAtIndex(i));
    return v;
  }
  // The registry's files as a kill now would leave them, in a folder of their own.
  fs::path Crash(const std::string& name) {
    const fs::path to = dir_ / name;
    fs::create_directories(to);
    fs::copy(dir_ / "registry", to / "registry");
    return to;
  }
  // The marker of a session that wrote the files in the system's file cache
  // of now, as a kill leaves it (a copy of it or one of another boot: as a
  // power loss or a copy of the collection leaves it).
  enum class TMarker { None, ThisCache, OtherBoot, Copied };
  static void MarkSession(const fs::path& folder, TMarker kind) {
    if (kind == TMarker::None) return;
    const fs::path marker = folder / "info" / "session.run";
    fs::create_directories(marker.parent_path());
    TFileHandle file = TFileHandle::Open(kind == TMarker::Copied ? folder / "info" / "original" : marker, TOpenMode::Create);
    std::optional<TFileCacheIdentity> id = FileCacheIdentityOf(file);
    ASSERT_TRUE(id);
    if (kind == TMarker::OtherBoot) id->Boot[0] = id->Boot[0] == '0' ? '1' : '0';
    file.WriteAt(0, &*id, sizeof *id);
    file.Close();
    if (kind == TMarker::Copied) fs::copy_file(folder / "info" / "original", marker);
  }
  // Opens the files left in `folder`: the index it reads must be the one a
  // rebuild from the member records gives, and what it says is returned. A
  // replay leaves the index file and its journal as they were (the journal
  // goes on); a rebuild writes the index. Closing writes it and removes the
  // journal.
  std::string ReopenAndCompareWithRebuild(const fs::path& folder, std::vector<int32_t>* index = nullptr) {
    box_.Clear();
    const std::string file = TTempFolder::Read(File(folder, ".ptr"));
    auto r = Open(folder);
    EXPECT_TRUE(box_.Texts().empty()) << box_.Texts().front();
    const std::string line = r->TakeOpeningRecovery();
    if (line.find(kReplayed) != std::string::npos) {
      EXPECT_TRUE(fs::exists(File(folder, ".pjn"))) << "the journal goes on";
      EXPECT_EQ(TTempFolder::Read(File(folder, ".ptr")), file) << "the index file is not rewritten";
    } else {
      EXPECT_FALSE(fs::exists(File(folder, ".pjn"))) << "the index was written and its journal removed";
    }
    const std::vector<int32_t> replayed = Index(*r);
    if (index) *index = replayed;
    r->Reindex();
    EXPECT_EQ(replayed, Index(*r)) << line;
    r.reset();
    EXPECT_FALSE(fs::exists(File(folder, ".pjn"))) << "closing wrote the index and removed its journal";
    return line;
  }
};

constexpr const char* kRebuilt = "rebuilt from the member records";

TEST_F(NameIndexJournalTest, AKillAfterAnyChangeOfTheMembersLeavesAnIndexTheReplayMakesWhole) {
  auto r = Open(dir_);
  for (const char* n : {"kiwi", "apple", "mango", "fig", "pear", "lime"}) ASSERT_GT(r->AddMember(n), 0);
  r->SaveIndexes();
  int32_t kiwi = 0, fig = 0, pear = 0, lime = 0;
  ASSERT_TRUE(r->FindMember("kiwi", kiwi) && r->FindMember("fig", fig) && r->FindMember("pear", pear) &&
              r->FindMember("lime", lime));
  const struct {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"an addition", [&] { ASSERT_GT(r->AddMember("banana"), 0); }},
      {"another one", [&] { ASSERT_GT(r->AddMember("cherry"), 0); }},
      {"a rename to a shorter name, in place", [&] { ASSERT_GT(r->RenameMember(kiwi, "ki", false), 0); }},
      {"a rename to a longer name, appended", [&] { ASSERT_GT(r->RenameMember(fig, "zucchini", false), 0); }},
      {"a deletion", [&] { r->DeleteMember(pear, false); }},
      {"a merger", [&] { ASSERT_EQ(r->Redirect(lime, kiwi), kiwi); }},
  };
  int n = 0;
  for (const auto& step : steps) {
    step.change();
    // Replayed alike whether the member records are all read (no marker
    // speaks for the session's writes) or the session's writes were kept.
    for (const TMarker marker : {TMarker::None, TMarker::ThisCache}) {
      const fs::path crashed = Crash("crash" + std::to_string(++n));
      MarkSession(crashed, marker);
      const std::string line = ReopenAndCompareWithRebuild(crashed);
      EXPECT_NE(line.find(kReplayed), std::string::npos) << step.what << ": " << line;
    }
  }
  // Every change since the index was written, each position once; the two
  // additions at the end in one note.
  EXPECT_EQ(ReadNameIndexJournal(File(dir_, ".pjn"), r->HighestPosition()).size(), 6u);
  EXPECT_EQ(fs::file_size(File(dir_, ".pjn")), 5u * 4);
}

// After an opening that replayed a journal without writing the index, the
// session's changes go on in the same journal: a second kill replays both
// sessions' changes onto the index file the first one left.
TEST_F(NameIndexJournalTest, ASecondKillAfterAReplayedOpeningReplaysBothSessions) {
  {
    auto r = Open(dir_);
    for (const char* n : {"oak", "ash", "elm"}) ASSERT_GT(r->AddMember(n), 0);
  }
  const std::string written = TTempFolder::Read(File(dir_, ".ptr"));
  int32_t ash = 0;
  {
    auto r = Open(dir_);
    ASSERT_GT(r->AddMember("birch"), 0);
    ASSERT_TRUE(r->FindMember("ash", ash));
    ASSERT_GT(r->RenameMember(ash, "yew", false), 0);
  }
  // The first kill: the index of before, the journal of the session.
  const fs::path first = Crash("first");
  TTempFolder::Write(File(first, ".ptr"), written);
  TTempFolder::Write(File(first, ".pjn"), Ints({4, ash}));
  {
    box_.Clear();
    auto r = Open(first);
    EXPECT_NE(r->TakeOpeningRecovery().find(kReplayed), std::string::npos);
    int32_t found = 0;
    EXPECT_TRUE(r->FindMember("yew", found));
    EXPECT_FALSE(r->FindMember("ash", found));
    ASSERT_GT(r->AddMember("cedar"), 0);
    ASSERT_GT(r->AddMember("alder"), 0);
    // The second kill: the files as they are now, the index not written.
    fs::create_directories(dir_ / "second");
    fs::copy(first / "registry", dir_ / "second" / "registry");
  }
  EXPECT_EQ(TTempFolder::Read(File(dir_ / "second", ".ptr")), written);
  EXPECT_EQ(ReadNameIndexJournal(File(dir_ / "second", ".pjn"), 6), (std::vector<int32_t>{ash, 4, 5, 6}));
  EXPECT_EQ(ReadNameIndexJournal(File(dir_ / "second", ".pjn"), 5), (std::vector<int32_t>{ash, 4, 5}))
      << "the additions at the end are named up to the end of the member file";
  std::vector<int32_t> index;
  EXPECT_NE(ReopenAndCompareWithRebuild(dir_ / "second", &index).find(kReplayed), std::string::npos);
  EXPECT_EQ(index.size(), 6u);
}

TEST_F(NameIndexJournalTest, StaleCutOffAndDamagedJournalsAreReplayedWithoutHarm) {
  std::vector<int32_t> saved;
  {
    auto r = Open(dir_);
    for (const char* n : {"delta", "alpha", "echo"}) ASSERT_GT(r->AddMember(n), 0);
    r->SaveIndexes();
    ASSERT_GT(r->AddMember("charlie"), 0);
    ASSERT_GT(r->AddMember("bravo"), 0);
    saved = Index(*r);
  }
  // Closing wrote the index with the two additions and removed the journal.
  ASSERT_FALSE(fs::exists(File(dir_, ".pjn")));
  const int32_t charlie = saved[2], bravo = saved[1];
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"left beside the index written after it", Ints({charlie, bravo})},
      {"its last entry cut off", Ints({charlie, bravo}) + std::string("\x04\x00", 2)},
      {"positions beyond the member file, none, repeated",
       Ints({0, -999999, INT32_MIN, 999999, bravo, bravo, 1, charlie})},
      {"the additions at the end named by the first one's position", Ints({-std::min(charlie, bravo)})},
      {"a position named and later named with those after it", Ints({1, 2, -1})},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path crashed = Crash("case" + std::to_string(++n));
    TTempFolder::Write(File(crashed, ".pjn"), c.bytes);
    std::vector<int32_t> index;
    const std::string line = ReopenAndCompareWithRebuild(crashed, &index);
    EXPECT_NE(line.find(kReplayed), std::string::npos) << c.what << ": " << line;
    EXPECT_EQ(index, saved) << c.what;
  }
}

TEST_F(NameIndexJournalTest, AJournalThatMissedAChangeIsNotTrustedAndTheIndexIsRebuilt) {
  auto r = Open(dir_);
  for (const char* n : {"one", "two", "three"}) ASSERT_GT(r->AddMember(n), 0);
  r->SaveIndexes();
  const int32_t four = r->AddMember("four");
  const int32_t five = r->AddMember("five");
  ASSERT_GT(four, 0);
  ASSERT_GT(five, 0);
  // The note of the second addition lost (a power loss that kept its record),
  // or a journal of another index: replaying it would leave "five" out. The
  // member records tell, unless the session's marker says that every write
  // it made was kept, which neither a power loss nor a copy leaves.
  std::vector<int32_t> index;
  for (const TMarker marker : {TMarker::None, TMarker::OtherBoot, TMarker::Copied}) {
    const fs::path crashed = Crash("lost" + std::to_string(static_cast<int>(marker)));
    TTempFolder::Write(File(crashed, ".pjn"), Ints({four}));
    MarkSession(crashed, marker);
    const std::string line = ReopenAndCompareWithRebuild(crashed, &index);
    EXPECT_NE(line.find(kRebuilt), std::string::npos) << static_cast<int>(marker) << ": " << line;
    EXPECT_EQ(index.size(), 5u);
  }

  // An older build marked an index that missed changes without naming them.
  const fs::path older = Crash("older");
  fs::remove(File(older, ".pjn"));
  TTempFolder::Write(File(older, ".unsaved"), "");
  EXPECT_NE(ReopenAndCompareWithRebuild(older, &index).find(kRebuilt), std::string::npos);
  EXPECT_EQ(index.size(), 5u);
  EXPECT_FALSE(fs::exists(File(older, ".unsaved")));
}

// A session whose writes were all kept leaves a journal that lists every
// change: it is replayed without reading every member record, but the index
// file it is replayed onto is still checked as at every opening.
TEST_F(NameIndexJournalTest, AJournalOfAKilledSessionIsReplayedOntoAnIndexFileCheckedAsAtEveryOpening) {
  std::vector<int32_t> saved;
  {
    auto r = Open(dir_);
    for (const char* n : {"north", "south", "east", "west"}) ASSERT_GT(r->AddMember(n), 0);
    r->SaveIndexes();
    ASSERT_GT(r->AddMember("centre"), 0);
    saved = Index(*r);
    fs::create_directories(dir_ / "session");
    fs::copy(dir_ / "registry", dir_ / "session" / "registry");
  }
  const std::string index = TTempFolder::Read(File(dir_ / "session", ".ptr"));
  ASSERT_EQ(index.size(), 4u * 4);
  const int32_t centre = saved[0];
  const struct {
    const char* what;
    std::string file;  // the index file left
    const char* said;
  } cases[] = {
      {"as it was written", index, kReplayed},
      {"cut inside a position", index.substr(0, 4 * 4 - 2), kRebuilt},
      {"a position twice", index.substr(0, 4) + index.substr(0, 4 * 3), kRebuilt},
      {"out of name order", index.substr(4, 4) + index.substr(0, 4) + index.substr(8), kRebuilt},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path crashed = dir_ / ("kept" + std::to_string(++n));
    fs::create_directories(crashed);
    fs::copy(dir_ / "session" / "registry", crashed / "registry");
    TTempFolder::Write(File(crashed, ".ptr"), c.file);
    TTempFolder::Write(File(crashed, ".pjn"), Ints({-centre}));
    MarkSession(crashed, TMarker::ThisCache);
    std::vector<int32_t> replayed;
    const std::string line = ReopenAndCompareWithRebuild(crashed, &replayed);
    EXPECT_NE(line.find(c.said), std::string::npos) << c.what << ": " << line;
    EXPECT_EQ(replayed, saved) << c.what;
  }
}

// A session that added many members (an import) before it was killed:
// their records and names are read in runs of the files, not a read or two
// each, and put in their places among the old names and each other.
TEST_F(NameIndexJournalTest, ManyMembersAddedBeforeAKillAreReplayedFromReadsInRuns) {
  constexpr int kAdded = 2'000;
  {
    auto r = Open(dir_);
    for (const char* n : {"alpha", "m", "zulu"}) ASSERT_GT(r->AddMember(n), 0);
    r->SaveIndexes();
    // Positions in another order than the names: 1999, 0, 1998, 1, ...
    for (int i = 0; i < kAdded; ++i) {
      const int k = i % 2 ? i / 2 : kAdded - 1 - i / 2;
      ASSERT_GT(r->AddMember("item " + std::to_string(k)), 0);
    }
    fs::create_directories(dir_ / "session");
    fs::copy(dir_ / "registry", dir_ / "session" / "registry");
  }
  const fs::path crashed = dir_ / "session";
  MarkSession(crashed, TMarker::ThisCache);
  const int64_t before = testing::ProcessIoCounter("syscr");
  auto r = Open(crashed);
  const int64_t calls = testing::ProcessIoCounter("syscr") - before;
  EXPECT_NE(r->TakeOpeningRecovery().find(std::to_string(kAdded) + " " + kReplayed), std::string::npos);
  EXPECT_LT(calls, kAdded / 20) << "a read a run, not one a member";
  const std::vector<int32_t> replayed = Index(*r);
  ASSERT_EQ(replayed.size(), kAdded + 3u);
  r->Reindex();
  EXPECT_EQ(replayed, Index(*r));
}

TEST_F(NameIndexJournalTest, AnEmptyJournalGoesAndAReadOnlyCollectionIsReplayedInMemoryOnly) {
  {
    auto r = Open(dir_);
    for (const char* n : {"red", "green"}) ASSERT_GT(r->AddMember(n), 0);
  }
  // A journal started by a change that wrote no member (a rebuild in memory).
  TTempFolder::Write(File(dir_, ".pjn"), "");
  EXPECT_EQ(Open(dir_)->TakeOpeningRecovery(), "");
  EXPECT_FALSE(fs::exists(File(dir_, ".pjn")));

  const std::string index = TTempFolder::Read(File(dir_, ".ptr"));
  const int32_t blue = Open(dir_)->AddMember("blue");
  ASSERT_GT(blue, 0);
  TTempFolder::Write(File(dir_, ".ptr"), index);  // the index of before: a crash
  TTempFolder::Write(File(dir_, ".pjn"), Ints({blue}));
  TAccessModeGuard readOnly(amReadOnly);
  auto r = Open(dir_);
  int32_t found = 0;
  EXPECT_TRUE(r->FindMember("blue", found));
  EXPECT_EQ(found, blue);
  EXPECT_EQ(TTempFolder::Read(File(dir_, ".ptr")), index) << "nothing is written";
  EXPECT_EQ(ReadNameIndexJournal(File(dir_, ".pjn"), blue), std::vector<int32_t>{blue});
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A registry large enough that a few changes are fewer than one place in 64
// of its index: closing leaves them in the sealed journal.
class SealedJournalTest : public NameIndexJournalTest {
 protected:
  static constexpr int kMembers = 256;
  void SetUp() override {
    auto r = Open(dir_);
    for (int i = 0; i < kMembers; ++i) ASSERT_GT(r->AddMember("member " + std::to_string(i)), 0);
    r.reset();
    ASSERT_FALSE(fs::exists(File(dir_, ".pjn"))) << "as many additions as members: written whole";
    written_ = TTempFolder::Read(File(dir_, ".ptr"));
  }
  // A session that adds a member, renames one and deletes one.
  void ChangeAFew() {
    auto r = Open(dir_);
    ASSERT_GT(r->AddMember("apricot"), 0);
    int32_t p = 0;
    ASSERT_TRUE(r->FindMember("member 7", p));
    ASSERT_GT(r->RenameMember(p, "zebra", false), 0);
    ASSERT_TRUE(r->FindMember("member 9", p));
    r->DeleteMember(p, false);
  }
  // The index of the registry in the folder holds the session's changes and
  // is the one a rebuild gives.
  void ExpectChanged(const fs::path& folder, size_t members = kMembers) {
    auto r = Open(folder);
    int32_t p = 0;
    EXPECT_TRUE(r->FindMember("apricot", p));
    EXPECT_TRUE(r->FindMember("zebra", p));
    EXPECT_FALSE(r->FindMember("member 7", p));
    EXPECT_FALSE(r->FindMember("member 9", p));
    const std::vector<int32_t> replayed = Index(*r);
    EXPECT_EQ(replayed.size(), members);
    r->Reindex();
    EXPECT_EQ(replayed, Index(*r));
  }
  std::string written_;
};

TEST_F(SealedJournalTest, AFewChangesStayInTheSealedJournalWhichTheNextOpeningReplaysSilently) {
  ChangeAFew();
  EXPECT_EQ(TTempFolder::Read(File(dir_, ".ptr")), written_) << "the index file is not written";
  const std::string journal = TTempFolder::Read(File(dir_, ".pjn"));
  ASSERT_EQ(journal.size(), 4u * 4) << "the addition, the renamed and the deleted member, the seal";
  EXPECT_EQ(journal.substr(12), Ints({0}));
  // Opened and closed without a change: not a byte of either file changes.
  {
    box_.Clear();
    auto r = Open(dir_);
    EXPECT_EQ(r->TakeOpeningRecovery(), "");
    int32_t p = 0;
    EXPECT_TRUE(r->FindMember("zebra", p));
    EXPECT_TRUE(box_.Texts().empty()) << box_.Texts().front();
  }
  EXPECT_EQ(TTempFolder::Read(File(dir_, ".pjn")), journal);
  EXPECT_EQ(TTempFolder::Read(File(dir_, ".ptr")), written_);
  // A session after it goes on in the same journal, after the seal, and
  // seals it again.
  {
    auto r = Open(dir_);
    ASSERT_GT(r->AddMember("banana"), 0);
  }
  EXPECT_EQ(TTempFolder::Read(File(dir_, ".ptr")), written_);
  const std::string longer = TTempFolder::Read(File(dir_, ".pjn"));
  EXPECT_EQ(longer.substr(0, journal.size()), journal);
  EXPECT_EQ(longer.substr(longer.size() - 4), Ints({0}));
  ExpectChanged(dir_, kMembers + 1);
  // The rebuild there was written whole, and the journal went.
  EXPECT_FALSE(fs::exists(File(dir_, ".pjn")));
}

// The seal is trusted when the session that wrote it left every write on the
// disk: it closed (its marker gone after the closing's sync), or a kill kept
// them. After a power loss, or in a copy, the journal is replayed as one of
// a session cut off, checked against every member record, and said.
TEST_F(SealedJournalTest, ASealIsTrustedOnlyWhereEveryWriteOfItsSessionIsThere) {
  ChangeAFew();
  const struct {
    TMarker marker;
    bool trusted;
  } cases[] = {{TMarker::None, true}, {TMarker::ThisCache, true}, {TMarker::OtherBoot, false}, {TMarker::Copied, false}};
  int n = 0;
  for (const auto& c : cases) {
    const fs::path crashed = Crash("case" + std::to_string(++n));
    MarkSession(crashed, c.marker);
    box_.Clear();
    std::string line;
    {
      auto r = Open(crashed);
      line = r->TakeOpeningRecovery();
    }
    EXPECT_EQ(line.empty(), c.trusted) << n << ": " << line;
    if (!c.trusted) {
      EXPECT_NE(line.find(kReplayed), std::string::npos) << n << ": " << line;
      EXPECT_FALSE(fs::exists(File(crashed, ".pjn"))) << n << ": a journal not trusted is written into the index";
    }
    ExpectChanged(crashed);
  }
}

TEST_F(SealedJournalTest, AJournalOfManyChangesIsWrittenIntoTheIndex) {
  {
    auto r = Open(dir_);
    for (const char* n : {"fig", "kiwi", "lime", "pear", "plum"}) ASSERT_GT(r->AddMember(n), 0);
  }
  EXPECT_FALSE(fs::exists(File(dir_, ".pjn"))) << "five notes are more than one place in 64 of 261";
  EXPECT_EQ(TTempFolder::Read(File(dir_, ".ptr")).size(), 4u * (kMembers + 5));
}

// A journal whose index file was replaced from outside (files put back from
// elsewhere, or a repair's before it wrote the old index whole): the
// additions it names are in the new file, which its own journal's never
// are. The index's first check reports the damage, and the rebuild mends it.
TEST_F(SealedJournalTest, ASealedJournalBesideAnIndexFileItIsNotOfIsReportedAtTheFirstUse) {
  {
    auto r = Open(dir_);
    ASSERT_GT(r->AddMember("apricot"), 0);
  }
  const std::string journal = TTempFolder::Read(File(dir_, ".pjn"));
  {
    auto r = Open(dir_);
    r->WriteIndexesWhole();
  }
  ASSERT_FALSE(fs::exists(File(dir_, ".pjn")));
  TTempFolder::Write(File(dir_, ".pjn"), journal);
  box_.Clear();
  box_.Answer(mrYes, "damaged");
  auto r = Open(dir_);
  int32_t p = 0;
  EXPECT_TRUE(r->FindMember("apricot", p));
  EXPECT_EQ(box_.PendingAnswers(), 0u) << "the damage was reported with the offer of a rebuild";
  const std::vector<int32_t> index = Index(*r);
  EXPECT_EQ(index.size(), kMembers + 1u);
  r->Reindex();
  EXPECT_EQ(index, Index(*r));
}

}  // namespace
}  // namespace kv
