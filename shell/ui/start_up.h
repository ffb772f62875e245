#pragma once

namespace kv {
// Builds the application, creates the windows and runs the message loop.
int RunProgram(int argc, char* argv[]);
}  // namespace kv
