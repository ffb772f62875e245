#pragma once
// The desktop's shell for tests, installed for its lifetime: records the
// files and addresses it was asked to open or edit and the programs it was
// asked to start, and answers with the code of the file in FileCodes, else
// of the verb in Codes (started when none is set).
#include <map>
#include <string>
#include <vector>

#include "foundation/shell_open.h"

namespace kv::testing {

class TRecordingDesktop final : public IDesktopShell {
 public:
  TRecordingDesktop() : guard_(DesktopShellSeam, this) {}
  int Execute(const std::string& file, const std::string&, const std::string&, const std::string& verb) override {
    Calls.push_back(verb + ":" + file);
    (verb == "Edit" ? Edited : Opened).push_back(file);
    if (const auto code = FileCodes.find(file); code != FileCodes.end()) return code->second;
    const auto code = Codes.find(verb);
    return code == Codes.end() ? 42 : code->second;
  }
  int StartProgram(const std::string& program, const std::vector<std::string>& arguments) override {
    Calls.push_back("Start:" + program);
    Started.push_back(program);
    return 42;
  }
  std::vector<std::string> Opened, Edited, Started;
  std::vector<std::string> Calls;  // "verb:file" in order ("Start:" for programs)
  std::map<std::string, int> Codes;
  std::map<std::string, int> FileCodes;

 private:
  TSeamGuard<IDesktopShell> guard_;
};

}  // namespace kv::testing
