// Reads an HTML page as the image download and the HTML replacement do: the
// images it names and their file names, and a text replaced in it; and as
// the windows show it, bounded for Qt's reader and layout. Whatever the
// page, a file name never holds a path, a replacement never changes the
// page's tags, and what Qt lays out has no run without a break opportunity
// longer than the bound.
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <memory>
#include <string>

#include "element_window/image_download.h"
#include "foundation/bounded_html.h"
#include "foundation/html_replace.h"
#include "fuzz/fuzz_support.h"
#include "testing/deep_pages.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace kv::fuzz;
  using kv::testing::Repeated;
  InitializeProcess();
  // Qt's text documents need the application's fonts.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(*argc, *argv);
  if (!SeedFolder().empty()) {
    WriteSeed("images", "<p>a<img src=\"http://x/a/b.gif\" alt='Two\r\nlines'><IMG SRC=c.png>b<b>c</b></p>");
    WriteSeed("entities", "<p title=\"a&b\">a&amp;b &lt;c&gt; <img src=\"../../x.png\"><img src=x/.hidden.jpg></p>");
    WriteSeed("broken", "<img src=\"unclosed <img alt=\"x\" src=><p a=b");
    WriteSeed("long_word", "<p>" + std::string(9000, 'a') + "<b>" + std::string(3000, 'b') + "</b>&amp;&#233;\xC3\xA9");
    WriteSeed("long_hidden", "<title>" + std::string(5000, 't') + "</title><style>" + std::string(5000, 's') +
                                 "</style><script>" + std::string(5000, 'x') + "</script><pre>" + std::string(5000, 'p'));
    WriteSeed("long_markup", Repeated("<i>a</i>&lt;<!--c--><x y=z>b", 2000) + Repeated("<", 5000));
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
  QTextDocument shown;
  shown.setHtml(kv::BoundedHtml(QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size()))));
  if (size_t(kv::testing::LongestRun(shown)) > kv::MaxUnbrokenRun) __builtin_trap();
  return 0;
}
