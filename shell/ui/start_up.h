#pragma once
#include <string>
#include <vector>

namespace kv {

// Builds the application, installs its message boxes and dialogs, and runs
// the program the command line asks for.
int RunProgram(int argc, char* argv[]);

// The program in the application that stands, its message boxes and
// dialogs installed (args: the arguments after the program's name): with
// SleepChartOption first, the sleep chart alone, on the sleep log named
// after the option or else its own, with no collection; otherwise the
// learning program. Returns the exit code once it has ended.
int StartProgram(const std::vector<std::string>& args);

}  // namespace kv
