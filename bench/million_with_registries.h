#pragma once
// The collection of 1,000,000 memorized items of the learning benchmarks
// (memorized_million.h) with real registries on disk: every element has its
// own title in the text registry (names in a scattered order, as texts
// arrive), every tenth element a comment in the comment registry, and every
// item the repetition history its repetitions left (HistoryChain), so that a
// grade is a normal repetition. The collection is built once, opened once so
// that its retention records are counted from those histories, checked, and
// kept in a scratch folder for later runs; each measurement works on a fresh
// copy of it (Copy), and the copies go with the fixture. The folder is named
// after a hash of the code that builds the collection (fixture_key.h,
// made by the build from the fixture and the engine's sources), so a
// collection built by other code is never taken for this one.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/bulk_texts.h"
#include "bench/fixture_key.h"
#include "bench/memorized_million.h"
#include "collection/consistency_check.h"
#include "collection/database.h"
#include "collection/item_info.h"
#include "collection/repetition_record.h"
#include "collection/retention_record.h"
#include "foundation/clock.h"
#include "foundation/codecs.h"
#include "foundation/collection_access.h"
#include "foundation/seam.h"
#include "platform/file_handle.h"
#include "scheduling/scheduling_install.h"
#include "registries/registry_factory.h"
#include "registries/text_registry.h"

namespace kv::bench {


// The history chain of memorized item n (record r), appended to `history`
// and made its head, as grading it would have left it: repetition k of its
// Repetitions made k days after the one before, the last on its
// LastRepetition, the first graded FirstGrade and the later ones 3 to 5, each
// with the interval used and the U-Factor before it; newest first.
inline void HistoryChain(int32_t n, TItemInfo& r, std::vector<TRepetitionRecord>& history) {
  int32_t day = r.LastRepetition;
  for (int32_t k = 2; k <= r.Repetitions; ++k) day -= k;
  int32_t head = 0;
  for (int32_t k = 1; k <= r.Repetitions; ++k) {
    if (k > 1) day += k;
    TRepetitionRecord h{};
    h.Element = n;
    h.Repetition = static_cast<uint8_t>(k);
    h.Interval = static_cast<uint16_t>(k > 1 ? k : 0);
    h.Date = static_cast<int16_t>(day);
    h.Grade = static_cast<uint8_t>(k == 1 ? r.FirstGrade : 3 + (n + k) % 3);
    h.AFactor = r.AFactor;
    h.ForgettingIndex = 10;
    h.UFactor = static_cast<uint16_t>(k > 2 ? 1000 * k / (k - 1) : k == 2 ? 2000 : 0);
    h.Next = head;
    history.push_back(h);
    head = static_cast<int32_t>(history.size());
  }
  r.HistoryHead = head;
}

class TMillionWithRegistries {
 public:
  static constexpr int32_t Elements = TMemorizedMillion::Elements;
  static constexpr int32_t Today = TMemorizedMillion::Today;
  static constexpr int32_t CommentEvery = FixtureCommentEvery;
  // Names the collection in the scratch folder: the hash of the code that
  // builds it.
  static constexpr const char* Key = KV_MILLION_FIXTURE_KEY;
  static constexpr const char* Prefix = "kv_bench_million_registries_";

  // The one fixture of the process, built on first use. A process that
  // measures a smaller collection too (count elements) holds one of each.
  static TMillionWithRegistries& Get(int32_t due, int32_t count = Elements) {
    static std::map<std::pair<int32_t, int32_t>, std::unique_ptr<TMillionWithRegistries>> fixtures;
    std::unique_ptr<TMillionWithRegistries>& fixture = fixtures[{due, count}];
    if (!fixture) fixture = std::make_unique<TMillionWithRegistries>(due, count);
    return *fixture;
  }

  // Whether the scratch folder holds the collection already, so that a
  // benchmark may measure it without building it.
  static bool Kept(int32_t due, int32_t count = Elements) { return std::filesystem::exists(CacheOf(due, count) / "complete"); }

