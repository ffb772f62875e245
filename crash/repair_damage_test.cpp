// ctest: one entry per test
// The repair on copies of one learned collection, each damaged in one file:
// opened, repaired through RepairCollection as File > Repair collection runs
// it, once with the basic checkup and once with every option, then held
// against the program's own consistency check and registry check. What was
// not damaged is all there afterwards: the elements, their titles and their
// repetitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "collection/component_data.h"
#include "collection/component_store.h"
#include "collection/consistency_check.h"
#include "collection/contents_record.h"
#include "collection/password_marker.h"
#include "collection/file_guard.h"
#include "collection/history.h"
#include "collection/item_info.h"
#include "collection/registry_services.h"
#include "collection/repair_database.h"
#include "collection/repetition_data.h"
#include "collection/repetition_history.h"
#include "collection/retention_record.h"
#include "collection/workload.h"
#include "crash/crash_session.h"
#include "foundation/clock.h"
#include "foundation/conversions.h"
#include "foundation/font_record.h"
#include "foundation/message_box.h"
#include "foundation/seam.h"
#include "foundation/shell_services.h"
#include "registries/html_members.h"
#include "registries/registry_factory.h"
#include "registries/text_registry.h"
#include "scheduling/optimization_record.h"
#include "testing/recording_desktop.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The main window's part in the repair: closing and opening the one
// collection object.
class TRepairShell final : public TNoShell {
 public:
  explicit TRepairShell(testing::TScratchCollection& s) : s_(s), previous_(ShellSeam.Install(this)) {}
  ~TRepairShell() override { ShellSeam.Install(previous_); }
  void CloseCollection() override { s_.Db.CloseCollection(); }
  void OpenCollection(std::string& path, int) override { s_.Db.OpenCollection(path, true); }
  void GetLastCollectionName(std::string& path) override { path = s_.KnoPath; }

 private:
  testing::TScratchCollection& s_;
  IShellServices* previous_;
};

// Answers as a user who reads every box and goes on: Continue after a
// fatal error, No to the offer of the repair; keeps what was shown.
class TReadingUser final : public IMessageBox {
 public:
  TModalResult Show(const TMsgRequest& r) override {
    Shown.push_back(r);
    return SafestAnswer(r.Kind);
  }
  TModalResult Confirm(const std::string& text, unsigned) override {
    TMsgRequest r;
    r.Kind = TMsgKind::YesNoCancel;
    r.Text = text;
    Shown.push_back(r);
    return mrNo;
  }
  void PlainMessage(const std::string& text) override {
    TMsgRequest r;
    r.Kind = TMsgKind::Error;
    r.Text = text;
    Shown.push_back(r);
  }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  std::vector<TMsgRequest> Shown;
};

// What the check compares of an element before and after.
struct TElementState {
  uint8_t Type = 0, Status = 0, Repetitions = 0, Lapses = 0;
  uint16_t Interval = 0;
  int16_t LastRepetition = 0;
  std::string Title;
  size_t HistoryRecords = 0;
  bool operator==(const TElementState&) const = default;
};

std::map<int32_t, TElementState> ElementStates(TDatabase& db) {
  std::map<int32_t, TElementState> states;
  const int32_t count = db.GetElementCount();
  TElementInfoGuard info(db);
  for (int32_t e = 1; e <= count; ++e) {
    const TItemInfo r = db.ReadItemInfo(e);
    if (r.Status == esDeleted) continue;
    TElementHistory history;
    try {
      db.RepetitionHistory().ReadStoredChain(e, r.HistoryHead, history);
    } catch (const std::exception&) {
    }
    states[e] = {r.ElementType, r.Status,  r.Repetitions, r.Lapses, r.Interval, r.LastRepetition,
                 db.GetTitleText(e), history.size()};
  }
  return states;
}

enum class TOptions { Basic, Every };

struct TDamage {
  const char* Name;
  std::function<void(const fs::path& folder)> Apply;
  // Elements whose records the damage takes: from this number on (0: none).
  int32_t LostFrom = 0;
  // What the report says of the damage.
  const char* Reported;
  // Damage that only an option beyond the basic checkup mends.
  bool EveryOptionOnly = false;
  // Damage made through the collection's own objects, before the files'.
  std::function<void(TDatabase&)> Change = nullptr;
  // The consistency and registry checks find the damage before the repair
  // (a template's slot pointing at another template's data they do not).
  bool ChecksSeeIt = true;
  // What is left of damage those checks do not see, after the repair;
  // empty when it was mended.
  std::function<std::string(TDatabase&)> Remains = nullptr;
  // Elements whose records the damage exchanged: each holds another's
  // title and learning data, and keeps the repetitions its history names.
  const std::vector<int32_t>* Exchanged = nullptr;
};

void Append(const fs::path& file, size_t bytes, char value = '\xAB') {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out << std::string(bytes, value);
}

void CutTo(const fs::path& file, uintmax_t size) { fs::resize_file(file, size); }

class RepairOfDamagedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    crash::SeedCollection(s_.Db);
    s_.Close();
    s_.Clock.AdvanceDays(crash::TSeed::daysLater);
    ASSERT_TRUE(s_.Open());
    before_ = ElementStates(s_.Db);
    ASSERT_GT(before_.size(), 20u);
    elements_ = s_.Db.GetElementCount();
    s_.Close();
    folder_ = fs::path(s_.KnoPath).replace_extension();
    fs::copy(folder_, pristine_, fs::copy_options::recursive);
    fs::copy_file(s_.KnoPath, pristine_.string() + ".Kno");
  }
  void TearDown() override { RepairOptions = {}; }

  // The sound collection back, damaged, opened, repaired; what the checks
  // and the comparison find is added as failures.
  // The sound collection back, damaged.
  void Restore(const TDamage& damage) {
    fs::remove_all(folder_);
    fs::copy(pristine_, folder_, fs::copy_options::recursive);
    fs::copy_file(pristine_.string() + ".Kno", s_.KnoPath, fs::copy_options::overwrite_existing);
    expected_ = before_;
    if (damage.Change) {
      ASSERT_TRUE(s_.Open());
      damage.Change(s_.Db);
      // What the change made (a grade adds a repetition) is sound too.
      expected_ = ElementStates(s_.Db);
      s_.Close();
    }
    damage.Apply(folder_);
  }

  void RepairDamaged(const TDamage& damage, TOptions options) {
    SCOPED_TRACE(std::string(damage.Name) + (options == TOptions::Basic ? ", basic checkup" : ", every option"));
    Restore(damage);

    TReadingUser user;
    TSeamGuard<IMessageBox> box(MessageBoxSeam, &user);
    testing::TRecordingDesktop desktop;  // the report opened for the user
    ASSERT_TRUE(s_.Open());
    // The program's own checks see the damage before the repair.
    if (damage.ChecksSeeIt)
      EXPECT_FALSE(CheckCollectionConsistency(s_.Db).empty() && crash::CheckRegistryUses(s_.Db).empty())
          << "the checks find nothing";
    user.Shown.clear();
    RepairOptions = {};
    RepairOptions.MakeBackup = true;  // no question about an earlier report
    if (options == TOptions::Every) {
      RepairOptions.RebuildRegistries = RepairOptions.VerifyFilespace = RepairOptions.RebuildLexicon = true;
      RepairOptions.VerifyTasklists = RepairOptions.VerifyRepHistory = true;
    }
    {
      TRepairShell shell(s_);
      RepairCollection();
    }
    ASSERT_TRUE(s_.Db.CollectionOpen);
    ASSERT_EQ(Database, &s_.Db);
    const std::string report = TTempFolder::Read(s_.Db.CollectionFile("reports\\Recover.txt"));
    // Nothing stopped the repair to send the user to it, and the
    // collection opened again without a word of damage.
    for (const TMsgRequest& shown : user.Shown) ADD_FAILURE() << "shown during the repair: " << shown.Text;
    EXPECT_NE(report.find(damage.Reported), std::string::npos) << report;
    EXPECT_EQ(report.find("Expected: -"), std::string::npos) << report;
    // Mended whole: the report names nothing as left, and its summary is
    // not one of damage left.
    EXPECT_EQ(report.find("Not mended: "), std::string::npos) << report;
    EXPECT_EQ(report.find("NOT MENDED"), std::string::npos) << report;

    if (damage.Remains)
      if (const std::string left = damage.Remains(s_.Db); !left.empty()) ADD_FAILURE() << "not mended: " << left;
    const std::vector<std::string> faults = CheckCollectionConsistency(s_.Db);
    for (const std::string& f : faults) ADD_FAILURE() << "after the repair: " << f << "\n" << report;
    for (const std::string& f : crash::CheckRegistryUses(s_.Db))
      ADD_FAILURE() << "registry after the repair: " << f << "\n" << report;

    // Nothing sound is lost; an element whose record was lost is there
    // again with its title and its repetitions, or reported removed.
    const std::map<int32_t, TElementState> after = ElementStates(s_.Db);
    for (const auto& [e, was] : expected_) {
      const auto now = after.find(e);
      if (now == after.end()) {
        ADD_FAILURE() << "element #" << e << " is gone";
        continue;
      }
      const bool exchanged =
          damage.Exchanged && std::count(damage.Exchanged->begin(), damage.Exchanged->end(), e) > 0;
      if (!exchanged) EXPECT_EQ(now->second.Title, was.Title) << "element #" << e;
      EXPECT_EQ(now->second.HistoryRecords, was.HistoryRecords) << "repetitions of element #" << e;
      // The registry step of every option still changes the learning data
      // of elements it finds without components of their own: only the
      // basic checkup is held to all of it.
      if (options != TOptions::Basic || exchanged) continue;
      const bool lost = damage.LostFrom != 0 && e >= damage.LostFrom;
      if (lost) {
        EXPECT_EQ(now->second.Type, was.Type) << "element #" << e;
        EXPECT_EQ(now->second.Status, was.Status) << "element #" << e;
        EXPECT_EQ(now->second.Repetitions, was.Repetitions) << "element #" << e;
        if (was.Status == esMemorized)
          EXPECT_EQ(now->second.LastRepetition, was.LastRepetition) << "element #" << e;
      } else {
        EXPECT_EQ(now->second, was) << "element #" << e;
      }
    }
    EXPECT_EQ(s_.Db.GetElementCount(), elements_);
    s_.Close();
  }

  // The memorized items graded on `days` days more, each day's state the
  // sound collection the damage starts from.
  void LearnOnDays(int days) {
    for (int day = 0; day < days; ++day) {
      s_.Clock.AdvanceDays(1);
      ASSERT_TRUE(s_.Open());
      for (int32_t e = 2; e <= s_.Db.GetElementCount(); ++e)
        if (const TItemInfo r = s_.Db.ReadItemInfo(e); r.Status == esMemorized && r.ElementType == etItem) {
          TRepetitionData data;
          s_.Db.ComputeRepetitionResults(e, static_cast<uint8_t>(3 + (e + day) % 3), data, false);
          s_.Db.CommitItemOptimizationData(e, data, false);
        }
      s_.Close();
    }
    ASSERT_TRUE(s_.Open());
    before_ = ElementStates(s_.Db);
    s_.Close();
    fs::remove_all(pristine_);
    fs::remove(pristine_.string() + ".Kno");
    fs::copy(folder_, pristine_, fs::copy_options::recursive);
    fs::copy_file(s_.KnoPath, pristine_.string() + ".Kno");
  }

  // The damaged copy repaired with the basic checkup alone, as a user who
  // reads every box; the report. The collection stays open after it.
  std::string BasicCheckupReport(const TDamage& damage) {
    Restore(damage);
    TReadingUser user;
    TSeamGuard<IMessageBox> box(MessageBoxSeam, &user);
    testing::TRecordingDesktop desktop;
    if (!s_.Open()) return "the damaged copy does not open";
    RepairOptions = {};
    RepairOptions.MakeBackup = true;
    {
      TRepairShell shell(s_);
      RepairCollection();
    }
    return s_.Db.CollectionOpen ? TTempFolder::Read(s_.Db.CollectionFile("reports\\Recover.txt")) : std::string();
  }

  void RepairEach(const std::vector<TDamage>& damages) {
    for (const TDamage& d : damages)
      for (TOptions o : {TOptions::Basic, TOptions::Every})
        if (o == TOptions::Every || !d.EveryOptionOnly) RepairDamaged(d, o);
  }

  TRegistryFactory factory_;
  testing::TScratchCollection s_{0, &factory_};
  TSeededRandom random_{5};
  TSeamGuard<IRandom> randomGuard_{RandomSeam, &random_};
  std::map<int32_t, TElementState> before_;
  // The elements as the damage found them: before_, and what a change
  // before the damage made of them.
  std::map<int32_t, TElementState> expected_;
  int32_t elements_ = 0;
  fs::path folder_;
  fs::path pristine_ = s_.Folder.Path() / "pristine";
};

TEST_F(RepairOfDamagedFiles, AnElementFileCutShortOrEmptiedGetsItsElementsBackFromTheRest) {
  const int32_t kept = elements_ * 3 / 5;
  RepairEach({
      {"elinfo.dat cut in a record",
       [kept](const fs::path& f) { CutTo(f / "info" / "elinfo.dat", kept * sizeof(TItemInfo) + 20); },
       kept + 1, "Recovering element #"},
      {"elinfo.dat emptied", [](const fs::path& f) { CutTo(f / "info" / "elinfo.dat", 0); }, 1,
       "Elements missing from elinfo.dat"},
  });
}

// The pending elements the queue lost are queued again from the element
// records.
TEST_F(RepairOfDamagedFiles, APendingQueueLostOrCutIsRebuiltFromTheElementRecords) {
  const auto queue = [](const fs::path& f) { return f / "info" / "intact.dat"; };
  RepairEach({
      {"intact.dat deleted", [&](const fs::path& f) { ASSERT_TRUE(fs::remove(queue(f))); }, 0,
       "to pending queue"},
      {"intact.dat emptied", [&](const fs::path& f) { CutTo(queue(f), 0); }, 0, "to pending queue"},
      {"intact.dat cut",
       [&](const fs::path& f) {
         ASSERT_GT(fs::file_size(queue(f)), 4u);
         CutTo(queue(f), fs::file_size(queue(f)) / 8 * 4);
       },
       0, "to pending queue"},
  });
}

