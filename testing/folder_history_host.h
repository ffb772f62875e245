#pragma once
// The part of a repetition history host that a test or benchmark shares: the
// collection lives in a plain folder, elements are captioned by number and the
// format is current. The element records and day numbering are the user's.
#include <string>
#include <utility>

#include "collection/repetition_history.h"

namespace kv::testing {

class TFolderHistoryHost : public IHistoryHost {
 public:
  explicit TFolderHistoryHost(std::string folder) : folder_(std::move(folder)) {}
  std::string CollectionFile(const std::string& relative) override {
    std::string p = relative;
    for (char& c : p)
      if (c == '\\') c = '/';
    return folder_ + "/" + p;
  }
  std::string CollectionPath() override { return folder_; }
  std::string ElementCaption(int32_t element) override { return "Item #" + std::to_string(element); }
  bool OlderStructure() override { return false; }
  double MeasuredForgettingIndex() override { return 10; }

 private:
  std::string folder_;
};

}  // namespace kv::testing
