// Readers of damaged and older files at sizes that show how their time grows:
// a text registry whose member file names names its names file lost, every
// key of a large section of a settings file, and the older versions'
// category list converted as a collection opens.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "collection/database.h"
#include "counting_box.h"
#include "foundation/collection_access.h"
#include "platform/ini_file.h"
#include "registries/registry_factory.h"
#include "registries/text_registry.h"
#include "scheduling/scheduling_install.h"

namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("kv_reader_cost_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A comment registry of n members, each naming a name past the end of its
// names file (a file cut short): the registry opened and every name read.
void BM_LostNames(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const fs::path dir = Scratch("lost_names");
  const fs::path registry = dir / "registry";
  fs::create_directories(registry);
  std::string members(static_cast<size_t>(n) * sizeof(kv::TRegistryMemberRecord), '\0');
  for (int32_t p = 1; p <= n; ++p) {
    kv::TRegistryMemberRecord r{};
    r.UseCount = 1;
    r.TextOffset = 1 + (p - 1) * 20;
    r.TextLength = 20;
    std::memcpy(members.data() + static_cast<size_t>(p - 1) * sizeof r, &r, sizeof r);
  }
  WriteFile(registry / "comment.mem", members);
  WriteFile(registry / "comment.reg", std::string(40, 'x'));
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::CollectionAccess = kv::amReadOnly;  // nothing is rebuilt or written: only read
  for (auto _ : state) {
    kv::TTextRegistry r(kv::rkComment, nullptr, "comment", dir.string());
    bool opened = false;
    r.OpenFiles(opened);
    int64_t empty = 0;
    for (int32_t p = 1; p <= n; ++p) {
      int32_t position = p;
      std::string name;
      r.GetMemberName(position, name);
      empty += name.empty();
    }
    r.CloseFiles(opened);
    if (empty != n) state.SkipWithError("a lost name was read");
  }
  kv::CollectionAccess = kv::amFullAccess;
  kv::MessageBoxSeam.Install(nullptr);
  state.counters["messages"] = box.Messages;
  state.SetItemsProcessed(state.iterations() * n);
  fs::remove_all(dir);
}
BENCHMARK(BM_LostNames)->Arg(175000)->Arg(1750000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every key of a section of n keys read, as a caller reads a whole section
// of a settings file: its key names, then each value.
void BM_IniReadSection(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  const fs::path dir = Scratch("ini");
  std::string text = "[Other]\r\nKey=1\r\n[Big]\r\n";
  for (int k = 0; k < n; ++k) text += "Key " + std::to_string(k) + "=" + std::to_string(k) + "\r\n";
  WriteFile(dir / "big.ini", text);
  for (auto _ : state) {
    const kv::TIniFile ini((dir / "big.ini").string());
    std::vector<std::string> keys;
    ini.ReadSection("Big", keys);
    int64_t sum = 0;
    for (const std::string& key : keys) sum += ini.ReadInteger("Big", key, 0);
    benchmark::DoNotOptimize(sum);
    if (static_cast<int>(keys.size()) != n) state.SkipWithError("keys lost");
  }
  state.SetItemsProcessed(state.iterations() * n);
  fs::remove_all(dir);
}
BENCHMARK(BM_IniReadSection)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The opening of a collection that finds the older category list
// (info\appnodes.dat) of n categories, each with the root's branch: every
// category added to the category registry with its users.
void BM_ConvertAppNodes(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  kv::InstallSchedulingServices();
  kv::InstallRegistryFactory();
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  const fs::path dir = Scratch("appnodes");
  const std::string kno = (dir / "older.Kno").string();
  {
    kv::TDatabase db;
    kv::Database = &db;
    db.StartUpOpen = true;
    std::string path = kno;
    db.OpenCollection(path, true);
    db.CloseCollection();
    kv::Database = nullptr;
  }
  std::string nodes;
  for (int k = 0; k < n; ++k) {
    std::string node(93, '\0');
    const std::string name = "Category " + std::to_string(k);
    node[0] = static_cast<char>(name.size());
    node.replace(1, name.size(), name);
    const int32_t templ = 13, root = 1, hook = 1;
    std::memcpy(node.data() + 81, &templ, 4);
    std::memcpy(node.data() + 85, &root, 4);
    std::memcpy(node.data() + 89, &hook, 4);
    nodes += node;
  }
  const fs::path backup = dir / "backup";
  fs::copy(dir / "older", backup, fs::copy_options::recursive);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir / "older");
    fs::copy(backup, dir / "older", fs::copy_options::recursive);
    WriteFile(dir / "older" / "info" / "appnodes.dat", nodes);
    kv::TDatabase db;
    kv::Database = &db;
    db.StartUpOpen = true;
    std::string path = kno;
    state.ResumeTiming();
    db.OpenCollection(path, true);
    state.PauseTiming();
    if (!db.CollectionOpen || fs::exists(dir / "older" / "info" / "appnodes.dat"))
      state.SkipWithError("the category list was not converted");
    db.CloseCollection();
    kv::Database = nullptr;
    state.ResumeTiming();
  }
  kv::MessageBoxSeam.Install(nullptr);
  state.counters["messages"] = box.Messages;
  state.SetItemsProcessed(state.iterations() * n);
  fs::remove_all(dir);
}
BENCHMARK(BM_ConvertAppNodes)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
