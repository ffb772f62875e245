// The damage survey: copies of one learned collection, each damaged in one
// file (cut at a random point, emptied, bytes appended, bits flipped, a
// range zeroed, two records swapped, deleted), opened as start-up opens it,
// used for a short session, closed and opened twice more, then repaired with
// the basic checkup and again with every option. Each copy is held against
// the program's own consistency and registry checks:
//
//   clean     the checks find nothing and nothing was said (the damage was
//             harmless, or the opening set it right)
//   reported  the repair was offered at the opening or at a first use
//   SILENT    the checks find damage and the repair was never offered
//
// and after the repair:
//
//   mended    the checks find nothing
//   named     the checks still find damage, and the report names it as not
//             mended, with the reason
//   FAILING   the checks find damage the report does not name
//
// The table by file and damage, then the shares. The sample in ctest takes
// KV_SURVEY_COPIES copies (40); the full survey:
//
//   KV_SURVEY_COPIES=900 KV_SURVEY_SEED=1 build/test/crash/damage_survey
//
// KV_SURVEY_ONLY=<n> runs copy n alone, KV_SURVEY_FROM=<n> the copies from
// n on (a share of a survey run in parts), KV_SURVEY_VERBOSE=1 lists what the
// checks found in each silent or failing copy and what the repair showed in
// boxes, KV_SURVEY_REPORT=1 prints each repair's report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "collection/consistency_check.h"
#include "collection/contents_record.h"
#include "collection/database.h"
#include "collection/item_info.h"
#include "collection/registry_services.h"
#include "collection/repair_database.h"
#include "collection/repetition_data.h"
#include "collection/repetition_record.h"
#include "collection/retention_record.h"
#include "collection/workload.h"
#include "crash/crash_session.h"
#include "crash/damaged_copy_use.h"
#include "foundation/clock.h"
#include "foundation/message_box.h"
#include "foundation/seam.h"
#include "foundation/shell_services.h"
#include "registries/registry_factory.h"
#include "testing/recording_desktop.h"
#include "testing/repair_shell.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// What the report of a repair says of damage it leaves.
constexpr const char* NotMendedWords = "Not mended: ";

enum class TDamageKind { Cut, Emptied, Appended, BitsFlipped, RangeZeroed, RecordsSwapped, Deleted };
constexpr int DamageKinds = 7;

const char* KindName(TDamageKind kind) {
  switch (kind) {
    case TDamageKind::Cut: return "cut";
    case TDamageKind::Emptied: return "emptied";
    case TDamageKind::Appended: return "bytes appended";
    case TDamageKind::BitsFlipped: return "bits flipped";
    case TDamageKind::RangeZeroed: return "range zeroed";
    case TDamageKind::RecordsSwapped: return "records swapped";
    case TDamageKind::Deleted: return "deleted";
  }
  return "?";
}

enum class TOpening { Clean, Reported, Silent };
enum class TAfterRepair { Mended, Named, Failing };

struct TCopy {
  int Number = 0;
  std::string File;  // relative to the collection's folder; the .Kno as "*.Kno"
  TDamageKind Kind = TDamageKind::Cut;
  TOpening Opening = TOpening::Clean;
  TAfterRepair After = TAfterRepair::Mended;
  bool Opened = true;  // false: the opening refused the copy
  std::string Found;   // the first fault the checks found before the repair
  std::string Left;    // and after it
  std::string ShownInRepair;  // what the repair showed in boxes
};

// The records a file of the collection is made of, for a swap of two.
size_t RecordSize(const std::string& file) {
  const std::string name = fs::path(file).filename().string();
  const std::string ext = fs::path(file).extension().string();
  if (name == "elinfo.dat") return sizeof(TItemInfo);
  if (name == "contents.dat") return sizeof(TContentsRecord);
  if (name == "RepHist.dat") return sizeof(TRepetitionRecord);
  if (name == "Ret.dat" || name == "BackRet.dat") return sizeof(TRetentionRecord);
  if (name == "workload.dat") return sizeof(TWorkloadRecord);
  if (ext == ".mem") return sizeof(TRegistryMemberRecord);
  return 4;
}

