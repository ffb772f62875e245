// HTML from outside rebuilt from the allow-list. Whatever the input, the
// result read again by the parser it holds no script, frame,
// object or style element, no event handler and no link or image address
// with a scheme other than the allowed ones.
#include <gumbo.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/html_sanitizer.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("page", "<html><head><title>t</title><script>x()</script></head><body><p onclick=\"y()\">a<b>b</b>"
                      "<a href=\"javascript:z()\">c</a><img src=\"KelvandorSlotFile=(4)\"></p></body></html>");
    WriteSeed("fragment", "caf\xc3\xa9 <i>it</i><table><tr><td colspan=2 style=\"color:red\">1</td></tr></table>");
    WriteSeed("broken", "<scr<script>ipt>a</script><a href=' java\tscript:x'>l<svg><g onload=x>");
  }
  return 0;
}

namespace {

std::string Lowered(const char* s) {
  std::string out;
  for (; *s; ++s)
    if (static_cast<unsigned char>(*s) > ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
  return out;
}

// An address a browser runs as a script: its scheme (letters, digits, '+',
// '-' and '.' before the first ':', as browsers read it once blanks and
// control characters are gone) ends in "script".
bool ScriptScheme(const std::string& value) {
  const size_t colon = value.find(':');
  if (colon == std::string::npos || colon < 6) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = value[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return value.compare(colon - 6, 6, "script") == 0;
}

void CheckElement(const GumboElement& e) {
  switch (e.tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_FRAME: __builtin_trap();
    default: break;
  }
  for (unsigned i = 0; i < e.attributes.length; ++i) {
    const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
    const std::string name = Lowered(a->name), value = Lowered(a->value);
    if (name.rfind("on", 0) == 0) __builtin_trap();
    if ((name == "href" || name == "src") && ScriptScheme(value)) __builtin_trap();
  }
}

// Every element of the tree, without recursion.
void Check(const GumboNode* document) {
  std::vector<const GumboNode*> pending{document};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    const GumboVector* children = nullptr;
    if (node->type == GUMBO_NODE_DOCUMENT) {
      children = &node->v.document.children;
    } else if (node->type == GUMBO_NODE_ELEMENT) {
      CheckElement(node->v.element);
      children = &node->v.element.children;
    }
    if (children)
      for (unsigned i = 0; i < children->length; ++i) pending.push_back(static_cast<const GumboNode*>(children->data[i]));
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  return kv::fuzz::MutateNesting(data, size, maxSize, seed, kv::fuzz::HtmlOpeners);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string html(reinterpret_cast<const char*>(data), size);
  std::string clean;
  kv::fuzz::RunOnSmallStack([&] { clean = kv::SanitizeHtml(html); });
  if (!kv::HasHtmlMarkup(html)) {
    if (clean != html) __builtin_trap();
    return 0;
  }
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, clean.data(), clean.size());
  Check(output->document);
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return 0;
}
