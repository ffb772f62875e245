#pragma once
// The element window as the leech dialog reaches it, recording each call.
// CommitRepetition answers Pending: whether a graded repetition waited.
#include <string>
#include <vector>

#include "scheduling/leech_manager.h"

namespace kv::testing {

class TRecordingLeechHost final : public ILeechHost {
 public:
  std::vector<std::string> Calls;
  bool Pending = false;
  void ShowAnswer() override { Calls.push_back("answer"); }
  void Grade(uint8_t grade) override { Calls.push_back("grade " + std::to_string(grade)); }
  bool CommitRepetition() override {
    Calls.push_back("commit");
    return Pending;
  }
  void Reschedule() override { Calls.push_back("reschedule"); }
  void OpenParameters() override { Calls.push_back("parameters"); }
  void SaveLayout() override { Calls.push_back("layout"); }
};

}  // namespace kv::testing
