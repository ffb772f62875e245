// The knowledge tree window (offscreen) on a collection of 1,000,000
// elements shaped so that one branch holds 100,001 elements: element 2 with
// 100,000 children. Its root unfolded and folded in the window, the branch
// moved to another element and back, and the branch deleted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/memorized_million.h"
#include "contents/ui/contents_form.h"
#include "foundation/collection_access.h"
#include "scheduling/scheduling_install.h"
#include "testing/memory_registries.cpp"

namespace {

using kv::bench::TMemorizedMillion;

constexpr int32_t Top = 2;
constexpr int32_t BranchChildren = 100'000;
constexpr int32_t Target = Top + BranchChildren + 1;  // a root child without children
constexpr int32_t Holder = Target + 1;                 // a root child holding the rest

// The root's children: the branch, the target and the holder.
void ShapeTree(const std::string& contentsFile) {
  std::vector<kv::TContentsRecord> tree(TMemorizedMillion::Elements);
  auto link = [&tree](int32_t parent, int32_t first, int32_t last) {
    kv::TContentsRecord& p = tree[parent - 1];
    p.FirstChild = first;
    p.LastChild = last;
    p.ChildCount = last - first + 1;
    for (int32_t n = first; n <= last; ++n) {
      kv::TContentsRecord& r = tree[n - 1];
      r.Parent = parent;
      r.PrevSibling = n > first ? n - 1 : 0;
      r.NextSibling = n < last ? n + 1 : 0;
    }
  };
  link(Top, Top + 1, Top + BranchChildren);
  link(Holder, Holder + 1, TMemorizedMillion::Elements);
  tree[0] = {};
  tree[0].FirstChild = Top;
  tree[0].LastChild = Holder;
  tree[0].ChildCount = 3;
  for (int32_t n : {Top, Target, Holder}) {
    kv::TContentsRecord& r = tree[n - 1];
    r.Parent = 1;
    r.PrevSibling = n == Top ? 0 : (n == Target ? Top : Target);
    r.NextSibling = n == Holder ? 0 : (n == Top ? Target : Holder);
    r.DescendantCount = r.ChildCount;
  }
  tree[0].DescendantCount = TMemorizedMillion::Elements - 1;
  std::ofstream(contentsFile, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(tree.data()), static_cast<std::streamsize>(tree.size() * sizeof tree[0]));
}

// The collection opened, the tree window shown with its root unfolded.
struct TOpenTree {
  kv::bench::TCountingBox box;
  TMemorizedMillion f;
  std::unique_ptr<kv::TDatabase> db = std::make_unique<kv::TDatabase>();
  std::unique_ptr<kv::TContentsForm> form;
  explicit TOpenTree(const char* name) : f(20'000, name) {
    kv::InstallSchedulingServices();
    kv::MessageBoxSeam.Install(&box);
    ShapeTree((f.dir / "million" / "info" / "contents.dat").string());
  }
  bool Open() {
    kv::Database = db.get();
    std::string path = f.kno;
    db->OpenCollection(path, true);
    if (!db->CollectionOpen) return false;
    kv::CollectionAccess = kv::amFullAccess;
    form = std::make_unique<kv::TContentsForm>(*db);
    form->show();
    form->Engine().RebuildTree();
    form->Engine().Expand(form->Engine().Tree().Root(), true);
    QApplication::processEvents();
    return true;
  }
  QModelIndex IndexOf(int32_t element) {
    return form->Engine().Tree().IndexOf(form->Engine().FindNode(element));
  }
  ~TOpenTree() {
    form.reset();
    db->CloseCollection();
    kv::Database = nullptr;
    kv::MessageBoxSeam.Install(nullptr);
  }
};

// The branch's root unfolded by the view (its 100,000 children read and
// laid out, the first screen painted) and folded again; it is dropped
// between the runs so that each unfolding reads the children.
void BM_UnfoldAndFoldBranchOf100000Children(benchmark::State& state) {
  TOpenTree t("kv_tree_fold_bench");
  if (!t.Open()) {
    state.SkipWithError("collection not opened");
    return;
  }
  QTreeView* view = t.form->Outline1;
  size_t children = 0;
  for (auto _ : state) {
    view->expand(t.IndexOf(Top));
    view->viewport()->repaint();
    children = t.form->Engine().FindNode(Top)->Children.size();
    view->collapse(t.IndexOf(Top));
    view->viewport()->repaint();
    state.PauseTiming();
    t.form->Engine().UnrestoreNode(Top);
    state.ResumeTiming();
  }
  if (children != BranchChildren) state.SkipWithError("the children are not all listed");
  if (t.box.Messages != 0) state.SkipWithError(("reported: " + t.box.First).c_str());
}
BENCHMARK(BM_UnfoldAndFoldBranchOf100000Children)->Unit(benchmark::kMillisecond);

// The branch, unfolded in the window, moved by the window's move (the
// collection's links and counts, then the loaded nodes) to the last child of
// another element, and back before it, in turns.
void BM_MoveBranchOf100001Elements(benchmark::State& state) {
  TOpenTree t("kv_tree_move_bench");
  if (!t.Open()) {
    state.SkipWithError("collection not opened");
    return;
  }
  t.form->Outline1->expand(t.IndexOf(Top));
  QApplication::processEvents();
  kv::TContents& tree = t.form->Engine();
  bool away = false;
  for (auto _ : state) {
    if (away)
      tree.MoveNode(Top, Target, 0, 1);
    else
      tree.MoveNode(Top, Target, 0, 0);
    away = !away;
    QApplication::processEvents();
  }
  if (t.db->GetDescendantCount(Top) != BranchChildren) state.SkipWithError("the branch changed");
  if (t.box.Messages != 0) state.SkipWithError(("reported: " + t.box.First).c_str());
}
BENCHMARK(BM_MoveBranchOf100001Elements)->Unit(benchmark::kMillisecond);

// The branch deleted from the window, without the questions: every element
// erased and unlinked through the tree's journal.
void BM_DeleteBranchOf100001Elements(benchmark::State& state) {
  TOpenTree t("kv_tree_delete_bench");
  if (!t.Open()) {
    state.SkipWithError("collection not opened");
    return;
  }
  kv::TContents& tree = t.form->Engine();
  for (auto _ : state) {
    tree.MakeVisible(Top, true);
    if (!tree.DeleteSelectedBranch(false)) state.SkipWithError("not deleted");
    QApplication::processEvents();
  }
  // Deleted records stay in the element file; the totals count the live.
  if (t.db->DataRecord.TotalElements != TMemorizedMillion::Elements - BranchChildren - 1 ||
      !t.db->IsDeleted(Top) || t.db->GetDescendantCount(1) != TMemorizedMillion::Elements - BranchChildren - 2)
    state.SkipWithError("the elements are not all deleted");
  if (t.box.Messages != 0) state.SkipWithError(("reported: " + t.box.First).c_str());
}
BENCHMARK(BM_DeleteBranchOf100001Elements)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The window needs the application object; the platform is offscreen.
#include "bench/offscreen_main.h"