TEST_F(RepairOfDamagedFiles, RecordFilesEndingInAPartialRecordAreCutBackToWholeRecords) {
  RepairEach({
      {"bytes appended to contents.dat",
       [](const fs::path& f) { Append(f / "info" / "contents.dat", 3 * sizeof(TContentsRecord) + 5); }, 0,
       "records that no element owns have been cut off"},
      {"intact.dat", [](const fs::path& f) { Append(f / "info" / "intact.dat", 2); }, 0,
       "info\\intact.dat ends in a partial record"},
      // The visits of elements 2 and 3, and part of one more.
      {"history.sub",
       [](const fs::path& f) {
         const int32_t visited[] = {2, 3};
         std::ofstream out(f / "info" / "history.sub", std::ios::binary | std::ios::trunc);
         out.write(reinterpret_cast<const char*>(visited), sizeof visited);
         out.write("\x04\0\0", 3);
       },
       0, "info\\history.sub ends in a partial record", false, nullptr, false,
       [](TDatabase& db) {
         const std::string file = TTempFolder::Read(db.CollectionFile("info\\history.sub"));
         std::string left;
         if (file.size() % 4 != 0) left += std::to_string(file.size()) + " bytes ";
         for (int32_t e : {2, 3})
           if (!db.History->BackQueue.Contains(e)) left += "the visit of #" + std::to_string(e) + " lost ";
         return left;
       }},
  });
}

TEST_F(RepairOfDamagedFiles, RetentionAndUseStatisticsEndingInAPartialRecordAreCutBackToWholeRecords) {
  RepairEach({
      {"Ret.dat", [](const fs::path& f) { Append(f / "info" / "Ret.dat", 3); }, 0,
       "info\\Ret.dat ends in a partial record"},
      {"BackRet.dat", [](const fs::path& f) { Append(f / "info" / "BackRet.dat", 3); }, 0,
       "info\\BackRet.dat ends in a partial record"},
      {"a stats file", [](const fs::path& f) { Append(f / "stats" / "memorized.dat", 2); }, 0,
       "stats\\memorized.dat ends in a partial record"},
  });
}

// The whole records of a record file.
template <class TRecord>
std::vector<TRecord> Records(const fs::path& file) {
  const std::string bytes = TTempFolder::Read(file);
  std::vector<TRecord> records(bytes.size() / sizeof(TRecord));
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(TRecord));
  return records;
}

// Record `number` (from 1) of a record file written over.
template <class TRecord>
void WriteRecord(const fs::path& file, size_t number, const TRecord& record) {
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>((number - 1) * sizeof record));
  out.write(reinterpret_cast<const char*>(&record), sizeof record);
}

std::vector<TRetentionRecord> RetentionDays(const fs::path& file) { return Records<TRetentionRecord>(file); }

// Day `day` (from 1) of a retention file given other counts.
void WriteRetentionDay(const fs::path& file, size_t day, const TRetentionRecord& counts) {
  WriteRecord(file, day, counts);
}

// The first day a retention file counts graded repetitions on.
size_t FirstGradedDay(const fs::path& file) {
  const std::vector<TRetentionRecord> days = RetentionDays(file);
  for (size_t d = 0; d < days.size(); ++d)
    if (days[d].Grade5 + days[d].Grade4 + days[d].Grade3 + days[d].Failed > 0) return d + 1;
  ADD_FAILURE() << file << " counts no graded repetition";
  return 1;
}

// The retention records are counted again from the repetition history by the
// step that verifies it, after a few items were graded: a day counting fewer
// repetitions than the history, one overwritten, and the days of a file cut
// short or emptied. Each learned day is counted again as it was.
TEST_F(RepairOfDamagedFiles, RetentionRecordsDamagedAreRebuiltFromTheRepetitionHistory) {
  const auto grade = [](TDatabase& db) {
    int graded = 0;
    for (int32_t e = 2; e <= db.GetElementCount() && graded < 6; ++e) {
      const TItemInfo r = db.ReadItemInfo(e);
      if (r.Status != esMemorized || r.ElementType != etItem || r.LastRepetition + r.Interval > db.GetToday()) continue;
      TRepetitionData data;
      db.ComputeRepetitionResults(e, static_cast<uint8_t>(2 + graded % 4), data, false);
      db.CommitItemOptimizationData(e, data, false);
      ++graded;
    }
    ASSERT_GT(graded, 1);
  };
  const auto the = [](const char* file) { return [file](const fs::path& f) { return f / "info" / file; }; };
  TRetentionRecord overwritten;
  std::memset(&overwritten, 0xFF, sizeof overwritten);
  // What is left of the damage: the days the exact count finds wrong.
  const auto exact = [](TDatabase& db) {
    TConsistencyOptions options;
    options.ExactRetention = true;
    std::string left;
    for (const std::string& f : CheckCollectionConsistency(db, options))
      if (f.find("Ret.dat") != std::string::npos) left += f + "\n";
    return left;
  };
  RepairEach({
      {"a day of BackRet.dat cleared",
       [&](const fs::path& f) {
         WriteRetentionDay(the("BackRet.dat")(f), FirstGradedDay(the("BackRet.dat")(f)), TRetentionRecord{});
       },
       0, "BackRet.dat of day", true, grade, true, exact},
      {"a day of Ret.dat overwritten",
       [&](const fs::path& f) { WriteRetentionDay(the("Ret.dat")(f), FirstGradedDay(the("Ret.dat")(f)), overwritten); },
       0, "Ret.dat of day", true, grade, false, exact},
      {"BackRet.dat cut short",
       [&](const fs::path& f) {
         CutTo(the("BackRet.dat")(f), (FirstGradedDay(the("BackRet.dat")(f)) - 1) * sizeof(TRetentionRecord));
       },
       0, "missing days were rebuilt from the history", true, grade, true, exact},
      {"BackRet.dat emptied", [&](const fs::path& f) { CutTo(the("BackRet.dat")(f), 0); }, 0,
       "info\\BackRet.dat holds 0 days", true, grade, true, exact},
  });
}

