#pragma once
// The elements the user has visited, so that the element window can go back
// and ahead through them.
#include <cstdint>
#include <string>

#include "foundation/queue.h"

namespace kv {

inline constexpr int32_t MaxHistoryLength = 1000;

class THistory {
 public:
  // The back queue lives in the file (saved on change); the ahead queue is
  // kept in memory only. While the program's upkeep runs (SyncLeftToUpkeep)
  // a change reaches the file with the next upkeep (WritePending) instead
  // of at once: a visit is recorded as the next question is drawn, and a
  // write then could wait for a sync running. A kill loses the visits
  // since the last upkeep (a second or so), never the file.
  // The file (1000 values at most) is rewritten in place, within its first
  // page (RewriteInPage); its repeats are dropped as it is read, which a
  // kill between the write and the cut of a shorter history leaves.
  explicit THistory(const std::string& fileName);
  // Merges the ahead queue back; the back queue saves itself.
  ~THistory();
  // Writes the changes the file does not hold yet.
  void WritePending();
  THistory(const THistory&) = delete;
  THistory& operator=(const THistory&) = delete;

  void Add(int32_t element);
  int32_t GoBack(int32_t current);
  int32_t GoAhead();
  void Reorder();

  TQueue BackQueue;   // most recent first, no repeats
  TQueue AheadQueue;  // gone back over, most recent first

 private:
  // Where no upkeep runs, a change is written at once.
  void Changed();
};

}  // namespace kv
