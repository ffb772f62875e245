#pragma once
// A collection of 1,000,000 memorized items for the learning benchmarks
// (or of fewer elements, for a measurement at a smaller size),
// written straight into its files: a flat tree under the root, items 2 ..
// due + 1 due (5 days after their last repetition, today or, as a day counts
// at most 65,535 repetitions, on the days before when there are more than
// 50,000), the others due 1 to 300 days from today, after their last
// repetition 10 to 69 days ago (to 669 days for ten million, so that a day
// still counts no more; today moves on by as many days); day chains newest
// scheduled first; the
// running averages and distributions of the .Kno record hold the items.
// With a branch, item BranchRoot holds every tenth item (20, 30, ...) as
// its children: a branch of 100,000 items spread over every day chain.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collection/database.h"
#include "collection/workload.h"
#include "foundation/clock.h"
#include "foundation/codecs.h"
#include "bench/counting_box.h"
#include "scheduling/scheduling_install.h"
#include "testing/memory_registries.h"

namespace kv::bench {

struct TMemorizedMillion {
  static constexpr int32_t Elements = 1'000'000;
  static constexpr int32_t Today = 100;  // up to a million elements
  static constexpr int32_t BranchRoot = 10;
  const int32_t Due;
  const bool Branch;
  const int32_t Count;  // the elements, the root included

  std::filesystem::path dir;
  std::string kno;
  testing::TMemoryRegistryFactory registries;
  // The day the collection is learned on.
  static TDateTime FixtureDay() { return EncodeDate(2024, 6, 1) + 0.5; }
  TFixedClock clock{FixtureDay()};