// Damage the consistency checks do not see, in files and records the
// basic checkup, the filespace or the registry step holds against their own
// rules: each
// is mended and named in the report.
TEST_F(RepairOfDamagedFiles, CountsAndListsOutOfTheirRangesAreSetRight) {
  const auto bytes = [](const fs::path& file, size_t at, std::initializer_list<uint8_t> values) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(at));
    for (uint8_t v : values) out.put(static_cast<char>(v));
  };
  const auto file = [this](const char* name) { return TTempFolder::Read(folder_ / "info" / name); };
  const size_t recalls = offsetof(TOptimizationRecord, RecallCounts),
               repetitions = offsetof(TOptimizationRecord, RepetitionCounts), cells = 20 * 20 * 20;
  // Text members given a format no text has, and what the repair makes of it.
  int32_t plain = 0, page = 0;
  const auto strayFormat = [&](const fs::path& f, int32_t member) {
    ASSERT_GT(member, 0);
    bytes(f / "registry" / "text.mem",
          (static_cast<size_t>(member) - 1) * sizeof(TRegistryMemberRecord) + offsetof(TRegistryMemberRecord, Format),
          {9});
  };
  const auto formatIs = [](const int32_t& member, uint8_t expected) {
    return [&member, expected](TDatabase& db) {
      int32_t position = member;
      const uint8_t format = db.GetRegistry(rkText)->GetMemberFormat(position);
      return format == expected ? std::string()
                                : "member #" + std::to_string(member) + " has the format " + std::to_string(format);
    };
  };
  // A member of another kind given a format its kind does not have.
  const auto strayFormatOf = [&](const char* file, int32_t member) {
    return [=, &bytes](const fs::path& f) {
      bytes(f / "registry" / file,
            (static_cast<size_t>(member) - 1) * sizeof(TRegistryMemberRecord) + offsetof(TRegistryMemberRecord, Format),
            {9});
    };
  };
  const auto formatOf = [](TRegistryKind kind, int32_t member, uint8_t expected) {
    return [=](TDatabase& db) {
      int32_t position = member;
      const uint8_t format = db.GetRegistry(kind)->GetMemberFormat(position);
      return format == expected ? std::string()
                                : "member #" + std::to_string(member) + " has the format " + std::to_string(format);
    };
  };
  RepairEach({
      {"a font member's format byte out of its range", strayFormatOf("font.mem", 1), 0,
       "font member #1 has the format 9, which no member of its kind has", true, nullptr, false,
       formatOf(rkFont, 1, 0)},
      {"the item template's format byte out of its range", strayFormatOf("template.mem", 13), 0,
       "Set to Item by its question and answer", true, nullptr, false, formatOf(rkTemplate, 13, 1)},
      {"a cell of kv8opt.dat counting more recalls than repetitions",
       [&](const fs::path& f) {
         const std::string record = TTempFolder::Read(f / "info" / "kv8opt.dat");
         bytes(f / "info" / "kv8opt.dat", recalls + 421, {static_cast<uint8_t>(record[repetitions + 421] + 3)});
       },
       0, "holds counts that contradict each other", false, nullptr, false,
       [&](TDatabase&) {
         const std::string record = file("kv8opt.dat");
         std::string left;
         for (size_t c = 0; c < cells; ++c)
           if (static_cast<uint8_t>(record[recalls + c]) > static_cast<uint8_t>(record[repetitions + c]))
             left += "cell " + std::to_string(c) + " ";
         return left;
       }},
      {"reserved bytes of the .Kno",
       [&](const fs::path&) {
         bytes(s_.KnoPath, offsetof(TDataRecord, Reserved222) + 10, {0x5A, 0x01});
         bytes(s_.KnoPath, offsetof(TDataRecord, Reserved776) + 13, {0xFF});
         // A password marker within a reserved range is no damage.
         TDataRecord marked{};
         SetPasswordMarker(marked, true);
         const auto* field = reinterpret_cast<const uint8_t*>(&marked) + PasswordFieldOffset;
         std::fstream out(s_.KnoPath, std::ios::binary | std::ios::in | std::ios::out);
         out.seekp(static_cast<std::streamoff>(PasswordFieldOffset));
         out.write(reinterpret_cast<const char*>(field), PasswordFieldSize);
       },
       0, "3 bytes that are not zero in its reserved ranges", false, nullptr, false,
       [&](TDatabase&) {
         const std::string kno = TTempFolder::Read(s_.KnoPath);
         TDataRecord read{};
         std::memcpy(&read, kno.data(), std::min(kno.size(), sizeof read));
         if (!HasPasswordMarker(read)) return std::string("the password marker was cleared");
         for (const auto& [at, size] : {std::pair{offsetof(TDataRecord, Reserved222), size_t{277}},
                                        std::pair{offsetof(TDataRecord, Reserved776), size_t{14}}})
           if (kno.substr(at, size) != std::string(size, '\0')) return std::string("a reserved range is not zero");
         return std::string();
       }},
      {"the password mark of the .Kno damaged",
       [&](const fs::path&) { bytes(s_.KnoPath, PasswordFieldOffset + 3, {0x77}); }, 0,
       "The collection has no password: the mark was cleared", false, nullptr, false,
       [&](TDatabase&) {
         const std::string kno = TTempFolder::Read(s_.KnoPath);
         return kno.substr(PasswordFieldOffset, PasswordFieldSize) == std::string(PasswordFieldSize, '\0')
                    ? std::string()
                    : std::string("the password field is not cleared");
       }},
      {"bytes appended to the .Kno", [&](const fs::path&) { Append(s_.KnoPath, 40); }, 0,
       "40 bytes after its record", false, nullptr, false,
       [&](TDatabase&) {
         const uintmax_t size = fs::file_size(s_.KnoPath);
         return size == sizeof(TDataRecord) ? std::string() : "the .Kno holds " + std::to_string(size) + " bytes";
       }},
      {"values outside the filespace in emptyslots.dat",
       [](const fs::path& f) {
         const int32_t strangers[] = {0, -7, 1 << 30};
         std::ofstream(f / "info" / "emptyslots.dat", std::ios::binary | std::ios::app)
             .write(reinterpret_cast<const char*>(strangers), sizeof strangers);
       },
       0, "on the empty slot list lies outside the filespace", true, nullptr, false,
       [&](TDatabase& db) {
         const std::string list = file("emptyslots.dat");
         std::string left;
         for (size_t at = 0; at + 4 <= list.size(); at += 4) {
           int32_t slot = 0;
           std::memcpy(&slot, list.data() + at, 4);
           if (slot < 1 || slot > db.DataRecord.LastSlot) left += std::to_string(slot) + " ";
         }
         return left;
       }},
      {"a plain text member's format byte out of its range",
       [&](const fs::path& f) {
         const auto members = Records<TRegistryMemberRecord>(f / "registry" / "text.mem");
         for (size_t m = 0; m < members.size(); ++m)
           if (members[m].TextOffset != 0 && members[m].Format == 0) {
             plain = static_cast<int32_t>(m) + 1;
             return strayFormat(f, plain);
           }
         FAIL() << "no plain text member to damage";
       },
       0, "has the format 9, which no text has", true, nullptr, false, formatIs(plain, 0)},
      {"a page member's format byte out of its range", [&](const fs::path& f) { strayFormat(f, page); }, 0,
       "Set to HTML by what its storage holds", true,
       [&](TDatabase& db) {
         page = AddHTMLMember(dynamic_cast<TTextRegistry&>(*db.GetRegistry(rkText)), "<p>Seen pages</p>");
         ASSERT_GT(page, 0);
       },
       false, formatIs(page, 2)},
  });
}

// Records `a` and `b` (from 1) of a record file trade places.
template <class TRecord>
void SwapRecords(const fs::path& file, size_t a, size_t b) {
  const std::vector<TRecord> records = Records<TRecord>(file);
  ASSERT_TRUE(a >= 1 && b >= 1 && a <= records.size() && b <= records.size()) << file;
  WriteRecord(file, a, records[b - 1]);
  WriteRecord(file, b, records[a - 1]);
}

// Two records of different elements' histories whose chains go on after
// them (older records follow), the first of them an element's newest
// record when `head`: swapped, each chain leads on into the other's.
std::pair<size_t, size_t> CrossingRecords(const fs::path& folder, bool head) {
  const auto history = Records<TRepetitionRecord>(folder / "info" / "RepHist.dat");
  const auto elements = Records<TItemInfo>(folder / "info" / "elinfo.dat");
  std::vector<size_t> heads, middles;
  for (const TItemInfo& r : elements) {
    if (r.Status == esDeleted || r.HistoryHead <= 0) continue;
    const TRepetitionRecord& newest = history[static_cast<size_t>(r.HistoryHead) - 1];
    if (newest.Next == 0 || history[static_cast<size_t>(newest.Next) - 1].Next == 0) continue;
    heads.push_back(static_cast<size_t>(r.HistoryHead));
    middles.push_back(static_cast<size_t>(newest.Next));
  }
  if (heads.size() < 2) {
    ADD_FAILURE() << "fewer than two histories of three records";
    return {1, 2};
  }
  // The first and the last such element's.
  return {head ? heads.front() : middles.front(), middles.back()};
}

