// Imports a question-and-answer text into a collection as File : Tools :
// Import : Q&A text does, once with UTF-8 decoding and once without, in
// chunks of a few additions: the items below a topic of their own, each
// with its components, titles and texts. Whatever the file holds, the
// import ends in items or messages, never a crash, a hang or a sanitizer
// report, and the collection passes the program's own check; no title or
// text of an item holds markup the file did not make a reference of.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "collection/database.h"
#include "collection/element_links.h"
#include "exchange/qa_text_import.h"
#include "foundation/text_utils.h"
#include "fuzz/collection_fuzz_support.h"

namespace kv::fuzz {
namespace {

namespace fs = std::filesystem;

TDatabase* db = nullptr;
int32_t hook = 0;

bool Open(const fs::path& folder) { return OpenFuzzCollection(*db, folder); }

// An empty collection with the topic the items go below.
void BuildTemplate() {
  if (!Open(TemplateFolder())) throw std::runtime_error("cannot create the template collection");
  hook = db->AddNewElement(0, 1, etTopic, lmLastChild);
  db->SetTitleText(hook, "Imported");
  db->SetStatusDismissed(hook);
  db->CloseCollection();
}

// The seeds: items of both kinds, and texts that are deep (a question of
// tens of thousands of lines, an item of every choice again and again) or
// large (a line of a megabyte, thousands of items).
void WriteSeeds() {
  WriteSeed("items", "\xEF\xBB\xBFQ: Capital of France?\r\nA:Paris\r\nQ: two\x02lines\nA1: a\nA2: b\nA6: f\n"
                     "q: caf\xC3\xA9 <b>&amp;</b>\na: x&y <tag> end\nAX: none\n");
  std::string deep;
  for (int i = 0; i < 30000; ++i) deep += "Q: line " + std::to_string(i) + " <i>\x02\n";
  deep += "A: the answer\n";
  for (int i = 0; i < 3000; ++i) deep += "A" + std::to_string(1 + i % 6) + ": choice\n";
  WriteSeed("deep", deep);
  std::string large = "Q: long\nA: ";
  while (large.size() < (1u << 20)) large += "<p>&#233; \xE9 \x02";
  large += "\n";
  for (int i = 0; i < 3000; ++i) large += "Q:q" + std::to_string(i % 97) + "\nA:a\n";
  WriteSeed("large", large);
}

// The texts the import stores keep every '<' and '>' of the file as a
// reference: no markup comes from the file.
void CheckItems(int32_t from) {
  for (int32_t e = from + 1; e <= db->GetElementCount(); ++e) {
    if (db->IsDeleted(e) || !db->IsItem(e)) continue;
    std::string question, answer;
    db->GetQuestionAndAnswer(e, question, answer);
    // The texts come with their line breaks as "<br>".
    for (std::string* text : {&question, &answer}) ReplaceAll(*text, "<br>", "");
    if (question.find_first_of("<>") != std::string::npos || answer.find_first_of("<>") != std::string::npos) {
      std::fprintf(stderr, "Markup in the texts of item #%d\n", e);
      std::abort();
    }
  }
}

void Exercise(const uint8_t* data, size_t size) {
  const fs::path work = ResetWorkFolder();
  if (!Open(work)) return;
  const fs::path file = work / "items.txt";
  WriteBytes(file, data, size);
  CurrentCategoryRecord = TCategoryRecord{};
  CurrentCategoryRecord.Root = 1;
  CurrentCategoryRecord.Hook = hook;
  for (const bool decode : {true, false}) {
    const int32_t before = db->GetElementCount();
    ImportQAText(*db, file.string(), decode, 3);
    CheckItems(before);
  }
  CurrentCategoryRecord = TCategoryRecord{};
  AbortWhenInconsistent(*db, "the import");
  db->CloseCollection();
}

}  // namespace
}  // namespace kv::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  db = &kv::fuzz::InstallCollectionObject();
  BuildTemplate();
  if (!SeedFolder().empty()) WriteSeeds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  RunAndClose(*db, [&] { Exercise(data, size); });
  return 0;
}
