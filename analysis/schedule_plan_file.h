#pragma once
// Plan files: an ini file in the program's plans folder, section "Length"
// (key "Hours": the schedule's length as typed) and section "Schedule"
// (keys "Activity" + row number: one activity line each). A file may come in
// Windows-1252 or UTF-8; it is written in UTF-8, whole, by an atomic replace.
#include <string>

#include "foundation/codecs.h"

namespace kv {

class TSchedulePlan;

// Fills rows 1, 2, ... with the activities in the order of their numbers
// (gaps and empty lines skipped, every number read), sets the length and
// recomputes the schedule; the plan is not modified afterwards. Throws
// TFileError when the file cannot be read.
void ReadPlanFile(const std::string& path, TSchedulePlan& plan);
// Writes every used row; with daily, each line made concrete for the day.
// Throws TFileError.
void WritePlanFile(const std::string& path, const TSchedulePlan& plan, bool daily, TDateTime day);

}  // namespace kv
