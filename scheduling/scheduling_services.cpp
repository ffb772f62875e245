/*
 * Adapts the free functions of the scheduling code to the interface the collection calls. The
 * optimization record arrives as untyped bytes, so reading, writing and creating copy it through a
 * typed local, while the allocation passes the caller's block on by pointer. Calls through the
 * seam reach this adapter once InstallSchedulingServices has run.
 */
#include "scheduling/scheduling_services.h"

#include <cstring>

#include "collection/database_services.h"
#include "foundation/errors.h"
#include "scheduling/algorithm.h"
#include "scheduling/optimization_file.h"
#include "scheduling/retention.h"

namespace kv {

namespace {

class TSchedulingAlgorithm final : public IAlgorithmServices {
 public:
  uint32_t OptimizationRecordSize() override { return sizeof(TOptimizationRecord); }
  void CreateOptimizationRecord(void* record) override {
    TOptimizationRecord r;
    kv::CreateOptimizationRecord(r);
    std::memcpy(record, &r, sizeof r);
  }
  bool ReadOptimizationFile(const std::string& file, void* record, bool readOnlyCollection) override {
    TOptimizationRecord r;
    const bool fromFile = kv::ReadOptimizationFile(file, r, readOnlyCollection);
    // The copy back does not depend on the result: the caller's block is overwritten even when
    // this returns false.
    std::memcpy(record, &r, sizeof r);
    return fromFile;
  }
  bool WriteOptimizationFile(const std::string& file, const void* record, bool readOnlyCollection) override {
    TOptimizationRecord r;
    std::memcpy(&r, record, sizeof r);
    return kv::WriteOptimizationFile(file, r, readOnlyCollection);
  }
  void AllocateOptimizationRecord(void* committed) override {
    // The collection's block has the record's size and layout.
    Algorithm.AllocateOptimizationRecord(static_cast<TOptimizationRecord*>(committed));
  }
  void FreeOptimizationRecord() override { Algorithm.FreeOptimizationRecord(); }
  bool LoadPlugIn(const std::string& library, const std::string&, bool) override {
    // No library is loaded, so UnloadPlugIn has nothing to undo.
    ShowError("Cannot initialize plug-in DLL\r\n" + library);
    return false;
  }
  void UnloadPlugIn() override {}
  void EnsureRetentionData() override { kv::EnsureRetentionData(); }
};

// Static storage, because the seam is given its address.
TSchedulingAlgorithm schedulingAlgorithm;

}  // namespace

void InstallSchedulingServices() { AlgorithmServicesSeam.Install(&schedulingAlgorithm); }

}  // namespace kv
