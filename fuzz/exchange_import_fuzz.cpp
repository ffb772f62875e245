// Imports a file from outside into a collection as the File menu does: XML
// learning material in update mode, element text as new elements, or a
// learning-process backup over the collection's own elements. The file
// names element numbers, IDs, parents, dates and a profile; a damaged file
// must end in messages, never a crash, a hang or a sanitizer report, and in
// a collection that passes the consistency check. The input is the whole
// file; the collection is the template of a few learned items.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "collection/component_data.h"
#include "collection/consistency_check.h"
#include "collection/database.h"
#include "collection/element_text.h"
#include "collection/item_texts.h"
#include "exchange/import_collection.h"
#include "exchange/xml_document.h"
#include "exchange/xml_element_reader.h"
#include "exchange/xml_export.h"
#include "exchange/xml_import.h"
#include "foundation/day_numbers.h"
#include "fuzz/collection_fuzz_support.h"

namespace kv::fuzz {
namespace {

namespace fs = std::filesystem;

TDatabase* db = nullptr;
const std::string kind = KV_FUZZ_EXCHANGE;

bool Open(const fs::path& folder) { return OpenFuzzCollection(*db, folder); }

// Three items under a topic, two of them learned over a few days; the seed
// is the file the program writes of them.
std::string BuildTemplate() {
  if (!Open(TemplateFolder())) throw std::runtime_error("cannot create the template collection");
  const int32_t topic = db->AddNewElement(0, 1, etTopic, lmLastChild);
  db->SetTitleText(topic, "Cells");
  db->SetStatusDismissed(topic);  // a topic to read, not a pending element
  std::vector<int32_t> items;
  for (const char* q : {"Mitosis?", "Meiosis?", "Cell wall?"}) {
    const int32_t e = db->AddNewElement(0, topic, etItem, lmLastChild);
    TItemTexts texts;
    SetItemTexts(texts, q, std::string("An answer to ") + q);
    db->PendingQueue->Add(e, false);
    db->BuildComponentsFromTexts(e, texts);
    items.push_back(e);
  }
  db->CommitElement(items[0], 3, true);
  Clock().AdvanceDays(2);
  db->TodayCache = 0;
  db->CommitElement(items[1], 5, true);
  std::string seed;
  if (kind == "xml") {
    std::vector<int32_t> all;
    for (int32_t e = 1; e <= db->GetElementCount(); ++e) all.push_back(e);
    const fs::path file = TemplateFolder() / "seed.xml";
    WriteXMLFile(*db, all, file.string(), {});
    seed = ReadBytes(file);
    fs::remove(file);
  } else {
    if (kind == "learning")
      seed = "Learning process backup: " + db->CollectionPath + "\r\nCreated on 01.01.2024\r\n====\r\nFirstDay=" +
             FormatDateTime("dd.mm.yyyy", db->DayToDate(1)) + "\r\nUserProfileFile=profile.LR1\r\n";
    for (int32_t e = 2; e <= db->GetElementCount(); ++e) {
      TComponentData data(&db->View());
      data.ParentElement = e;
      data.LoadElement(e);
      std::vector<std::string> lines;
      WriteElementText(*db, data, lines, {kind == "text", true});
      for (const std::string& line : lines) seed += line + "\r\n";
      seed += "\r\n";
    }
  }
  db->CloseCollection();
  return seed;
}

void Exercise(const uint8_t* data, size_t size) {
  const fs::path work = ResetWorkFolder();
  if (!Open(work)) return;
  const fs::path file = work / (kind == "xml" ? "in.xml" : "in.txt");
  WriteBytes(file, data, size);
  if (kind == "xml") {
    // The document read and freed on a small stack, and read node by node
    // as the import reads it: a tree or a reader that recursed once per
    // level would overflow it at the depths this input reaches.
    RunOnSmallStack([&] {
      try {
        ReadXmlDocument(std::string_view(reinterpret_cast<const char*>(data), size));
      } catch (const std::exception&) {
        // A damaged document: the import below reports it.
      }
      try {
        TXmlElementReader reader(file.string());
        reader.Survey();
        reader.Read([](const TXmlElementRead&) { return true; });
      } catch (const std::exception&) {
        // Reported by the import below as well.
      }
    });
    TXmlImport run(*db, true, TTextUpdatePolicy::All, 1);
    run.Run(file.string());
  } else {
    TElementTextImport run(*db, kind == "text" ? TImportKind::ElementText : TImportKind::LearningProcess, 2);
    run.Run(file.string());
  }
  AbortWhenInconsistent(*db, "the import");
  db->CloseCollection();
}

}  // namespace
}  // namespace kv::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv;
  using namespace kv::fuzz;
  InitializeProcess();
  db = &InstallCollectionObject();
  const std::string seed = BuildTemplate();
  if (!SeedFolder().empty()) WriteSeed(kind, seed);
  return 0;
}

// XML learning material nests its elements; element text and backups
// hold HTML pages.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  using namespace kv::fuzz;
  return MutateNesting(data, size, maxSize, seed, std::string_view(KV_FUZZ_EXCHANGE) == "xml" ? XmlOpeners : HtmlOpeners);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  RunAndClose(*db, [&] { Exercise(data, size); });
  return 0;
}
