// Journals planted in a collection received from someone else: every name
// that leads outside its folder (absolute, "..", a symbolic link out) is
// refused, the journal set aside and the person told, and no byte outside
// the folder changes.
#include "collection/refused_journals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "collection/database.h"
#include "collection/opening_checks.h"
#include "collection/repair_undo.h"
#include "foundation/collection_access.h"
#include "testing/immutable_file.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class RefusedJournals : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    S.Close();
    S.Box.Clear();
    folder_ = fs::path(S.KnoPath).replace_extension();
    outside_ = S.Folder.Path() / "outside";
    // A shell start-up file and two more of the user's own.
    for (const char* name : {"bashrc", "notes.txt", "thesis.tex"}) TTempFolder::Write(outside_ / name, name);
  }

 public:
  // Every file outside the collection folder but the collection's own .kno.
  std::map<std::string, std::string> Outside() const {
    std::map<std::string, std::string> files = TTempFolder::Files(outside_);
    for (const auto& entry : fs::directory_iterator(S.Folder.Path()))
      if (entry.is_regular_file() && entry.path() != fs::path(S.KnoPath))
        files[entry.path().filename().string()] = TTempFolder::Read(entry.path());
    return files;
  }
  std::string Out(const char* name) const { return (outside_ / name).string(); }
  void Plant(const std::string& relative, const std::string& bytes) const {
    TTempFolder::Write(folder_ / relative, bytes);
  }
  void Link(const std::string& relative, const fs::path& target) const {
    fs::create_directories((folder_ / relative).parent_path());
    fs::create_symlink(target, folder_ / relative);
  }

 protected:
  testing::TScratchCollection S;
  fs::path folder_, outside_;
};

struct TPlanted {
  const char* name;
  // The journal the opening must set aside, below the collection folder.
  const char* journal;
  std::function<void(const RefusedJournals&)> plant;
};

// The undo of a repair puts back kept bytes and removes files that were
// absent; the switch renames staged files over their targets, or removes
// them while staging. Each names files outside in each way.
class PlantedJournal : public RefusedJournals, public ::testing::WithParamInterface<int> {
 public:
  static const std::vector<TPlanted>& Cases();
};

