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

namespace kv {
namespace {

TEST(IsHtmlText, TagsAndNamedReferencesMakeHtmlOtherAnglesArePlainText) {
  struct Case {
    const char* Text;
    bool Html;
  } cases[] = {
      {"a<b and c>d", false},  // attributes without values: no tag
      {"vector<int>", false},  // no element of HTML
      {"2 < 3 & 4 > 1", false},
      {"x &#1076; y", false},  // a numeric reference of a plain text
      {"AT&T;", false},
      {"Paris", false},
      {"<b", false},
      {"<a href='x", false},
      {"<b>bold</b>", true},
      {"one<br>two", true},
      {"one<BR/>two", true},
      {"</span >", true},
      {"<img src=x.png>", true},
      {"<p style=\" margin-top:0px;\">Rivers</p>", true},
      {"<!-- note -->", true},
      {"<!DOCTYPE html>", true},
      {"Tom &amp; Jerry", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsHtmlText(c.Text), c.Html) << c.Text;
}

TEST(PlainTextAsHtml, EscapesAndBreaksLinesKeepingNumericReferences) {
  EXPECT_EQ(PlainTextAsHtml("a<b & c>d\r\nx &#1076;\ny"), "a&lt;b &amp; c&gt;d<br>x &#1076;<br>y");
  EXPECT_FALSE(IsHtmlText("a<b and c>d")) << "read back as it was written";
  EXPECT_TRUE(IsHtmlText(PlainTextAsHtml("<b>x</b>")));
}

}  // namespace
}  // namespace kv