  // The items not due were last repeated 10 to 69 days ago, spread so that
  // no day holds more repetitions than a day's retention counters count
  // (a million comes within 200 of it): beyond a million, 66 days for each.
  static int32_t EarlierDays(int32_t count) {
    return count <= Elements ? 60 : 66 * ((count + Elements - 1) / Elements);
  }
  static int32_t TodayOf(int32_t count) { return Today + EarlierDays(count) - 60; }
  const int32_t TodayNo = TodayOf(Count);
  int32_t Earlier(int32_t n) const { return n % EarlierDays(Count); }
  uint16_t Interval(int32_t n) const {
    return static_cast<uint16_t>(n <= Due + 1 ? 5 : 11 + n % 300 + Earlier(n));
  }
  int16_t LastRepetition(int32_t n) const {
    const int32_t dueDays = (Due + 49'999) / 50'000;
    return static_cast<int16_t>(n <= Due + 1 ? TodayNo - 5 - n % dueDays : TodayNo - 10 - Earlier(n));
  }

  static bool InBranch(int32_t n) { return n % 10 == 0 && n != BranchRoot; }

  explicit TMemorizedMillion(int32_t due, const char* name, bool branch = false, int32_t count = Elements)
      : Due(due),
        Branch(branch),
        Count(count),
        dir(std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()))),
        kno((dir / "million.Kno").string()) {
    InstallSchedulingServices();
    ClockSeam.Install(&clock);
    CollectionAccess = amFullAccess;
    std::filesystem::create_directories(dir);
    double burden = 0;  // the sum of 1/interval over the memorized items
    for (int32_t n = 2; n <= Count; ++n) burden += 1.0 / Interval(n);
    {
      TDatabase db;
      db.StartUpOpen = true;
      std::string path = kno;
      db.OpenCollection(path, true);
      db.CloseCollection();
    }
    std::vector<TContentsRecord> tree(Count);
    std::vector<TItemInfo> info(Count);
    std::map<int32_t, std::vector<int32_t>> days;
    std::vector<int32_t> rootChildren, branchChildren;
    for (int32_t n = 2; n <= Count; ++n) (Branch && InBranch(n) ? branchChildren : rootChildren).push_back(n);
    auto link = [&tree](int32_t parent, const std::vector<int32_t>& children) {
      TContentsRecord& p = tree[parent - 1];
      p.FirstChild = children.front();
      p.LastChild = children.back();
      p.ChildCount = static_cast<int32_t>(children.size());
      p.DescendantCount += p.ChildCount;
      for (size_t i = 0; i < children.size(); ++i) {
        TContentsRecord& r = tree[children[i] - 1];
        r.Parent = parent;
        r.PrevSibling = i > 0 ? children[i - 1] : 0;
        r.NextSibling = i + 1 < children.size() ? children[i + 1] : 0;
      }
    };
    if (Branch) link(BranchRoot, branchChildren);
    tree[0].DescendantCount = tree[BranchRoot - 1].DescendantCount;
    link(1, rootChildren);
    for (int32_t n = 1; n <= Count; ++n) {
      TItemInfo& e = info[n - 1];
      e.FirstGrade = NoGrade;
      e.ComponentPosition = -1;
      e.Ordinal = DoubleToReal48(n);
      if (n == 1) {
        e.ElementType = etTopic;
        e.Status = esDismissed;
        continue;
      }
      e.ElementType = etItem;
      e.Status = esMemorized;
      e.Repetitions = static_cast<uint8_t>(2 + n % 5);
      e.AFactor = static_cast<uint16_t>(1500 + n % 3000);
      e.UFactor = 2000;
      e.FirstGrade = 4;
      e.Interval = Interval(n);
      e.LastRepetition = LastRepetition(n);
      days[e.LastRepetition + e.Interval].push_back(n);
    }
    std::vector<TWorkloadRecord> workload(days.rbegin()->first);
    for (auto& [day, elements] : days) {
      TWorkloadRecord& w = workload[day - 1];
      w.ScheduledItems = static_cast<uint16_t>(elements.size());
      for (int32_t n : elements) {
        info[n - 1].NextScheduled = w.FirstScheduled;
        w.FirstScheduled = n;
      }
    }
    // The totals, the running averages and the distributions of the .Kno
    // record hold every item, as memorizing them one by one would have left
    // them. They are written while the element file still holds the root
    // alone: an opening takes totals beyond the element records for a
    // damaged .Kno. The first day is set back here too: an opening of a
    // collection with nothing memorized yet moves it to today.
    {
      TDatabase db;
      std::string path = kno;
      db.OpenCollection(path, true);
      TDataRecord& d = db.DataRecord;
      d.FirstDay = d.FirstDay - (TodayNo - 1);
      d.TotalElements = Count;
      d.TotalItems = Count - 1;
      d.MemorizedItems = Count - 1;
      d.ItemBurden = DoubleToReal48(burden);
      d.FirstWorkloadDay = 1;
      d.MemorizedElements = 0;
      for (int32_t n = 2; n <= Count; ++n) {
        const TItemInfo& r = info[n - 1];
        ++d.MemorizedElements;
        db.ChangeAverage(d.AverageRepetitions, 1, r.Repetitions);
        db.ChangeAverage(d.AverageInterval, 1, r.Interval);
        db.ChangeAverage(d.AverageLastRepetition, 1, r.LastRepetition);
        db.ChangeAverage(d.AverageLapses, 1, r.Lapses);
        db.ChangeAverage(d.AverageAFactor, 1, r.AFactor / 1000.0);
        db.ChangeAverage(d.AverageForgettingIndex, 1, r.ForgettingIndex != 0 ? r.ForgettingIndex : 10);
        db.UpdateDistributions(r, 1);
      }
      db.CloseCollection();
    }
    auto write = [&](const char* name, const void* data, size_t bytes) {
      std::ofstream(dir / "million" / "info" / name, std::ios::binary | std::ios::trunc)
          .write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
    };
    write("contents.dat", tree.data(), tree.size() * sizeof tree[0]);
    write("elinfo.dat", info.data(), info.size() * sizeof info[0]);
    write("workload.dat", workload.data(), workload.size() * sizeof workload[0]);
  }
  ~TMemorizedMillion() {
    std::filesystem::remove_all(dir);
    ClockSeam.Install(nullptr);
  }

  // The collection opened in a new collection object that stands in
  // Database; none, with the reason, when it did not open with its due
  // items outstanding.
  std::unique_ptr<TDatabase> Open(std::string& whyNot) const {
    auto db = std::make_unique<TDatabase>();
    Database = db.get();
    std::string path = kno;
    db->OpenCollection(path, true);
    if (db->CollectionOpen && db->OutstandingItems == Due) return db;
    whyNot = "collection not prepared: outstanding " + std::to_string(db->OutstandingItems);
    Database = nullptr;
    return nullptr;
  }
};

}  // namespace kv::bench
