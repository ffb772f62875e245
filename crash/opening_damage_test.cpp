// ctest: one entry per test
// Copies of one learned collection, each damaged in one file the way disks,
// torn copies and other programs damage them (cut, emptied, deleted, records
// swapped or zeroed, bytes appended, an older repair's leftovers), opened as
// start-up opens them and used for a short session: where the program's own
// checks find the damage, the user is told once, at the opening or at the
// first use that meets it, with the repair offered; never silently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "collection/component_data.h"
#include "collection/consistency_check.h"
#include "collection/contents_record.h"
#include "collection/database.h"
#include "collection/item_info.h"
#include "collection/registry_services.h"
#include "collection/repetition_record.h"
#include "collection/retention_record.h"
#include "crash/crash_session.h"
#include "crash/damaged_copy_use.h"
#include "foundation/clock.h"
#include "foundation/message_box.h"
#include "foundation/seam.h"
#include "registries/html_members.h"
#include "registries/registry_factory.h"
#include "registries/text_registry.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The file's bytes, changed and written back.
void Rewrite(const fs::path& file, const std::function<void(std::string&)>& change) {
  std::string bytes = TTempFolder::Read(file.string());
  change(bytes);
  TTempFolder::Write(file, bytes);
}

// Records a and b (0-based) of a file of records of `size` bytes trade places.
std::function<void(const fs::path&)> Swap(const char* file, size_t size, size_t a, size_t b) {
  return [=](const fs::path& folder) {
    Rewrite(folder / file, [&](std::string& bytes) {
      ASSERT_LE((std::max(a, b) + 1) * size, bytes.size()) << file;
      std::swap_ranges(bytes.begin() + a * size, bytes.begin() + (a + 1) * size, bytes.begin() + b * size);
    });
  };
}

// `count` records from `first` (0-based) zeroed; a negative first counts
// from the end.
std::function<void(const fs::path&)> Zero(const char* file, size_t size, int64_t first, size_t count) {
  return [=](const fs::path& folder) {
    Rewrite(folder / file, [&](std::string& bytes) {
      const int64_t records = static_cast<int64_t>(bytes.size() / size);
      const int64_t from = first < 0 ? records + first : first;
      ASSERT_TRUE(from >= 0 && from + static_cast<int64_t>(count) <= records) << file;
      std::fill_n(bytes.begin() + from * size, count * size, '\0');
    });
  };
}

// Every byte of the file zeroed, its length kept.
std::function<void(const fs::path&)> ZeroWhole(const char* file) {
  return [=](const fs::path& folder) {
    Rewrite(folder / file, [&](std::string& bytes) {
      ASSERT_FALSE(bytes.empty()) << file;
      std::fill(bytes.begin(), bytes.end(), '\0');
    });
  };
}

// The file cut to `fraction` of its records (0: emptied).
std::function<void(const fs::path&)> Cut(const char* file, size_t size, double fraction) {
  return [=](const fs::path& folder) {
    const fs::path path = folder / file;
    ASSERT_GT(fs::file_size(path), size) << file;
    fs::resize_file(path, static_cast<uintmax_t>(fs::file_size(path) / size * fraction) * size);
  };
}

std::function<void(const fs::path&)> Remove(const char* file) {
  return [=](const fs::path& folder) { ASSERT_TRUE(fs::remove(folder / file)) << file; };
}

std::function<void(const fs::path&)> Append(const char* file, size_t bytes) {
  return [=](const fs::path& folder) {
    std::ofstream out(folder / file, std::ios::binary | std::ios::app);
    out << std::string(bytes, '\x5A');
  };
}

// A field of the records of a record file changed.
template <class Record>
std::function<void(const fs::path&)> Change(const char* file, int64_t record,
                                            std::function<void(Record&, int64_t records)> change) {
  return [=](const fs::path& folder) {
    Rewrite(folder / file, [&](std::string& bytes) {
      const int64_t records = static_cast<int64_t>(bytes.size() / sizeof(Record));
      const int64_t at = record < 0 ? records + record : record;
      ASSERT_TRUE(at >= 0 && at < records) << file;
      Record r;
      std::memcpy(&r, bytes.data() + at * sizeof r, sizeof r);
      change(r, records);
      std::memcpy(bytes.data() + at * sizeof r, &r, sizeof r);
    });
  };
}

