#pragma once
// A filespace for registry tests, standing in for the open collection's
// filespace for its lifetime: slots 1 to 10 lie in `elements` itself, slot n above 10 in
// `elements/<n / 10>`. It keeps the last slot and the list of empty slots
// in memory and records what a repair would report. A secondary filespace
// (`secondary`, same layout) exists once UseSecondary() was called.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testing/collection_view_stand_in.h"

namespace kv::testing {

class TTestFilespace final : public TCollectionViewStandIn {
 public:
  explicit TTestFilespace(std::filesystem::path root);
  TTestFilespace(const TTestFilespace&) = delete;
  TTestFilespace& operator=(const TTestFilespace&) = delete;

  std::string GetFilespacePath(int32_t slot, const std::string& extension, int mode) override;
  int32_t AllocateSlot() override;
  void MakeSlotFolder(int32_t slot) override;
  int32_t CopyToFilespace(const std::string& source, int32_t slot) override;
  void AddEmptySlot(int32_t slot) override;
  std::string GetSlotFileName(int32_t slot, int mode) override;
  std::string OldMediaFolder() override { return (root_ / "kv7").string(); }
  int32_t LastSlot() override { return Last; }
  void SetLastSlot(int32_t slot) override { Last = slot; }
  bool VerifySlotAllocation(int32_t slot) override { return slot > Last || Empty.count(slot) > 0; }
  void TakeEmptySlot(int32_t slot) override { Empty.erase(slot); }
  bool HasSecondaryFilespace() override { return secondary_; }
  std::string SlotPathFromSlot(int32_t from, int32_t to) override;
  void ReportRepairError(const std::string& text) override { RepairErrors.push_back(text); }

  void UseSecondary() { secondary_ = true; }
  // The file of a slot in the primary (or secondary) filespace.
  std::filesystem::path File(int32_t slot, const std::string& extension, bool secondary = false) const;

  int32_t Last = 0;
  std::set<int32_t> Empty;
  std::vector<std::string> RepairErrors;

 private:
  std::filesystem::path Base(int32_t slot, bool secondary) const;
  std::filesystem::path root_;
  bool secondary_ = false;
};

}  // namespace kv::testing
