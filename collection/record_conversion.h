#pragma once
// Conversion of an older file of fixed-size records into its current
// counterpart. The records stream through a fixed buffer into a temporary
// file beside the target; only a complete, synced file is renamed to the
// target's name, and only then is the old file deleted. A conversion cut off
// half way therefore leaves the old file whole and no target, and is simply
// run again at the next opening.
#include <cstddef>
#include <functional>
#include <string>

#include "platform/file_handle.h"

namespace kv {

struct TRecordConversion {
  std::string From, To;
  size_t OldSize = 0, NewSize = 0;
  int RefreshStep = 100;  // records between two progress updates
  std::string Caption;    // of the progress box
  // Fills one new record (zeroed, NewSize bytes) from one old record; index
  // counts from 0.
  std::function<void(const char* oldRecord, char* newRecord, size_t index)> Convert;
  // Deletes the old file once the new one is in place (default).
  bool DeleteOld = true;
};

// Throws std::runtime_error on any failure; the target is then untouched.
void ConvertRecordFile(const TRecordConversion& conversion);

// Has write fill the whole new content of the file, which then replaces the
// file in one atomic replace (platform/atomic_replace.h).
void ReplaceFileAtomically(const std::string& path, const std::function<void(TFileHandle& file)>& write);

}  // namespace kv
