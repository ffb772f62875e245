#pragma once
// A collection in a temporary folder for one test, with a fixed clock, a
// scripted message box and registries in memory. It stands in the global
// Database while it lives. A test of the registries themselves hands in the
// real factory, which then makes the collection's registries on disk.
#include <string>

#include "collection/database.h"
#include "foundation/clock.h"
#include "platform/paths.h"
#include "testing/fake_services.h"
#include "testing/memory_registries.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv::testing {

// A new element waiting to be learned in the open collection of db: the
// last child of parent, counted, at the end of the pending queue.
int32_t AddPendingElement(TDatabase& db, TElementType type = etItem, int32_t parent = 1);

class TScratchCollection {
 public:
  // Noon of 1 March 2024 unless given. With `registries` the collection's
  // registries come from that factory instead of memory.
  explicit TScratchCollection(TDateTime now = 0, IRegistryFactory* registries = nullptr);
  ~TScratchCollection();
  TScratchCollection(const TScratchCollection&) = delete;
  TScratchCollection& operator=(const TScratchCollection&) = delete;

  // Opens the collection, creating it the first time; true when open.
  bool Open();
  void Close() { Db.CloseCollection(); }
  // A new element of the type as the last child of parent, with a title,
  // pending and at the end of the pending queue.
  int32_t AddElement(TElementType type, int32_t parent, const std::string& title = {});
  // A new element waiting to be learned (above).
  int32_t AddPendingElement(TElementType type = etItem, int32_t parent = 1) {
    return testing::AddPendingElement(Db, type, parent);
  }

  TTempFolder Folder;
  TFixedClock Clock;
  TScriptedMessageBox Box;
  TFakeShell Shell;  // program settings under the test's own program folder
  TMemoryRegistryFactory Registries;
  TDatabase Db;
  std::string KnoPath;

 private:
  IClock* previousClock_;
  TDatabase* previousDatabase_;
};

}  // namespace kv::testing
