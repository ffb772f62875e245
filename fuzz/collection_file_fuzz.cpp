// Opens a collection one of whose files is damaged, checks it, learns from it
// and closes it: a damaged file must end in a message, never a crash, a hang
// or a sanitizer report. Built once per file (KV_FUZZ_FILE: the file's path
// in the collection folder); the input is the whole file.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "collection/component_data.h"
#include "collection/consistency_check.h"
#include "collection/database.h"
#include "foundation/queue.h"
#include "foundation/shell_services.h"
#include "fuzz/fuzz_support.h"
#include "platform/paths.h"
#include "registries/registry_factory.h"
#include "scheduling/scheduling_install.h"

#ifndef KV_FUZZ_FILE
#error "KV_FUZZ_FILE names the file under test"
#endif

namespace kv::fuzz {
namespace {

namespace fs = std::filesystem;

const char kKno[] = "fuzz.Kno";

// The collection open while a run lasts.
TDatabase* db = nullptr;

bool Open(const fs::path& folder) {
  std::string path = (folder / kKno).string();
  db->StartUpOpen = true;
  db->OpenCollection(path, true);
  return db->CollectionOpen;
}

int32_t AddPending(TElementType type, int32_t parent, const std::string& title) {
  int32_t e = 0;
  db->AddNewElementRecord(e, type, 0);
  db->AddHierarchyElement(e, parent, lmLastChild);
  ++db->DataRecord.TotalElements;
  if (type == etItem) ++db->DataRecord.TotalItems;
  db->SetTitleText(e, title);
  db->PendingQueue->Add(e, false);
  return e;
}

// A small tree of items and topics, some memorized, some pending.
void BuildTemplate() {
  if (!Open(TemplateFolder())) throw std::runtime_error("cannot create the template collection");
  const int32_t topic = AddPending(etTopic, 1, "topic");
  for (int i = 0; i < 6; ++i) {
    const int32_t item = AddPending(etItem, i < 3 ? 1 : topic, "item " + std::to_string(i));
    if (i % 2 == 0) db->CommitElement(item, 0, true);
  }
  db->CommitElement(topic, 0, true);
  db->CloseCollection();
}

void Exercise() {
  if (!Open(ScratchFolder() / "work")) return;
  CheckCollectionConsistency(*db);
  // Browsing: each element's place in the tree and its components.
  const int32_t count = std::min<int32_t>(db->GetElementCount(), 64);
  TComponentData components(&db->View());
  for (int32_t e = 1; e <= count; ++e) {
    TQueue path("", false);
    db->GetPathList(e, path);
    db->GetNextInTree(e);
    db->GetPrevInTree(e);
    db->GetLastDescendant(e);
    components.LoadElement(e);
  }
  TQueue branch("", false);
  db->CollectDescendants(1, branch);
  for (int i = 0; i < 4 && db->HasLearningToDo(); ++i) {
    const int32_t next = db->GetNextToLearn();
    if (next <= 0) break;
    db->CommitElement(next, 0, true);
  }
  db->CloseCollection();
}

}  // namespace
}  // namespace kv::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv;
  using namespace kv::fuzz;
  InitializeProcess();
  InstallSchedulingServices();
  InstallRegistryFactory();
  SetProgramFolder(ScratchFolder() / "program");
  static TDatabase database;
  db = &database;
  Database = db;
  BuildTemplate();
  if (std::getenv("KV_FUZZ_LIST")) {
    for (const auto& entry : fs::recursive_directory_iterator(TemplateFolder()))
      std::cout << fs::relative(entry.path(), TemplateFolder()).string() << " " << (entry.is_regular_file() ? entry.file_size() : 0) << "\n";
    std::exit(0);
  }
  if (!SeedFolder().empty()) {
    WriteSeed("engine", ReadBytes(TemplateFolder() / KV_FUZZ_FILE));
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  const auto work = ResetWorkFolder();
  WriteBytes(work / KV_FUZZ_FILE, data, size);
  try {
    Exercise();
  } catch (const std::exception&) {
    // A failure reported through the error path ends the operation.
  } catch (const kv::THaltRequest&) {
    // The user's answer (a refused upgrade, a newer format) halts the program.
  }
  try {
    db->CloseCollection();
  } catch (const std::exception&) {
  }
  return 0;
}