struct TOpeningDamage {
  const char* Name;
  std::function<void(const fs::path& folder)> Apply;
};

class OpeningOfDamagedCopies : public ::testing::Test {
 protected:
  // A collection learned on several days: seeded, then on each of the days
  // after its due items graded, so that the histories, both retention files
  // and the schedule hold something on many days.
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    const crash::TSeed seed = crash::SeedCollection(s_.Db);
    s_.Close();
    for (int day = 0; day < 6; ++day) {
      s_.Clock.AdvanceDays(1);
      ASSERT_TRUE(s_.Open());
      for (const int32_t e : seed.Due)
        if (const TItemInfo r = s_.Db.ReadItemInfo(e); r.LastRepetition + r.Interval <= s_.Db.GetToday()) {
          TRepetitionData data;
          s_.Db.ComputeRepetitionResults(e, static_cast<uint8_t>(3 + (e + day) % 3), data, false);
          s_.Db.CommitItemOptimizationData(e, data, false);
        }
      s_.Close();
    }
    // Opened once on the day it is copied, as a day's first opening records
    // the use statistics: the damage comes after.
    s_.Clock.AdvanceDays(2);
    ASSERT_TRUE(s_.Open());
    s_.Close();
    folder_ = fs::path(s_.KnoPath).replace_extension();
    Keep(pristine_);
  }

  // Opens the sound copy: no word of damage, nothing the checks find.
  void ExpectSoundCopySilent() {
    Restore(pristine_);
    crash::TReadingUser user;
    ASSERT_TRUE(OpenAs(user));
    for (const std::string& f : CheckCollectionConsistency(s_.Db)) ADD_FAILURE() << "sound copy: " << f;
    for (const std::string& f : crash::CheckRegistryUses(s_.Db)) ADD_FAILURE() << "sound copy: " << f;
    Use();
    s_.Close();
    box_.reset();
    EXPECT_EQ(user.RepairOffers(), 0u) << user.All();
  }

  // Opens the collection as start-up does, with `user` answering every box
  // until box_ is reset.
  bool OpenAs(crash::TReadingUser& user) {
    box_.emplace(MessageBoxSeam, &user);
    s_.Db.TodayCache = 0;
    const bool open = s_.Open();
    EXPECT_TRUE(open) << "does not open";
    return open;
  }

  // Where a damage must be told: at the opening or the first use that
  // meets it, or at the opening itself (a session may never meet it).
  enum class TToldAt { OpeningOrFirstUse, Opening };

  // Each damaged copy: the checks find the damage, the opening or the
  // session tells it once, with the repair offered. Returns the names of
  // the copies that stayed silent.
  std::vector<std::string> OpenEach(const std::vector<TOpeningDamage>& damages,
                                    TToldAt toldAt = TToldAt::OpeningOrFirstUse) {
    std::vector<std::string> silent;
    // A copy that does not open ends the run.
    for (const TOpeningDamage& d : damages) {
      SCOPED_TRACE(d.Name);
      Restore(pristine_);
      d.Apply(folder_);
      if (::testing::Test::HasFatalFailure()) return silent;
      // The program's own checks, on an opening of their own: what they
      // read must not count as the user's first use.
      Keep(damaged_);
      crash::TReadingUser checker, user;
      if (!OpenAs(checker)) break;
      std::vector<std::string> found = CheckCollectionConsistency(s_.Db);
      for (std::string& f : crash::CheckRegistryUses(s_.Db)) found.push_back(std::move(f));
      s_.Close();
      EXPECT_FALSE(found.empty()) << "the program's own checks find nothing: no damage to report";
      Restore(damaged_);
      if (!OpenAs(user)) break;
      if (toldAt == TToldAt::Opening)
        EXPECT_EQ(user.RepairOffers(), 1u) << "not told at the opening; found by the checks:\n  "
                                           << (found.empty() ? "" : found.front()) << "\nshown:\n" << user.All();
      Use();
      s_.Close();
      box_.reset();
      if (user.RepairOffers() == 0) silent.push_back(d.Name);
      EXPECT_EQ(user.RepairOffers(), 1u) << "found by the checks:\n  " << (found.empty() ? "" : found.front())
                                         << "\nshown:\n" << user.All();
    }
    box_.reset();
    return silent;
  }

  void Use() { crash::UseBriefly(s_.Db); }

  // The collection as kept in `from`, or kept there.
  void Restore(const fs::path& from) { crash::RestoreCollection(from, s_.KnoPath); }
  void Keep(const fs::path& to) { crash::KeepCollection(s_.KnoPath, to); }

  TRegistryFactory factory_;
  testing::TScratchCollection s_{0, &factory_};
  TSeededRandom random_{5};
  TSeamGuard<IRandom> randomGuard_{RandomSeam, &random_};
  fs::path folder_;
  fs::path pristine_ = s_.Folder.Path() / "pristine";
  fs::path damaged_ = s_.Folder.Path() / "damaged";
  std::optional<TSeamGuard<IMessageBox>> box_;
};