const std::vector<TPlanted>& PlantedJournal::Cases() {
  static const std::vector<TPlanted> cases{
      {"undo-absolute", "info/repair.und",
       [](const RefusedJournals& t) {
         t.Plant("info/repair.undo/1", "echo owned");
         t.Plant("info/repair.und", "KVRU 1\n1\tinfo/elinfo.dat\t1\n1\t" + t.Out("bashrc") + "\t1\n2\t" +
                                        t.Out("notes.txt") + "\t0\n");
       }},
      {"undo-dotdot", "info/repair.und",
       [](const RefusedJournals& t) {
         t.Plant("info/repair.undo/1", "echo owned");
         t.Plant("info/repair.und", "KVRU 1\n1\t..\\outside\\bashrc\t1\n2\tinfo/../../outside/notes.txt\t0\n");
       }},
      {"undo-link-name", "info/repair.und",
       [](const RefusedJournals& t) {
         t.Plant("info/repair.undo/1", "echo owned");
         t.Link("temp/rc", t.Out("bashrc"));
         t.Link("temp/away", fs::path(t.Out("notes.txt")).parent_path());
         t.Plant("info/repair.und", "KVRU 1\n1\ttemp/rc\t1\n2\ttemp/away/notes.txt\t0\n");
       }},
      {"undo-kept-copy-outside", "info/repair.und",
       [](const RefusedJournals& t) {
         t.Plant("info/repair.und", "KVRU 1\n../../../outside/thesis.tex\tinfo/elinfo.dat\t1\n");
       }},
      {"undo-journal-is-a-link", "info/repair.und",
       [](const RefusedJournals& t) { t.Link("info/repair.und", t.Out("bashrc")); }},
      {"switch-staging-absolute", "info/repair.jnl",
       [](const RefusedJournals& t) {
         t.Plant("info/repair.jnl", "KVRS 1\nstaging\n" + t.Out("bashrc") + "\tinfo/spare.dat\n");
       }},
      {"switch-staging-dotdot", "info/repair.jnl",
       [](const RefusedJournals& t) { t.Plant("info/repair.jnl", "KVRS 1\nstaging\n../outside/bashrc\tinfo/x\n"); }},
      {"switch-switching-absolute", "info/repair.jnl",
       [](const RefusedJournals& t) {
         t.Plant("info/spare.new", "echo owned");
         t.Plant("info/repair.jnl", "KVRS 1\nswitching\ninfo/spare.new\t" + t.Out("bashrc") + "\n" +
                                        t.Out("notes.txt") + "\tinfo/spare.dat\n");
       }},
      {"switch-switching-link-name", "info/repair.jnl",
       [](const RefusedJournals& t) {
         t.Plant("info/spare.new", "echo owned");
         t.Link("temp/rc", t.Out("bashrc"));
         t.Plant("info/repair.jnl", "KVRS 1\nswitching\ninfo/spare.new\ttemp/rc\n");
       }},
      {"switch-pointers-are-a-link", "info/repair.ptr",
       [](const RefusedJournals& t) {
         t.Plant("info/repair.jnl", "KVRS 1\nswitching\n");
         t.Link("info/repair.ptr", t.Out("bashrc"));
       }},
      {"counts-marker-is-a-link", "info/counts.run",
       [](const RefusedJournals& t) { t.Link("info/counts.run", t.Out("bashrc")); }},
      {"session-journal-is-a-link", "info/session.jnl",
       [](const RefusedJournals& t) { t.Link("info/session.jnl", t.Out("bashrc")); }},
      {"session-marker-is-a-link", "info/session.run",
       [](const RefusedJournals& t) { t.Link("info/session.run", t.Out("bashrc")); }},
      {"session-marker-leads-to-nothing", "info/session.run",
       [](const RefusedJournals& t) { t.Link("info/session.run", t.Out("made-by-the-opening")); }},
      {"tree-journal-is-a-link", "info/contents.jnl",
       [](const RefusedJournals& t) { t.Link("info/contents.jnl", t.Out("bashrc")); }},
  };
  return cases;
}

