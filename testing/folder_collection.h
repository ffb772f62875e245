#pragma once
// The part of a collection view that tests and benchmarks share: an open,
// writable collection in a plain folder, of the current format, whose
// elements are captioned by number. Element records, days and registries are
// the user's to add.
#include <string>
#include <utility>

#include "collection/collection_view.h"

namespace kv::testing {

class TFolderCollection : public ICollectionView {
 public:
  explicit TFolderCollection(std::string folder = {}) : folder_(std::move(folder)) {}
  bool CollectionOpen() override { return true; }
  std::string CollectionPath() override { return folder_; }
  std::string CollectionFile(const std::string& relative) override {
    std::string p = relative;
    for (char& c : p)
      if (c == '\\') c = '/';
    return folder_ + "/" + p;
  }
  bool IsReadOnly() override { return false; }
  std::string ElementCaption(int32_t element) override { return "Item #" + std::to_string(element); }
  double MeasuredForgettingIndex() override { return 10; }
  void SetFolder(std::string folder) { folder_ = std::move(folder); }

 private:
  std::string folder_;
};

}  // namespace kv::testing
