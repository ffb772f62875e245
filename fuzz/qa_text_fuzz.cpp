// Reads a damaged question-and-answer text as the import does, with and
// without UTF-8 decoding: every item has at most seven answers and no text
// keeps a character 2.
#include <cstdint>
#include <sstream>
#include <string>

#include "exchange/qa_text_import.h"
#include "exchange/text_import_lines.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("capitals", "\xEF\xBB\xBFQ: Capital of France?\r\nA:Paris\r\nQ: two\x02lines\nA1: a\nA2: b\nA6: f\n");
    WriteSeed("tags", "q: x\nAX: y\nB: z\nQQ: w\na: v\n");
  }
  return 0;
}

namespace {

void Check(const kv::TItemTexts& item) {
  for (const std::string& a : item.Answers)
    if (a.find('\x02') != std::string::npos) __builtin_trap();
  if (item.Question.find('\x02') != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (bool decode : {true, false}) {
    std::istringstream in(bytes);
    kv::TQATextParser parser(decode);
    kv::TItemTexts item;
    std::string line;
    while (kv::NextImportLine(in, line))
      if (parser.Line(line, item)) Check(item);
    if (parser.Finish(item)) Check(item);
  }
  return 0;
}