TEST_P(PlantedJournal, IsSetAsideAndToldWithNothingOutsideChanged) {
  const TPlanted& c = Cases()[static_cast<size_t>(GetParam())];
  SCOPED_TRACE(c.name);
  c.plant(*this);
  const std::map<std::string, std::string> outside = Outside();
  // What the journal began may be half done: the repair is offered.
  S.Box.Answer(mrNo, RepairNowQuestion);
  const bool opened = S.Open();
  const TAccessMode access = CollectionAccess;
  S.Close();
  EXPECT_EQ(Outside(), outside);
  ASSERT_TRUE(opened);
  EXPECT_EQ(access, amFullAccess) << "the opening goes on with write access";
  const std::vector<std::string> errors = S.Box.Errors();
  ASSERT_EQ(errors.size(), 1u) << testing::JoinedLines(S.Box.Texts());
  EXPECT_NE(errors[0].find((folder_ / c.journal).string() + " is not followed"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("set aside as " + (folder_ / c.journal).string() + ".refused"), std::string::npos)
      << errors[0];
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / c.journal)));
  EXPECT_TRUE(fs::exists(fs::symlink_status(folder_ / (std::string(c.journal) + ".refused"))));
  // Set aside, it is not met again.
  S.Box.Clear();
  ASSERT_TRUE(S.Open());
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Texts());
  S.Close();
  EXPECT_EQ(Outside(), outside);
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, PlantedJournal,
                         ::testing::Range(0, static_cast<int>(PlantedJournal::Cases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = PlantedJournal::Cases()[static_cast<size_t>(info.param)].name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// A read-only collection is never written, not even to set a journal aside:
// the person is told, and the journal waits for write access.
TEST_F(RefusedJournals, ARefusedJournalOfAReadOnlyCollectionIsOnlyTold) {
  Plant("info/repair.undo/1", "echo owned");
  Plant("info/repair.und", "KVRU 1\n1\t" + Out("bashrc") + "\t1\n");
  Link("info/counts.run", Out("notes.txt"));
  const std::map<std::string, std::string> outside = Outside(), inside = TTempFolder::Files(folder_);
  {
    testing::TImmutableFile protect(S.KnoPath);
    if (!protect.Set()) GTEST_SKIP() << "no immutable flag on this file system";
    ASSERT_TRUE(S.Open());
    EXPECT_EQ(CollectionAccess, amReadOnly);
    ASSERT_EQ(S.Box.Errors().size(), 1u) << testing::JoinedLines(S.Box.Texts());
    const std::string said = S.Box.Errors()[0];
    for (const char* journal : {"info/repair.und", "info/counts.run"})
      EXPECT_NE(said.find((folder_ / journal).string() + " is not followed"), std::string::npos) << said;
    EXPECT_NE(said.find("set aside when the collection is opened with write access"), std::string::npos) << said;
    EXPECT_EQ(said.find(InterruptedReadOnlyRepairUndo), std::string::npos) << "not said to be put back";
    S.Close();
    EXPECT_EQ(TTempFolder::Files(folder_), inside);
    EXPECT_TRUE(fs::is_symlink(folder_ / "info/counts.run"));
  }
  EXPECT_EQ(Outside(), outside);
}

// Any other file of the collection that is a link out would be written
// through: the collection opens read-only and the link is named.
TEST_F(RefusedJournals, ACollectionFileLinkedOutsideOpensReadOnly) {
  fs::rename(folder_ / "info" / "workload.dat", outside_ / "workload.dat");
  Link("info/workload.dat", outside_ / "workload.dat");
  Link("stats/time.tim", Out("bashrc"));
  const std::map<std::string, std::string> outside = Outside();
  ASSERT_TRUE(S.Open());
  EXPECT_EQ(CollectionAccess, amReadOnly);
  const std::string said = testing::JoinedLines(S.Box.Errors());
  for (const char* link : {"info/workload.dat", "stats/time.tim"})
    EXPECT_NE(said.find((folder_ / link).string() + " is a symbolic link that leads outside the folder"),
              std::string::npos)
        << said;
  EXPECT_NE(said.find("opened read-only while it is there"), std::string::npos) << said;
  S.Close();
  EXPECT_EQ(Outside(), outside);
}

// The collection's own folders are found whatever their case, and one that
// is itself a link out is named once, not looked into.
TEST_F(RefusedJournals, LinksOutAreFoundInOwnFoldersOfAnyCase) {
  Link("SubSets/kept.sub", Out("notes.txt"));
  fs::create_directories(outside_ / "elsewhere");
  TTempFolder::Write(outside_ / "elsewhere" / "inner", "not the collection's");
  Link("Reports", outside_ / "elsewhere");
  fs::create_symlink(Out("bashrc"), outside_ / "elsewhere" / "deeper");
  const std::map<std::string, std::string> outside = Outside();
  ASSERT_TRUE(S.Open());
  EXPECT_EQ(CollectionAccess, amReadOnly);
  const std::string said = testing::JoinedLines(S.Box.Errors());
  for (const char* link : {"SubSets/kept.sub", "Reports"})
    EXPECT_NE(said.find((folder_ / link).string() + " is a symbolic link that leads outside the folder"),
              std::string::npos)
        << said;
  EXPECT_EQ(said.find("deeper"), std::string::npos) << "a folder linked out is not looked into: " << said;
  S.Close();
  EXPECT_EQ(Outside(), outside);
}

}  // namespace
}  // namespace kv