// The damage, drawn from `random`, done to `path`.
void Damage(const fs::path& path, TDamageKind kind, std::mt19937& random) {
  std::string bytes = TTempFolder::Read(path.string());
  const auto below = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  switch (kind) {
    case TDamageKind::Cut: bytes.resize(below(bytes.size())); break;
    case TDamageKind::Emptied: bytes.clear(); break;
    case TDamageKind::Appended: {
      const size_t n = 1 + below(64);
      for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(below(256)));
      break;
    }
    case TDamageKind::BitsFlipped:
      if (!bytes.empty())
        for (size_t i = 0, n = 1 + below(8); i < n; ++i) bytes[below(bytes.size())] ^= static_cast<char>(1u << below(8));
      break;
    case TDamageKind::RangeZeroed:
      if (!bytes.empty()) {
        const size_t from = below(bytes.size());
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), std::min(bytes.size() - from, 1 + below(256)), '\0');
      }
      break;
    case TDamageKind::RecordsSwapped: {
      const size_t size = RecordSize(path.string()), records = bytes.size() / size;
      if (records < 2) break;
      const size_t a = below(records);
      size_t b = below(records - 1);
      if (b >= a) ++b;
      std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(a * size),
                       bytes.begin() + static_cast<std::ptrdiff_t>((a + 1) * size),
                       bytes.begin() + static_cast<std::ptrdiff_t>(b * size));
      break;
    }
    case TDamageKind::Deleted: fs::remove(path); return;
  }
  TTempFolder::Write(path, bytes);
}

int EnvNumber(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : otherwise;
}

std::vector<std::string> Checks(TDatabase& db) {
  std::vector<std::string> found;
  try {
    found = CheckCollectionConsistency(db);
    for (std::string& f : crash::CheckRegistryUses(db)) found.push_back(std::move(f));
  } catch (const std::exception& e) {
    found.push_back(std::string("the check stopped: ") + e.what());
  }
  return found;
}

