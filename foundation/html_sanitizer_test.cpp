#include "foundation/html_sanitizer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv {
namespace {

TEST(SanitizeHtml, KeepsTheAllowedAndDropsTheRest) {
  struct Case {
    const char* In;
    const char* Out;
  } cases[] = {
      // Text without markup is not HTML: it comes back as it was.
      {"2 < 3 & 4 > 1", "2 < 3 & 4 > 1"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      // Nothing to leave out: the text stays as written.
      {"<B>cat</B><br>dog", "<B>cat</B><br>dog"},
      {"Caf\xc3\xa9 & <b>", "Caf\xc3\xa9 & <b>"},
      // Once something goes, the rest is written in one form.
      {"<p align=center class=x>a<p>b", "<p align=\"center\">a</p><p>b</p>"},
      {"<table border=1><tr><td colspan=2 id=c>x</td></tr></table>",
       "<table border=\"1\"><tbody><tr><td colspan=\"2\">x</td></tr></tbody></table>"},
      // Scripts, frames, objects and style sheets go with their content.
      {"a<script>alert(1)</script>b", "ab"},
      {"<html><head><title>T</title><style>p{}</style></head><body>x</body></html>", "x"},
      // The page's own elements written with an attribute (found by the fuzz target).
      {"<body onload=\"alert(1)\"><p>x</p></body>", "<p>x</p>"},
      {"<html onclick=\"y()\"><head on#lick=\"z\"></head>w</html>", "w"},
      {"<iframe src=\"http://x/\">in</iframe><object data=x>o</object><embed src=y>z", "z"},
      {"<svg><g onload=\"x()\">s</g></svg>t", "t"},
      {"<form action=x><input value=v><button>b</button></form>after", "after"},
      // Event handlers and unknown attributes go.
      {"<p onclick=\"x()\" ONMOUSEOVER=y class=c title=t>a</p>", "<p title=\"t\">a</p>"},
      {"<img src=\"a.png\" onerror=\"x()\" alt=\"A\">", "<img src=\"a.png\" alt=\"A\">"},
      // Addresses: relative and the web's schemes only.
      {"<a href=\"javascript:x()\">l</a>", "<a>l</a>"},
      {"<a href=\" JaVa\tScRiPt:x()\">l</a>", "<a>l</a>"},
      {"<a href=\"vbscript:x\">l</a><a href=\"file:///etc/passwd\">f</a>", "<a>l</a><a>f</a>"},
      {"<a href=\"https://example.org/?a=1&amp;b=2\" id=i>w</a>", "<a href=\"https://example.org/?a=1&amp;b=2\">w</a>"},
      {"<a href=\"KelvandorElementNo=(7)\" id=i>7</a>", "<a href=\"KelvandorElementNo=(7)\">7</a>"},
      {"<img src=\"data:image/png;base64,AA\"><img src=\"data:text/html,x\">", "<img src=\"data:image/png;base64,AA\"><img>"},
      {"<a href=\"data:image/png;base64,AA\">d</a>", "<a>d</a>"},
      // Inline styles that could load or run something go whole.
      {"<span style=\"color: red\" id=i>r</span>", "<span style=\"color: red\">r</span>"},
      {"<span style=\"background:url(javascript:x)\">r</span>", "<span>r</span>"},
      {"<span style=\"width:expression(alert(1))\">r</span>", "<span>r</span>"},
      // Unknown elements lose their tag, keep their text; comments go.
      {"<blink>on</blink><!-- hidden --><custom-x>y</custom-x>", "ony"},
      // Nested tricks are parsed as a browser would.
      {"<scr<script>x</script>ipt>alert(1)</script>", "xipt&gt;alert(1)"},  // one unknown element "scr<script"
      // A quote never closed swallows the rest into its tag, which the
      // parser drops: the text as written never goes out.
      {"a<p title=\"x><script>y</script>", "a"},
      {"<b title=\"a<b\">x</b>", "<b title=\"a&lt;b\">x</b>"},
      // References are read, the text written in UTF-8; quotes in values escaped.
      {"<i id=i>caf\xc3\xa9 &#8364;&nbsp;</i>", "<i>caf\xc3\xa9 \xe2\x82\xac\xc2\xa0</i>"},
      {"<i title='say \"hi\"' id=i>&lt;x&gt;</i>", "<i title=\"say &quot;hi&quot;\">&lt;x&gt;</i>"},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizeHtml(c.In), c.Out) << c.In;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The deepest nesting of elements in a rebuilt text (its start and end
// tags, void elements aside).
size_t NestingOf(const std::string& html) {
  size_t depth = 0, deepest = 0;
  for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    if (html.compare(at, 4, "<br>") == 0 || html.compare(at, 4, "<img") == 0 || html.compare(at, 4, "<hr>") == 0) continue;
    if (html[at + 1] == '/') --depth;
    else deepest = std::max(deepest, ++depth);
  }
  return deepest;
}

// Text of fifty thousand nested elements (which once overflowed the
// stack); the same text nested by misnested and unclosed tags of every
// kind. The text stays, the nesting as rebuilt stops at its limit.
TEST(SanitizeHtml, DeepNestingKeepsTheTextAndStopsAtTheLimit) {
  struct Case {
    const char* Open;
    const char* Tail;
  } cases[] = {
      {"<b>", "x"},
      {"<div>", "x"},
      {"<span title=s>", "x"},
      {"<table><tr><td>", "x"},
      {"<ul><li>", "x"},
      // Formatting elements the parser opens again after each end tag.
      {"<b><i></b>", "x"},
      {"<font><div></font>", "x"},
      {"<svg><g>", "<script>y()</script><p>x"},
  };
  for (const Case& c : cases) {
    std::string html;
    for (int i = 0; i < 50000; ++i) html += c.Open;
    html += c.Tail;
    const std::string clean = SanitizeHtml(html);
    EXPECT_NE(clean.find('x'), std::string::npos) << c.Open;
    EXPECT_EQ(clean.find("script"), std::string::npos) << c.Open;
    EXPECT_LE(NestingOf(clean), MaxHtmlNesting) << c.Open;
  }
  // Tables nest to their own, smaller limit; the parts of a table left out
  // go with it.
  std::string tables;
  for (int i = 0; i < 40; ++i) tables += "<table border=1><tr><td>" + std::to_string(i);
  const std::string clean = SanitizeHtml(tables);
  EXPECT_EQ(Count(clean, "<table"), MaxHtmlTableNesting);
  EXPECT_EQ(Count(clean, "<td>"), MaxHtmlTableNesting);
  EXPECT_EQ(Count(clean, "<tr>"), MaxHtmlTableNesting);
  EXPECT_NE(clean.find("39"), std::string::npos);
  EXPECT_EQ(SanitizeHtml(clean), clean);

  // Unclosed paragraphs, list items, cells and links of a long page nest
  // nothing: the page stays as written.
  std::string page;
  for (int i = 0; i < 3000; ++i) page += "<p>a<ul><li>b<li><b>c</b></ul><table><tr><td><i>d<td>e</table><a href=f>g";
  page += "<p>last<b>z</b>";
  EXPECT_EQ(SanitizeHtml(page), page);
}

TEST(SanitizeHtml, ACleanTextIsAFixedPoint) {
  for (const char* text : {"<b>cat</b><br>dog", "<p align=center>a<p>b<a href=\"x.htm\">l</a>",
                           "<table><tr><td>1</td></tr></table><ul><li>a</li></ul>"}) {
    const std::string once = SanitizeHtml(text);
    EXPECT_EQ(SanitizeHtml(once), once) << text;
  }
}

}  // namespace
}  // namespace kv
