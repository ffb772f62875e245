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

namespace {
// A new element's place as the last child of parent, counted, and at the end
// of the pending queue, where every addition of the program puts the pending
// element it makes: one outside the queue is damage the opening tells.
void PlaceNewElement(TDatabase& db, int32_t e, int32_t parent) {
  db.AddHierarchyElement(e, parent, lmLastChild);
  ++db.DataRecord.TotalElements;
  if (db.PendingQueue) db.PendingQueue->Add(e, false);
}
}  // namespace

int32_t TScratchCollection::AddElement(TElementType type, int32_t parent, const std::string& title) {
  const int32_t n = Db.AppendElementRecord(type);
  PlaceNewElement(Db, n, parent);
  if (!title.empty()) Db.SetTitleText(n, title);
  return n;
}

int32_t AddPendingElement(TDatabase& db, TElementType type, int32_t parent) {
  int32_t e = 0;
  db.AddNewElementRecord(e, type, 0);
  if (type == etItem) ++db.DataRecord.TotalItems;
  PlaceNewElement(db, e, parent);
  return e;
}

}  // namespace kv::testing
