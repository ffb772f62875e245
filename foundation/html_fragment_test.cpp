#include "foundation/html_fragment.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(SanitizedHtmlFragment, APageWrittenWholeGivesItsBody) {
  struct Case {
    const char* In;
    const char* Out;
  } cases[] = {
      // As the element window saves a page: the document around the body goes.
      {"<html><head></head><body><p style=\"margin-top:0px;\"><span style=\"color:#000000;\">Rivers</span></p>"
       "</body></html>",
       "<p style=\"margin-top:0px;\"><span style=\"color:#000000;\">Rivers</span></p>"},
      {"<HTML>\r\n<HEAD></HEAD>\r\n<BODY >a <b>b</b></BODY>\r\n</HTML>", "\r\n\r\na <b>b</b>\r\n"},
      // A head with content or a body with attributes: written anew.
      {"<html><head><style>p{}</style></head><body bgcolor=\"red\"><p>x</p></body></html>", "<p>x</p>"},
      // Pieces of pages and plain texts stay as they are.
      {"<p>Capital of <i>Peru</i>?</p>", "<p>Capital of <i>Peru</i>?</p>"},
      {"2 < 3 & 4 > 1", "2 < 3 & 4 > 1"},
      {"Paris", "Paris"},
      // What the allow-list leaves out stays out.
      {"<html><body>Nile<script>alert(1)</script><b onclick=\"x()\">!</b></body></html>", "Nile<b>!</b>"},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizedHtmlFragment(c.In), c.Out) << c.In;
}

}  // namespace
}  // namespace kv
