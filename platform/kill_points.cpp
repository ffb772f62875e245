/*
 * Keeps one process-wide pass count, which arming sets back to 0, and calls the watchers directly
 * from the passing code.
 */
#include "platform/kill_points.h"

#include <signal.h>
#include <unistd.h>

namespace kv {

namespace {
int64_t armedAt = 0;
int64_t passed = 0;
TKillPointWatcher watcher = nullptr;
TWriteWatcher writeWatcher = nullptr;
}  // namespace

void ArmKillPoint(int64_t at) {
  armedAt = at;
  passed = 0;
}

int64_t KillPointsPassed() { return passed; }

void WatchKillPoints(TKillPointWatcher w) { watcher = w; }

void PassKillPoint() {
  ++passed;
  if (watcher) watcher(passed);
  // The watcher has already run here: with 3 armed, it sees pass 3 before the process dies.
  if (armedAt != 0 && passed == armedAt) ::kill(::getpid(), SIGKILL);
}

void WatchWrites(TWriteWatcher w) { writeWatcher = w; }

void PassWrite(const std::filesystem::path& file, int64_t offset, size_t bytes) {
  if (writeWatcher) writeWatcher(file, offset, bytes);
}

}  // namespace kv