  // The collection is kept in a scratch folder between runs: it is built
  // only when that folder lacks it. Each use marks the folder; folders of
  // other keys unused for a day go when a new one is built.
  explicit TMillionWithRegistries(int32_t due, int32_t count = Elements) : count_(count), cache_(CacheOf(due, count)) {
    namespace fs = std::filesystem;
    InstallSchedulingServices();
    CollectionAccess = amFullAccess;
    if (!fs::exists(cache_ / "complete")) {
      RemoveUnusedCaches();
      Build(due);
    }
    fs::last_write_time(cache_ / "complete", fs::file_time_type::clock::now());
    ClockSeam.Install(&clock_);
    RegistryFactorySeam.Install(&factory_);
  }

  ~TMillionWithRegistries() {
    for (const auto& copy : copies_) std::filesystem::remove_all(copy);
  }

  // A fresh copy of the collection, synced; its .Kno file.
  std::string Copy(const std::string& name) {
    namespace fs = std::filesystem;
    // Named after the process too: another run on the machine may copy the
    // same collection.
    const fs::path to =
        cache_.parent_path() / (cache_.filename().string() + "_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(to);
    fs::create_directories(to);
    fs::copy(cache_ / "million", to / "million", fs::copy_options::recursive);
    fs::copy_file(cache_ / "million.Kno", to / "million.Kno");
    // On disk before it is measured, as a collection at rest is: else the
    // first sync of learning writes the whole copy.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(to))
      if (entry.is_regular_file()) TFileHandle::Open(entry.path(), TOpenMode::Read).Sync();
    copies_.push_back(to);
    return (to / "million.Kno").string();
  }

  void Remove(const std::string& kno) { std::filesystem::remove_all(std::filesystem::path(kno).parent_path()); }

 private:
  // The million keeps the folder name it always had.
  static std::filesystem::path CacheOf(int32_t due, int32_t count) {
    return std::filesystem::temp_directory_path() /
           (std::string(Prefix) + Key + "_" + std::to_string(due) +
            (count == Elements ? std::string() : "_of_" + std::to_string(count)));
  }

  void Build(int32_t due) {
    namespace fs = std::filesystem;
    TMemorizedMillion base(due, "kv_million_registries", false, count_);
    const fs::path folder = base.dir / "million";
    // The in-memory registries of the base fixture leave small files behind.
    fs::remove_all(folder / "registry");
    std::vector<TItemInfo> info(count_);
    const fs::path infoFile = folder / "info" / "elinfo.dat";
    std::ifstream(infoFile, std::ios::binary).read(reinterpret_cast<char*>(info.data()),
                                                   static_cast<std::streamsize>(info.size() * sizeof info[0]));
    WriteFixtureTexts(folder, info);
    std::vector<TRepetitionRecord> history;
    for (int32_t n = 1; n <= count_; ++n)
      if (info[n - 1].Status == esMemorized) HistoryChain(n, info[n - 1], history);
    std::ofstream(folder / "info" / "RepHist.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(history.data()),
               static_cast<std::streamsize>(history.size() * sizeof history[0]));
    std::ofstream(infoFile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(info.data()), static_cast<std::streamsize>(info.size() * sizeof info[0]));
    WriteRetention(folder / "info", history);
    {
      // A first opening by the program, checked: the retention records
      // against the histories too.
      TSeamGuard<IRegistryFactory> real(RegistryFactorySeam, &factory_);
      TDatabase db;
      Database = &db;
      std::string path = base.kno;
      db.OpenCollection(path, true);
      const bool open = db.CollectionOpen;
      TConsistencyOptions exact;
      exact.ExactRetention = true;
      const std::vector<std::string> faults = open ? CheckCollectionConsistency(db, exact) : std::vector<std::string>{};
      db.CloseCollection();
      Database = nullptr;
      if (!open || !fs::exists(folder / "info" / RetentionFileName))
        throw std::runtime_error("the collection of a million did not open");
      if (!faults.empty())
        throw std::runtime_error("the collection of a million is not sound: " + faults.front() + " (" +
                                 std::to_string(faults.size()) + " faults)");
    }
    // Complete before it takes its name, in one rename: a run beside this
    // one sees the whole collection or none. When another run named one
    // first, it is as good as this one.
    const fs::path built = cache_.parent_path() / (cache_.filename().string() + "_built_" + std::to_string(::getpid()));
    fs::remove_all(built);
    fs::create_directories(built);
    fs::rename(folder, built / "million");
    fs::rename(base.kno, built / "million.Kno");
    std::ofstream(built / "complete") << "built by " KV_MILLION_FIXTURE_KEY "\n";
    std::error_code taken;
    if (fs::exists(cache_) && !fs::exists(cache_ / "complete")) fs::remove_all(cache_);
    fs::rename(built, cache_, taken);
    if (taken) fs::remove_all(built);
    if (!fs::exists(cache_ / "complete")) throw std::runtime_error("the collection of a million was not kept");
  }

  // The retention records a first opening counts from the histories when
  // they are missing, counted here in memory: counted record by record on
  // the disk they took minutes at ten million. Record d - 1 counts day d: a
  // first repetition as new, a later one by its grade; the day of the
  // repetition before counts its grade too (BackRet.dat). Each file is as
  // long as its last day counted.
  static void WriteRetention(const std::filesystem::path& info, const std::vector<TRepetitionRecord>& history) {
    std::vector<TRetentionRecord> ret, back;
    const auto on = [](std::vector<TRetentionRecord>& file, int32_t day) -> TRetentionRecord& {
      if (file.size() < static_cast<size_t>(day)) file.resize(static_cast<size_t>(day));
      return file[static_cast<size_t>(day - 1)];
    };
    const auto add = [](uint16_t& counter) {
      if (counter == 65535) throw std::overflow_error("a day of the collection counts too many repetitions");
      ++counter;
    };
    const auto grade = [&](TRetentionRecord& r, uint8_t g) {
      if (g < 3) add(r.Failed);
      else if (g == 3) add(r.Grade3);
      else if (g == 4) add(r.Grade4);
      else if (g == 5) add(r.Grade5);
    };
    for (const TRepetitionRecord& h : history) {
      const int32_t day = h.Date, previous = day - h.Interval;
      if (day < 1 || previous < 1) throw std::runtime_error("a repetition before the first day");
      if (h.Grade > 5) throw std::runtime_error("an ungraded repetition");
      TRetentionRecord& r = on(ret, day);
      if (h.Repetition == 1 && h.Lapses == 0)
        add(r.NewItems);
      else
        grade(r, h.Grade);
      if (previous != day) grade(on(back, previous), h.Grade);
    }
    const auto write = [&](const char* name, const std::vector<TRetentionRecord>& records) {
      std::ofstream(info / name, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(records.data()),
                 static_cast<std::streamsize>(records.size() * sizeof records[0]));
    };
    write(RetentionFileName, ret);
    write(BackRetentionFileName, back);
  }

  // Collections of other keys (older code) that no run used for a day.
  void RemoveUnusedCaches() {
    namespace fs = std::filesystem;
    const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(cache_.parent_path(), ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(Prefix, 0) != 0 || name.find(Key) != std::string::npos) continue;
      const fs::path mark = entry.path() / "complete";
      std::error_code old;
      const auto used = fs::last_write_time(fs::exists(mark) ? mark : entry.path(), old);
      if (!old && used < dayAgo) fs::remove_all(entry.path(), old);
    }
  }

  int32_t count_;
  std::filesystem::path cache_;
  TRegistryFactory factory_;
  TFixedClock clock_{TMemorizedMillion::FixtureDay()};
  std::vector<std::filesystem::path> copies_;
};

}  // namespace kv::bench
