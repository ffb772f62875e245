#pragma once
// A collection for tests of component data: registries in memory with ten
// members per kind, element records in a map, a 500 x 400 component area in
// an element window that stands in while the host lives.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collection/component_data.h"
#include "foundation/element_window_services.h"
#include "testing/folder_collection.h"
#include "testing/memory_registries.h"

namespace kv {

class TTestComponentHost : public testing::TFolderCollection {
 public:
  TTestComponentHost() {
    for (int k = 1; k <= 16; ++k) {
      registries[k] = std::make_unique<testing::TMemoryRegistry>(TRegistryKind(k), "", "r", stores[k]);
      for (int m = 0; m < 10; ++m) stores[k].push_back({"member " + std::to_string(m + 1), {}});
    }
  }
  IRegistry* GetRegistry(int kind) override { return registries.count(kind) ? registries[kind].get() : nullptr; }
  uint8_t DefaultTextAlignment() override { return alignment; }
  int32_t GetTaskDescriptionMember(int32_t, int32_t task) override { return task; }
  int32_t AddElementTask(int32_t, int32_t) override { return 7; }
  void RemoveTaskRecord(int32_t tasklist, int32_t task) override { removedTasks.push_back({tasklist, task}); }
  TItemInfo GetItemInfo(int32_t element) override { return infos[element]; }
  void SetItemInfo(int32_t element, const TItemInfo& info) override {
    infos[element] = info;
    ++infoWrites;
  }
  std::string ElementCaption(int32_t element) override { return "Item #" + std::to_string(element) + ": x"; }

  std::vector<int32_t>& Users(int kind, int32_t member) { return stores[kind][member - 1].Users; }

  // The element window's component area.
  class TArea final : public TNoElementWindow {
   public:
    int width = 500, height = 400;
    void GetComponentAreaSize(int& w, int& h) override {
      w = width;
      h = height;
    }
  };

  std::map<int, std::vector<testing::TMemoryRegistry::TMember>> stores;
  std::map<int, std::unique_ptr<testing::TMemoryRegistry>> registries;
  std::vector<std::pair<int32_t, int32_t>> removedTasks;
  uint8_t alignment = 1;
  TArea area;
  std::map<int32_t, TItemInfo> infos;
  int infoWrites = 0;

 private:
  TSeamGuard<IElementWindowServices> areaGuard_{ElementWindowSeam, &area};
};

}  // namespace kv
