#pragma once
// The collection of 1,000,000 memorized items opened for a benchmark run,
// with the in-memory registries of its fixture and a box that counts what
// the engine reports.
#include <memory>
#include <string>

#include "bench/counting_box.h"
#include "bench/memorized_million.h"
#include "collection/database.h"
#include "foundation/message_box.h"
#include "scheduling/scheduling_install.h"

namespace kv::bench {

struct TOpenMillion {
  TCountingBox box;
  TMemorizedMillion f;
  std::unique_ptr<TDatabase> db = std::make_unique<TDatabase>();
  explicit TOpenMillion(const char* name) : f(20'000, name) {
    InstallSchedulingServices();
    MessageBoxSeam.Install(&box);
  }
  bool Open() {
    Database = db.get();
    std::string path = f.kno;
    db->OpenCollection(path, true);
    return db->CollectionOpen;
  }
  // What the opening said is not the run's: what a run measures after the
  // opening must report nothing.
  void ForgetOpeningMessages() {
    box.Messages = 0;
    box.First.clear();
  }
  ~TOpenMillion() {
    db->CloseCollection();
    Database = nullptr;
    MessageBoxSeam.Install(nullptr);
  }
};

}  // namespace kv::bench