// Records of two histories swapped, or two element records: each chain
// leads on into the other's, so that each element reaches the other's
// older records. The history check puts every record back into the
// history of the element it names, wherever the chains led: no element
// loses a repetition.
TEST_F(RepairOfDamagedFiles, HistoryChainsCrossedBySwappedRecordsKeepEveryRecord) {
  LearnOnDays(3);
  const auto rephist = [](const fs::path& f) { return f / "info" / "RepHist.dat"; };
  std::vector<int32_t> exchanged;
  RepairEach({
      {"two records within two histories swapped",
       [&](const fs::path& f) {
         const auto [a, b] = CrossingRecords(f, false);
         SwapRecords<TRepetitionRecord>(rephist(f), a, b);
       },
       0, "Wrong element in repetition history", true},
      {"the newest record of a history swapped with one within another",
       [&](const fs::path& f) {
         const auto [a, b] = CrossingRecords(f, true);
         SwapRecords<TRepetitionRecord>(rephist(f), a, b);
       },
       0, "Wrong element in repetition history", true},
      {"two element records swapped",
       [&](const fs::path& f) {
         const auto history = Records<TRepetitionRecord>(rephist(f));
         const auto [a, b] = CrossingRecords(f, true);
         exchanged = {history[a - 1].Element, history[b - 1].Element};
         SwapRecords<TItemInfo>(f / "info" / "elinfo.dat", static_cast<size_t>(exchanged[0]),
                                static_cast<size_t>(exchanged[1]));
       },
       0, "Wrong element in repetition history", true, nullptr, true, nullptr, &exchanged},
  });
}

// The days whose schedule chains are not empty, from 1.
std::vector<size_t> ScheduledDays(const std::vector<TWorkloadRecord>& days) {
  std::vector<size_t> scheduled;
  for (size_t d = 0; d < days.size(); ++d)
    if (days[d].FirstScheduled >= 1) scheduled.push_back(d + 1);
  return scheduled;
}

// A day's chain that runs on into another day's, and a day counting more
// items than its chain links: the checkup rebuilds each day from the
// element records, and nothing scheduled is lost.
TEST_F(RepairOfDamagedFiles, DayScheduleChainsDamagedAreRebuiltFromTheElementRecords) {
  const auto workload = [](const fs::path& f) { return f / "info" / "workload.dat"; };
  RepairEach({
      {"a chain linking on into another day's",
       [&](const fs::path& f) {
         const auto days = Records<TWorkloadRecord>(workload(f));
         const std::vector<size_t> scheduled = ScheduledDays(days);
         ASSERT_GE(scheduled.size(), 2u) << "the collection schedules fewer than two days";
         const fs::path info = f / "info" / "elinfo.dat";
         const auto elements = Records<TItemInfo>(info);
         int32_t last = days[scheduled[0] - 1].FirstScheduled;
         while (elements[static_cast<size_t>(last) - 1].NextScheduled != 0)
           last = elements[static_cast<size_t>(last) - 1].NextScheduled;
         TItemInfo linked = elements[static_cast<size_t>(last) - 1];
         linked.NextScheduled = days[scheduled[1] - 1].FirstScheduled;
         WriteRecord(info, static_cast<size_t>(last), linked);
       },
       0, "Wrong repetition date"},
      {"a day counting two items more than its chain",
       [&](const fs::path& f) {
         const auto days = Records<TWorkloadRecord>(workload(f));
         const std::vector<size_t> scheduled = ScheduledDays(days);
         ASSERT_FALSE(scheduled.empty());
         TWorkloadRecord day = days[scheduled.back() - 1];
         day.ScheduledItems += 2;
         WriteRecord(workload(f), scheduled.back(), day);
       },
       0, "Wrong number of items scheduled on"},
  });
}

// Every live element's component pointer leads to a slot of its own.
std::string PointersIntoOthers(TDatabase& db) {
  const std::string store = TTempFolder::Read(db.CollectionFile("info\\compon.dat"));
  std::string left;
  for (int32_t e = 1; e <= db.GetElementCount(); ++e) {
    const TItemInfo r = db.ReadItemInfo(e);
    if (r.Status == esDeleted || r.ComponentPosition < 0) continue;
    uint16_t marker = 0;
    int32_t owner = 0;
    if (static_cast<size_t>(r.ComponentPosition) + 8 <= store.size()) {
      std::memcpy(&marker, store.data() + r.ComponentPosition, 2);
      std::memcpy(&owner, store.data() + r.ComponentPosition + 4, 4);
    }
    if (marker != ComponentSlotMarker || owner != e) left += "#" + std::to_string(e) + " ";
  }
  return left;
}

// A component store replaced without the records' new pointers (as an
// older repair left it): each element's data is found again by its own
// marker; an element whose data the store no longer holds is named.
TEST_F(RepairOfDamagedFiles, ComponentPointersIntoAReplacedStoreFindTheirDataAgain) {
  const auto shifted = [](const fs::path& f) {
    const fs::path store = f / "info" / "compon.dat";
    TTempFolder::Write(store, std::string(37, '\0') + TTempFolder::Read(store));
  };
  RepairEach({{"compon.dat shifted under its pointers", shifted, 0, "does not lead to its data", false, nullptr, false,
               PointersIntoOthers}});
  // One element's slot is gone as well: it is named, the others found.
  int32_t lost = 0;
  std::string lostLine;
  RepairEach({{"compon.dat shifted, one slot overwritten",
               [&](const fs::path& f) {
                 lost = 0;
                 shifted(f);
                 const fs::path store = f / "info" / "compon.dat";
                 std::string bytes = TTempFolder::Read(store);
                 for (size_t at = 0; at + 8 <= bytes.size() && lost == 0; ++at) {
                   uint16_t marker = 0;
                   std::memcpy(&marker, bytes.data() + at, 2);
                   std::memcpy(&lost, bytes.data() + at + 4, 4);
                   if (marker != ComponentSlotMarker || lost <= 1 || lost > elements_) lost = 0;
                   else bytes[at] = bytes[at + 1] = 0;
                 }
                 ASSERT_GT(lost, 0);
                 TTempFolder::Write(store, bytes);
               },
               0, "its texts cannot be recovered", false, nullptr, false, PointersIntoOthers}});
  ASSERT_TRUE(s_.Open());
  const std::string report = TTempFolder::Read(s_.Db.CollectionFile("reports\\Recover.txt"));
  EXPECT_NE(report.find("The component pointer of " + s_.Db.ElementCaption(lost)), std::string::npos) << report;
  const int32_t position = s_.Db.ReadItemInfo(lost).ComponentPosition;
  EXPECT_EQ(position, -1);
  s_.Close();
}

// The component store cut or zeroed: the elements whose data it held are
// left without components, and the text members only they named lose
// every user. Each member is kept, unused, with its text, for the person
// to find in the text registry's window; the report says how many.
TEST_F(RepairOfDamagedFiles, TextMembersWhoseUsersLostTheirComponentDataAreKeptUnused) {
  std::map<int32_t, std::string> texts;
  ASSERT_TRUE(s_.Open());
  IRegistry& registry = *s_.Db.GetRegistry(rkText);
  for (int32_t p = 1; p <= registry.CountMemberRecords(); ++p) {
    if (registry.IsMemberDeleted(p)) continue;
    int32_t at = p;
    registry.GetMemberName(at, texts[p]);
  }
  s_.Close();
  ASSERT_FALSE(texts.empty());
  const auto kept = [&](TDatabase& db) {
    IRegistry& now = *db.GetRegistry(rkText);
    std::string left;
    for (const auto& [p, text] : texts) {
      std::string name;
      int32_t at = p;
      if (!now.IsMemberDeleted(p)) now.GetMemberName(at, name);
      if (name != text) left += "text member #" + std::to_string(p) + " \"" + text + "\" is lost\n";
    }
    return left;
  };
  const char* const unused = "Members of the text registry left without users, kept as unused";
  const fs::path store = folder_ / "info" / "compon.dat";
  RepairEach({
      {"compon.dat cut to its first bytes", [&](const fs::path&) { CutTo(store, 16); }, 0, unused, false, nullptr,
       true, kept},
      {"compon.dat zeroed",
       [&](const fs::path&) { TTempFolder::Write(store, std::string(fs::file_size(store), '\0')); }, 0, unused,
       false, nullptr, true, kept},
  });
}

