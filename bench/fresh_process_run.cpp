// A fresh process for the benchmarks that measure what a person meets when
// the program starts: it opens the collection named on its command line
// and, asked to "add", adds one item with a title and a comment; "open"
// opens alone. It then closes the collection, as the program's exit does,
// and writes one line to its standard output:
//   <CPU µs since the process began, to the end of open (+ add)>
//   <of them, µs before main: loading> <wall µs of open (+ add)>
//   <read calls> <bytes read> <peak resident KB> <page faults before main>
//   <page faults of open (+ add)> <messages> <wall µs of the closing>
// (reads as /proc/self/io counts them, from the opening to the end of the
// addition), and the first message the engine reported (the closing's
// too) on a second line. Exit status 0 when the collection opened (and the
// item was added).
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/counting_box.h"
#include "bench/item_addition.h"
#include "bench/memorized_million.h"
#include "collection/database.h"
#include "foundation/clock.h"
#include "foundation/message_box.h"
#include "registries/registry_factory.h"
#include "scheduling/scheduling_install.h"
#include "testing/process_io.h"

namespace {

struct TReads {
  int64_t Calls = 0, Bytes = 0;
};

TReads ReadsSoFar() { return {kv::testing::ProcessIoCounter("syscr"), kv::testing::ProcessIoCounter("rchar")}; }

// The peak of this program's resident memory (VmHWM of its own address
// space): ru_maxrss also holds the peak of the benchmark that started it,
// which posix_spawn runs the child in until its exec.
long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The process's CPU µs and page faults so far. On a virtual machine a
// page fault can cost tens of µs: the faults tell where the time of a
// fresh process goes more steadily than its CPU time on a loaded machine.
struct TUsage {
  double CpuUs = 0;
  long Faults = 0;
};

TUsage UsageSoFar() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return {(static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)) * 1e6 +
              static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec),
          u.ru_minflt + u.ru_majflt};
}

}  // namespace

int main(int argc, char** argv) {
  const TUsage start = UsageSoFar();
  if (argc != 3 || (std::strcmp(argv[1], "add") != 0 && std::strcmp(argv[1], "open") != 0)) {
    std::fprintf(stderr, "usage: %s add|open <collection.Kno>\n", argv[0]);
    return 2;
  }
  const bool add = std::strcmp(argv[1], "add") == 0;
  kv::InstallSchedulingServices();
  kv::InstallRegistryFactory();
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::TFixedClock clock{kv::bench::TMemorizedMillion::FixtureDay()};
  kv::ClockSeam.Install(&clock);
  kv::TSeededRandom random{7};
  kv::RandomSeam.Install(&random);

  const TReads before = ReadsSoFar();
  const auto t0 = std::chrono::steady_clock::now();
  kv::TDatabase db;
  kv::Database = &db;
  std::string path = argv[2];
  db.OpenCollection(path, true);
  bool done = db.CollectionOpen;
  if (done && add) {
    const int32_t count = db.DataRecord.TotalElements;
    kv::bench::AddItemWithTexts(db, count + 1);
    done = db.DataRecord.TotalElements == count + 1;
  }
  const double wallUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  const TUsage end = UsageSoFar();
  const TReads after = ReadsSoFar();
  const long peakKb = PeakResidentKb();
  const auto closing = std::chrono::steady_clock::now();
  if (db.CollectionOpen) db.CloseCollection();
  kv::Database = nullptr;
  const double closeUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - closing).count();
  std::printf("%.0f %.0f %.0f %lld %lld %ld %ld %ld %d %.0f\n%s\n", end.CpuUs, start.CpuUs, wallUs,
              static_cast<long long>(after.Calls - before.Calls), static_cast<long long>(after.Bytes - before.Bytes),
              peakKb, start.Faults, end.Faults - start.Faults, box.Messages, closeUs, box.First.c_str());
  std::fflush(stdout);
  return done ? 0 : 1;
}
