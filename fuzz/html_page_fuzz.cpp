// Reads an HTML page as the image download and the HTML replacement do: the
// images it names and their file names, and a text replaced in it. Whatever
// the page, a file name never holds a path, and a replacement never changes
// the page's tags.
#include <cstdint>
#include <string>

#include "element_window/image_download.h"
#include "foundation/html_replace.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("images", "<p>a<img src=\"http://x/a/b.gif\" alt='Two\r\nlines'><IMG SRC=c.png>b<b>c</b></p>");
    WriteSeed("entities", "<p title=\"a&b\">a&amp;b &lt;c&gt; <img src=\"../../x.png\"><img src=x/.hidden.jpg></p>");
    WriteSeed("broken", "<img src=\"unclosed <img alt=\"x\" src=><p a=b");
  }
  return 0;
}

namespace {

// The tags of a page in order.
std::string Tags(const std::string& html) {
  std::string tags;
  bool in = false;
  for (char c : html) {
    if (c == '<') in = true;
    if (in) tags += c;
    if (c == '>') in = false;
  }
  return tags;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  return kv::fuzz::MutateNesting(data, size, maxSize, seed, kv::fuzz::HtmlOpeners);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  for (const kv::TPageImage& image : kv::ListPageImages(page)) {
    const std::string name = kv::SafeImageFileName(image.Src);
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        (!name.empty() && name[0] == '.'))
      __builtin_trap();
    (void)kv::DownloadExtension(image.Src);
  }
  // Search and replacement texts without markup characters: only the text
  // between tags may change.
  std::string replaced;
  if (kv::ReplaceInHTML(page, "ab", "xyz", replaced, 0) >= 0 && Tags(replaced) != Tags(page)) __builtin_trap();
  return 0;
}