TEST_F(OpeningOfDamagedCopies, TheSoundCopyOpensAndLearnsWithoutAWordOfDamage) { ExpectSoundCopySilent(); }

TEST_F(OpeningOfDamagedCopies, EachDamagedCopyIsReportedOnceWithTheRepairOffered) {
  const size_t ret = sizeof(TRetentionRecord), tree = sizeof(TContentsRecord), element = sizeof(TItemInfo);
  const size_t history = sizeof(TRepetitionRecord);
  const std::vector<TOpeningDamage> damages = {
      {"a stats file ending in a partial record", Append("stats/memorized.dat", 2)},
      {"Ret.dat cut", Cut("info/Ret.dat", ret, 0.5)},
      {"Ret.dat emptied", Cut("info/Ret.dat", ret, 0)},
      {"Ret.dat records swapped", Swap("info/Ret.dat", ret, 0, /*the day the items were learned*/ 1)},
      {"Ret.dat records zeroed", Zero("info/Ret.dat", ret, -4, 4)},
      {"BackRet.dat cut", Cut("info/BackRet.dat", ret, 0.5)},
      {"BackRet.dat emptied", Cut("info/BackRet.dat", ret, 0)},
      {"BackRet.dat records swapped", Swap("info/BackRet.dat", ret, 0, 1)},
      {"BackRet.dat records zeroed", Zero("info/BackRet.dat", ret, -2, 2)},
      {"RepHist.dat records swapped", Swap("info/RepHist.dat", history, 2, 9)},
      {"RepHist.dat pointer beyond the file",
       Change<TRepetitionRecord>("info/RepHist.dat", 12,
                                 [](TRepetitionRecord& r, int64_t records) { r.Next = static_cast<int32_t>(records + 40); })},
      {"contents.dat records swapped", Swap("info/contents.dat", tree, 7, 14)},
      {"contents.dat records zeroed", Zero("info/contents.dat", tree, 9, 2)},
      {"elinfo.dat range zeroed", Zero("info/elinfo.dat", element, 11, 3)},
      {"comment.lst users zeroed", Zero("registry/comment.lst", 4, 2, 3)},
      {"template.lst users zeroed", Zero("registry/template.lst", 4, 1, 2)},
      {"category.lst users zeroed", Zero("registry/category.lst", 4, 2, 3)},
      // The users and older links of the list's first two links: the
      // members they list keep their counts and their titles.
      {"text.lst users zeroed", Zero("registry/text.lst", 4, 0, 4)},
      {"text.mem records of titles zeroed", Zero("registry/text.mem", sizeof(TRegistryMemberRecord), 4, 2)},
      {"font.mem of one member deleted", Remove("registry/font.mem")},
      // An empty member file beside a name that the index lists is no
      // first addition cut off: that one's name is not in the index yet.
      {"font.mem of one member emptied",
       [](const fs::path& folder) { fs::resize_file(folder / "registry/font.mem", 0); }},
      {"font.mem record of its one member zeroed", Zero("registry/font.mem", sizeof(TRegistryMemberRecord), 0, 1)},
      // The first two links belong to the two categories' first folders.
      {"category.lst lists of two members crossed", Swap("registry/category.lst", 8, 0, 1)},
      // One user of the font's eight lost, the others kept.
      {"font.lst a user zeroed", Zero("registry/font.lst", 4, 2, 1)},
      // New text components would take a font the registry never had.
      {"collection.ini the default text font beyond the font registry",
       [](const fs::path& folder) {
         Rewrite(folder / "collection.ini", [](std::string& text) {
           const size_t at = text.find("Text Font=0");
           ASSERT_NE(at, std::string::npos) << text;
           text.replace(at, 11, "Text Font=77");
         });
       }},
      {"compon.dat a category beyond the registry",
       [](const fs::path& folder) {
         const TItemInfo firstFolder = [&] {
           TItemInfo r;
           std::memcpy(&r, TTempFolder::Read((folder / "info/elinfo.dat").string()).data() + sizeof r, sizeof r);
           return r;
         }();
         Rewrite(folder / "info/compon.dat", [&](std::string& bytes) {
           // After the slot's marker, length, element, count and the
           // parameters' size.
           const int64_t at = firstFolder.ComponentPosition + 11 + offsetof(TElementParameters, Category);
           ASSERT_LE(at + 4, static_cast<int64_t>(bytes.size()));
           const int32_t beyond = 200;
           std::memcpy(bytes.data() + at, &beyond, 4);
         });
       }},
      {"comment.ptr cut", Cut("registry/comment.ptr", 4, 0.5)},
      {"text.ptr cut", Cut("registry/text.ptr", 4, 0.5)},
      {"template.ptr cut", Cut("registry/template.ptr", 4, 0.5)},
      // An older repair rebuilt the component store and left the element
      // records pointing into the old one.
      {"element records pointing into an older component store",
       [](const fs::path& folder) {
         for (const int64_t e : {6, 10, 17})
           Change<TItemInfo>("info/elinfo.dat", e - 1, [](TItemInfo& r, int64_t) {
             if (r.ComponentPosition > 0) r.ComponentPosition += 6;
           })(folder);
       }},
  };
  const std::vector<std::string> silent = OpenEach(damages);
  std::string names;
  for (const std::string& n : silent) names += "\n  " + n;
  std::printf("%zu of %zu damaged copies silent%s\n", silent.size(), damages.size(), names.c_str());
}

