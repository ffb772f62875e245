#pragma once
// Topic advancement: every memorized topic of subsets/advance.sub whose
// interval is longer than a chosen range is reviewed today and gets a new,
// short random interval within that range. The element browser writes its
// set into that file before the call; the knowledge tree calls it with the
// file as it is.
#include <cstdint>

namespace kv {

class TDatabase;

// Asks for the range in days (1..365, proposing 30); true when accepted.
bool AskIntervalRange(int32_t& range);
// Advances the qualifying topics with a progress box and reports what changed.
void AdvanceTopicReview(TDatabase& db, int32_t range);

}  // namespace kv
