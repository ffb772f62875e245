#pragma once
// The repetitions graph of a browser's element set: a window of a later
// module, which the program installs here at start-up. Without it (tests of
// this module, a headless run) nothing is shown.
#include <cstdint>
#include <vector>

#include "foundation/seam.h"

namespace kv {

class IRepetitionsGraphWindow {
 public:
  virtual ~IRepetitionsGraphWindow() = default;
  // Shows the graph of the elements modally.
  virtual void ShowRepetitionsGraph(std::vector<int32_t> elements) { (void)elements; }
};

extern TSeam<IRepetitionsGraphWindow> RepetitionsGraphSeam;

}  // namespace kv