// Damage a session may never meet (a pending queue holding elements that
// are not pending or lacking pending ones, a history it does not read, a day
// of the retention files, a branch of the tree): the opening itself tells it.
TEST_F(OpeningOfDamagedCopies, DamageASessionMayNeverMeetIsToldAtTheOpening) {
  const size_t ret = sizeof(TRetentionRecord), history = sizeof(TRepetitionRecord);
  const auto queueEntry = [](int64_t at, int32_t element) {
    return Change<int32_t>("info/intact.dat", at, [=](int32_t& e, int64_t) { e = element; });
  };
  const std::vector<TOpeningDamage> damages = {
      {"intact.dat zeroed", ZeroWhole("info/intact.dat")},
      // The pending elements left out would be met only once the queue ran
      // out, after every one still in it was learned.
      {"intact.dat deleted", Remove("info/intact.dat")},
      {"intact.dat emptied", Cut("info/intact.dat", 4, 0)},
      {"intact.dat cut", Cut("info/intact.dat", 4, 0.5)},
      // Element 6, the seed's first item, is memorized.
      {"intact.dat an element changed", queueEntry(1, 6)},
      {"BackRet.dat records swapped", Swap("info/BackRet.dat", ret, 0, 1)},
      {"RepHist.dat a record copied over another", [history](const fs::path& folder) {
         Rewrite(folder / "info/RepHist.dat", [&](std::string& bytes) {
           ASSERT_GE(bytes.size(), 12 * history);
           std::copy_n(bytes.begin() + 3 * history, history, bytes.begin() + 10 * history);
         });
       }},
      {"RepHist.dat a bit of a pointer flipped",
       Change<TRepetitionRecord>("info/RepHist.dat", 6, [](TRepetitionRecord& r, int64_t) { r.Next ^= 1 << 19; })},
      // Element 8 stands in the middle of folder 2's children: its siblings
      // lead to it whatever parent it names, and a move of it later would
      // leave it under both.
      {"contents.dat the parent of a middle child changed",
       Change<TContentsRecord>("info/contents.dat", 7, [](TContentsRecord& r, int64_t) {
         ASSERT_EQ(+r.Parent, 2);
         r.Parent = 3;
       })},
  };
  const std::vector<std::string> silent = OpenEach(damages, TToldAt::Opening);
  std::string names;
  for (const std::string& n : silent) names += "\n  " + n;
  std::printf("%zu of %zu damaged copies silent%s\n", silent.size(), damages.size(), names.c_str());
}

