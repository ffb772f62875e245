/*
 * Provides the fallback behind CollectionAccessSeam while no collection is installed. Simple
 * queries get answers that describe an empty, read-only collection, while calls that need real
 * files, items or history throw.
 */
#include "scheduling/collection_access.h"

#include <stdexcept>

namespace kv {
namespace {
// Being noreturn, it lets overrides with a result end without a return statement.
[[noreturn]] void NoCollection() { throw std::runtime_error("No collection is open"); }

class TNoCollectionAccess final : public ICollectionAccess {
 public:
  bool CollectionOpen() override { return false; }
  std::filesystem::path CollectionFile(const std::string&) override { NoCollection(); }
  bool ReadOnly() override { return true; }
  bool RepairRunning() override { return false; }
  int32_t GetElementCount() override { return 0; }
  bool IsDeleted(int32_t) override { return true; }
  int GetElementType(int32_t) override { return 3; }
  TItemInfo GetItemInfo(int32_t) override { NoCollection(); }
  std::string ElementCaption(int32_t element) override { return "Element #" + std::to_string(element); }
  std::string DayText(int32_t day) override { return std::to_string(day); }
  void OpenRepHist(uint8_t&) override { NoCollection(); }
  // Does nothing, since OpenRepHist throws and leaves no opened file to close.
  void CloseRepHist(uint8_t) override {}
  TElementHistory LoadElementHistory(int32_t) override { NoCollection(); }
  bool FindRepetitionOnDay(int32_t, int32_t, bool&) override { NoCollection(); }
};
TNoCollectionAccess noCollectionAccess;
}  // namespace

TSeam<ICollectionAccess> CollectionAccessSeam(&noCollectionAccess);

}  // namespace kv
