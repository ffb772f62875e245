// The collection repair's registry and filespace steps on the collection of
// 1,000,000 memorized items with real registries (a title for every element,
// a comment for every tenth): every element given component data first (a
// text component naming its title, in one font), so that the rebuild
// registers 1,000,000 elements and writes a new store of 1,000,000 slots.
// Every benchmark fails when the repair logs a problem on this sound
// collection or reports a message outside its progress box.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/component_slots.h"
#include "bench/million_run.h"
#include "bench/million_with_registries.h"
#include "bench/repair_step_clock.h"
#include "collection/component_data.h"
#include "collection/component_store.h"
#include "collection/file_guard.h"
#include "collection/repair_database.h"
#include "foundation/progress_box.h"
// The base fixture builds its files with the in-memory registries.
#include "testing/memory_registries.cpp"

namespace {

using kv::bench::TMillionWithRegistries;

constexpr int32_t kDueToday = 20'000;
constexpr int32_t kSlotMembers = 10'000;

// A text component naming the element's title, in one font, for every
// element: the slots appended to the store in one write, the records in one.
void AddTitleComponents(kv::TDatabase& db) {
  using namespace kv;
  using kv::bench::GiveEveryElementATextComponent;
  TFontRecord fontRecord{};
  const int32_t font = dynamic_cast<IFontRegistry&>(*db.GetRegistry(rkFont)).AddFont(fontRecord, "Bench font", false);
  GiveEveryElementATextComponent(db, TElementParameters{}, [font](int32_t, const TItemInfo& record) {
    TTextComponentRecord text{};
    text.Font = font;
    text.Text = record.Title;
    return text;
  });
  const int32_t elements = db.GetElementCount();
  std::vector<TItemInfo> info(static_cast<size_t>(elements));
  {
    TElementInfoGuard guard(db);
    db.ElementInfoFile.ReadRange(0, elements, info.data());
  }
  // Each title member is used twice now: by its element's title and its component.
  IRegistry& texts = *db.GetRegistry(rkText);
  TRegistryFiles files(&texts);
  for (int32_t e = 1; e <= elements; ++e) {
    int32_t title = info[static_cast<size_t>(e) - 1].Title;
    texts.AddMemberUser(title, e);
  }
  std::vector<int32_t> listed;
  for (int32_t e = 1; e < IRegistry::MaxListedUsers; ++e) listed.push_back(e);
  db.GetRegistry(rkFont)->SetMemberUsers(font, elements, listed);
}

// Image members with a file each in a slot of their own.
void AddImageMembers(kv::TDatabase& db) {
  using namespace kv;
  IRegistry& images = *db.GetRegistry(rkImage);
  TRegistryFiles files(&images);
  for (int32_t i = 1; i <= kSlotMembers; ++i) {
    const int32_t slot = db.AllocateSlot(false);
    const int32_t p = images.AddMember("Picture " + std::to_string(i));
    images.SetMemberSlot(p, slot);
    images.SetMemberFormat(p, 2);
    TFileHandle f = TFileHandle::Open(db.GetFilespacePath(slot, "jpg", fmPrimary), TOpenMode::Create);
    f.Write("jpeg", 4);
  }
  db.WriteKnoFile(false);
}

// Runs one repair step on the collection opened as the repair's object;
// the share of each of its parts (by the first line each shows) and the
// peak resident memory of the step go to the counters.
template <class Prepare, class Step>
void RunStep(benchmark::State& state, const char* name, Prepare prepare, Step step,
             const std::vector<std::string>& parts = {}) {
  kv::bench::TMillionRun run(state, kDueToday);
  const std::string kno = run.Fixture().Copy(name);
  {
    kv::TDatabase db;
    kv::Database = &db;
    std::string path = kno;
    db.OpenCollection(path, true);
    prepare(db);
    db.CloseCollection();
  }
  kv::TRDatabase repair;
  kv::Database = &repair;
  kv::RepairRunning = true;
  std::string path = kno;
  repair.OpenCollection(path, true);
  repair.ElementCount = static_cast<uint32_t>(repair.GetElementCount());
  repair.InitialLastSlot = static_cast<uint32_t>(repair.DataRecord.LastSlot);
  kv::bench::TRepairStepClock clock(parts);
  kv::IProgressViewFactory* previousView = kv::ProgressViewSeam.Install(&clock);
  kv::bench::ResetPeakMemory();
  const auto start = kv::bench::TRepairStepClock::Clock::now();
  {
    kv::TProgressBox box(true);
    box.Start("Recovering", 0);
    repair.Progress = &box;
    for (auto _ : state) step(repair);
    box.Finish();
  }
  const auto end = kv::bench::TRepairStepClock::Clock::now();
  state.counters["peak_MB"] = kv::bench::PeakMemoryMB();
  kv::ProgressViewSeam.Install(previousView);
  const double whole = std::chrono::duration<double>(end - start).count();
  for (const auto& [part, seconds] : clock.Durations(end)) state.counters[part + " %"] = 100.0 * seconds / whole;
  if (repair.ErrorCount != 0) state.SkipWithError(("logged " + std::to_string(repair.ErrorCount) + " problems").c_str());
  if (repair.Cancelled) state.SkipWithError("the step did not finish");
  repair.CloseCollection();
  kv::Database = nullptr;
  kv::RepairRunning = false;
  run.Fixture().Remove(kno);
  state.SetItemsProcessed(TMillionWithRegistries::Elements);
}

// The registry step: every registry copied member by member, 1,000,000
// elements registered with their title and component members, a store of
// 1,000,000 slots written and installed, the copies compared and installed.
void BM_RebuildRegistries(benchmark::State& state) {
  kv::RepairOptions = kv::TRepairOptions{};
  kv::RepairOptions.RebuildRegistries = true;
  RunStep(state, "rebuild", AddTitleComponents, [](kv::TRDatabase& r) { r.RecoverRegistries(); },
          {"Recovering registries", "Rebuilding ", "Registering components", "Transferring templates", "Verifying ",
           "Copying registry"});
}
BENCHMARK(BM_RebuildRegistries)->Iterations(1)->Unit(benchmark::kSecond);

// The filespace step: 1,000,000 text members looked at, 10,000 image
// members' slot files located and mapped, every slot inspected.
void BM_VerifyFilespace(benchmark::State& state) {
  kv::RepairOptions = kv::TRepairOptions{};
  kv::RepairOptions.VerifyFilespace = true;
  RunStep(state, "filespace", AddImageMembers, [](kv::TRDatabase& r) { r.VerifyFilespace(); });
}
BENCHMARK(BM_VerifyFilespace)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
