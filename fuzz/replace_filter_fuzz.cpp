// Reads a damaged replace filter (.flt) and applies it to a few texts: the
// tables stay within their limit and filtering always ends.
#include <cstdint>
#include <sstream>
#include <string>

#include "exchange/replace_filter.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("all", "[INCLUDE]\na.txt\n[EXCLUDE]\nb\n[OPTIONS]\nSLIM\nREVERSE\n[REPLACE]\n#13 ' '\n#$41 x\na aa\n"
                     "[CUT]\nfoo COMMENT\n[DELIMITERS]\n( )\n{ } COMMENT\n");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::TReplaceFilter filter;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  filter.LoadFrom(in);
  if (filter.Replace.size() > kv::TReplaceFilter::MaxEntries ||
      filter.Delimiters.size() > kv::TReplaceFilter::MaxEntries)
    __builtin_trap();
  for (std::string text : {std::string("a foo (b) {c} d\r\nA"), std::string(300, 'a'), std::string()}) {
    std::string comment;
    filter.FilterString(text, true, comment);
  }
  return 0;
}
