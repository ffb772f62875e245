#pragma once
// Services of higher modules that the collection object calls: the
// repetition algorithm with its plug-in and the program shell (the registries
// have their own seam in registry_services.h). Each is a seam that the owning
// module installs; the fallbacks give a headless collection (start values as
// an opaque block, nobody to halt).
#include <cstdint>
#include <string>

#include "foundation/codecs.h"
#include "foundation/seam.h"

namespace kv {

class TDatabase;

// Size of the optimization record as the algorithm defines it.
inline constexpr uint32_t DefaultOptimizationRecordSize = 18876;

class IAlgorithmServices {
 public:
  virtual ~IAlgorithmServices() = default;
  virtual uint32_t OptimizationRecordSize() = 0;
  // Fills a record of OptimizationRecordSize bytes with the start values.
  virtual void CreateOptimizationRecord(void* record) = 0;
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

// What the collection object asks of the main window and the program.
class IShellServices {
 public:
  virtual ~IShellServices() = default;
  // Ends the program (a refused upgrade). Engine code returns after asking.
  virtual void HaltProgram() = 0;
  // Copies a collection (.kno file and folder) from one base path to another.
  virtual bool CopyCollection(const std::string& sourceBase, const std::string& destinationBase) = 0;
  virtual void SetKnoFileDate(TDateTime date) = 0;
  virtual void SetOpenedAt(TDateTime moment) = 0;
  virtual void CheckKnoFileDate() = 0;
  // Main window caption / application title and the statistics caption.
  virtual void SetTitles(const std::string& application, const std::string& statistics) = 0;
  virtual void LoadInterfaceTranslation() = 0;
  // Build number and date shown in the upgrade question.
  virtual std::string ProgramVersion() = 0;
  // The main window's colour marks a plug-in algorithm in use.
  virtual void SetPlugInColour(bool on) = 0;
  // Plug-in libraries this user approved on this machine (kept in the
  // program's settings, per user): an algorithm plug-in named by a
  // collection is loaded without a question only when approved.
  virtual bool PlugInApproved(const std::string& library) = 0;
  virtual void ApprovePlugIn(const std::string& library) = 0;
  // The folder where this user's fonts are installed.
  virtual std::string UserFontFolder() = 0;
  // The folder of the program's default collections.
  virtual std::string SystemsFolder() = 0;
};
extern TSeam<IShellServices> ShellServicesSeam;

// The fallback shell records a halt request so that engine code and tests
// can see that the program was asked to end.
bool HaltRequested();
void ClearHaltRequest();

}  // namespace kv
