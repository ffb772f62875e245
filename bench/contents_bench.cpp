// Browsing a collection of 1,000,000 elements: the element browser of all
// elements up to its first screen of rows, the knowledge tree's root
// expanded when it has 100,000 children (with its first screen of titles
// and state images), and the tree's part of an element's change message.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/memorized_million.h"
#include "bench/open_million.h"
#include "contents/browser.h"
#include "contents/contents.h"
#include "contents/contents_tree.h"
#include "scheduling/scheduling_install.h"
// The in-memory registries of the tests: the registry module is not needed to
// measure browsing.
#include "testing/memory_registries.cpp"

namespace {

constexpr int FirstScreenRows = 40;
constexpr int32_t RootChildren = 100'000;

void BM_BrowseAllFirstScreen(benchmark::State& state) {
  kv::bench::TOpenMillion m("kv_browse_bench");
  if (!m.Open()) {
    state.SkipWithError("collection not opened");
    return;
  }
  int32_t shown = 0;
  for (auto _ : state) {
    kv::TBrowser browser(*m.db, kv::bkElements, kv::DefaultBrowserColumns());
    browser.Open({});
    kv::TBrowserModel& model = browser.Model();
    for (int row = 0; row < FirstScreenRows; ++row)
      for (int column = 0; column < kv::BrowserColumnCount; ++column) {
        benchmark::DoNotOptimize(model.data(model.index(row, column)));
        benchmark::DoNotOptimize(model.data(model.index(row, column), Qt::BackgroundRole));
      }
    shown = browser.ElementCount();
  }
  if (shown != kv::bench::TMemorizedMillion::Elements) state.SkipWithError("not every element is in the browser");
  if (m.box.Messages != 0) state.SkipWithError(("reported: " + m.box.First).c_str());
  state.counters["elements"] = shown;
}

// The root gets elements 2 .. 100,001 as its children; every later element
// becomes a child of element 2.
void ReshapeTree(const std::string& contentsFile) {
  using kv::bench::TMemorizedMillion;
  std::vector<kv::TContentsRecord> tree(TMemorizedMillion::Elements);
  const int32_t lastRootChild = RootChildren + 1;
  for (int32_t n = 1; n <= TMemorizedMillion::Elements; ++n) {
    kv::TContentsRecord& r = tree[n - 1];
    if (n == 1) {
      r.FirstChild = 2;
      r.LastChild = lastRootChild;
      r.ChildCount = RootChildren;
      r.DescendantCount = TMemorizedMillion::Elements - 1;
    } else if (n <= lastRootChild) {
      r.Parent = 1;
      r.PrevSibling = n > 2 ? n - 1 : 0;
      r.NextSibling = n < lastRootChild ? n + 1 : 0;
      if (n == 2) {
        r.FirstChild = lastRootChild + 1;
        r.LastChild = TMemorizedMillion::Elements;
        r.ChildCount = r.DescendantCount = TMemorizedMillion::Elements - lastRootChild;
      }
    } else {
      r.Parent = 2;
      r.PrevSibling = n > lastRootChild + 1 ? n - 1 : 0;
      r.NextSibling = n < TMemorizedMillion::Elements ? n + 1 : 0;
    }
  }
  std::ofstream(contentsFile, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(tree.data()), static_cast<std::streamsize>(tree.size() * sizeof tree[0]));
}

void BM_ExpandRootOf100000Children(benchmark::State& state) {
  kv::bench::TOpenMillion m("kv_tree_bench");
  ReshapeTree((m.f.dir / "million" / "info" / "contents.dat").string());
  if (!m.Open()) {
    state.SkipWithError("collection not opened");
    return;
  }
  size_t children = 0;
  for (auto _ : state) {
    kv::TContentsTree tree(*m.db);
    tree.Reset();
    tree.fetchMore(tree.index(0, 0));
    const QModelIndex root = tree.index(0, 0);
    for (int row = 0; row < FirstScreenRows; ++row) {
      benchmark::DoNotOptimize(tree.data(tree.index(row, 0, root)));
      benchmark::DoNotOptimize(tree.data(tree.index(row, 0, root), kv::TContentsTree::StateImageRole));
      benchmark::DoNotOptimize(tree.hasChildren(tree.index(row, 0, root)));
    }
    children = tree.Root()->Children.size();
  }
  if (children != RootChildren) state.SkipWithError("the root's children are not all listed");
  if (m.box.Messages != 0) state.SkipWithError(("reported: " + m.box.First).c_str());
  state.counters["children"] = static_cast<double>(children);
}

// The change message of an element in the knowledge tree's window, its root
// loaded with 100,000 children: an element added as the root's last child
// gets its node (the addition to the collection not timed), and an element
// whose parent is not loaded (as after a repetition) is looked for and left.
void BM_ChangedElementUnderRootOf100000Children(benchmark::State& state) {
  kv::bench::TOpenMillion m("kv_tree_change_bench");
  ReshapeTree((m.f.dir / "million" / "info" / "contents.dat").string());
  if (!m.Open()) {
    state.SkipWithError("collection not opened");
    return;
  }
  kv::TContents contents(*m.db);
  contents.RebuildTree();
  const bool added = state.range(0) == 1;
  int32_t element = RootChildren + 2;  // below element 2, not loaded
  for (auto _ : state) {
    if (added) {
      state.PauseTiming();
      element = m.db->AddNewElement(0, 1, kv::etItem, kv::lmLastChild);
      state.ResumeTiming();
    }
    contents.ElementChanged(element);
  }
  const size_t expected = RootChildren + (added ? state.iterations() : 0);
  if (contents.Tree().Root()->Children.size() != expected) state.SkipWithError("the added nodes are not all there");
  if (m.box.Messages != 0) state.SkipWithError(("reported: " + m.box.First).c_str());
}

BENCHMARK(BM_BrowseAllFirstScreen)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ExpandRootOf100000Children)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ChangedElementUnderRootOf100000Children)->ArgName("added")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
