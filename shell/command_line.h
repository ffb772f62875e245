#pragma once
// The program's command line: a web address (http:// or https://, in any
// case) is opened by the desktop's browser and the program ends; a file://
// address or any other first argument is a collection to open, its path
// kept exactly as given; without one the most recent collection opens.
// Nothing is handed to a shell.
#include <string>
#include <vector>

namespace kv {

enum class TStartAction { OpenLastCollection, OpenCollection, OpenAddress };

struct TStartCommand {
  TStartAction Action = TStartAction::OpenLastCollection;
  std::string Argument;  // the collection path or the address
};

// args: the arguments after the program's name.
TStartCommand ParseCommandLine(const std::vector<std::string>& args);

}  // namespace kv
