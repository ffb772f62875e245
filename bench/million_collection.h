#pragma once
// A collection of 1,000,000 memorized items in a temporary folder, for the
// benchmarks of learning and of the program's start: a flat tree under the
// root, 20,000 items due today (day 100 of the collection), the others later,
// each chained into its day's schedule. The registries come from the factory
// installed in RegistryFactorySeam when the fixture is made.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "collection/database.h"
#include "collection/workload.h"
#include "foundation/clock.h"
#include "foundation/codecs.h"
#include "foundation/message_box.h"

namespace kv::bench {

namespace fs = std::filesystem;
inline constexpr int32_t kElements = 1'000'000;
inline constexpr int32_t kToday = 100;
inline constexpr int32_t kDueToday = 20'000;

// Items 2 .. kDueToday + 1 are due today (5 days after their last
// repetition), the others 11 to 310 days after theirs, ten days ago.
inline uint16_t Interval(int32_t n) { return static_cast<uint16_t>(n <= kDueToday + 1 ? 5 : 11 + n % 300); }

// Counts every message; a benchmark run must not report anything.
class TCountingBox final : public IMessageBox {
 public:
  int Messages = 0;
  std::string First;
  int Show(const TMsgRequest& r) override {
    if (Messages++ == 0) First = r.Text;
    std::fprintf(stderr, "%s\n", r.Text.c_str());
    return mrNo;
  }
  int Confirm(const std::string& text, unsigned) override { return Show(Request(TMsgKind::YesNo, text)); }
  void PlainMessage(const std::string& text) override { Show(Request(TMsgKind::Error, text)); }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }

 private:
  static TMsgRequest Request(TMsgKind kind, const std::string& text) {
    TMsgRequest r;
    r.Kind = kind;
    r.Text = text;
    return r;
  }
};

struct TMillionCollection {
  fs::path dir;
  std::string kno;
  TFixedClock clock;

  // name: the fixture's folder under the system's temporary folder; now: the
  // clock the collection is made and learned at.
  TMillionCollection(const std::string& name, TDateTime now)
      : dir(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()))),
        kno((dir / "million.Kno").string()),
        clock(now) {
    ClockSeam.Install(&clock);
    CollectionAccess = amFullAccess;
    fs::create_directories(dir);
    TDayNumber firstDay;
    double burden = 0;  // the sum of 1/interval over the memorized items
    for (int32_t n = 2; n <= kElements; ++n) burden += 1.0 / Interval(n);
    {
      TDatabase db;
      db.StartUpOpen = true;
      std::string path = kno;
      db.OpenCollection(path, true);
      db.SetTitleText(1, "A million items");
      firstDay = db.DataRecord.FirstDay - (kToday - 1);
      db.DataRecord.FirstDay = firstDay;
      db.DataRecord.TotalElements = kElements;
      db.DataRecord.TotalItems = kElements - 1;
      db.DataRecord.MemorizedElements = kElements - 1;
      db.DataRecord.MemorizedItems = kElements - 1;
      db.DataRecord.ItemBurden = DoubleToReal48(burden);
      db.DataRecord.FirstWorkloadDay = 1;
      db.CloseCollection();
    }
    // A flat tree: every item is a child of the root.
    std::vector<TContentsRecord> tree(kElements);
    std::vector<TItemInfo> info(kElements);
    std::map<int32_t, std::vector<int32_t>> days;
    const TItemInfo root = TDatabaseRoot(dir / "million" / "info" / "elinfo.dat");
    for (int32_t n = 1; n <= kElements; ++n) {
      TContentsRecord& r = tree[n - 1];
      TItemInfo& e = info[n - 1];
      e.FirstGrade = NoGrade;
      e.ComponentPosition = -1;
      e.Ordinal = DoubleToReal48(n);
      if (n == 1) {
        r.FirstChild = 2;
        r.LastChild = kElements;
        r.ChildCount = r.DescendantCount = kElements - 1;
        e.ElementType = etTopic;
        e.Status = esDismissed;
        e.Title = root.Title;
        continue;
      }
      r.Parent = 1;
      r.PrevSibling = n > 2 ? n - 1 : 0;
      r.NextSibling = n < kElements ? n + 1 : 0;
      e.ElementType = etItem;
      e.Status = esMemorized;
      e.Repetitions = static_cast<uint8_t>(2 + n % 5);
      e.AFactor = static_cast<uint16_t>(1500 + n % 3000);
      e.UFactor = 2000;
      e.FirstGrade = 4;
      e.Interval = Interval(n);
      e.LastRepetition = static_cast<int16_t>(n <= kDueToday + 1 ? kToday - 5 : kToday - 10);
      days[e.LastRepetition + e.Interval].push_back(n);
    }
    // Day chains, newest scheduled first.
    std::vector<TWorkloadRecord> workload(days.rbegin()->first);
    for (auto& [day, elements] : days) {
      TWorkloadRecord& w = workload[day - 1];
      w.ScheduledItems = static_cast<uint16_t>(elements.size());
      for (int32_t n : elements) {
        info[n - 1].NextScheduled = w.FirstScheduled;
        w.FirstScheduled = n;
      }
    }
    auto write = [&](const char* name, const void* data, size_t bytes) {
      std::ofstream(dir / "million" / "info" / name, std::ios::binary | std::ios::trunc)
          .write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
    };
    write("contents.dat", tree.data(), tree.size() * sizeof tree[0]);
    write("elinfo.dat", info.data(), info.size() * sizeof info[0]);
    write("workload.dat", workload.data(), workload.size() * sizeof workload[0]);
  }
  ~TMillionCollection() {
    fs::remove_all(dir);
    ClockSeam.Install(nullptr);
  }

 private:
  // The root's record as the collection object wrote it (its title).
  static TItemInfo TDatabaseRoot(const fs::path& elinfo) {
    char bytes[sizeof(TItemInfo)] = {};
    std::ifstream(elinfo, std::ios::binary).read(bytes, sizeof bytes);
    TItemInfo root{};
    std::memcpy(&root, bytes, sizeof root);
    return root;
  }
};

}  // namespace kv::bench
