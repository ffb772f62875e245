#pragma once
// The steps of a computation do not report their own failures: each gives
// back the value the computation goes on with and, when it failed, the cause.
// The operation that runs the steps gathers the causes and reports them once,
// at its end.
#include <string>
#include <utility>
#include <vector>

namespace kv {

// Why a step failed; a help page where the message shows one.
struct TComputationFault {
  std::string Text;
  std::string HelpUrl;
};

// The causes gathered by one operation (or by one step made of steps).
class TComputationFaults {
 public:
  // A cause already gathered is not added again.
  void Add(std::string text, std::string helpUrl = {});
  void Add(const TComputationFaults& other) {
    for (const TComputationFault& f : other.faults_) Add(f.Text, f.HelpUrl);
  }
  bool Empty() const { return faults_.empty(); }
  const std::vector<TComputationFault>& List() const { return faults_; }
  // One message for all: a single cause as it stands, several under the
  // operation's text, one a line; headed puts the text above even a single
  // cause. Nothing when no step failed.
  void Report(const std::string& operation, bool headed = false) const;

 private:
  std::vector<TComputationFault> faults_;
};

// The outcome of one step: its value (the fallback when it failed) and the
// causes of its failure.
template <class T>
struct TComputed {
  T Value{};
  TComputationFaults Faults;
  bool Ok() const { return Faults.Empty(); }
};

// The value of a step; its causes join the operation's.
template <class T>
T Take(TComputed<T> step, TComputationFaults& faults) {
  faults.Add(step.Faults);
  return step.Value;
}

}  // namespace kv
