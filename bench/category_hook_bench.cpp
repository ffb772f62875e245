// An item added to a category whose hook is full, on the collection of a
// million with registries: the hook is the category's root, which holds the
// million elements as children. Each addition past the children limit
// gathers the first children in a folder and opens a new folder as the
// hook, both numbered by their place among the root's children. The time is
// one addition that does so (the category stored, the item added below the
// new hook).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/million_run.h"
#include "bench/million_with_registries.h"
#include "collection/database.h"
#include "collection/element_links.h"
// The base fixture builds its files with the in-memory registries.
#include "testing/memory_registries.cpp"

namespace {

void BM_AddToFullHookOfAMillionChildren(benchmark::State& state) {
  kv::bench::TMillionRun run(state, 20'000);
  const std::string kno = run.Fixture().Copy("full_hook");
  auto db = std::make_unique<kv::TDatabase>();
  kv::Database = db.get();
  std::string path = kno;
  db->OpenCollection(path, true);
  if (!db->CollectionOpen) state.SkipWithError("the collection did not open");
  const int32_t limit = db->Settings.ChildrenLimit;
  int32_t folders = 0;
  for (auto _ : state) {
    // The hook back on the root after each addition, full again.
    kv::TCategoryRecord category{};
    category.Root = 1;
    category.Hook = 1;
    const int32_t element = db->AppendImportedElement(category, kv::etItem);
    state.PauseTiming();
    std::string fault;
    if (element <= 0 || category.Hook == 1 || db->GetParent(element) != category.Hook) {
      fault = "the item did not go below a new hook";
    } else {
      // The new hook is the root's last child, numbered so.
      const std::string number = "[" + std::to_string(db->GetContentsRecord(1).ChildCount) + "] ";
      const std::string title = db->GetTitleText(category.Hook);
      if (title.rfind(number, 0) != 0) fault = "the new hook is titled " + title + ", not " + number + "...";
    }
    ++folders;
    state.ResumeTiming();
    if (!fault.empty()) {
      state.SkipWithError(fault.c_str());
      break;
    }
  }
  state.counters["root_children"] = db->GetContentsRecord(1).ChildCount;
  state.counters["children_limit"] = limit;
  state.counters["folders"] = folders;
  db->CloseCollection();
  kv::Database = nullptr;
  run.Fixture().Remove(kno);
}
BENCHMARK(BM_AddToFullHookOfAMillionChildren)->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
