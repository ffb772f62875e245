#pragma once
// Before a file changes: a watcher sees the path of every file the file
// layer is about to write, truncate, create, rename over, rename away or
// remove, before the change takes place, so that it can keep the file's
// former state first (the repair keeps every file it changes, so that a
// kill in the middle of it can be undone). Nothing watches in ordinary
// work; a pass costs one comparison then.
//
// An atomic replace passes its target before it makes its temporary file;
// that file (".<name>.<process>.<counter>.tmp") is a stray one until it is
// renamed (see RemoveStrayReplacements).
//
// A watcher may throw: the change is then not made, and the exception goes
// to the caller of the write. The watcher's own file work passes here too;
// it must let that through.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

namespace kv {

enum class TFileChange : uint8_t {
  Bytes,  // written, truncated or created: the file itself changes
  Gone,   // renamed over, renamed away or removed: its former file is left alone
};

using TFileChangeWatcher = void (*)(const std::filesystem::path& file, TFileChange change);
// nullptr: none. Gives the watcher before.
TFileChangeWatcher WatchFileChanges(TFileChangeWatcher watcher);
// Called by the file layer before each change of a file.
void PassFileChange(const std::filesystem::path& file, TFileChange change);
// The changes passed since the process began, on any thread: whether a
// piece of work changed a file at all.
uint64_t FileChangesSoFar();
// The files passed since the last call, each once (the periodic sync takes
// what the changes wrote instead of listing the collection's folders). A
// file passed before FileChangesSoFar counted it is in the next call's
// files. None when more files were passed than are kept (ChangedFilesKept):
// the caller lists what it needs itself.
std::optional<std::vector<std::filesystem::path>> TakeChangedFiles();
constexpr size_t ChangedFilesKept = 4096;

// `call` runs once, at the next change of a file (on the thread that makes
// it, before the change) or at PassChangeToCome, whichever comes first: the
// program's upkeep sleeps until something waits for it. An empty call
// cancels the one set.
void CallOnNextFileChange(std::function<void()> call);
// Work that will change a file later, left to the one woken (a visit the
// upkeep writes): wakes the call set, as a change would.
void PassChangeToCome();

// Removes a file (not a folder) through the file layer, so that a watcher
// sees it go. False with `ec` set when it could not be removed; false with
// `ec` clear when there was none.
bool RemoveFile(const std::filesystem::path& file, std::error_code& ec);

}  // namespace kv
