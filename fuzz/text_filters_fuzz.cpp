// The filters applied to every imported page and to the plain text of every
// HTML component: the HTML filter with each group of its letters, tables
// flattened into lists, the RTF code filter with all its letters, and the
// HTML-to-text conversions. Whatever the text, each ends in time linear in
// its size (the seeds hold tens of thousands of each construct), the
// conversion to text gives UTF-8, and a filter never gives back nothing.
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/shell_services.h"
#include "foundation/text_filters.h"
#include "foundation/text_utils.h"
#include "fuzz/fuzz_support.h"
#include "testing/deep_pages.h"
#include "platform/codepage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  using kv::testing::Repeated;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("page", "<html><body><script>x()</script><p>a&amp;b<BR><BR><table><tr><th>H</th><td>c</td></tr>"
                      "<tr><td>1<td>2</table><H1 class=t>Head</H1><!-- c --><Select><Option>o</Option></Select>"
                      "<font face=x><em>e</em></font>-----Original Message-----<br>From: x<br>Subject: s<br></p>");
    WriteSeed("rtf", "{\\rtf1\\ansi{\\colortbl;\\red255\\green255\\blue255;}\\trowd\\trgaph108\\cellx100 a\\cell"
                     "\\protect\\b b\\tab c   d <http://x> \\'b7\\pnlvlblt\\ul u\\ul0\\par}");
    // Deep and long runs of each construct the filters look for.
    const std::pair<const char*, const char*> runs[] = {
        {"nested_tables", "<table><tr><td>"}, {"rows", "<TR><TD>a</TD><TH>b"}, {"cells", "<td>a"},
        {"breaks", "<BR>"}, {"paragraphs", "<P>"},
        {"ampersands", "&"}, {"references", "&#"}, {"scripts", "<script>"}, {"comments", "<!--"},
        {"headings", "<H1"}, {"options", "<Option"}, {"fonts", "<font><em>"}, {"tags", "<"},
        {"cellx", "\\cellx1"}, {"trgaph", "\\trgaph"}, {"protected", "\\protect\\"}, {"links", "<http"},
        {"blanks", "   "},
    };
    for (const auto& [name, unit] : runs) WriteSeed(std::string("deep_") + name, Repeated(unit, 20000));
    // Longer units fewer times: the replay of the seeds stays short.
    WriteSeed("deep_closed_tables", Repeated("<table><tr><td>a</td></tr></table>", 5000));
    WriteSeed("deep_mail", Repeated("-----Original Message-----Subject:</FONT>", 5000));
  }
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  return kv::fuzz::MutateNesting(data, size, maxSize, seed, kv::fuzz::HtmlOpeners);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Every letter of the HTML filter but the flat tables, which would leave
  // no table to make lists of; then the flat tables alone.
  for (const char* letters : {"SBYIPCOFE", "T"}) {
    kv::HtmlFilterOptions = letters;
    if (kv::FilterHtmlContent(text).empty()) __builtin_trap();
  }
  std::string lists = text;
  kv::TablesToLists(lists);
  kv::RtfFilterOptions = "TWBASHRD";
  if (kv::FilterRtfCodes(text).empty()) __builtin_trap();
  std::string plain;
  kv::HtmlToUtf8Text(text, plain);
  if (!kv::IsValidUtf8(plain)) __builtin_trap();
  kv::HtmlToAnsiText(text, plain);
  return 0;
}