// The learned matrices stay as the opening read them: all of a record too
// long, what is there of one cut short.
TEST_F(RepairOfDamagedFiles, AnOptimizationRecordOfTheWrongSizeIsWrittenWhole) {
  const std::string learned = TTempFolder::Read((pristine_ / "info" / "kv8opt.dat").string());
  const fs::path record = folder_ / "info" / "kv8opt.dat";
  RepairEach({{"kv8opt.dat too long", [](const fs::path& f) { Append(f / "info" / "kv8opt.dat", 10); }, 0,
               "Wrong size of the optimization record"}});
  EXPECT_EQ(TTempFolder::Read(record.string()), learned);
  RepairEach({{"kv8opt.dat cut short",
               [&](const fs::path& f) { CutTo(f / "info" / "kv8opt.dat", learned.size() - 100); }, 0,
               "Wrong size of the optimization record"}});
  const std::string now = TTempFolder::Read(record.string());
  ASSERT_EQ(now.size(), learned.size());
  EXPECT_EQ(now.substr(0, learned.size() - 100), learned.substr(0, learned.size() - 100));
}

// The comment registry's users are counted again with the others: its
// members list their users again.
TEST_F(RepairOfDamagedFiles, ACommentRegistryCutShortIsCountedAgainFromTheElements) {
  const auto half = [](const char* name) {
    return [name](const fs::path& f) {
      const fs::path file = f / "registry" / name;
      CutTo(file, fs::file_size(file) / 2 + 1);
    };
  };
  RepairEach({{"comment.lst cut short", half("comment.lst"), 0, "Wrong length of registry reference list", true},
              {"comment.reg cut short", half("comment.reg"), 0, "Its text is lost: comment.reg was cut short", true}});
}

// The text list's first links zeroed (the users of titles, the counts kept),
// which the opening tells: the registry step lists every user again.
TEST_F(RepairOfDamagedFiles, ATextListWithUsersZeroedListsThemAgain) {
  RepairEach({{"text.lst users zeroed",
               [](const fs::path& f) {
                 const fs::path file = f / "registry" / "text.lst";
                 std::string bytes = TTempFolder::Read(file);
                 ASSERT_GE(bytes.size(), 16u);
                 std::fill_n(bytes.begin(), 16, '\0');
                 TTempFolder::Write(file, bytes);
               },
               0, "Rebuilding text registry (", true}});
}

// Member records lost while the names file still names their positions:
// the repair's own opening gives them back from their names without a
// question that would stop it (a member file deleted, emptied or with
// records zeroed), every element keeps its title and its components, and
// the registry step counts the members' users again.
TEST_F(RepairOfDamagedFiles, MemberRecordsLostAreReadBackFromTheNamesFile) {
  const auto zero = [](const char* name, size_t first, size_t count) {
    return [=](const fs::path& f) {
      const fs::path file = f / "registry" / name;
      std::string bytes = TTempFolder::Read(file);
      ASSERT_GE(bytes.size(), (first + count) * sizeof(TRegistryMemberRecord)) << name;
      std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(first * sizeof(TRegistryMemberRecord)),
                  count * sizeof(TRegistryMemberRecord), '\0');
      TTempFolder::Write(file, bytes);
    };
  };
  const char* const rebuilt = "The missing members were rebuilt from the names file";
  const char* const readBack = "Their names were read back from the names file";
  // Whom the members served is counted again by the registry step alone.
  RepairEach({
      {"font.mem deleted (its one member)", [](const fs::path& f) { fs::remove(f / "registry" / "font.mem"); }, 0,
       rebuilt, true},
      {"font.mem emptied", [](const fs::path& f) { CutTo(f / "registry" / "font.mem", 0); }, 0, rebuilt, true},
      {"text.mem deleted", [](const fs::path& f) { fs::remove(f / "registry" / "text.mem"); }, 0, rebuilt, true},
      {"text.mem records zeroed (titles among them)", zero("text.mem", 3, 4), 0, readBack, true},
      {"template.mem records zeroed", zero("template.mem", 10, 3), 0, readBack, true},
  });
}

