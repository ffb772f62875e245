#include "foundation/text_encodings.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(TextEncodings, Utf8BytesShownAsAnsiAndRepairedBack) {
  struct Case {
    const char* text;
    const char* asAnsi;
  } cases[] = {
      {"abc", "abc"},                                        // ASCII: no change
      {"caf\xC3\xA9", "caf\xC3\x83\xC2\xA9"},                // é -> Ã©
      {"\xE2\x82\xAC" "5", "\xC3\xA2\xE2\x80\x9A\xC2\xAC" "5"},  // € -> â‚¬
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8BytesAsAnsi(c.text), c.asAnsi) << c.text;
    EXPECT_EQ(RepairMisreadUtf8(c.asAnsi), c.text) << c.asAnsi;
  }
  // Text that is no mis-read UTF-8 stays: a lone "é", a character outside
  // Windows-1252.
  EXPECT_EQ(RepairMisreadUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(RepairMisreadUtf8("\xD0\x96"), "\xD0\x96");
}

TEST(TextEncodings, CodePagesReadThroughTheConverter) {
  struct Case {
    int codePage;
    const char* bytes;
    const char* utf8;
  } cases[] = {
      {1251, "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},  // Windows Cyrillic "При"
      {866, "\x8F\xE0\xA8", "\xD0\x9F\xD1\x80\xD0\xB8"},   // DOS Cyrillic
      {28597, "\xE1", "\xCE\xB1"},                          // ISO Greek alpha
      {1250, "\x9A", "\xC5\xA1"},                           // Central European š
      {65001, "\xC3\xA9", "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_TRUE(DecodeCodePage(c.bytes, c.codePage, out)) << c.codePage;
    EXPECT_EQ(out, c.utf8) << c.codePage;
  }
  std::string out;
  EXPECT_FALSE(DecodeCodePage("a", 12345, out)) << "no converter for an unknown code page";
  EXPECT_FALSE(DecodeCodePage("\xFF\xFE", 65001, out)) << "bytes that are no text of the code page";
}

}  // namespace
}  // namespace kv
