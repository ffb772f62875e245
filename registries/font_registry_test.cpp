/*
 * Runs the registry on real files in the fixture's folder, with a test host that supplies the
 * default font, the default text font setting and the font dialog's choices. Dialog choices are
 * queued in host_.Fonts and name answers in box_ before the call that uses them; the results are
 * then mostly read back through the members. The tests cover registering and storing, writing
 * single parts, members without a record, and the dialogs.
 */
#include "registries/font_registry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/conversions.h"
#include "testing/registry_fixture.h"
#include "testing/registry_test_host.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

TFontRecord FontRecord(const std::string& name, int16_t size, TColor color, uint8_t style = 0, uint8_t charset = 0) {
  TFontRecord r{};
  WriteShortString(r.Name, name);
  r.Size = size;
  r.Color = color;
  r.Style = style;
  r.Charset = charset;
  return r;
}

class FontRegistryTest : public testing::TRegistryFixture {
 protected:
  // The default font's name and size differ from those of the fonts the tests store, so a read
  // that fell back to it is easy to tell.
  FontRegistryTest() : TRegistryFixture(3) { host_.DefaultFont = FontRecord("Default Serif", 11, clBlack, 0, 1); }
  testing::TTestRegistryHost host_;
  // Declared after host_, so it is built later and destroyed first. The host's default font is set
  // only in the constructor's body, once this registry exists.
  TFontRegistry fonts_{dir_.string()};

  TFont Font(const std::string& name, int points, TFontStyles style, TColor color) {
    TFont f;
    f.Name = name;
    f.SetSize(points);
    f.Style = style;
    f.Color = color;
    return f;
  }
  // The member number is taken by value because GetFontRecord wants a reference it may write to;
  // the caller's number stays as it was.
  TFontRecord Record(int32_t member) {
    TFontRecord r{};
    fonts_.GetFontRecord(member, r);
    return r;
  }
  std::string Name(int32_t p) {
    std::string name;
    fonts_.GetMemberName(p, name);
    return name;
  }
};

TEST_F(FontRegistryTest, RegisteredFontsAreNamedAndStoredPartByPart) {
  // RegisterFont asks for a unique name and no answer is queued in box_, so the twin must get its
  // name without one.
  UnattendedRegistryAdd = true;
  const int32_t arial = fonts_.RegisterFont(Font("Arial", 12, fsBold, clRed));
  const int32_t twin = fonts_.RegisterFont(Font("Arial", 12, fsBold, clRed));
  // Put back before the ASSERT lines, which leave the test at once when they fail and would skip
  // the reset.
  UnattendedRegistryAdd = false;
  ASSERT_NE(arial, 0);
  EXPECT_EQ(Name(arial), "Arial, 12, Red");
  ASSERT_NE(twin, 0);
  EXPECT_NE(twin, arial) << "a second font of the same look gets a name of its own";
  EXPECT_NE(fonts_.GetMemberSlot(twin), fonts_.GetMemberSlot(arial));
  // Two records of 59 bytes make 118: the file holds nothing but records, and equal fonts do not
  // share one.
  EXPECT_EQ(fs::file_size(dir_ / "registry" / "font.dat"), 2u * 59u);

  // Only the colour changes; name, size, style and charset stay.
  fonts_.StoreFont(arial, Font("Courier New", 20, fsItalic, clBlack), fpColor);
  TFontRecord r = Record(arial);
  EXPECT_EQ(ReadShortString(r.Name), "Arial");
  EXPECT_EQ(r.Size, 12);
  EXPECT_EQ(r.Style, fsBold);
  EXPECT_EQ(r.Color, clBlack);
  fonts_.StoreFont(arial, Font("Courier New", 20, fsItalic, clBlack), fpWhole);
  EXPECT_EQ(ReadShortString(Record(arial).Name), "Courier New");
  EXPECT_EQ(ReadShortString(Record(twin).Name), "Arial") << "the other member keeps its record";

  // The shared member's font is what every user of it gets.
  TFont shown;
  int32_t member = arial;
  fonts_.AssignToFont(member, shown);
  EXPECT_EQ(shown.Name, "Courier New");
  EXPECT_EQ(shown.Size(), 20);
  EXPECT_EQ(shown.Style, fsItalic);
}

