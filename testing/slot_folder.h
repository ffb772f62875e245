#pragma once
// The collection's filespace for tests: slot n's file is root/n.<extension>
// whatever the mode; new slots are numbered on from a first number. It
// stands in for the open collection's filespace while it lives; every other
// call goes to the view installed before it.
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/collection_view_stand_in.h"

namespace kv::testing {

class TSlotFolder final : public TCollectionViewStandIn {
 public:
  explicit TSlotFolder(std::filesystem::path root, int32_t lastSlot = 500)
      : root_(std::move(root)), last_(lastSlot) {
    std::filesystem::create_directories(root_);
  }
  std::string GetFilespacePath(int32_t slot, const std::string& extension, int) override {
    return (root_ / (std::to_string(slot) + (extension.empty() ? "" : "." + extension))).string();
  }
  int32_t AllocateSlot() override { return ++last_; }
  // A copy of the file in a new slot (or the given one), under the slot's
  // name with the file's extension upper-cased.
  int32_t CopyToFilespace(const std::string& source, int32_t slot) override {
    if (slot == 0) slot = AllocateSlot();
    std::string extension = std::filesystem::path(source).extension().string();
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::error_code ec;
    std::filesystem::copy_file(source, root_ / (std::to_string(slot) + extension),
                               std::filesystem::copy_options::overwrite_existing, ec);
    return ec ? 0 : slot;
  }
  void MakeSlotFolder(int32_t) override {}
  void AddEmptySlot(int32_t slot) override { Emptied.push_back(slot); }

  // The slots given back, in order.
  std::vector<int32_t> Emptied;

 private:
  std::filesystem::path root_;
  int32_t last_;
};

}  // namespace kv::testing
