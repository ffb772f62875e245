#pragma once
// The answer about use statistics of later dates (TDatabase's
// TrimFutureUseStatistics), kept for the rest of the run.
#include <string>

namespace kv {

// The collection (its path) whose user kept its use statistics of later
// dates: it is not asked again in this run, however many statistics, repairs
// or reopenings follow. FutureStatisticsConfirmed (database.h) holds a Yes.
extern std::string FutureStatisticsKeptFor;

}  // namespace kv