TEST_F(FontRegistryTest, EachPartIsWrittenAlone) {
  // The first font added, so its record is number 1; the loop writes that number directly and
  // reads back through the member.
  const int32_t p = fonts_.AddFont(FontRecord("Arial", 12, clBlack, fsItalic, 238), "arial", false);
  // Differs from the starting record in every field, so a part that spills into another one shows.
  // Colour alone is left to the registering test.
  const TFontRecord changes = FontRecord("Other", 30, clRed, fsBold, 1);
  struct Case {
    TFontPart part;
    std::string name;
    int16_t size;
    TColor color;
    uint8_t style, charset;
  } cases[] = {
      {fpSize, "Arial", 30, clBlack, fsItalic, 238},    {fpStyle, "Arial", 12, clBlack, fsBold, 238},
      {fpName, "Other", 12, clBlack, fsItalic, 238},    {fpCharset, "Arial", 12, clBlack, fsItalic, 1},
      {fpWhole, "Other", 30, clRed, fsBold, 1},
  };
  for (const auto& c : cases) {
    // Restores the starting record before each case; otherwise the size 30 from the first case
    // would still stand where the second expects 12.
    fonts_.WriteFontRecordPart(1, FontRecord("Arial", 12, clBlack, fsItalic, 238), fpWhole);
    fonts_.WriteFontRecordPart(1, changes, c.part);
    const TFontRecord r = Record(p);
    EXPECT_EQ(ReadShortString(r.Name), c.name) << int(c.part);
    EXPECT_EQ(r.Size, c.size) << int(c.part);
    EXPECT_EQ(r.Color, c.color) << int(c.part);
    EXPECT_EQ(r.Style, c.style) << int(c.part);
    EXPECT_EQ(r.Charset, c.charset) << int(c.part);
  }
}

TEST_F(FontRegistryTest, MembersWithoutARecordReadAsTheDefaultFont) {
  const int32_t bare = fonts_.AddMember("No record");
  EXPECT_EQ(ReadShortString(Record(bare).Name), "Default Serif");
  EXPECT_EQ(ReadShortString(Record(0).Name), "Default Serif");
  // Far beyond the one member added, so this takes the invalid position path, while 0 stands for
  // no member at all.
  EXPECT_EQ(ReadShortString(Record(999).Name), "Default Serif");
  host_.TextFontMember = bare;
  // Called for its side effect alone: finding no record for this member makes GetFontRecord clear
  // the setting.
  Record(bare);
  EXPECT_EQ(host_.TextFontMember, 0) << "the default text font named a member without a font";

  // Storing a part into it makes a record from the default font.
  fonts_.StoreFont(bare, Font("Ignored", 30, 0, clRed), fpColor);
  ASSERT_GT(fonts_.GetMemberSlot(bare), 0);
  const TFontRecord r = Record(bare);
  EXPECT_EQ(ReadShortString(r.Name), "Default Serif");
  EXPECT_EQ(r.Size, 11);
  EXPECT_EQ(r.Color, clRed);
}

TEST_F(FontRegistryTest, FontDialogChoicesAreRegisteredOrStored) {
  // A chosen font is registered under its description, asked for a name.
  host_.Fonts.push_back(FontRecord("Verdana", 8, clBlack));
  box_.Input("Verdana, 8, Black");
  const int32_t chosen = fonts_.ChooseAndRegisterFont(nullptr);
  EXPECT_EQ(Name(chosen), "Verdana, 8, Black");
  // The one queued font is used up, so the host's dialog now reports a cancel and no name is asked
  // for.
  EXPECT_EQ(fonts_.ChooseAndRegisterFont(nullptr), 0) << "cancelled dialog";
  box_.Input("", false);
  EXPECT_EQ(fonts_.AddFont(FontRecord("Verdana", 8, clBlack), "", true), 0) << "cancelled name";

  // Editing a member stores the chosen part; member 0 is the default font.
  host_.Fonts.push_back(FontRecord("Tahoma", 16, clRed));
  // The dialog yields Tahoma, 16, red, but only the size is stored, so the member becomes Verdana
  // at 16.
  fonts_.EditFontMember(chosen, fpSize);
  EXPECT_EQ(ReadShortString(Record(chosen).Name), "Verdana");
  EXPECT_EQ(Record(chosen).Size, 16);
  host_.Fonts.push_back(FontRecord("Chosen", 11, clRed));
  fonts_.EditFont(0);
  EXPECT_EQ(ReadShortString(host_.DefaultFont.Name), "Chosen");
  // Neither the cancelled dialog nor the refused name may count as an error.
  EXPECT_TRUE(box_.Errors().empty());
}

}  // namespace
}  // namespace kv
