#pragma once
// The program's start: the application's services installed, the main
// window and the element window made and shown, and the start-up run on
// them (the most recent collection opened, its layout applied).
#include <memory>
#include <string>
#include <vector>

namespace kv {

class IMessageBox;
class TElWindForm;
class TKV8Main;

// What a start is given.
struct TProgramStart {
  std::vector<std::string> Args;  // the command line without the program
  // Where the program's messages go; nullptr: its own message dialogs.
  IMessageBox* MessageBox = nullptr;
};

// The running program's windows and the services they use, made in the
// order of the start; they go in the reverse order. The application object
// stands before it and after it. Throws when the start fails.
class TProgramWindows {
 public:
  explicit TProgramWindows(const TProgramStart& start);
  ~TProgramWindows();
  TProgramWindows(const TProgramWindows&) = delete;
  TProgramWindows& operator=(const TProgramWindows&) = delete;

  TKV8Main& Main();
  TElWindForm& ElementWindow();

 private:
  struct TParts;
  std::unique_ptr<TParts> parts_;
};

// Builds the application, starts the program and runs the message loop.
int RunProgram(int argc, char* argv[]);

// The program in the application that stands (args: the arguments after
// the program's name): with SleepChartOption first, the sleep chart alone,
// on the sleep log named after the option or else its own, with no
// collection, its message boxes and dialogs installed by the caller;
// otherwise the learning program. Returns the exit code once it has ended.
int StartProgram(const std::vector<std::string>& args);

}  // namespace kv