class DamageSurvey : public ::testing::Test {
 protected:
  // One learned collection: the crash seed and six folders more of items
  // with titles (some shared), comments and templates, learned on 21 days,
  // each day's due items graded and a few pending ones memorized.
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    TDatabase& db = s_.Db;
    crash::SeedCollection(db);
    std::vector<int32_t> pending;
    for (int f = 0; f < 6; ++f) {
      const int32_t folder = db.AddNewElement(0, 1, etTopic, lmLastChild);
      db.PendingQueue->Add(folder, false);
      db.SetTitleText(folder, "Chapter " + std::to_string(f));
      db.SetTemplate(folder, 11);
      for (int i = 0; i < 25; ++i) {
        const int32_t e = db.AddNewElement(-1, folder, etItem, lmLastChild);
        db.PendingQueue->Add(e, false);
        db.SetTitleText(e, i % 5 == 0 ? "Shared question" : "Question " + std::to_string(f) + "." + std::to_string(i));
        if (i % 3 == 0) db.AddComment(e, "Note on " + std::to_string(e));
        db.SetTemplate(e, 13);
        pending.push_back(e);
      }
    }
    s_.Close();
    for (int day = 0; day < 21; ++day) {
      s_.Clock.AdvanceDays(1);
      ASSERT_TRUE(s_.Open());
      for (int32_t e = 2; e <= db.GetElementCount(); ++e)
        if (const TItemInfo r = db.ReadItemInfo(e);
            r.Status == esMemorized && r.ElementType == etItem && r.LastRepetition + r.Interval <= db.GetToday()) {
          TRepetitionData data;
          db.ComputeRepetitionResults(e, static_cast<uint8_t>(2 + (e + day) % 4), data, false);
          db.CommitItemOptimizationData(e, data, false);
        }
      for (int i = 0; i < 8 && !pending.empty(); ++i) {
        db.CommitElement(pending.back(), 0, false);
        pending.pop_back();
      }
      s_.Close();
    }
    s_.Clock.AdvanceDays(1);
    ASSERT_TRUE(s_.Open());
    ASSERT_TRUE(Checks(s_.Db).empty()) << Checks(s_.Db).front();
    s_.Close();
    crash::KeepCollection(s_.KnoPath, pristine_);
    for (const fs::directory_entry& f : fs::recursive_directory_iterator(pristine_))
      if (f.is_regular_file()) files_.push_back(fs::relative(f.path(), pristine_).generic_string());
    std::sort(files_.begin(), files_.end());
    files_.push_back("*.Kno");
  }

  fs::path PathOf(const std::string& file) const {
    return file == "*.Kno" ? fs::path(s_.KnoPath) : fs::path(s_.KnoPath).replace_extension() / file;
  }

  // Opens the copy as start-up does: true when open.
  bool Open() {
    s_.Db.TodayCache = 0;
    return s_.Open();
  }

  // Runs the repair with the options on the open copy; the faults the checks
  // then find that its report does not name as not mended, and those it
  // names (in `named`).
  std::vector<std::string> Repair(bool everyOption, std::vector<std::string>& named) {
    RepairOptions = {};
    RepairOptions.MakeBackup = true;  // no question about an earlier report
    if (everyOption)
      RepairOptions.RebuildRegistries = RepairOptions.VerifyFilespace = RepairOptions.RebuildLexicon =
          RepairOptions.VerifyTasklists = RepairOptions.VerifyRepHistory = true;
    {
      testing::TRepairShell shell(s_);
      testing::TRecordingDesktop desktop;  // the report opened for the user
      RepairCollection();
    }
    RepairOptions = {};
    if (!s_.Db.CollectionOpen) return {"the collection does not open after the repair"};
    const std::string report = TTempFolder::Read(s_.Db.CollectionFile("reports\\Recover.txt"));
    if (std::getenv("KV_SURVEY_REPORT")) std::printf("%s\n", report.c_str());
    std::vector<std::string> failing;
    named.clear();
    for (std::string& f : Checks(s_.Db)) {
      if (report.find(NotMendedWords) != std::string::npos)
        named.push_back(std::move(f));
      else
        failing.push_back(std::move(f));
    }
    return failing;
  }

  TCopy Survey(int number, uint32_t seed) {
    std::mt19937 random(seed * 1000003u + static_cast<uint32_t>(number));
    TCopy copy;
    copy.Number = number;
    copy.File = files_[std::uniform_int_distribution<size_t>(0, files_.size() - 1)(random)];
    copy.Kind = static_cast<TDamageKind>(std::uniform_int_distribution<int>(0, DamageKinds - 1)(random));
    crash::RestoreCollection(pristine_, s_.KnoPath);
    Damage(PathOf(copy.File), copy.Kind, random);

    crash::TReadingUser user;
    TSeamGuard<IMessageBox> box(MessageBoxSeam, &user);
    // The opening, a session, and two openings more; a copy the opening
    // refuses is reported when the user was told.
    try {
      copy.Opened = Open();
      if (copy.Opened) {
        crash::UseBriefly(s_.Db);
        s_.Close();
        copy.Opened = Open();
        if (copy.Opened) s_.Close();
        copy.Opened = copy.Opened && Open();
      }
    } catch (const THaltRequest&) {
      // A format byte read as an older format's: the user refused its
      // upgrade when asked, and the program ends there.
      if (s_.Db.CollectionOpen) s_.Close();
      copy.Opened = false;
    }
    const std::vector<std::string> found = copy.Opened ? Checks(s_.Db) : std::vector<std::string>{};
    if (!found.empty()) copy.Found = found.front();
    if (user.RepairOffers() > 0 || (!copy.Opened && !user.Shown.empty()))
      copy.Opening = TOpening::Reported;
    else
      copy.Opening = copy.Opened && found.empty() ? TOpening::Clean : TOpening::Silent;
    if (!copy.Opened) {
      copy.Found = "the opening refused it" + (user.Shown.empty() ? std::string(" without a word") : "");
      return copy;
    }
    std::vector<std::string> named;
    user.Shown.clear();
    std::vector<std::string> left = Repair(false, named);
    if (s_.Db.CollectionOpen) left = Repair(true, named);
    copy.After = !left.empty() ? TAfterRepair::Failing : !named.empty() ? TAfterRepair::Named : TAfterRepair::Mended;
    if (!left.empty()) copy.Left = left.front();
    else if (!named.empty()) copy.Left = named.front();
    // A box during the repair stops it to ask what its log should say.
    for (const std::string& text : user.Shown) copy.ShownInRepair += text.substr(0, 160) + "; ";
    if (s_.Db.CollectionOpen) s_.Close();
    return copy;
  }

  TRegistryFactory factory_;
  testing::TScratchCollection s_{0, &factory_};
  TSeededRandom random_{5};
  TSeamGuard<IRandom> randomGuard_{RandomSeam, &random_};
  fs::path pristine_ = s_.Folder.Path() / "pristine";
  std::vector<std::string> files_;
};

