// Reads a damaged tasklist as the task manager does: the task records
// (tasks/<name>.dat), the priority order (tasks/<name>.ptr), or a task text
// file imported into the tasklist (KV_FUZZ_TASKLIST picks which the input
// replaces). The tasklist is sorted, every queued task read with its
// description and priority, a priority placed, the tasklist verified,
// exported as text and HTML and the text imported back, one task added and
// one deleted. A damaged file must end in a message, never a crash, a hang
// or a sanitizer report.
#include <cstdint>
#include <filesystem>
#include <string>

#include "collection/database.h"
#include "collection/element_links.h"
#include "contents/contents_install.h"
#include "contents/tasklist_exchange.h"
#include "contents/tasklist_store.h"
#include "fuzz/collection_fuzz_support.h"
#include "scheduling/task_priority.h"

namespace kv::fuzz {
namespace {

namespace fs = std::filesystem;

TDatabase* db = nullptr;
const std::string kPart = KV_FUZZ_TASKLIST;

TTasklist* Current() { return dynamic_cast<TTasklist*>(db->Tasklist.get()); }

int32_t AddTask(const std::string& title, double value, double time) {
  const int32_t e = db->AddNewElement(0, 1, etTopic, lmLastChild);
  db->SetTitleText(e, title);
  db->ChangeElementType(e, etTask, false, true);
  int32_t task = 0, tasklist = 0;
  db->GetTaskData(e, task, tasklist);
  if (TTasklist* list = Current(); list && task != 0) list->ModifyTask(task, {TTaskChange::KeepType, value, time});
  return task;
}

// A tasklist "Work" of five tasks, one of each deadline type; its files and
// its text export are the seeds.
void BuildTemplate() {
  if (!OpenFuzzCollection(*db, TemplateFolder())) throw std::runtime_error("cannot create the template collection");
  db->CreateTasklist("Work");
  const char* titles[] = {"Call the bank", "Renew 'passport'", "Top", "Tax <return>", "Later"};
  for (uint8_t type = 0; type <= dtPostDecline; ++type) {
    const int32_t task = AddTask(titles[type], type * 2.5, 0.5 + type);
    if (type != dtNone && Current())
      Current()->ModifyTask(task, {type, type * 2.5, 0.5 + type, 45360.0 + type, type < dtDecline ? 45350.0 : 45370.0});
  }
  const std::string base = Current() ? Current()->Base() : std::string();
  if (Current()) ExportTasklist(*Current(), (TemplateFolder() / "work.txt").string(), false);
  db->CloseCollection();
  if (!SeedFolder().empty()) {
    WriteSeed("dat", ReadBytes(base + ".dat"));
    WriteSeed("ptr", ReadBytes(base + ".ptr"));
    WriteSeed("text", ReadBytes(TemplateFolder() / "work.txt"));
  }
}

void Exercise(const uint8_t* data, size_t size) {
  const fs::path work = ResetWorkFolder();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const fs::path base = work / "tasks" / "Work";
  if (kPart == "dat") WriteBytes(base.string() + ".dat", bytes);
  if (kPart == "ptr") WriteBytes(base.string() + ".ptr", bytes);
  if (kPart == "text") WriteBytes(work / "in.txt", bytes);
  if (!OpenFuzzCollection(*db, work)) return;
  TTasklist* list = Current();
  if (!list) return;
  if (kPart == "text") {
    TImportCounts counts;
    ImportTaskText(*list, (work / "in.txt").string(), counts);
    if (!(list = Current())) return;
  }
  list->SortByPriority();
  TQueue& order = list->PriorityQueue();
  for (int32_t i = 1; i <= order.Count() && i <= 200; ++i) {
    const int32_t p = order.GetItem(i);
    TTaskRecord r{};
    list->ReadTask(p, r);
    list->GetTaskDescription(p);
    list->TaskPriority(p);
    list->IsTaskValid(p);
  }
  list->PriorityPosition(5);
  list->Verify();
  if (!(list = Current())) return;
  ExportTasklist(*list, (work / "out.txt").string(), false);
  ExportTasklist(*list, (work / "out.htm").string(), true);
  TImportCounts counts;
  ImportTaskText(*list, (work / "out.txt").string(), counts);
  if (!(list = Current())) return;
  AddTask("Fuzzed task", 3, 1);
  if ((list = Current()) && list->PriorityQueue().Count() > 0) list->DeleteTask(list->PriorityQueue().GetItem(1));
}

}  // namespace
}  // namespace kv::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv;
  using namespace kv::fuzz;
  InitializeProcess();
  static TContentsServices contents;
  ContentsSeam.Install(&contents);
  db = &InstallCollectionObject();
  BuildTemplate();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  RunAndClose(*db, [&] { Exercise(data, size); });
  return 0;
}
