#pragma once
// The engine's own path for a new item, as the benchmarks add one: an
// element at the end of the root's children, pending, with its title and a
// comment.
#include <chrono>
#include <cstdint>
#include <string>

#include "collection/database.h"
#include "foundation/queue.h"

namespace kv::bench {

// The time of each step, when asked for: element, pending queue, title, comment.
inline int32_t AddItemWithTexts(TDatabase& db, int32_t n, std::chrono::steady_clock::duration* steps = nullptr) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  const int32_t e = db.AddNewElement(0, 1, etItem, lmLastChild);
  const auto t1 = Clock::now();
  if (db.PendingQueue) db.PendingQueue->Add(e, false);
  const auto t2 = Clock::now();
  db.SetTitleText(e, "New item " + std::to_string(n));
  const auto t3 = Clock::now();
  db.AddComment(e, "Added as number " + std::to_string(n));
  if (steps) {
    const auto t4 = Clock::now();
    steps[0] += t1 - t0;
    steps[1] += t2 - t1;
    steps[2] += t3 - t2;
    steps[3] += t4 - t3;
  }
  return e;
}

}  // namespace kv::bench