struct TTally {
  int Copies = 0, Clean = 0, Reported = 0, Silent = 0, Refused = 0, Repaired = 0, Mended = 0, Named = 0, Failing = 0;
  void Add(const TCopy& c) {
    ++Copies;
    Clean += c.Opening == TOpening::Clean;
    Reported += c.Opening == TOpening::Reported;
    Silent += c.Opening == TOpening::Silent;
    Refused += !c.Opened;
    if (!c.Opened) return;
    ++Repaired;
    Mended += c.After == TAfterRepair::Mended;
    Named += c.After == TAfterRepair::Named;
    Failing += c.After == TAfterRepair::Failing;
  }
};

void PrintRow(const std::string& name, const TTally& t) {
  std::printf("%-40s %6d %6d %8d %6d %7d %6d %6d %5d %7d\n", name.c_str(), t.Copies, t.Clean, t.Reported, t.Silent,
              t.Refused, t.Repaired, t.Mended, t.Named, t.Failing);
}

TEST_F(DamageSurvey, DamagedCopiesAreReportedAndMendedOrNamed) {
  const int copies = EnvNumber("KV_SURVEY_COPIES", 40), only = EnvNumber("KV_SURVEY_ONLY", -1),
            from = EnvNumber("KV_SURVEY_FROM", 0);
  const auto seed = static_cast<uint32_t>(EnvNumber("KV_SURVEY_SEED", 1));
  const bool verbose = EnvNumber("KV_SURVEY_VERBOSE", 0) != 0;
  TTally total;
  std::map<std::string, TTally> byFile;
  std::map<std::string, TTally> byKind;
  for (int n = from; n < copies; ++n) {
    if (only >= 0 && n != only) continue;
    TCopy c;
    try {
      c = Survey(n, seed);
    } catch (const std::exception& e) {
      // No fault of a copy may escape its operation.
      ADD_FAILURE() << "copy " << n << ": " << e.what();
      if (s_.Db.CollectionOpen) s_.Close();
      continue;
    }
    total.Add(c);
    byFile[c.File + ", " + KindName(c.Kind)].Add(c);
    byKind[KindName(c.Kind)].Add(c);
    if (verbose && (c.Opening == TOpening::Silent || (c.Opened && c.After != TAfterRepair::Mended)))
      std::printf("copy %d, %s %s:%s%s%s%s\n", n, c.File.c_str(), KindName(c.Kind),
                  c.Opening == TOpening::Silent ? " SILENT, " : " ", c.Found.c_str(),
                  c.After == TAfterRepair::Failing ? "; FAILING after the repair: " : c.Left.empty() ? "" : "; named: ",
                  c.Left.c_str());
    if (verbose && !c.ShownInRepair.empty()) std::printf("copy %d: the repair showed %s\n", n, c.ShownInRepair.c_str());
  }
  std::printf("%-40s %6s %6s %8s %6s %7s %6s %6s %5s %7s\n", "file, damage", "copies", "clean", "reported", "SILENT",
              "refused", "repair", "mended", "named", "FAILING");
  for (const auto& [name, t] : byFile)
    if (t.Silent + t.Failing + t.Named > 0) PrintRow(name, t);
  std::printf("by damage:\n");
  for (const auto& [name, t] : byKind) PrintRow(name, t);
  PrintRow("all", total);
  const double silent = total.Copies ? 100.0 * total.Silent / total.Copies : 0.0;
  const double failing = total.Repaired ? 100.0 * total.Failing / total.Repaired : 0.0;
  std::printf("silent %.1f %% of %d copies; failing after the repair %.1f %% of %d repaired (named not mended: %d)\n",
              silent, total.Copies, failing, total.Repaired, total.Named);
  EXPECT_LT(silent, 1.0);
  EXPECT_LE(failing, 2.0);
}

}  // namespace
}  // namespace kv
