#pragma once
// One run of a crash test's work on a fresh copy of a seed collection, in a
// child process killed at a given pass of the file layer's kill points
// (platform/kill_points.h), with the collection's files copied at every
// pass when asked, as a kill there would leave them.
#include <cstdint>
#include <functional>
#include <string>

namespace kv::testing {
class TScratchCollection;
}

namespace kv::crash {

struct TKilledRun {
  std::string Seed;     // the collection's files each run starts from
  std::string Work;     // where they are copied and opened
  std::string Scratch;  // the count of passes and the copies of every pass
};

// The copy of the collection as a kill at the pass would leave it.
std::string SnapshotOf(const TKilledRun& run, int64_t pass);

// When the kill is armed: after the opening (the work's writes are
// counted), or before it (the opening's own recovery is counted too).
enum class TArmed { AfterOpening, BeforeOpening };

// Copies the seed to Work, then in a child process opens `s` there with
// full access, arms the kill at `killAt` (0: never), runs `work` and closes
// the collection. A killed child is expected killed and gives 0; one that
// ran to its end gives the passes it counted. The child's exit codes: 2 it
// could not open, 3 it could not write the count, 5 a copy failed; `work`
// may exit with codes of its own.
int64_t RunKilledAt(testing::TScratchCollection& s, const TKilledRun& run, int64_t killAt, bool snapshots,
                    const std::function<void()>& work, TArmed armed = TArmed::AfterOpening);

// The sweep after a run with snapshots that counted `passes`: the copy of
// every pass checked (and removed), then a real kill every `step` passes
// (kill(at) runs it), its Work checked. check(folder) gives the faults of
// the collection there (empty: whole); the first three are test failures.
// The copies and kills that showed faults.
int CheckEveryPassAndKills(const TKilledRun& run, int64_t passes, int64_t step,
                           const std::function<std::string(const std::string&)>& check,
                           const std::function<void(int64_t)>& kill);

}  // namespace kv::crash
