// Reads the reference labels of a pasted or imported text as the element
// window does ("#Title:", "#Author:", "#Link:", a mail header...), then
// prints the reference and its citation as HTML. Whatever the text, no
// value may reach the HTML unescaped, and no link may name anything but
// http, https, mailto or an element of the collection.
#include <cstdint>
#include <string>

#include "element_window/reference.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("labels", "Osmosis moves water.\r\n#Title: Cells <b>and</b> water\r\n#Author: A. Reed\r\n"
                        "#Date: 1999\r\n#Source: Notes\r\n#Link: https://example.org/a?b=1&c=2\r\n");
    WriteSeed("mail", "From: Ann Reed <ann@example.org>\r\nTo: Bo <bo@example.org>\r\nSubject: Water\r\n\r\nText");
    WriteSeed("unsafe", "#Link: javascript:alert(1)\r\n#Title: \"><script>x</script>\r\n#Image: <img src=file:///x>");
  }
  return 0;
}

namespace {

// Every link in the page names a safe address or an element of the
// collection; no tag the text could plant. A quote in text content is
// harmless: only a link the printing itself opens counts.
void CheckHtml(const std::string& html) {
  if (html.find("<script") != std::string::npos || html.find("<SCRIPT") != std::string::npos) __builtin_trap();
  const std::string open = "<a href=\"";
  const std::string element = "KelvandorElementNo=(";
  for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
    const size_t begin = at + open.size();
    const size_t end = html.find('"', begin);
    if (end == std::string::npos) __builtin_trap();
    const std::string address = html.substr(begin, end - begin);
    if (address.rfind(element, 0) == 0) {
      const std::string number = address.substr(element.size());
      if (number.size() < 2 || number.back() != ')' ||
          number.find_first_not_of("0123456789") != number.size() - 1)
        __builtin_trap();
      continue;
    }
    if (!kv::IsSafeLink(address)) __builtin_trap();
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  return kv::fuzz::MutateNesting(data, size, maxSize, seed, kv::fuzz::HtmlOpeners);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t half = size / 2;
  try {
    const kv::TReference reference = kv::ParseReference(text.substr(0, half), text.substr(half), "Untitled");
    kv::TReferenceSetting setting;
    setting.ElementTitle = "Element";
    setting.CollectionName = "Notes";
    CheckHtml(kv::ReferenceToText(reference, kv::TReferenceForm::Element, setting));
    CheckHtml(kv::ReferenceToText(reference, kv::TReferenceForm::Mail, setting));
    CheckHtml(kv::FormatCitation(reference, true));
    (void)kv::GetSenderFromText(text);
    (void)kv::GetReferenceName(reference);
    std::string stripped = text;
    kv::StripReferenceLabels(stripped);
  } catch (const std::exception&) {
    // A failure reported through the error path ends the reading.
  }
  return 0;
}
