#pragma once
// Services of the repetition algorithm that the collection object calls: the
// optimization record and its file, the plug-in and the retention files. The
// scheduling module installs its implementation (InstallSchedulingServices);
// the fallback gives a headless collection that holds the record as an opaque
// block of start values and cannot store it. The program shell is reached
// through foundation/shell_services.h, the registries through
// registry_services.h.
#include <cstdint>
#include <string>

#include "foundation/seam.h"

namespace kv {

// Size of the optimization record as the algorithm defines it.
inline constexpr uint32_t DefaultOptimizationRecordSize = 18876;

class IAlgorithmServices {
 public:
  virtual ~IAlgorithmServices() = default;
  virtual uint32_t OptimizationRecordSize() = 0;
  // Fills a record of OptimizationRecordSize bytes with the start values.
  virtual void CreateOptimizationRecord(void* record) = 0;
  // Reads the record file into record (start values when it is missing or
  // short, reported); true when the record came from the file.
  virtual bool ReadOptimizationFile(const std::string& file, void* record, bool readOnlyCollection) = 0;
  // Replaces the record file; false when writing failed (reported).
  virtual bool WriteOptimizationFile(const std::string& file, const void* record, bool readOnlyCollection) = 0;
  // Binds the committed record and makes the working copy from it.
  virtual void AllocateOptimizationRecord(void* committed) = 0;
  virtual void FreeOptimizationRecord() = 0;
  // Loads the plug-in library and, when asked, initialises it with the
  // collection folder; false when it could not be loaded (reported).
  virtual bool LoadPlugIn(const std::string& library, const std::string& collectionPath, bool initialize) = 0;
  virtual void UnloadPlugIn() = 0;
  // Rebuilds the retention files from the repetition history when missing.
  virtual void EnsureRetentionData() = 0;
};
extern TSeam<IAlgorithmServices> AlgorithmServicesSeam;

}  // namespace kv
