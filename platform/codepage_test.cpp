#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <QString>
#include <set>

namespace kv {
namespace {

TEST(Codepage, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  std::string back;
  // Asserted, because the output is unspecified after a failure and the comparison would mean
  // nothing.
  ASSERT_TRUE(Utf8ToCp1252(utf8, back));
  EXPECT_EQ(back, all);
  // Each byte also alone: one distinct character per byte.
  std::set<std::string> chars;
  for (int b = 0; b < 256; ++b) chars.insert(Cp1252ToUtf8(std::string(1, static_cast<char>(b))));
  EXPECT_EQ(chars.size(), 256u);
}

TEST(Codepage, KnownCharacters) {
  // Each pair is checked in both directions, with the five undefined bytes, both ends of the
  // 0x80..0x9F table and bytes beyond it.
  struct Case {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {'A', "A"},          {0x80, "\u20AC"}, {0x81, "\u0081"}, {0x8D, "\u008D"}, {0x8F, "\u008F"},
      {0x90, "\u0090"},    {0x9D, "\u009D"}, {0x8A, "\u0160"}, {0x99, "\u2122"}, {0x9F, "\u0178"},
      {0xA0, "\u00A0"},    {0xE9, "\u00E9"}, {0xFF, "\u00FF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
    std::string back;
    EXPECT_TRUE(Utf8ToCp1252(c.utf8, back));
    EXPECT_EQ(back, std::string(1, static_cast<char>(c.byte)));
  }
  std::string out;
  // U+0080 and U+009F have no byte, because 0x80 and 0x9F stand for U+20AC and U+0178. The last
  // entry fails earlier, as it is not UTF-8 at all.
  for (const char* missing : {"\u0080", "\u009F", "\u0416", "\U0001F600", "\xE9"})
    EXPECT_FALSE(Utf8ToCp1252(missing, out)) << missing;
}

// Several cases sit on a limit: F4 8F BF BF is the last valid character, and F4 90 80 80 would be
// the one after it. A valid beginning does not excuse a sequence cut short at the end.
TEST(Codepage, ValidUtf8) {
  struct Case {
    const char* bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"caf\xC3\xA9", true},
      {"\xF0\x9F\x98\x80", true},      // above 16 bits
      {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
      {"caf\xE9", false},              // Windows-1252
      {"\xC3", false},                 // cut short
      {"\xE2\x82", false},
      {"\xC0\xAF", false},             // overlong
      {"\xE0\x80\xAF", false},
      {"\xED\xA0\x80", false},         // surrogate
      {"\xF4\x90\x80\x80", false},     // beyond U+10FFFF
      {"\x80", false},
      {"a\xC3\xA9\xC3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Codepage, StoredFormKeepsEveryText) {
  // The fifth case is the ambiguous one: both characters have a Windows-1252 byte, but the bytes
  // C3 A9 would be read back as one character, so the text stays in UTF-8.
  struct Case {
    const char* text;  // UTF-8
    std::string stored;
  } cases[] = {
      {"plain", "plain"},
      {"caf\u00E9 \u20AC", "caf\xE9 \x80"},                       // fits Windows-1252
      {"\u041F\u0440\u0438", "\u041F\u0440\u0438"},               // does not: UTF-8
      {"\u00E9 \u0416", "\u00E9 \u0416"},                          // partly: UTF-8 whole
      {"\u00C3\u00A9", "\xC3\x83\xC2\xA9"},                        // its bytes C3 A9 would read as "é"
      {"\U0001F600", "\U0001F600"},
  };
  std::set<std::string> stored;
  for (const auto& c : cases) {
    QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(QStringToStored(text), c.stored) << c.text;
    EXPECT_EQ(StoredToQString(c.stored), text) << c.text;
    EXPECT_EQ(AnsiToQString(QStringToAnsi(text)), text) << c.text;
    // The same round trip without QString in between.
    EXPECT_EQ(StoredToUtf8(Utf8ToStored(c.text)), c.text);
    stored.insert(c.stored);
  }
  // As many stored forms as texts: no two texts became the same bytes.
  EXPECT_EQ(stored.size(), std::size(cases));
  // Texts written by older versions are Windows-1252 bytes.
  EXPECT_EQ(StoredToQString("Gr\xFC\xDF" "e \x93x\x94"), QString::fromUtf8("Gr\u00FC\u00DFe \u201Cx\u201D"));
  // The length is given because a plain literal would end at the zero byte; all three characters
  // must survive.
  EXPECT_EQ(StoredToQString(std::string("a\0b", 3)).size(), 3);
}

TEST(Codepage, LeftCharactersCountCharactersNotBytes) {
  // In the fifth case the stored text is six bytes of UTF-8. Two characters end after byte four,
  // and what is left fits Windows-1252, so it comes back as the two bytes E9 E9.
  struct Case {
    std::string stored;
    size_t count;
    std::string left;
  } cases[] = {
      {"plain text", 5, "plain"},
      {"caf\xE9s", 4, "caf\xE9"},                              // Windows-1252: one byte each
      {"\u0424\u0430\u0439\u043B", 3, "\u0424\u0430\u0439"},          // UTF-8: two bytes each
      {"a\u0416\u0416", 2, "a\u0416"},                            // never half a character
      {"\u00E9\u00E9\u0416", 2, "\xE9\xE9"},                      // the rest fits Windows-1252
      {"\U0001F600x", 1, "\U0001F600"},
      {"\u0416\u0416", 2, "\u0416\u0416"},
      {"", 3, ""},
  };
  for (const auto& c : cases) {
    const std::string left = LeftStoredCharacters(c.stored, c.count);
    EXPECT_EQ(left, c.left) << c.stored;
    // Compared as UTF-8, since the shortened text may be stored in the other encoding than the
    // whole and its bytes then need not be a prefix.
    EXPECT_TRUE(StoredToUtf8(c.stored).starts_with(StoredToUtf8(left))) << c.stored;
  }
}

}  // namespace
}  // namespace kv
