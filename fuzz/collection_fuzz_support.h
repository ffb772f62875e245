#pragma once
// What the targets that read into a whole collection share: the process's
// one collection object with the real registries, opening a collection in
// a folder, and a run that ends in a reported failure or a halt and leaves
// the collection closed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "foundation/shell_services.h"
#include "fuzz/fuzz_support.h"
#include "platform/paths.h"
#include "registries/registry_factory.h"
#include "scheduling/scheduling_install.h"

namespace kv::fuzz {

// Called from LLVMFuzzerInitialize after InitializeProcess: the collection
// object the program would have, installed as the global Database.
inline TDatabase& InstallCollectionObject() {
  InstallSchedulingServices();
  InstallRegistryFactory();
  SetProgramFolder(ScratchFolder() / "program");
  static TDatabase database;
  Database = &database;
  return database;
}

// Opens folder/fuzz.Kno, creating it the first time; true when open.
inline bool OpenFuzzCollection(TDatabase& db, const std::filesystem::path& folder) {
  std::string path = (folder / "fuzz.Kno").string();
  db.StartUpOpen = true;
  db.OpenCollection(path, true);
  return db.CollectionOpen;
}

// Whatever a file read into the collection held, the collection passes the
// program's own check: its faults are printed and the run aborts.
inline void AbortWhenInconsistent(TDatabase& db, const char* after) {
  const std::vector<std::string> faults = CheckCollectionConsistency(db);
  if (faults.empty()) return;
  for (const std::string& fault : faults) std::fprintf(stderr, "Inconsistent after %s: %s\n", after, fault.c_str());
  std::abort();
}

// One run's work; the collection is closed afterwards, whatever happened.
template <class F>
void RunAndClose(TDatabase& db, F work) {
  try {
    work();
  } catch (const std::exception&) {
    // A failure reported through the error path ends the operation.
  } catch (const THaltRequest&) {
    // The user's answer (a refused upgrade, a newer format) halts the program.
  }
  try {
    db.CloseCollection();
  } catch (const std::exception&) {
  }
}

}  // namespace kv::fuzz