// A member file emptied with its one member reads as an addition cut off
// (the member deleted) while element data still names it: the registry
// step takes the reference out of each component that names it, with a
// line for each, so that nothing names a deleted member.
TEST_F(RepairOfDamagedFiles, AComponentNamingADeletedMemberNoLongerNamesIt) {
  // Its names lost with its records: nothing tells the member again.
  const TDamage emptied{"font.mem emptied (its one member) and font.reg deleted",
                        [](const fs::path& f) {
                          CutTo(f / "registry" / "font.mem", 0);
                          fs::remove(f / "registry" / "font.reg");
                        },
                        0, "font #1 named by component 1 of ", true};
  RepairEach({emptied});
  ASSERT_TRUE(s_.Open());
  std::string report = TTempFolder::Read(s_.Db.CollectionFile("reports\\Recover.txt"));
  EXPECT_NE(report.find("It is deleted\r\n   It is no longer named there"), std::string::npos) << report;
  s_.Close();

  // The basic checkup alone leaves the references: the report names each
  // as not mended, with the step that would have set it right.
  report = BasicCheckupReport(emptied);
  ASSERT_TRUE(s_.Db.CollectionOpen);
  EXPECT_NE(report.find("Not mended: registry\\font.mem, " + s_.Db.ElementCaption(6) +
                        ": font #1 is deleted, but the element names it (\"Rebuild registries\", which sets it right, "
                        "was not chosen)"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(" NOT MENDED"), std::string::npos) << report;
  s_.Close();
}

// A tree record's deletion mark is 1 or 0: the opening reads any other value
// as a damaged record, so the repair sets a deleted element's mark to 1.
// The two reserved fields mean nothing to any reader: whatever they hold is
// kept, and neither the checks nor the repair take it for damage.
TEST_F(RepairOfDamagedFiles, ATreeRecordsDeletionMarkIsOneOrNothingAndItsReservedFieldsAreKept) {
  int32_t deleted = 0;
  const auto deleteOne = [&](TDatabase& db) {
    deleted = db.GetElementCount() - 1;  // an item of the last folder
    ASSERT_FALSE(db.HasChildren(deleted));
    db.DeleteElement(deleted);
    ASSERT_TRUE(db.IsDeleted(deleted));
  };
  const auto tree = [this](int32_t element) {
    return Records<TContentsRecord>(folder_ / "info" / "contents.dat").at(static_cast<size_t>(element) - 1);
  };
  const auto change = [](const fs::path& f, int32_t element, const std::function<void(TContentsRecord&)>& how) {
    TContentsRecord r = Records<TContentsRecord>(f / "info" / "contents.dat").at(static_cast<size_t>(element) - 1);
    how(r);
    WriteRecord(f / "info" / "contents.dat", static_cast<size_t>(element), r);
  };
  RepairEach({
      {"a deleted element's deletion mark 2",
       [&](const fs::path& f) { change(f, deleted, [](TContentsRecord& r) { r.Deleted = 2; }); }, 0,
       "Wrong deletion mark 2 in the hierarchy #", false, deleteOne, true,
       [&](TDatabase&) {
         const int mark = tree(deleted).Deleted;
         return mark == 1 ? std::string() : "the mark is " + std::to_string(mark);
       }},
      {"reserved fields of a tree record not zero",
       [&](const fs::path& f) {
         change(f, 5, [](TContentsRecord& r) {
           r.Reserved1 = 0x5A5A0001;
           r.Reserved2 = -1;
         });
       },
       0, "", false, nullptr, false,
       [&](TDatabase&) {
         const TContentsRecord r = tree(5);
         const int32_t first = r.Reserved1, second = r.Reserved2;
         return first == 0x5A5A0001 && second == -1 ? std::string() : std::string("the reserved fields changed");
       }},
  });
}

// Links registry members hold beyond their registry, damaged: a page's
// filespace slot beyond the filespace's slots (the next new file would be
// given it) or outside the filespace, and a plain text's font that the font
// registry does not have. The filespace step leaves the page without its
// file, a plain text; the registry step takes the font link off. The basic
// checkup alone names both with the step that sets them right.
TEST_F(RepairOfDamagedFiles, MemberLinksBeyondTheirRangesAreLetGo) {
  int32_t page = 0, linked = 0;
  const auto addPage = [&](TDatabase& db) {
    page = AddHTMLMember(dynamic_cast<TTextRegistry&>(*db.GetRegistry(rkText)), "<p>A page of its own</p>");
    ASSERT_GT(page, 0);
  };
  const auto setSlot = [](const fs::path& file, int32_t member, int32_t slot) {
    std::vector<TRegistryMemberRecord> members = Records<TRegistryMemberRecord>(file);
    ASSERT_TRUE(member >= 1 && static_cast<size_t>(member) <= members.size()) << file;
    TRegistryMemberRecord r = members[static_cast<size_t>(member) - 1];
    r.Slot = slot;
    WriteRecord(file, static_cast<size_t>(member), r);
  };
  // Beyond what the collection record counts and what the list of empty
  // slots holds ahead of it.
  const auto beyondLastSlot = [this] {
    TDataRecord kno{};
    const std::string bytes = TTempFolder::Read(s_.KnoPath);
    std::memcpy(&kno, bytes.data(), std::min(bytes.size(), sizeof kno));
    return int32_t{kno.LastSlot} + 100;
  };
  const auto pageLetGo = [&](TDatabase& db) {
    IRegistry& texts = *db.GetRegistry(rkText);
    int32_t p = page;
    const int format = texts.GetMemberFormat(p), slot = texts.GetMemberSlot(page);
    return format == 0 && slot == 0 ? std::string()
                                    : "the page has the format " + std::to_string(format) + " and the slot " +
                                          std::to_string(slot);
  };
  const auto linkFont = [&](const fs::path& f) {
    const auto members = Records<TRegistryMemberRecord>(f / "registry" / "text.mem");
    for (size_t m = 0; m < members.size(); ++m)
      if (members[m].TextOffset != 0 && members[m].Format == 0 && members[m].Slot != 0) {
        linked = static_cast<int32_t>(m) + 1;
        return setSlot(f / "registry" / "text.mem", linked, 77);
      }
    FAIL() << "no text linked to a font";
  };
  const auto linkTakenOff = [&](TDatabase& db) {
    const int32_t font = db.GetRegistry(rkText)->GetMemberSlot(linked);
    return font == 0 ? std::string() : "text #" + std::to_string(linked) + " links font #" + std::to_string(font);
  };
  const TDamage beyond{"a page's slot beyond the filespace's slots",
                       [&](const fs::path& f) { setSlot(f / "registry" / "text.mem", page, beyondLastSlot()); },
                       0, "slots and holds no file\r\n", true, addPage, true, pageLetGo};
  const TDamage fontLink{"a plain text linked to a font beyond the font registry", linkFont, 0,
                         "is linked to font #77, which the font registry does not have\r\n   The link is taken off",
                         true, nullptr, true, linkTakenOff};
  RepairEach({
      beyond,
      {"a page's slot outside the filespace",
       [&](const fs::path& f) { setSlot(f / "registry" / "text.mem", page, 1 << 30); }, 0,
       "lies outside the filespace\r\n", true, addPage, true, pageLetGo},
      fontLink,
  });

  // The basic checkup alone: each named as not mended, with its step.
  for (const auto& [damage, named] :
       {std::pair{&beyond, std::string("names the filespace slot #")},
        std::pair{&fontLink, std::string("is linked to font #77, which the font registry does not have")}}) {
    SCOPED_TRACE(damage->Name);
    const std::string report = BasicCheckupReport(*damage);
    ASSERT_TRUE(s_.Db.CollectionOpen);
    const size_t at = report.find("Not mended: registry\\text.mem: ");
    ASSERT_NE(at, std::string::npos) << report;
    const std::string line = report.substr(at, report.find('\n', at) - at);
    EXPECT_NE(line.find(named), std::string::npos) << line;
    EXPECT_NE(line.find(damage == &beyond ? "(\"Verify filespace\", which sets it right, was not chosen)"
                                          : "(\"Rebuild registries\", which sets it right, was not chosen)"),
              std::string::npos)
        << line;
    s_.Close();
  }
}

// Fonts the font registry does not have named where no use is counted: the
// default text font setting (new text components take it) and an HTML
// component's font (a setting of its viewer). The registry step lets go of
// each, reported; the basic checkup alone names each with that step.
TEST_F(RepairOfDamagedFiles, FontsTheRegistryLacksAsTheDefaultOrAnHTMLComponentsAreLetGo) {
  constexpr int32_t beyond = 200;
  constexpr int32_t element = 5;
  int component = 0;
  const auto htmlFont = [&](TDatabase& db) {
    ASSERT_LT(db.GetRegistry(rkFont)->CountMemberRecords(), beyond);
    const int32_t page = AddHTMLMember(dynamic_cast<TTextRegistry&>(*db.GetRegistry(rkText)), "<p>A page</p>");
    TComponentData data(&db.View());
    ASSERT_TRUE(data.LoadElement(element));
    data.ParentElement = element;
    component = data.ComponentNo + 1;
    ASSERT_TRUE(data.AddComponent(component, ctHTML));
    data.SetComponentText(component, page, false);
    // Written as damage leaves it: an HTML font counts no use.
    ASSERT_TRUE(data.SetComponentFont(component, beyond));
    data.Save(element);
  };
  const auto htmlFontLetGo = [&](TDatabase& db) {
    TComponentData data(&db.View());
    if (!data.LoadElement(element) || data.ComponentNo < component) return std::string("the component is gone");
    const int32_t font = data.GetFontMember(component);
    return font == 0 ? std::string() : "the page's font is #" + std::to_string(font);
  };
  const auto defaultFont = [&](TDatabase& db) {
    ASSERT_LT(db.GetRegistry(rkFont)->CountMemberRecords(), beyond);
    db.Settings.TextFont = beyond;
  };
  const auto defaultFontLetGo = [](TDatabase& db) {
    const int32_t font = db.Settings.TextFont;
    return font == 0 ? std::string() : "the default text font is #" + std::to_string(font);
  };
  const auto none = [](const fs::path&) {};
  const TDamage html{"an HTML component's font beyond the font registry", none, 0,
                     "font #200 named by component", true, htmlFont, false, htmlFontLetGo};
  const TDamage setting{"the default text font beyond the font registry", none, 0,
                        "The default text font is font #200, which the font registry does not have\r\n"
                        "   The setting is cleared",
                        true, defaultFont, true, defaultFontLetGo};
  RepairEach({html, setting});

  for (const auto& [damage, named] :
       {std::pair{&html, std::string("Not mended: info\\compon.dat, ")},
        std::pair{&setting, std::string("Not mended: collection.ini: The default text font (collection.ini) is font #200")}}) {
    SCOPED_TRACE(damage->Name);
    const std::string report = BasicCheckupReport(*damage);
    const size_t at = report.find(named);
    ASSERT_NE(at, std::string::npos) << report;
    const std::string line = report.substr(at, report.find('\n', at) - at);
    EXPECT_NE(line.find("font #200, which the font registry does not have"), std::string::npos) << line;
    EXPECT_NE(line.find("(\"Rebuild registries\", which sets it right, was not chosen)"), std::string::npos) << line;
    s_.Close();
  }
}

// The names of the category registry lost with its names file: the rebuilt
// registry holds its members as deleted, and the folders that named one
// name none, each reported.
TEST_F(RepairOfDamagedFiles, ACategoryWhoseNameIsLostIsNoLongerNamed) {
  RepairEach({{"category.reg deleted", [](const fs::path& f) { fs::remove(f / "registry" / "category.reg"); }, 0,
               "It is deleted\r\n   The element no longer names it", true}});
}

// Font members whose record was set to none or beyond font.dat lead to
// their fonts again: one found by the description it is named by, then the
// other as the only record no member claims. Where the names tell nothing
// and more than one record is left, each is given the collection's default
// font in a record of its own.
TEST_F(RepairOfDamagedFiles, FontMembersWithoutTheirRecordsLeadToTheirFontsAgain) {
  TFontRecord courier{};
  InitFontRecord(courier);
  WriteShortString(courier.Name, "Courier");
  courier.Size = 14;
  int32_t serif = 0, second = 0;
  TFontRecord serifFont{};
  const auto lose = [&](bool described) {
    return [&, described](TDatabase& db) {
      IRegistry& fonts = *db.GetRegistry(rkFont);
      ASSERT_TRUE(fonts.FindMember("Serif", serif));
      auto& records = dynamic_cast<IFontRegistry&>(fonts);
      ASSERT_TRUE(records.ReadFontRecord(fonts.GetMemberSlot(serif), serifFont));
      second = records.AddFont(courier, described ? "" : "Typewriter", false);
      ASSERT_GT(second, 0);
      fonts.SetMemberSlot(serif, 0);
      fonts.SetMemberSlot(second, 99999);
    };
  };
  const auto fontOf = [&](int32_t member) {
    auto& fonts = dynamic_cast<IFontRegistry&>(*s_.Db.GetRegistry(rkFont));
    TFontRecord record{};
    const int32_t slot = fonts.GetMemberSlot(member);
    EXPECT_TRUE(slot >= 1 && fonts.ReadFontRecord(slot, record)) << "member #" << member << ", record " << slot;
    return std::pair{slot, FontRecordToText(record)};
  };
  RepairDamaged({"font records lost", [](const fs::path&) {}, 0, "Its font found by its name in record #", true,
                 lose(true), false},
                TOptions::Every);
  ASSERT_TRUE(s_.Open());
  EXPECT_EQ(fontOf(serif).second, FontRecordToText(serifFont));
  EXPECT_EQ(fontOf(second).second, FontRecordToText(courier));
  s_.Close();

  RepairDamaged({"font records lost, names that tell nothing", [](const fs::path&) {}, 0,
                 "Given the collection's default font in the new record #", true, lose(false), false},
                TOptions::Every);
  ASSERT_TRUE(s_.Open());
  EXPECT_NE(fontOf(serif).first, fontOf(second).first);
  s_.Close();
}

// After comment.reg was cut, the comment registry is built anew with the
// others, its name index with it: a comment whose text survived is found by
// its name, and one typed anew becomes a member of its own.
TEST_F(RepairOfDamagedFiles, ACommentRegistryRebuiltFromACutNamesFileFindsAndAddsCommentsByName) {
  RepairDamaged({"comment.reg cut short",
                 [](const fs::path& f) {
                   const fs::path file = f / "registry" / "comment.reg";
                   CutTo(file, fs::file_size(file) / 2 + 1);
                 },
                 0, "Its text is lost: comment.reg was cut short", true},
                TOptions::Every);
  ASSERT_TRUE(s_.Open());
  TDatabase& db = s_.Db;
  IRegistry& comments = *db.GetRegistry(rkComment);
  std::string kept, lost;
  for (int32_t e = 1; e <= db.GetElementCount(); ++e) {
    const TItemInfo r = db.ReadItemInfo(e);
    if (r.Status == esDeleted) continue;
    int32_t member = r.Comment;
    if (member > 0 && kept.empty()) comments.GetMemberName(member, kept);
    if (member == 0 && e % 2 == 1 && e > 1 && lost.empty()) lost = crash::CommentOf(e);
  }
  ASSERT_FALSE(kept.empty()) << "no comment survived the cut";
  ASSERT_FALSE(lost.empty()) << "no comment was lost with the cut";
  const int32_t keptMember = [&] {
    int32_t p = 0;
    return comments.FindMember(kept, p) ? p : 0;
  }();
  ASSERT_GT(keptMember, 0) << kept;
  const auto added = [&](const std::string& text) {
    const int32_t e = db.AddNewElement(0, 1, etTopic, lmLastChild);
    EXPECT_GT(e, 0);
    db.PendingQueue->Add(e, false);
    return std::pair{e, db.SetCommentText(e, text)};
  };
  const auto [first, again] = added(kept);
  EXPECT_EQ(again, keptMember) << "the surviving comment is shared";
  for (const std::string& text : {lost, std::string("A comment typed after the repair")}) {
    const auto [e, member] = added(text);
    ASSERT_GT(member, 0) << text;
    EXPECT_NE(member, keptMember);
    std::string name;
    int32_t at = member, found = 0;
    comments.GetMemberName(at, name);
    EXPECT_EQ(name, text);
    EXPECT_TRUE(comments.FindMember(text, found) && found == member) << text;
    const int32_t named = db.ReadItemInfo(e).Comment;
    EXPECT_EQ(named, member);
  }
  for (const std::string& f : CheckCollectionConsistency(db)) ADD_FAILURE() << f;
  for (const std::string& f : crash::CheckRegistryUses(db)) ADD_FAILURE() << f;
  s_.Close();
}

// A template whose slot in the component store was set to 0 (where another
// template's data lies) finds its own data again; the rebuilt store holds
// it for the template.
TEST_F(RepairOfDamagedFiles, ATemplateSlotSetToZeroFindsItsDataAgain) {
  const auto zero = [](TDatabase& db) { db.GetRegistry(rkTemplate)->SetMemberSlot(13, 0); };
  RepairEach({{"a template's slot set to 0", [](const fs::path&) {}, 0, "Wrong template slot in compon.dat", true,
               zero, false}});
  ASSERT_TRUE(s_.Open());
  TComponentData data(&s_.Db.View());
  int32_t slot = s_.Db.GetRegistry(rkTemplate)->GetMemberSlot(13);
  data.LoadComponentData(0, s_.Db.CollectionFile("info\\compon.dat"), slot);
  int question = 0, answer = 0;
  EXPECT_TRUE(data.IsQATemplate(question, answer)) << "the Item template's two HTML components";
  s_.Close();
}

}  // namespace
}  // namespace kv
