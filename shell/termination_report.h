#pragma once
#include <string>

namespace kv {

// Reads and clears the termination record of the previous run and, when that
// run ended through a fatal error, reports it. nextCollection is the
// collection this start is about to open (empty when none).
// Returns true when a failed end was reported.
bool ReportPreviousTermination(const std::string& nextCollection);

}  // namespace kv
