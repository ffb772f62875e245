// Reads an element text into a collection, as a paste, a template file or a
// transfer does (a template file only when its check lets it through). The text comes from outside and names its members by name
// and by file: a registry text file at a stated offset and length, a stretch
// of an RTF store, pages that link to slots. A damaged text must end in a
// message, never a crash, a hang or a sanitizer report. The input is the
// whole text; the files it names are the collection's own.
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/element_text.h"
#include "collection/filespace_slots.h"
#include "foundation/text_utils.h"
#include "fuzz/collection_fuzz_support.h"
#include "registries/text_registry.h"

namespace kv::fuzz {
namespace {

namespace fs = std::filesystem;

TDatabase* db = nullptr;

// The work folder in a text: the scratch folder differs from process to
// process, so the seeds name it by this mark.
const char kWork[] = "%WORK%";

bool Open(const fs::path& folder) { return OpenFuzzCollection(*db, folder); }

// An element whose texts travel by file: a plain text longer than a text
// line (its registry file, offset and length), a rich text (a stretch of
// the RTF store) and a page linking to another page's slot and to an
// element. Its text, with the template's folder as the work folder, is the
// seed.
std::string BuildTemplate() {
  if (!Open(TemplateFolder())) throw std::runtime_error("cannot create the template collection");
  auto* texts = dynamic_cast<TTextRegistry*>(db->GetRegistry(rkText));
  if (!texts) throw std::runtime_error("no text registry");
  const int32_t element = db->AddNewElement(0, 1, etItem, lmLastChild);
  db->SetTitleText(element, "Cells");
  const int32_t target = texts->AddHTMLMember("<p>The <b>target</b> page</p>");
  const int32_t slot = texts->GetMemberSlot(target);
  const int32_t members[] = {
      texts->AddMember("Mitosis is the division of one cell into two cells that each hold the whole set of "
                       "chromosomes of the first"),
      texts->AddRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Meiosis {\\b halves} the set" + std::string(100, ' ') +
                    "}"),
      texts->AddHTMLMember("<p>See <a href=\"KelvandorSlotFile=(" + std::to_string(slot) +
                           ")\">the target</a> and <a href=\"KelvandorElementNo=(" + std::to_string(element) +
                           ")\">this element</a></p>"),
      target,
  };
  TComponentData data(&db->View());
  data.ParentElement = element;
  data.ResetElementParameters(true);
  data.Parameters.Scaled = 0;
  const uint8_t types[] = {ctText, ctRTF, ctHTML, ctHTML};
  for (int n = 1; n <= 4; ++n) {
    data.AddComponent(n, types[n - 1]);
    data.SetComponentBounds(n, 10, 10 + 60 * n, 300, 50);
    data.SetComponentText(n, members[n - 1], false);
  }
  data.RegisterMembers();
  data.Modified = true;
  data.Save(element);
  std::vector<std::string> lines;
  WriteElementText(*db, data, lines, {true, true});
  db->CloseCollection();
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  ReplaceAll(text, TemplateFolder().string(), kWork);
  return text;
}

void Exercise(const uint8_t* data, size_t size) {
  const fs::path work = ResetWorkFolder();
  if (!Open(work)) return;
  std::string text(reinterpret_cast<const char*>(data), size);
  ReplaceAll(text, kWork, work.string());
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  TElementTextSource source;
  source.Folder = work.string();
  {
    // The text as a template file: checked whole, and read only when it
    // passes, as the element window loads one.
    std::istringstream file(text);
    std::vector<std::string> templateLines;
    bool parsed = true;
    try {
      templateLines = ReadTemplateLines(file);
      CheckTemplateLines(templateLines);
    } catch (const std::exception&) {
      parsed = false;
    }
    if (parsed) {
      TComponentData components(&db->View());
      components.ParentElement = 1;
      TElementTextSource templateSource = source;
      LoadFromList(*db, components, templateLines, true, false, templateSource);
      components.UnregisterMembers();
    }
  }
  TImportTables tables;
  // Block after block, as an import reads a text of many.
  TLineQueue queue(lines);
  while (!queue.Empty()) {
    const size_t before = queue.Rest().size();
    ReadElementText(*db, queue, 1, source);
    if (queue.Rest().size() == before) queue.Drop();
  }
  db->ConvertQueuedHtmlFiles();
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
  if (!SeedFolder().empty()) WriteSeed("element", seed);
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  return kv::fuzz::MutateNesting(data, size, maxSize, seed, kv::fuzz::HtmlOpeners);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::fuzz;
  RunAndClose(*db, [&] { Exercise(data, size); });
  return 0;
}
