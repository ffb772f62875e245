#pragma once
// Learning statistics of a set of elements: collected element by element
// into the batch record, and the report built from them.
#include <cstdint>
#include <string>

#include "collection/item_info.h"

namespace kv {

class TDatabase;
struct TSubsetOperationRecord;

// Adds one element that is not deleted. The repetition history should be
// open; failures are left to the caller.
void CollectElementStatistics(TDatabase& db, int32_t element, const TItemInfo& info, TSubsetOperationRecord& s);
// The report, lines ending in CR LF; "-" stands where there is nothing to
// divide by.
std::string SubsetStatisticsText(TDatabase& db, const TSubsetOperationRecord& s);
// Shows the report through the message routing (progress log, report file
// or an information box).
void SubsetStatisticsReport(TDatabase& db, const TSubsetOperationRecord& s);

}  // namespace kv
