#include "testing/scratch_collection.h"

#include "foundation/queue.h"
#include "scheduling/scheduling_install.h"

namespace kv::testing {

TScratchCollection::TScratchCollection(TDateTime now, IRegistryFactory* registries)
    : Clock(now != 0 ? now : EncodeDate(2024, 3, 1) + 0.5),
      KnoPath(Folder / "scratch.Kno"),
      previousClock_(ClockSeam.Install(&Clock)),
      previousDatabase_(Database) {
  // The algorithm stands behind the collection as in the program.
  InstallSchedulingServices();
  Database = &Db;
  CollectionAccess = amFullAccess;
  SetProgramFolder(Folder.Path() / "program");
  // Replaces the memory factory, which puts the previous one back when it goes.
  if (registries != nullptr) RegistryFactorySeam.Install(registries);
}

TScratchCollection::~TScratchCollection() {
  Db.CloseCollection();
  Database = previousDatabase_;
  ClockSeam.Install(previousClock_);
  CollectionAccess = amFullAccess;
  SetProgramFolder({});
}

bool TScratchCollection::Open() {
  std::string path = KnoPath;
  Db.StartUpOpen = true;  // created without a question the first time
  Db.OpenCollection(path, true);
  return Db.CollectionOpen;
}

int32_t TScratchCollection::AddElement(TElementType type, int32_t parent, const std::string& title) {
  int32_t n = Db.AppendElementRecord(type);
  Db.AddHierarchyElement(n, parent, lmLastChild);
  ++Db.DataRecord.TotalElements;
  if (!title.empty()) Db.SetTitleText(n, title);
  return n;
}

int32_t AddPendingElement(TDatabase& db, TElementType type, int32_t parent) {
  int32_t e = 0;
  db.AddNewElementRecord(e, type, 0);
  db.AddHierarchyElement(e, parent, lmLastChild);
  ++db.DataRecord.TotalElements;
  if (type == etItem) ++db.DataRecord.TotalItems;
  db.PendingQueue->Add(e, false);
  return e;
}

}  // namespace kv::testing
