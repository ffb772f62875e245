// Reads a damaged web page as the web-page import does: its title, the
// addresses of a pasted or dropped text, and the page of links made of
// them. Only http and https addresses are listed, each once, and a title or
// address never adds an item or a link of its own to the page of links.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/web_page_import.h"
#include "fuzz/fuzz_support.h"

namespace {

size_t Count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty())
    WriteSeed("page",
              "<html><head><title>Rivers &amp; <b>lakes</b></title></head><body>"
              "<a href=\"http://example.net/a\">a</a> www.example.org/b https://example.com/c?x=1&y=2 "
              "file:///etc/passwd javascript:alert(1) \"http://example.net/a\"</body></html>");
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  return kv::fuzz::MutateNesting(data, size, maxSize, seed, kv::fuzz::HtmlOpeners);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string title = kv::PageTitle(text);
  const std::vector<std::string> addresses = kv::ParseAddressList(text);
  std::set<std::string> seen;
  std::vector<kv::TWebPage> pages;
  for (const std::string& address : addresses) {
    if (!kv::IsFetchableAddress(address) || !seen.insert(address).second) __builtin_trap();
    pages.push_back({address, title, {}});
  }
  pages.push_back({"http://example.net/", title, {}});
  std::string listTitle;
  const std::string html = kv::PageOfLinksHTML(pages, listTitle);
  if (Count(html, "<li>") != pages.size() || Count(html, "<a ") != pages.size()) __builtin_trap();
  if (kv::LinkHTML(pages.front().Address, title, true).find("<script") != std::string::npos) __builtin_trap();
  return 0;
}
