// Reads a damaged template of the web-site export as the export does: line
// by line, split at its tags. Every piece handed on is part of one line
// (no line break inside), a line gives at most one piece per tag and one
// more, and a line without a tag comes through whole.
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/web_site_export.h"
#include "fuzz/fuzz_support.h"

namespace {

class TCheckingSink final : public kv::ITemplateSink {
 public:
  void Line(std::string_view text) override {
    if (text.find_first_of("\r\n") != std::string_view::npos) __builtin_trap();
    Written += text.size();
    ++Lines;
  }
  void Tag(kv::TTemplateTag tag, std::string_view before) override {
    if (static_cast<int>(tag) > static_cast<int>(kv::TTemplateTag::Download)) __builtin_trap();
    Line(before);
    ++Tags;
  }
  size_t Written = 0, Lines = 0, Tags = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty())
    WriteSeed("template",
              "<html><head><title>Site</title></head>\r\n<body>\r\n<h1>#element#</h1>\r\n#CONTENT#\r\n"
              "<div>#pages#</div>\n#Kelvandor# and #author#\r#download#\r\n</body></html>");
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  return kv::fuzz::MutateNesting(data, size, maxSize, seed, kv::fuzz::HtmlOpeners);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TCheckingSink sink;
  kv::FillTemplate(text, sink);
  size_t lineBreaks = 0;
  for (char c : text) lineBreaks += c == '\n' || c == '\r';
  // Each line: a piece before each tag and one at the end.
  if (sink.Lines > (lineBreaks + 1) * 7) __builtin_trap();
  if (sink.Tags > (lineBreaks + 1) * 6) __builtin_trap();
  // A piece is text of the template: at most the whole line per tag and one more.
  if (sink.Written > (size + 1) * 7) __builtin_trap();
  return 0;
}
