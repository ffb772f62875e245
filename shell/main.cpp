/*
 * Passes the command line to RunProgram and returns its result as the exit code.
 */
#include "shell/ui/start_up.h"

int main(int argc, char* argv[]) { return kv::RunProgram(argc, argv); }
