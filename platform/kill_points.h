#pragma once
// Kill points: a test of crash safety counts every write, rename and unlink
// the file layer makes and has the process killed (SIGKILL) at the Nth of
// them, as a crash would stop it there. Nothing is armed in the program; the
// count costs one comparison per write.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace kv {

// The process kills itself when the pass of number `at` (from 1) begins,
// before the write, rename or unlink takes place; 0 disarms. Counting starts
// again from 0.
void ArmKillPoint(int64_t at);
// Passes counted since the last arming (or since the start).
int64_t KillPointsPassed();
// The watcher sees every pass before its write, rename or unlink takes
// place: a test copies the files there as a kill at that pass would leave
// them. nullptr: none.
using TKillPointWatcher = void (*)(int64_t pass);
void WatchKillPoints(TKillPointWatcher watcher);
// Called by the file layer before each write, rename and unlink.
void PassKillPoint();

// The write watcher sees every write of the file layer before it takes
// place: its file, its position (-1: at the file's current offset) and its
// length, so that a test or a benchmark can tell what an operation writes.
// nullptr: none.
using TWriteWatcher = void (*)(const std::filesystem::path& file, int64_t offset, size_t bytes);
void WatchWrites(TWriteWatcher watcher);
// Called by the file layer before each write.
void PassWrite(const std::filesystem::path& file, int64_t offset, size_t bytes);

}  // namespace kv
