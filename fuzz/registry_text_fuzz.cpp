// Reads damaged registry text and translation files line by line as the
// imports do, and writes each input as a record text: read back, the text
// comes out as it went in (line ends made CR LF).
#include <cstdint>
#include <sstream>
#include <string>

#include "exchange/registry_text_format.h"
#include "exchange/text_import_lines.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("record", "***** #1 Text (Pos=3)\r\nhouse\r\n***** #1 Transl (Pos=3)\r\nHaus\r\n"
                        "*********************\r\n\r\n\\***** #2 Text (Pos=9)\r\n");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::istringstream in(bytes);
    std::string line;
    kv::TRecordHeader header;
    while (kv::NextImportLine(in, line)) kv::ClassifyRecordLine(line, header);
  }
  // A text of lines: line ends become CR LF, a lone CR stays inside a line.
  std::string text;
  {
    std::istringstream in(bytes);
    std::string line;
    bool first = true;
    while (kv::NextImportLine(in, line)) {
      if (!first) text += "\r\n";
      text += line;
      first = false;
    }
  }
  std::ostringstream out;
  kv::WriteRecordHeader(out, 1, kv::TRecordPart::Text, "Pos=1");
  kv::WriteRecordText(out, text);
  kv::WriteRecordEnd(out);
  std::istringstream back(out.str());
  std::string line, read;
  bool started = false, ended = false, first = true;
  kv::TRecordHeader header;
  while (!ended && kv::NextImportLine(back, line)) {
    switch (kv::ClassifyRecordLine(line, header)) {
      case kv::TRecordLine::Header:
        if (started) __builtin_trap();  // a text line taken for a header
        started = true;
        break;
      case kv::TRecordLine::End: ended = true; break;
      case kv::TRecordLine::Content:
        if (!first) read += "\r\n";
        read += line;
        first = false;
        break;
    }
  }
  if (!ended || read != text) __builtin_trap();
  return 0;
}
