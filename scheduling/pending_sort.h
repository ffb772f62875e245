#pragma once
// Sorting the collection's pending queue (info/intact.dat) by the elements'
// ordinals, smallest first.
#include <cstdint>

namespace kv {

class TDatabase;

// The sort key of an ordinal: a smaller ordinal gets a larger key. Ordinals
// are taken in hundredths; beyond +-21,474,836.47 they share the extreme key,
// so that no ordinal, negative ones included, can overflow the key.
int32_t PendingSortKey(double ordinal);

// Closes the browsers, sorts the queue with a progress box and replaces the
// queue file in one step; on any failure the file stays as it was (the
// failure is reported). Either way the collection's queue is read again from
// the file afterwards, so that memory and file agree.
void SortPendingQueue(TDatabase& db);

}  // namespace kv
