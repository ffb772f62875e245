// Operations over many elements of a collection of 1,000,000 memorized items:
// one operation run over every element (new ordinals, each record read and
// written), and a branch of 100,000 children arranged in folders.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/memorized_million.h"
#include "bench/million_with_registries.h"
#include "bench/open_million.h"
#include "collection/element_folders.h"
#include "collection/element_state.h"
#include "collection/set_operations.h"
#include "registries/registry_factory.h"
#include "scheduling/scheduling_install.h"
// The in-memory registries of the tests: titles are all the registries give
// the run over a million here; the arrangement in folders has the program's
// own.
#include "testing/memory_registries.cpp"

namespace {

using kv::bench::TMemorizedMillion;

constexpr int32_t BranchChildren = 100'000;

// Every element, the root too, gets a new ordinal: one run over the whole
// collection with its progress box, the records read and written one by one.
void BM_SetOrdinalsOfAMillion(benchmark::State& state) {
  kv::bench::TOpenMillion m("kv_set_operation_bench");
  if (!m.Open()) {
    state.SkipWithError("collection not opened");
    return;
  }
  m.ForgetOpeningMessages();
  kv::TQueue all("", false);
  m.db->CollectDescendants(1, all);
  double ordinal = 0.5;  // no element has it before the run
  for (auto _ : state) {
    kv::SubsetOperation.Ordinal = ++ordinal;
    kv::ProcessSubset(*m.db, all, kv::boSetOrdinal);
  }
  // The run's one message is its result.
  const std::string expected = std::to_string(all.Count()) + " conversion(s) done";
  if (m.box.First != expected || m.box.Messages != state.iterations())
    state.SkipWithError(("reported: " + m.box.First).c_str());
  if (m.db->GetOrdinal(TMemorizedMillion::Elements) != ordinal) state.SkipWithError("the last ordinal is not set");
  state.counters["elements"] = all.Count();
}

// Element 2 holds elements 3 .. 100,002 as its children; element 100,003 the
// rest; both are children of the root.
void ReshapeTree(const std::string& contentsFile) {
  std::vector<kv::TContentsRecord> tree(TMemorizedMillion::Elements);
  const int32_t firstChild = 3, lastChild = BranchChildren + 2, other = lastChild + 1;
  for (int32_t n = 1; n <= TMemorizedMillion::Elements; ++n) {
    kv::TContentsRecord& r = tree[n - 1];
    if (n == 1) {
      r.FirstChild = 2;
      r.LastChild = other;
      r.ChildCount = 2;
      r.DescendantCount = TMemorizedMillion::Elements - 1;
    } else if (n == 2 || n == other) {
      r.Parent = 1;
      r.PrevSibling = n == other ? 2 : 0;
      r.NextSibling = n == 2 ? other : 0;
      r.FirstChild = n == 2 ? firstChild : other + 1;
      r.LastChild = n == 2 ? lastChild : TMemorizedMillion::Elements;
      r.ChildCount = r.DescendantCount = r.LastChild - r.FirstChild + 1;
    } else {
      const bool inBranch = n <= lastChild;
      r.Parent = inBranch ? 2 : other;
      r.PrevSibling = n == firstChild || n == other + 1 ? 0 : n - 1;
      r.NextSibling = n == lastChild || n == TMemorizedMillion::Elements ? 0 : n + 1;
    }
  }
  std::ofstream(contentsFile, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(tree.data()), static_cast<std::streamsize>(tree.size() * sizeof tree[0]));
}

// The 100,000 children of one element arranged in folders of 70 (the
// default size for the default children limit): 38 folders of 38 folders,
// every child moved, every title of the branch renumbered. On a fresh copy
// of the collection with the program's own registries on disk
// (million_with_registries.h), whose text registry finds a title through its
// name index. One arrangement a run: a second would start from the folders.
void BM_ArrangeInFoldersOf100000Children(benchmark::State& state) {
  kv::InstallRegistryFactory();
  kv::bench::TCountingBox box;
  kv::bench::TMillionWithRegistries& fixture = kv::bench::TMillionWithRegistries::Get(20'000);
  const std::string kno = fixture.Copy("folders");
  ReshapeTree((std::filesystem::path(kno).parent_path() / "million" / "info" / "contents.dat").string());
  kv::MessageBoxSeam.Install(&box);
  auto db = std::make_unique<kv::TDatabase>();
  kv::Database = db.get();
  std::string path = kno;
  db->OpenCollection(path, true);
  box.Messages = 0;
  box.First.clear();
  if (!db->CollectionOpen) state.SkipWithError("collection not opened");
  for (auto _ : state) {
    if (!db->CollectionOpen) break;
    kv::ArrangeInFolders(*db, 2, 70, true);
  }
  if (db->CollectionOpen) {
    if (db->GetChildrenCount(2) != 38) state.SkipWithError("not 38 folders below the branch");
    if (db->GetDescendantCount(2) <= BranchChildren) state.SkipWithError("no folders made");
    if (box.Messages != 0) state.SkipWithError(("reported: " + box.First).c_str());
    db->CloseCollection();
  }
  kv::Database = nullptr;
  db.reset();
  fixture.Remove(kno);
  kv::MessageBoxSeam.Install(nullptr);
}

BENCHMARK(BM_SetOrdinalsOfAMillion)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ArrangeInFoldersOf100000Children)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
