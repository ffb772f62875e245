// Repetition history at the scale of a large collection: 10,000,000 records
// appended across 1,000,000 elements (ten repetitions each, interleaved as
// learning days interleave them), then the histories of 10,000 random
// elements loaded and verified.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <vector>

#include "collection/repetition_history.h"
#include "testing/folder_collection.h"

namespace kv {
namespace {

constexpr int32_t Elements = 1'000'000;
constexpr int Repetitions = 10;
constexpr int Loads = 10'000;

class TBenchHost : public testing::TFolderCollection {
 public:
  // One entry more than Elements, because elements are numbered from 1 and the number is the
  // index.
  explicit TBenchHost(std::string folder) : TFolderCollection(std::move(folder)), infos_(Elements + 1, TItemInfo{}) {}
  TItemInfo GetItemInfo(int32_t element) override { return infos_[element]; }
  void SetItemInfo(int32_t element, const TItemInfo& info) override { infos_[element] = info; }
  int32_t GetElementCount() override { return Elements; }
  bool IsReadOnly() override { return false; }
  TDateTime DayToDate(int32_t day) override { return 38000 + day; }
  std::string DayToString(int32_t day) override { return std::to_string(day); }
  int32_t DateTextToDay(const std::string&, int32_t) override { return 0; }

 private:
  std::vector<TItemInfo> infos_;
};

struct TState {
  std::string folder;
  std::unique_ptr<TBenchHost> host;
  // Declared after the host it is built on, so that it is destroyed before it.
  std::unique_ptr<TRepetitionHistory> history;
  TState() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
    folder = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(folder + "/info");
    host = std::make_unique<TBenchHost>(folder);
    history = std::make_unique<TRepetitionHistory>(*host);
  }
  ~TState() { std::filesystem::remove_all(folder); }
};

// Built at the first call and kept until the program exits: BM_LoadHistory reads what
// BM_AppendHistory left here, so the appending must run first.
TState& State() {
  static TState state;
  return state;
}

void BM_AppendHistory(benchmark::State& st) {
  TState& s = State();
  for (auto _ : st) {
    bool opened;
    s.history->OpenRepHist(opened);
    // Repetitions outside, elements inside: two successive records of one element are 1,000,000
    // additions apart.
    for (int r = 1; r <= Repetitions; ++r)
      for (int32_t e = 1; e <= Elements; ++e) {
        TItemInfo info = s.host->GetItemInfo(e);
        // The host hands out a copy, so the head as the call leaves it must be stored back for the
        // element's next repetition to start from it.
        int32_t head = info.HistoryHead;
        const TRepetitionRecord record{e, static_cast<uint8_t>(r), 0, static_cast<uint16_t>(r == 1 ? 0 : 10),
                                       static_cast<int16_t>(10 * r), 4, 2500, 0, 10, 2000};
        s.history->AddRepetitionRecord(record, head);
        info.HistoryHead = head;
        s.host->SetItemInfo(e, info);
      }
    s.history->CloseRepHist(opened);
  }
  st.SetItemsProcessed(int64_t(Elements) * Repetitions);
}
// One iteration only: the state outlives it, and a second would append ten more records to each
// element, while the loading counts on ten.
BENCHMARK(BM_AppendHistory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadHistory(benchmark::State& st) {
  TState& s = State();
  // A fixed seed repeats the same picks at each run. An element may be picked twice; it then
  // counts twice.
  std::mt19937 random(42);
  std::uniform_int_distribution<int32_t> pick(1, Elements);
  size_t records = 0;
  for (auto _ : st) {
    bool opened;
    s.history->OpenRepHist(opened);
    for (int i = 0; i < Loads; ++i) {
      TElementHistory h;
      int32_t head = 0;
      s.history->LoadElementHistory(pick(random), h, head);
      records += h.size();
    }
    s.history->CloseRepHist(opened);
  }
  // Checks the number of records, not their content: one iteration must give 10,000 x 10 =
  // 100,000.
  if (records != size_t(st.iterations()) * Loads * Repetitions) st.SkipWithError("histories incomplete");
  st.SetItemsProcessed(int64_t(st.iterations()) * Loads);
}
BENCHMARK(BM_LoadHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kv
