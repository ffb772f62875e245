/*
 * Feeds small RTF strings to RtfToPlainText and compares the UTF-8 text that comes back, from
 * formatting words and escapes to skipped groups and unbalanced braces.
 */
#include "foundation/rtf_reader.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(RtfReader, PlainTextOfRtf) {
  struct Case {
    const char* rtf;
    const char* text;
  } cases[] = {
      {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;}\f0\cf1\b Bold\b0  \i it\i0\ul u\ulnone\par next})",
       "Bold itu\r\nnext"},
      {R"({\rtf1 caf\'e9 \u1055?\u1088?})", "caf\xC3\xA9 \xD0\x9F\xD1\x80"},
      {R"({\rtf1\uc2 \u8212\'97\'97x})", "\xE2\x80\x94x"},
      {R"({\rtf1 a\{b\}c\\d\tab e})", "a{b}c\\d\te"},
      {R"({\rtf1 keep{\*\unknown drop}{\pict\bin2 {}}rest})", "keeprest"},
      {R"({\rtf1 unclosed {\b group)", "unclosed group"},
      {R"(}}}{\rtf1 \'zz\u-4064?x)", "zz\xEF\x80\xA0x"},  // a broken escape stays text
      {R"({\rtf1{\pntext\'B7\tab}{\*\pn\pnlvlblt{\pntxtb\'B7}}item\par{\listtext 1.\tab}next})", "item\r\nnext"},
  };
  // EXPECT_EQ carries on after a mismatch, so the streamed source tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(RtfToPlainText(c.rtf), c.text) << c.rtf;
}

}  // namespace
}  // namespace kv
