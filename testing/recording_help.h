#pragma once
// The program's help for tests, installed for its lifetime: records the
// topics it was asked to show, in order.
#include <string>
#include <vector>

#include "foundation/help_seam.h"

namespace kv::testing {

class TRecordingHelp final : public IHelpPages {
 public:
  TRecordingHelp() : guard_(HelpPagesSeam, this) {}
  void ShowTopic(const std::string& topic) override { Topics.push_back(topic); }
  std::vector<std::string> Topics;

 private:
  TSeamGuard<IHelpPages> guard_;
};

}  // namespace kv::testing