// A page an element shows whose member names a filespace slot beyond the
// filespace's slots (the next new file would be given it) or outside the
// filespace: a session may never show the page, so the opening tells it.
TEST_F(OpeningOfDamagedCopies, APageSlotBeyondTheFilespaceIsToldAtTheOpening) {
  ASSERT_TRUE(s_.Open());
  const int32_t page = AddHTMLMember(dynamic_cast<TTextRegistry&>(*s_.Db.GetRegistry(rkText)), "<p>Shown page</p>");
  ASSERT_GT(page, 0);
  TComponentData data(&s_.Db.View());
  ASSERT_TRUE(data.LoadElement(5));
  data.ParentElement = 5;
  const int component = data.ComponentNo + 1;
  ASSERT_TRUE(data.AddComponent(component, ctHTML));
  data.SetComponentText(component, page, false);
  data.Save(5);
  const int32_t last = s_.Db.DataRecord.LastSlot;
  s_.Close();
  Keep(pristine_);
  ExpectSoundCopySilent();
  const auto slotOfPage = [page](int32_t slot) {
    return Change<TRegistryMemberRecord>("registry/text.mem", page - 1,
                                         [slot](TRegistryMemberRecord& r, int64_t) { r.Slot = slot; });
  };
  OpenEach({{"text.mem a page's slot beyond the filespace's slots", slotOfPage(last + 100)},
            {"text.mem a page's slot outside the filespace", slotOfPage(-3)}},
           TToldAt::Opening);
}

// A member whose users are more than the opening reads for every member:
// its list is read whole while few such lists are.
TEST_F(OpeningOfDamagedCopies, AListOfAMemberWithManyUsersIsReadWhole) {
  ASSERT_TRUE(s_.Open());
  const int32_t folder = s_.Db.AddNewElement(0, 1, etTopic, lmLastChild);
  s_.Db.PendingQueue->Add(folder, false);
  for (int i = 0; i < 70; ++i) {
    const int32_t e = s_.Db.AddNewElement(-1, folder, etItem, lmLastChild);
    s_.Db.PendingQueue->Add(e, false);
    s_.Db.SetTemplate(e, 13);
  }
  s_.Close();
  Keep(pristine_);
  ExpectSoundCopySilent();
  // The last link is the last item's, one of the item template's 94 users
  // (the seed's 24 items and these 70).
  OpenEach({{"template.lst a user zeroed in a list longer than 64", Zero("registry/template.lst", 4, -2, 1)}});
}

}  // namespace
}  // namespace kv
