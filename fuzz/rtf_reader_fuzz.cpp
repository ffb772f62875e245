// Reads damaged RTF as stored texts and pasted documents give it: the
// document, its plain text, and the document written out and read again.
#include <cstdint>
#include <string>

#include "foundation/rtf_reader.h"
#include "foundation/rtf_writer.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  if (!SeedFolder().empty()) {
    WriteSeed("plain", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 rich {\\b text}\\par}");
    WriteSeed("rich",
              "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}"
              "{\\colortbl;\\red255\\green0\\blue0;}\\pard\\qc\\li720\\cf1\\f1\\fs28 caf\\'e9 \\u8364? "
              "{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}{\\i italic}\\par\\pard\\ql plain\\par}");
  }
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  return kv::fuzz::MutateNesting(data, size, maxSize, seed, kv::fuzz::RtfOpeners);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string rtf(reinterpret_cast<const char*>(data), size);
  kv::fuzz::RunOnSmallStack([&] {
    kv::LooksLikeRtf(rtf);
    kv::RtfToPlainText(rtf);
    const kv::TRtfDocument document = kv::ReadRtf(rtf);
    kv::ReadRtf(kv::WriteRtf(document));
  });
  return 0;
}
